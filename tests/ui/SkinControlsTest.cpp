// Skinned controls: pressing, dragging off and hovering a button, the toggle, the check box cycle,
// radio groups among siblings, group boxes that let clicks through to what they frame, the colour
// swatch's pixels and the label and edit frames.
#include "ui/CameraViewPicture.h"
#include "ui/ColorSwatch.h"
#include "ui/SkinButton.h"
#include "ui/SkinCheckbox.h"
#include "ui/SkinEdit.h"
#include "ui/SkinGroupBox.h"

#include "BarsTestSupport.h"
#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Dialog.h"

using Platform::Point;
using Platform::Rect;
using Platform::TestDriver::MouseDown;
using Platform::TestDriver::MouseMove;
using Platform::TestDriver::MouseUp;

namespace {

// Drives the skinned controls with simulated mouse input and checks their state, their look and
// what they tell their parent. Each test creates its controls inside the main window, sends mouse
// events in the control's own coordinates and pumps messages before looking at most results.
// Clicks arrive as commands in main.commands, which Clicks counts by control id. Looks are
// compared as whole images taken with Shown, so the pointer has to be off a control when its
// resting look is wanted. While a button is hovered it holds the mouse capture, and several tests
// depend on that being given back.
class SkinControlsTest : public bars::BarsTest {
protected:
    // Counts what has gathered since main.commands was last cleared, so a test that reuses an id
    // in a loop must clear the list in each round. Commands with another notification code are
    // ignored.
    size_t Clicks(int32_t id) const {
        size_t n = 0;
        for (const bars::CommandSeen& seen : main.commands) {
            n += seen.id == id && seen.code == Platform::Notify::Clicked ? 1 : 0;
        }
        return n;
    }
    // The sizes are compared as well because a 2 x 8 and a 4 x 4 image can hold the same run of
    // pixels.
    static bool Same(const Platform::Bitmap& a, const Platform::Bitmap& b) {
        return a.GetSize() == b.GetSize() && a.GetImage().pixels == b.GetImage().pixels;
    }
};

} // namespace

TEST_F(SkinControlsTest, AButtonClicksOnlyWhenReleasedOverIt) {
    SkinButton button;
    // The rectangle is left, top, right, bottom in the main window, so the button is 83 x 22: (10,
    // 10) is on it and (200, 10) is off to the right.
    ASSERT_TRUE(button.Create(main, {20, 20, 103, 42}, 77, "Apply"));
    const Platform::Bitmap normal = Shown(button);

    // Pressed, dragged off and released: nothing, and the normal look again.
    MouseMove(button, {10, 10});
    MouseDown(button, {10, 10});
    Pump();
    EXPECT_TRUE(button.IsPressed());
    MouseMove(button, {200, 10});
    Pump();
    EXPECT_FALSE(button.IsInside());
    MouseUp(button, {200, 10});
    Pump();
    EXPECT_EQ(0u, Clicks(77));
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(nullptr, Platform::Window::GetCapture());
    MouseMove(main, {400, 400});
    Pump();
    EXPECT_TRUE(Same(normal, Shown(button)));

    // Dragged back on before the release: one click.
    MouseMove(button, {10, 10});
    MouseDown(button, {10, 10});
    // Leaving the button must not cancel the press; where the release happens decides whether it
    // counts as a click.
    MouseMove(button, {200, 10});
    MouseMove(button, {12, 12});
    MouseUp(button, {12, 12});
    Pump();
    EXPECT_EQ(1u, Clicks(77));
}

TEST_F(SkinControlsTest, HoveringAndLeavingAButtonGivesTheMouseBack) {
    SkinButton button;
    ASSERT_TRUE(button.Create(main, {20, 20, 103, 42}, 77, "Apply"));
    const Platform::Bitmap normal = Shown(button);
    MouseMove(button, {10, 10});
    Pump();
    EXPECT_TRUE(button.IsTracking());
    // Holding the capture lets the button hear of moves outside its own area, and so notice that
    // the pointer has left.
    EXPECT_EQ(&button, Platform::Window::GetCapture());
    EXPECT_FALSE(Same(normal, Shown(button))); // the hover look
    // (300, 300) lies outside the button. This one move must end the tracking, free the capture
    // and bring back the normal look, all without a click.
    MouseMove(button, {300, 300});
    Pump();
    EXPECT_FALSE(button.IsTracking());
    EXPECT_EQ(nullptr, Platform::Window::GetCapture());
    EXPECT_TRUE(Same(normal, Shown(button)));
    EXPECT_EQ(0u, Clicks(77));
}

