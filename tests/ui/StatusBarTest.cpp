// The status bar: the current tool's instruction or "Ready", the margins around its text, commands
// passed on to the main window, and a look that continues the main window's background.
#include "ui/StatusBar.h"

#include "BarsTestSupport.h"
#include "core/App.h"
#include "document/DocumentClasses.h"
#include "document/Scene.h"
#include "document/Tool.h"
#include "platform/font/Font.h"

namespace {

// A tool in the slot of the move tool whose command the test chooses.
class MoveTool : public Tool {
    ENGINE_CLASS(MoveTool, Tool)

public:
    MoveTool(int32_t index, uint32_t magic) : Tool(index, magic) {}
    int32_t GetCommandId() const override { return s_command; }
    static inline int32_t s_command = 1300;
};
ClassInfoOf<MoveTool> s_moveTool;

class StatusBarTest : public bars::BarsTest {
protected:
    void SetUp() override {
        BarsTest::SetUp();
        RegisterDocumentClasses();
        SetString(57345, "Ready");
        SetString(1300, "Move\nMove the selection\nDrag an object to move it");
        SetString(1301, "Rotate\nRotate the selection");
        SetString(1302, "Scale");
        SetString(1303, "Pan\nSlide the view\n");
        ASSERT_TRUE(bar.Create(main));
        bar.Move({0, 440, 640, 480});
    }
    void TearDown() override {
        if (scene) {
            App::Get().DestroyControl(scene);
        }
        App::Get().FlushDeletes();
        bar.Destroy();
        BarsTest::TearDown();
    }

    StatusBar bar;
    Scene* scene = nullptr;
};

} // namespace

TEST_F(StatusBarTest, ShowsTheToolInstructionOrReady) {
    bar.SetText("kept");
    bar.ShowToolPrompt();
    EXPECT_EQ("kept", bar.GetShownText()) << "without a document nothing changes";

    scene = static_cast<Scene*>(App::Get().CreateControl(ClassIds::Scene));
    ASSERT_NE(nullptr, scene);
    bar.ShowToolPrompt();
    EXPECT_EQ("Ready", bar.GetShownText()) << "no current tool";

    ASSERT_NE(nullptr, scene->SetToolOf(ClassIds::MoveTool));
    struct Case {
        int32_t command;
        const char* prompt;
    };
    const Case cases[] = {
        {1300, "Drag an object to move it"}, // the third part
        {1301, "Rotate the selection"},      // fewer parts: everything after the first line
        {1302, ""},                          // one line only
        {1303, ""},                          // an empty third part stays empty
    };
    for (const Case& c : cases) {
        MoveTool::s_command = c.command;
        bar.ShowToolPrompt();
        EXPECT_EQ(c.prompt, bar.GetShownText()) << c.command;
    }
    MoveTool::s_command = 1300;

    bar.SetText(nullptr);
    EXPECT_EQ("", bar.GetShownText());
    // A new size lays the bar out again, which refreshes the prompt.
    bar.Move({0, 430, 640, 480});
    EXPECT_EQ("Drag an object to move it", bar.GetShownText());
}

TEST_F(StatusBarTest, KeepsItsTextInsideTheFontsMargins) {
    const Platform::Size charSize = Platform::FontCharSize(*font);
    const int lineHeight = Platform::FontCharHeight(*font);
    for (int height : {40, 20}) {
        bar.Move({0, 480 - height, 640, 480});
        const int mx = charSize.width * 2 / 4;
        const int my = (height - charSize.height * 2 / 8 - lineHeight) / 2;
        EXPECT_EQ((Platform::Rect{mx, my, 640 - mx, std::max(height - my, my)}), bar.GetTextRect()) << height;
    }
    bar.Move({0, 470, 4, 480}); // narrower than its margins
    EXPECT_EQ(charSize.width * 2 / 4, bar.GetTextRect().left);
    EXPECT_EQ(bar.GetTextRect().left, bar.GetTextRect().right);
}

TEST_F(StatusBarTest, PassesCommandsOnToTheMainWindow) {
    bar.Send(Platform::MessageKind::Command, 1404, 0, bar.GetId());
    ASSERT_EQ(1u, main.commands.size());
    EXPECT_EQ(1404, main.commands[0].id);
}

// Around and behind its text the bar shows the main window's background, as if painted on it.
TEST_F(StatusBarTest, ShowsTheMainWindowsBackgroundAroundItsText) {
    bar.SetText("");
    Pump();
    Platform::Bitmap shown = Platform::TestDriver::ReadPixels(main);
    const Platform::Bitmap& tile = skin->GetBackground();
    int mismatches = 0;
    for (int y = 440; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            mismatches += (shown.GetPixel(x, y) & Platform::RgbMask) !=
                          (tile.GetPixel(x % tile.Width(), y % tile.Height()) & Platform::RgbMask);
        }
    }
    EXPECT_EQ(0, mismatches);
}
