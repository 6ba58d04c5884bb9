// Message boxes answered through injected input while their modal loop runs.
#include "platform/window/MessageBox.h"

#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Platform;

namespace {

class MessageBoxTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(InitWindowing());
    }
    void SetUp() override {
        ASSERT_TRUE(owner.CreateTopLevel(nullptr, {0, 0, 640, 480}, WindowStyle::Caption | WindowStyle::Visible));
    }
    void TearDown() override {
        SetMessageBoxObserver({});
        owner.Destroy();
    }

    Window owner;
};

// The button of the box that carries a text.
Window* ButtonOf(Window& box, const char* label) {
    for (Window* child = box.GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetText() == label) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(MessageBoxTest, ClickingAButtonAnswersWhileTheOwnerIsDisabled) {
    bool ownerEnabled = true;
    bool captured = true;
    std::string caption, text;
    owner.SetCapture(); // a drag in progress when the box opens
    SetMessageBoxObserver([&](Window& box) {
        ownerEnabled = owner.IsEnabled();
        captured = Window::GetCapture() != nullptr;
        caption = box.GetText();
        text = GetMessageBoxText(box);
        Window* no = ButtonOf(box, "No");
        ASSERT_TRUE(no);
        TestDriver::Click(*no, {10, 10});
    });
    MessageBoxResult result = ShowMessageBox(&owner, "Save the changes to the garden?", "Quillmere",
                                             MessageBoxIcon::Question, MessageBoxButtons::YesNoCancel);
    EXPECT_EQ(MessageBoxResult::No, result);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_FALSE(captured);
    EXPECT_EQ("Quillmere", caption);
    EXPECT_EQ("Save the changes to the garden?", text);
    EXPECT_EQ("", GetMessageBoxText(owner));
    EXPECT_TRUE(owner.IsEnabled());
}

TEST_F(MessageBoxTest, KeysChooseTheFocusedButtonOrCancel) {
    struct Case {
        MessageBoxButtons buttons;
        std::vector<int32_t> keys;
        MessageBoxResult expected;
    };
    const Case cases[] = {
        {MessageBoxButtons::Ok, {Key::Enter}, MessageBoxResult::Ok},
        {MessageBoxButtons::Ok, {Key::Escape}, MessageBoxResult::Ok},
        {MessageBoxButtons::OkCancel, {Key::Escape}, MessageBoxResult::Cancel},
        {MessageBoxButtons::OkCancel, {Key::Right, Key::Enter}, MessageBoxResult::Cancel},
        {MessageBoxButtons::YesNo, {Key::Escape, Key::Right, Key::Enter}, MessageBoxResult::No},
        {MessageBoxButtons::YesNoCancel, {Key::Enter}, MessageBoxResult::Yes},
    };
    for (const Case& c : cases) {
        SetMessageBoxObserver([&](Window&) {
            for (int32_t key : c.keys) {
                TestDriver::KeyDown(key);
                TestDriver::KeyUp(key);
            }
        });
        EXPECT_EQ(c.expected, ShowMessageBox(&owner, "Text", "Caption", MessageBoxIcon::Warning, c.buttons));
    }
}

TEST_F(MessageBoxTest, WithNobodyToSeeItTheBoxAnswersCancelOrItsFirstButton) {
    // The headless display of the tests has no user: without an observer the box does not wait.
    EXPECT_EQ(MessageBoxResult::Yes,
              ShowMessageBox(&owner, "Nobody sees this", "Caption", MessageBoxIcon::Error, MessageBoxButtons::YesNo));
    EXPECT_EQ(MessageBoxResult::Cancel, ShowMessageBox(&owner, "Nobody sees this", "Caption", MessageBoxIcon::Question,
                                                       MessageBoxButtons::YesNoCancel));
    EXPECT_EQ(MessageBoxResult::Ok, ShowMessageBox(nullptr, "Nobody sees this", "Caption"));
    // A question that must not be taken unasked names its own answer; one the box does not offer is ignored.
    EXPECT_EQ(MessageBoxResult::No, ShowMessageBox(&owner, "Replace it?", "Caption", MessageBoxIcon::Question,
                                                   MessageBoxButtons::YesNo, MessageBoxResult::No));
    EXPECT_EQ(MessageBoxResult::Yes, ShowMessageBox(&owner, "Replace it?", "Caption", MessageBoxIcon::Question,
                                                    MessageBoxButtons::YesNo, MessageBoxResult::Cancel));
}

TEST_F(MessageBoxTest, ABoxFitsTheScreenWhateverItSays) {
    const std::string path = "/home/ada/" + std::string(100000 - 10 - 11, 'g') + "/garden.qmd";
    const std::string shortPath = "/home/ada/" + std::string(200, 'p') + "/garden.qmd";
    std::string lines;
    for (int i = 0; i < 3000; ++i) {
        lines += "Line " + std::to_string(i) + "\n";
    }
    struct Case {
        std::string text;
        std::string start; // what the box shows first
        std::string end;   // and last
        bool whole;        // the text is shown as it is
    };
    const Case cases[] = {
        // A path too long for the screen keeps its start and its end, cut in its middle to one line.
        {"There is no folder " + path + " with a crash report.", "There is no folder /home/ada/ggg",
         "ggg/garden.qmd with a crash report.", false},
        // One that fits a few lines is shown whole.
        {"There is no folder " + shortPath + ".", "There is no folder " + shortPath + ".", "", true},
        // Lines beyond the screen are left out.
        {lines, "Line 0\nLine 1\nLine 2\n", "...", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string shown;
        Rect box;
        SetMessageBoxObserver([&](Window& shownBox) {
            shown = GetMessageBoxText(shownBox);
            box = shownBox.GetWindowRect();
            TestDriver::KeyDown(Key::Enter);
        });
        EXPECT_EQ(MessageBoxResult::Ok, ShowMessageBox(&owner, c.text, "Snagwell", MessageBoxIcon::Error));
        const Rect screen = GetScreenRect();
        EXPECT_GE(box.top, screen.top);
        EXPECT_GE(box.left, screen.left);
        EXPECT_LE(box.bottom, screen.bottom);
        EXPECT_LE(box.right, screen.right);
        if (c.whole) {
            EXPECT_EQ(shown, c.text);
        } else {
            EXPECT_LT(shown.size(), c.text.size() / 4);
            EXPECT_EQ(shown.find("..."), shown.rfind("..."));
        }
        EXPECT_EQ(shown.rfind(c.start, 0), 0u) << shown.substr(0, 80);
        EXPECT_EQ(shown.size() >= c.end.size() ? shown.substr(shown.size() - c.end.size()) : shown, c.end);
    }
}
