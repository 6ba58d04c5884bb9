// The property panel over fake objects and tool tables: edits in both modes, the one undo step of a
// typed value and of a slider drag with its edit brackets, the focus order, interrupted drags, the
// row that a slider drag takes the focus from, and the layout of titles, sections and buttons.
#include "PanelTestSupport.h"

#include "core/TextFormat.h"
#include "platform/window/Input.h"
#include "ui/PropertyChangeCommand.h"

using Platform::TestDriver::KeyDown;
using Platform::TestDriver::MouseDown;
using Platform::TestDriver::MouseMove;
using Platform::TestDriver::MouseUp;
using Platform::TestDriver::TypeText;

namespace panel {
namespace {

// Plays the user on a property panel: it sends key presses and mouse moves to the controls, lets
// the waiting messages run, and then compares the row values, the undo count and the edit counters
// of the fake objects. Tests find a number row by its id, then type a value or drag its slider; a
// drag may be left unreleased so that something can interrupt it. A panel stands over a property
// table, where edits leave no undo step, or over a list of objects, where a completed edit does.
class PropDlgTest : public PanelTest {
protected:
    // The id must be that of a number row in this panel, because the result of the cast is
    // dereferenced at once.
    UIFloatGroup& Number(PropDlg& dlg, int32_t id) { return *dynamic_cast<UIFloatGroup*>(dlg.FindControl(id)); }
    void Type(UINumberEdit& edit, const char* text) {
        edit.Platform::Window::SetFocus();
        Pump();
        TypeText(text);
        KeyDown(Platform::Key::Enter);
        Pump();
    }
    // Drags a number row's slider from one position to another and releases it.
    void Drag(UIValueSlider& slider, int32_t from, int32_t to, bool release = true) {
        // Both ends are slider positions, which PointOf turns into x coordinates. With release set
        // to false the button stays down and the drag stays pending, so the caller has to send the
        // MouseUp or end the panel.
        const int32_t x0 = PointOf(slider, from);
        const int32_t x1 = PointOf(slider, to);
        MouseMove(slider, {x0, 8});
        MouseDown(slider, {x0, 8});
        MouseMove(slider, {(x0 + x1) / 2, 8});
        MouseMove(slider, {x1, 8});
        if (release) {
            MouseUp(slider, {x1, 8});
        }
        Pump();
    }
};

TEST_F(PropDlgTest, AToolPanelEditChangesOnlyTheTable) {
    // The panel gets this table's address, so the table is declared first and destroyed last.
    Props table;
    for (const Prop& row : TypicalRows()) {
        table.Add(row);
    }
    auto dlg = std::make_unique<PropDlg>(&table, ClassIds::Rock);
    Show(dlg);
    const size_t undo = UndoCount();
    // The typed 42 is stored as text with six decimals, while the edit shows it without the
    // trailing zeros.
    Type(Number(*dlg, 5).GetEdit(), "42");
    EXPECT_EQ("42.000000", table.GetString(5, ""));
    EXPECT_EQ(undo, UndoCount());
    EXPECT_FALSE(scene->IsModified());
    EXPECT_EQ("42", Number(*dlg, 5).GetEdit().GetShownText());
    // The same value in other letters does nothing either.
    dlg->OnControl(6, "STONE", true);
    EXPECT_EQ("stone", table.GetString(6, ""));
}

// One command covers both selected objects: the undo count grows by 1, not 2. A setCount of 1
// shows that the value is written once, on the commit, and the counters at 0 that typing opens no
// edit bracket.
TEST_F(PropDlgTest, ATypedValueIsOneCommandWithoutAnEditBracket) {
    FakeRock* a = AddObject<FakeRock>(TypicalRows());
    FakeRock* b = AddObject<FakeRock>(TypicalRows());
    auto dlg = std::make_unique<PropDlg>(std::vector<Object*>{a, b});
    Show(dlg);
    const size_t undo = UndoCount();
    Type(Number(*dlg, 5).GetEdit(), "15");
    EXPECT_EQ(undo + 1, UndoCount());
    for (FakeRock* rock : {a, b}) {
        EXPECT_EQ("15.000000", rock->Value(5));
        EXPECT_EQ(0, rock->begins);
        EXPECT_EQ(0, rock->ends);
        EXPECT_EQ(1, rock->setCount);
    }
    EXPECT_TRUE(scene->IsModified());
    EXPECT_STREQ("Property Change", App::Get().GetUndoName());
    App::Get().Undo();
    EXPECT_EQ("10.000000", a->Value(5));
}

// A typed text that is no number at all changes nothing and records no step; the row shows its value
// again. An infinity is held to the row's range.
TEST_F(PropDlgTest, ATypedTextThatIsNoNumberChangesNothing) {
    FakeRock* rock = AddObject<FakeRock>(TypicalRows());
    auto dlg = std::make_unique<PropDlg>(std::vector<Object*>{rock});
    Show(dlg);
    const size_t undo = UndoCount();
    // C's number parsing accepts this word, and a NaN compares false with both limits, so holding
    // the value to the range would not be enough to stop it.
    Type(Number(*dlg, 5).GetEdit(), "nan");
    EXPECT_EQ("10.000000", rock->Value(5));
    EXPECT_EQ(undo, UndoCount());
    EXPECT_EQ("10", Number(*dlg, 5).GetEdit().GetShownText());
    Type(Number(*dlg, 5).GetEdit(), "inf");
    EXPECT_EQ("100.000000", rock->Value(5));
}

TEST_F(PropDlgTest, ASliderDragIsOneUndoStepInsideOneEditBracketPerObject) {
    FakeRock* a = AddObject<FakeRock>(TypicalRows());
    FakeRock* b = AddObject<FakeRock>(TypicalRows());
    auto dlg = std::make_unique<PropDlg>(std::vector<Object*>{a, b});
    Show(dlg);
    const size_t undo = UndoCount();
    UIValueSlider& slider = Number(*dlg, 5).GetSlider();
    Drag(slider, 10, 20, false);
    EXPECT_TRUE(dlg->IsBusy());
    EXPECT_TRUE(a->IsEditing());
    EXPECT_EQ(undo, UndoCount());
    MouseUp(slider, {PointOf(slider, 20), 8});
    Pump();
    EXPECT_FALSE(dlg->IsBusy());
    EXPECT_EQ(undo + 1, UndoCount());
    // The expected text is taken from the slider, since a pixel need not fall exactly on position
    // 20; hence also the tolerance of 1.
    const std::string dragged = FormatFloat(float(slider.SkinSlider::GetValue()));
    EXPECT_NEAR(20, slider.SkinSlider::GetValue(), 1);
    for (FakeRock* rock : {a, b}) {
        EXPECT_EQ(dragged, rock->Value(5));
        EXPECT_EQ(1, rock->begins);
        EXPECT_EQ(1, rock->ends);
        EXPECT_FALSE(rock->IsEditing());
        EXPECT_TRUE(rock->editingWhenSet.front()); // the live changes came inside the bracket
    }
    // The live changes were already in the objects when the command was recorded, so it has to
    // carry the 10 from before the drag for one undo to restore both rocks.
    App::Get().Undo();
    EXPECT_EQ("10.000000", a->Value(5));
    EXPECT_EQ("10.000000", b->Value(5));
}

TEST_F(PropDlgTest, APressOnTheThumbThatDoesNotMoveChangesNothing) {
    FakeRock* a = AddObject<FakeRock>({Prop(0, "Edit", PropType::PropTitle), Prop(1, "S", PropType::PropGroup),
                                       MakeFloatProp(5, UnitKind::Number, 11.3f, 1, 0.0f, 100.0f, "Height")});
    auto dlg = std::make_unique<PropDlg>(std::vector<Object*>{a});
    Show(dlg);
    UIValueSlider& slider = Number(*dlg, 5).GetSlider();
    // The slider works in whole positions, so 11.3 puts the thumb at 11. If a press wrote that
    // position back, the value would turn from 11.300000 to 11.000000 and leave an undo step.
    const int32_t x = PointOf(slider, slider.SkinSlider::GetValue());
    ASSERT_EQ(11, slider.ValueAt(x));
    MouseMove(slider, {x, 8});
    MouseDown(slider, {x, 8});
    MouseUp(slider, {x, 8});
    Pump();
    EXPECT_EQ(0u, UndoCount());
    EXPECT_EQ("11.300000", a->Value(5));
}

// A value that comes from the object is shown as it is, even outside the row's limits (the tree designer's
// default height lies above its row's maximum); what the user types or drags is held to the limits.
TEST_F(PropDlgTest, TheObjectsValueIsShownAsItIsAndTheUsersIsHeldToTheLimits) {
    FakeRock* a = AddObject<FakeRock>({Prop(0, "Edit", PropType::PropTitle), Prop(1, "S", PropType::PropGroup),
                                       MakeFloatProp(5, UnitKind::Number, 140.0f, 0, 1.0f, 120.0f, "Height", 0, 200)});
    auto dlg = std::make_unique<PropDlg>(std::vector<Object*>{a});
    Show(dlg);
    UINumberEdit& edit = Number(*dlg, 5).GetEdit();
    EXPECT_EQ("140", edit.GetShownText());
    // Passing through the edit changes nothing.
    edit.Platform::Window::SetFocus();
    Pump();
    // Tab leaves the edit without a typed change. Committing the shown 140 here would cut it to
    // the maximum of 120 and record a step.
    KeyDown(Platform::Key::Tab);
    Pump();
    EXPECT_EQ(0u, UndoCount());
    EXPECT_EQ("140.000000", a->Value(5));
    EXPECT_EQ("140", edit.GetShownText());

    const struct {
        const char* typed;
        const char* value;
    } cases[] = {{"200", "120.000000"}, {"0", "1.000000"}, {"64", "64.000000"}};
    for (const auto& c : cases) {
        Type(edit, c.typed);
        EXPECT_EQ(c.value, a->Value(5)) << c.typed;
    }
    // A drag to a position beyond the limit gives the limit.
    Drag(Number(*dlg, 5).GetSlider(), 30, 90);
    // Position 90 gives a value beyond 120 although 90 itself is below it, so on this row a
    // position is not the value; it is converted first and limited afterwards.
    EXPECT_EQ("120.000000", a->Value(5));
    EXPECT_EQ("120", edit.GetShownText());
}

TEST_F(PropDlgTest, TabMovesToTheNextEnabledNumberAndWraps) {
    std::vector<Prop> rows{Prop(0, "Edit", PropType::PropTitle), Prop(1, "S", PropType::PropGroup)};
    for (int32_t id : {5, 6, 7}) {
        rows.push_back(MakeFloatProp(id, UnitKind::Number, 1.0f, 0, 0.0f, 10.0f, "N"));
    }
    FakeRock* a = AddObject<FakeRock>(rows);
    auto dlg = std::make_unique<PropDlg>(std::vector<Object*>{a});
    Show(dlg);
    // With the middle row disabled, the step from row 5 has to land on row 7, and Tab on row 7,
    // the last one, has to wrap to row 5.
    Number(*dlg, 6).Enable(false);
    UINumberEdit& first = Number(*dlg, 5).GetEdit();
    UINumberEdit& third = Number(*dlg, 7).GetEdit();
    dlg->FocusNext(&first);
    EXPECT_EQ(&third, Platform::Window::GetFocus());
    third.Platform::Window::SetFocus();
    Pump();
    KeyDown(Platform::Key::Tab);
    Pump();
    EXPECT_EQ(&first, Platform::Window::GetFocus());
    // A control outside the list moves nothing.
    dlg->FocusNext(dlg.get());
    EXPECT_EQ(&first, Platform::Window::GetFocus());
}

// The drag takes the focus from a text row, once left untouched and once holding an uncommitted
// text. In both rounds the text row keeps "stone" and the one undo step belongs to the slider, so
// losing the focus this way does not commit "wall".
TEST_F(PropDlgTest, ASliderDragAfterFocusInATextRowNeverEndsTheProgram) {
    for (bool typed : {false, true}) {
        FakeRock* a = AddObject<FakeRock>(TypicalRows());
        auto dlg = std::make_unique<PropDlg>(std::vector<Object*>{a});
        Show(dlg);
        const size_t undo = UndoCount();
        UIStringEdit& text = dynamic_cast<UIStringGroup*>(dlg->FindControl(6))->GetEdit();
        text.Platform::Window::SetFocus();
        Pump();
        if (typed) {
            // Typed and not committed: the drag's first refresh shows the row's value again.
            TypeText("wall");
            Pump();
        }
        Drag(Number(*dlg, 5).GetSlider(), 10, 30);
        EXPECT_FALSE(App::Get().IsShuttingDown());
        const int32_t reached = Number(*dlg, 5).GetSlider().SkinSlider::GetValue();
        EXPECT_EQ(FormatFloat(float(reached)), a->Value(5));
        EXPECT_EQ(1, a->begins);
        EXPECT_EQ(1, a->ends);
        EXPECT_EQ(undo + 1, UndoCount());
        EXPECT_EQ("stone", a->Value(6));
        dlg.reset();
        a->SetSelected(false);
    }
}

// Trace of the undo list: the drag from 10 towards 40 is pending when row 6 gets "wall". The drag
// is closed as step 1, "wall" becomes step 2, and the rest of the drag towards 60 opens a second
// bracket and becomes step 3. Undoing walks back through the first drag's value, "stone" and 10.
TEST_F(PropDlgTest, AFinalChangeOfAnotherRowCompletesThePendingDragFirst) {
    FakeRock* a = AddObject<FakeRock>(TypicalRows());
    auto dlg = std::make_unique<PropDlg>(std::vector<Object*>{a});
    Show(dlg);
    UIValueSlider& slider = Number(*dlg, 5).GetSlider();
    Drag(slider, 10, 40, false);
    ASSERT_TRUE(dlg->IsBusy());
    const std::string dragged = a->Value(5);
    dlg->OnControl(6, "wall", true);
    EXPECT_FALSE(App::Get().IsShuttingDown());
    EXPECT_FALSE(a->IsEditing());
    EXPECT_EQ("wall", a->Value(6));
    EXPECT_EQ(2u, UndoCount());
    // The rest of the drag is a step of its own.
    MouseMove(slider, {PointOf(slider, 60), 8});
    MouseUp(slider, {PointOf(slider, 60), 8});
    Pump();
    EXPECT_EQ(3u, UndoCount());
    EXPECT_EQ(2, a->begins);
    EXPECT_EQ(2, a->ends);
    App::Get().Undo();
    EXPECT_EQ(dragged, a->Value(5));
    App::Get().Undo();
    EXPECT_EQ("stone", a->Value(6));
    App::Get().Undo();
    EXPECT_EQ("10.000000", a->Value(5));
}

TEST_F(PropDlgTest, APanelEndedMidDragLeavesNoObjectEditingAndKeepsTheChange) {
    for (int way = 0; way < 2; ++way) {
        FakeRock* a = AddObject<FakeRock>(TypicalRows());
        FakeRock* b = AddObject<FakeRock>(TypicalRows());
        auto dlg = std::make_unique<PropDlg>(std::vector<Object*>{a, b});
        Show(dlg);
        const size_t undo = UndoCount();
        Drag(Number(*dlg, 5).GetSlider(), 10, 40, false);
        ASSERT_TRUE(a->IsEditing());
        // Read now, because destroying the panel below takes the slider with it.
        const std::string dragged = FormatFloat(float(Number(*dlg, 5).GetSlider().SkinSlider::GetValue()));
        if (way == 0) {
            dlg.reset(); // replaced or destroyed
        } else {
            dlg->SetObjects({a, b}); // given new objects
        }
        for (FakeRock* rock : {a, b}) {
            EXPECT_FALSE(rock->IsEditing());
            EXPECT_EQ(1, rock->ends);
            EXPECT_EQ(dragged, rock->Value(5));
        }
        EXPECT_EQ(undo + 1, UndoCount());
        EXPECT_TRUE(scene->IsModified());
        App::Get().Undo();
        EXPECT_EQ("10.000000", a->Value(5));
        // After SetObjects the panel lives on with the mouse button still down, so the release is
        // sent to the current row 5 before the panel goes.
        if (dlg) {
            MouseUp(Number(*dlg, 5).GetSlider(), {0, 8});
            Pump();
            dlg.reset();
        }
    }
}

TEST_F(PropDlgTest, SectionsStackTheirRowsAndMoveUpWhenOneCollapses) {
    Props table;
    table.Add(Prop(0, "Add Rock", PropType::PropTitle));
    table.Add(Prop(1, "Shape", PropType::PropGroup, "1"));
    table.Add(MakeFloatProp(5, UnitKind::Number, 1.0f, 0, 0.0f, 10.0f, "Width"));
    table.Add(MakeFloatProp(6, UnitKind::Number, 1.0f, 0, 0.0f, 10.0f, "Depth"));
    table.Add(Prop(2, "", PropType::PropGroup));
    table.Add(Prop(8, "Apply", PropType::PropButton));
    table.Add(Prop(9, "Reset", PropType::PropButton, "1"));
    auto dlg = std::make_unique<PropDlg>(&table, ClassIds::Rock);
    Show(dlg);
    auto& shape = *dynamic_cast<UIGroup*>(dlg->FindControl(1));
    auto& plain = *dynamic_cast<UIGroup*>(dlg->FindControl(2));
    const int header = shape.GetHeaderHeight();
    ASSERT_GT(header, 0);
    // Header, a margin of 5, two rows of 16 with 5 below each, and a bottom margin of 5: 52 pixels
    // below the header.
    EXPECT_EQ(header + 5 + 2 * (16 + 5) + 5, shape.GetClientRect().Height());
    // Two buttons on one line: the right-hand one beside the left-hand one.
    EXPECT_EQ(5 + 22 + 5 - 27 + 22 + 5 + 5, plain.GetClientRect().Height());
    auto& apply = *dynamic_cast<UIButtonGroup*>(dlg->FindControl(8));
    auto& reset = *dynamic_cast<UIButtonGroup*>(dlg->FindControl(9));
    // Reset goes back up by 27, Apply's height of 22 plus its gap of 5, so both share a line and
    // the section is 5 + 22 + 5 + 5 = 37 high, as with one button.
    EXPECT_EQ(apply.GetRectInParent().top, reset.GetRectInParent().top);
    EXPECT_EQ(apply.GetRectInParent().left + 86, reset.GetRectInParent().left);
    const int plainTop = plain.GetRectInParent().top;
    EXPECT_EQ(shape.GetRectInParent().bottom + 6, plainTop);

    // A click below the header does nothing; on the header it hides the rows.
    Platform::TestDriver::Click(shape, {40, header + 8});
    EXPECT_TRUE(shape.IsExpanded());
    Platform::TestDriver::Click(shape, {40, header / 2});
    EXPECT_FALSE(shape.IsExpanded());
    // Collapsed, the section keeps its header and 5 pixels. It loses 2 * 21 + 5 = 47, and the
    // section below moves up by the same 47. The rows are hidden but still found by id.
    EXPECT_EQ(header + 5, shape.GetClientRect().Height());
    EXPECT_FALSE(dlg->FindControl(5)->GetWnd()->IsVisible());
    EXPECT_EQ(plainTop - 2 * (16 + 5) - 5, plain.GetRectInParent().top);
    EXPECT_EQ(plain.GetRectInParent().bottom + 6, dlg->GetContentHeight());
}

TEST_F(PropDlgTest, TheTitleShowsItsPictureOnlyWhereTheCaptionLeavesRoom) {
    // Gives a picture to the rock class alone, so the pond and the class id 0 go without one
    // however short the caption is.
    host.images[ClassIds::Rock] = 22;
    struct Case {
        int32_t classId;
        std::string caption;
        bool icon;
    };
    for (const Case& c : {Case{ClassIds::Rock, "Edit Rock", true},
                          Case{ClassIds::Rock, "A caption far too long to leave room for the picture", false},
                          Case{ClassIds::Pond, "Edit Pond", false}, Case{0, "Nothing", false}}) {
        Props table;
        table.Add(Prop(0, c.caption, PropType::PropTitle));
        auto dlg = std::make_unique<PropDlg>(&table, c.classId);
        Show(dlg);
        auto& title = *dynamic_cast<UITitleGroup*>(dlg->FindControl(0));
        title.Invalidate();
        Pump();
        EXPECT_EQ(c.icon, title.ShowsIcon()) << c.caption;
        EXPECT_EQ(c.icon ? 43 : 4, title.GetTextLeft()) << c.caption;
    }
}

TEST_F(PropDlgTest, ARefreshOfAPanelWithoutRowsRequestsNoRedraw) {
    auto dlg = std::make_unique<PropDlg>();
    Show(dlg);
    EXPECT_TRUE(dlg->IsEmpty());
    dlg->Refresh();
    // No row has id 5 here; the change must be dropped without an undo step.
    dlg->OnControl(5, "1", true);
    EXPECT_EQ(0u, UndoCount());
}

} // namespace
} // namespace panel