TEST_F(SkinControlsTest, APressThatLosesTheCaptureLeavesNothingPressed) {
    SkinButton button;
    ASSERT_TRUE(button.Create(main, {20, 20, 103, 42}, 77, "Apply"));
    MouseMove(button, {10, 10});
    MouseDown(button, {10, 10});
    Pump();
    // Another window takes the capture in the middle of a press. The checks follow without a Pump,
    // so the button has to reset itself during this very call.
    main.SetCapture();
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(button.IsTracking());
    Platform::Window::ReleaseCapture();
    // The release is over the button, but the press ended with the lost capture, so no click may
    // follow.
    MouseUp(button, {10, 10});
    Pump();
    EXPECT_EQ(0u, Clicks(77));
}

TEST_F(SkinControlsTest, AToggleFlipsOnThePressAndTellsItsParent) {
    SkinToggle toggle;
    ASSERT_TRUE(toggle.Create(main, {20, 20, 106, 42}, 10, "Edit points"));
    const Platform::Bitmap up = Shown(toggle);
    MouseMove(toggle, {5, 5});
    MouseDown(toggle, {5, 5});
    Pump();
    // Both the new state and the command are checked before the button is released: a toggle acts
    // on the press, where a SkinButton waits for the release.
    EXPECT_TRUE(toggle.IsChecked());
    EXPECT_EQ(1u, Clicks(10));
    MouseUp(toggle, {5, 5});
    // Takes the pointer off the toggle, so that the difference in look below comes from the
    // checked state and not from hovering.
    MouseMove(main, {400, 400});
    Pump();
    EXPECT_FALSE(toggle.IsHover());
    EXPECT_FALSE(Same(up, Shown(toggle)));
    toggle.SetChecked(false);
    EXPECT_TRUE(Same(up, Shown(toggle)));
}

TEST_F(SkinControlsTest, ACheckBoxTurnsOverOnARelease) {
    struct Case {
        int32_t before;
        int32_t after;
    };
    // Clicking never leads to Indeterminate: that state turns into Checked, and from then on the
    // box alternates between Checked and Unchecked.
    for (const Case& c :
         {Case{SkinCheck::Indeterminate, SkinCheck::Checked}, Case{SkinCheck::Checked, SkinCheck::Unchecked},
          Case{SkinCheck::Unchecked, SkinCheck::Checked}}) {
        SkinCheckbox box;
        ASSERT_TRUE(box.Create(main, {20, 20, 160, 36}, 4098, "Auto save"));
        box.SetCheck(c.before);
        // Every round uses the same window and id. Clearing after SetCheck starts the count at 0
        // and drops anything sent during the setup.
        main.commands.clear();
        MouseMove(box, {4, 4});
        MouseDown(box, {4, 4});
        MouseUp(box, {4, 4});
        Pump();
        EXPECT_EQ(c.after, box.GetCheckState()) << c.before;
        EXPECT_EQ(1u, Clicks(4098));
        // Released off the box: nothing changes and nothing is told.
        MouseDown(box, {4, 4});
        // The box is 140 wide, so x = 300 is well off it. The list is not cleared before this
        // second press, and the count must therefore stay at 1.
        MouseMove(box, {300, 4});
        MouseUp(box, {300, 4});
        Pump();
        EXPECT_EQ(c.after, box.GetCheckState());
        EXPECT_EQ(1u, Clicks(4098));
    }
}

