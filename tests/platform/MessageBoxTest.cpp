// Message boxes answered through injected input while their modal loop runs.
#include "platform/MessageBox.h"

#include "platform/Input.h"
#include "platform/TestDriver.h"
#include "platform/Window.h"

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