TEST_F(SkinControlsTest, ARadioButtonUnchecksOnlyItsOwnGroup) {
    namespace Style = Platform::ControlStyle;
    // A check box starts the first group; radio 3 starts the second.
    SkinCheckbox leader;
    // The groups follow the order of the siblings, which is the order of creation here: leader and
    // radios 0 to 2, then radios 3 and 4.
    SkinRadio radios[5];
    ASSERT_TRUE(leader.Create(main, {10, 10, 100, 26}, 50, "Leader"));
    leader.ModifyStyle(0, Platform::WindowStyle::Group);
    leader.SetCheck(SkinCheck::Checked);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(radios[i].Create(main, {10, 30 + 20 * i, 100, 46 + 20 * i}, 51 + i, "Radio"));
    }
    // Without this style radio 3 would belong to the first group, and pressing radio 1 would
    // uncheck it.
    radios[3].ModifyStyle(0, Platform::WindowStyle::Group);
    radios[0].SetCheck(SkinCheck::Checked);
    radios[3].SetCheck(SkinCheck::Checked);
    MouseMove(radios[1], {4, 4});
    MouseDown(radios[1], {4, 4});
    MouseUp(radios[1], {4, 4});
    Pump();
    EXPECT_EQ(SkinCheck::Checked, radios[1].GetCheckState());
    EXPECT_EQ(SkinCheck::Unchecked, radios[0].GetCheckState());
    // The leader shares the group with radio 1 but is a check box, and only radio buttons may be
    // unchecked.
    EXPECT_EQ(SkinCheck::Checked, leader.GetCheckState());
    EXPECT_EQ(SkinCheck::Checked, radios[3].GetCheckState());
    // Asked through its last member, the group must still be gathered from its start, radio 3.
    const std::vector<Platform::Window*> second = GatherRadioGroup(radios[4]);
    ASSERT_EQ(2u, second.size());
    EXPECT_EQ(&radios[3], second[0]);
    // The platform's messages speak its own encoding.
    EXPECT_EQ(Platform::Checked, radios[1].Send(Platform::MessageKind::GetCheck));
    // Checking through the message has to clear the rest of the group just as a click does.
    radios[4].Send(Platform::MessageKind::SetCheck, Platform::Checked);
    EXPECT_EQ(SkinCheck::Unchecked, radios[3].GetCheckState());
}

namespace {

// A dialog whose three radios are tied to control ids 301 to 303. The template passed in must use
// the same ids.
class RadioDialog : public Platform::Dialog {
public:
    explicit RadioDialog(Platform::DialogTemplate t) : Dialog(std::move(t)) {
        for (int i = 0; i < 3; ++i) {
            AttachControl(301 + i, radios[i]);
        }
    }
    // The index goes both ways: saving overwrites it with the checked button's position, loading
    // reads it to choose the button. The exchange is given only the first id of the group.
    void Exchange(Direction direction, int& index) {
        Platform::DataExchange dx(*this, direction);
        DDX_SkinRadio(dx, 301, index);
    }
    SkinRadio radios[3];
};

} // namespace

TEST_F(SkinControlsTest, RadioDataExchangeReadsTheFirstCheckedButton) {
    Platform::DialogTemplate t;
    t.rect = {0, 0, 120, 80};
    for (int i = 0; i < 3; ++i) {
        // Only the first button carries the Group style, so all three form one group and the index
        // counts from id 301.
        t.controls.push_back({"button",
                              301 + i,
                              "Choice",
                              Platform::ControlStyle::RadioButton | (i == 0 ? Platform::WindowStyle::Group : 0u),
                              {4, 4 + 12 * i, 100, 14 + 12 * i}});
    }
    RadioDialog dialog(t);
    ASSERT_TRUE(dialog.CreateModeless(&main));
    // Starts at a value no button has, so the 0 below can only have been written by the exchange.
    int index = 7;
    dialog.Exchange(Platform::Dialog::Direction::SaveFromControls, index);
    EXPECT_EQ(0, index); // none checked reads as the first
    index = 2;
    dialog.Exchange(Platform::Dialog::Direction::LoadIntoControls, index);
    EXPECT_EQ(SkinCheck::Checked, dialog.radios[2].GetCheckState());
    index = 5; // outside the group: nothing changes
    dialog.Exchange(Platform::Dialog::Direction::LoadIntoControls, index);
    dialog.Exchange(Platform::Dialog::Direction::SaveFromControls, index);
    EXPECT_EQ(2, index);
    // Closes the dialog while its radios still exist; as members they are destroyed before the
    // Dialog base.
    dialog.Destroy();
}

TEST_F(SkinControlsTest, AGroupBoxLetsClicksThroughToWhatItFrames) {
    for (bool large : {false, true}) {
        SkinGroupBox box(large);
        ASSERT_TRUE(box.CreateChild(main, {10, 10, 210, 130}, 4247,
                                    Platform::WindowStyle::Visible | Platform::ControlStyle::GroupBox, "Units"));
        SkinButton inner;
        // The button is a sibling of the box, not its child, although it lies within the frame.
        ASSERT_TRUE(inner.Create(main, {40, 40, 123, 62}, 78, "Inner"));
        main.commands.clear();
        Pump();
        EXPECT_EQ(&inner, Platform::Window::FromPoint(main.ClientToScreen(Point{50, 50})));
        // The middle of the box with nothing over it belongs to the main window.
        EXPECT_EQ(&main, Platform::Window::FromPoint(main.ClientToScreen(Point{150, 100})));
        // The frame is the box's.
        EXPECT_EQ(&box, Platform::Window::FromPoint(main.ClientToScreen(Point{11, 100})));
        // The click is aimed at a point of the main window and has to find the inner button by
        // itself, past the box that surrounds it.
        Platform::TestDriver::Click(main, {50, 50});
        MouseMove(main, {400, 400});
        Pump();
        EXPECT_EQ(1u, Clicks(78));
    }
}

TEST_F(SkinControlsTest, AColourSwatchShowsItsColourInsideTheWell) {
    ColorSwatch swatch;
    ASSERT_TRUE(swatch.Create(main, {20, 20, 106, 50}, 1, 0));
    // (43, 15) is the middle of the 86 x 30 swatch. With no colour set it must not be black, or it
    // could not be told from real black.
    const uint32_t empty = Shown(swatch).GetPixel(43, 15) & Platform::RgbMask;
    EXPECT_NE(0u, empty);
    swatch.SetColor(0xFFFF0000u);
    Platform::Bitmap red = Shown(swatch);
    EXPECT_EQ(0xFF0000u, red.GetPixel(43, 15) & Platform::RgbMask);
    // (5, 5) already lies in the well and (2, 2) still on the frame, which pins the border between
    // them.
    EXPECT_EQ(0xFF0000u, red.GetPixel(5, 5) & Platform::RgbMask);
    EXPECT_NE(0xFF0000u, red.GetPixel(2, 2) & Platform::RgbMask);
    // Opaque black is a colour; only 0 is none.
    swatch.SetColor(0xFF000000u);
    EXPECT_EQ(0u, Shown(swatch).GetPixel(43, 15) & Platform::RgbMask);
    // Colours are written as unsigned decimal with the alpha byte included: 0xFF00FF00 is
    // 4278255360, which is too large for a signed 32-bit integer.
    EXPECT_EQ(0xFF00FF00u, ParseColorText("4278255360"));
    EXPECT_EQ("4278255360", FormatColorText(RgbToOpaqueColor(0x00FF00)));
}

TEST_F(SkinControlsTest, ACameraPictureWithoutACameraShowsTheBackgroundAndTheFrame) {
    CameraViewPicture picture;
    ASSERT_TRUE(picture.Create(main, {20, 20, 120, 100}, 5));
    Platform::Bitmap shown = Shown(picture);
    Platform::Bitmap background(100, 80, 0xFF000000);
    {
        Platform::Canvas canvas(background);
        // Uses the picture's own screen position, so the expected background is filled for the
        // same place as the one the picture draws.
        skin->FillBackground(canvas, background.GetBounds(), picture.ClientToScreen(Point{}));
    }
    EXPECT_EQ(background.GetPixel(50, 40) & Platform::RgbMask, shown.GetPixel(50, 40) & Platform::RgbMask);
    // Column 0 and column 99 are the outermost of the 100 pixel wide picture: the frame is dark on
    // the left and light on the right.
    EXPECT_EQ(Platform::MakeRgb(73, 52, 36), shown.GetPixel(0, 10) & Platform::RgbMask);
    EXPECT_EQ(Platform::MakeRgb(255, 228, 187), shown.GetPixel(99, 10) & Platform::RgbMask);
}
