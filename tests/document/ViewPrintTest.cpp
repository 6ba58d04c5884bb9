// Printing the view with a stand-in device and printer: when nothing is printed, cancelling, capturing the
// frame once through a private scratch file, and a capture that fails.
#include "document/View.h"

#include "DocumentFixture.h"

#include "core/App.h"
#include "document/DocumentClasses.h"
#include "platform/system/SafeFile.h"
#include "platform/window/BitmapFile.h"
#include "support/HeadlessViewWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A device that writes the requested screenshot when the frame is rendered, unless it is failing.
class CapturingWindow : public HeadlessViewWindow {
public:
    CapturingWindow() : HeadlessViewWindow(800, 600) {}
    void RenderView(const Transform&, const Matrix&) override {
        ++renders;
        // A pending path is used up by the next frame whether or not the file gets written, so one
        // request gives at most one file, and with writes off the caller is left with a path where
        // no file was made.
        if (!screenshot.empty() && writes) {
            Platform::SaveBitmapFile(screenshot, Platform::Bitmap(64, 32, 0xFF336699));
        }
        screenshot.clear();
    }
    void RequestScreenshot(const std::string& path) override {
        screenshot = path;
        // An empty path withdraws the request but leaves requested alone, so a test can still look
        // for the file after the path has been cleared.
        if (!path.empty()) {
            requested = path;
        }
    }

    bool writes = true;
    int renders = 0;
    std::string screenshot;
    std::string requested;
};

class StandInDocument : public ViewDocument {
public:
    void CastRay(RayQuery&) override {}
    bool GetTerrainSize(Vec3& size) const override {
        size = {2688.0f, 0.0f, 2688.0f};
        return true;
    }
    bool IsGroundChanging() const override { return false; }
    BoundingBox GetSelectionBounds() override { return {}; }
    bool SurfaceHeightAt(float, float, float& height) override {
        height = 0.0f;
        return true;
    }
    bool IsRealtime() const override { return realtime; }
    void StartRealtime() override { realtime = true; }

    bool realtime = false;
};

class StandInPrinter : public ViewPrinter {
public:
    bool ShowPrintDialog() override {
        ++dialogs;
        return confirm;
    }
    void PrintPage(const Platform::Bitmap& frame) override {
        ++pages;
        width = frame.Width();
        pixel = frame.GetPixel(0, 0);
    }

    bool confirm = true;
    int dialogs = 0;
    int pages = 0;
    int width = 0;
    uint32_t pixel = 0;
};

class ViewPrintTest : public testing::Test {
protected:
    ViewPrintTest() {
        RegisterDocumentClasses();
        view = static_cast<View*>(App::Get().CreateControlByName("View"));
        view->SetWindow(&window);
        view->SetDocument(&document);
        view->ResetCameras({2688.0f, 0.0f, 2688.0f});
    }
    // The body runs before the members are destroyed, so the view goes while its window and
    // document still exist.
    ~ViewPrintTest() override { App::Get().DestroyControl(view); }

    CapturingWindow window;
    StandInDocument document;
    StandInPrinter printer;
    View* view = nullptr;
};

} // namespace

TEST_F(ViewPrintTest, PrintsTheCapturedFrameOnOnePageAndLetsItGo) {
    view->Print(printer);
    EXPECT_EQ(printer.dialogs, 1);
    EXPECT_EQ(window.renders, 1);
    EXPECT_EQ(printer.pages, 1);
    EXPECT_EQ(printer.width, 64);
    // The mask drops the top byte, so the fill 0xFF336699 compares as 0x336699 whatever alpha came
    // back from the file.
    EXPECT_EQ(printer.pixel & Platform::RgbMask, 0x336699u);
    EXPECT_EQ(view->GetPrintBitmap(), nullptr);
    // The frame went through a file of the private folder that is gone again.
    EXPECT_EQ(window.requested.rfind(Platform::PrivateTempFolder(), 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(window.requested));
}

TEST_F(ViewPrintTest, AHeldFrameIsUsedAndCancellingDeletesIt) {
    ASSERT_TRUE(view->PreparePrinting(printer));
    // The second call finds the frame of the first still held, so the render count stays at 1.
    EXPECT_TRUE(view->PreparePrinting(printer));
    EXPECT_EQ(window.renders, 1);
    printer.confirm = false;
    EXPECT_FALSE(view->PreparePrinting(printer));
    EXPECT_EQ(view->GetPrintBitmap(), nullptr);
    // The refused dialog has dropped the held frame, and refusing again must stop the job before a
    // new one is rendered.
    view->Print(printer);
    EXPECT_EQ(window.renders, 1);
    EXPECT_EQ(printer.pages, 0);
}

TEST_F(ViewPrintTest, NothingWithoutASceneOrDuringTheWalkthrough) {
    // Two separate reasons to refuse are tried in turn: a running walkthrough, then no document.
    // The dialog count of 0 shows that both are checked before the user is asked.
    document.realtime = true;
    view->Print(printer);
    view->SetDocument(nullptr);
    view->Print(printer);
    EXPECT_EQ(printer.dialogs, 0);
    EXPECT_EQ(window.renders, 0);
    EXPECT_EQ(printer.pages, 0);
}

TEST_F(ViewPrintTest, AFailedCaptureStartsNoJob) {
    // The frame is still rendered, but no file appears at the requested path, so the dialog and
    // the render each count 1 while no page is printed.
    window.writes = false;
    view->Print(printer);
    EXPECT_EQ(printer.dialogs, 1);
    EXPECT_EQ(window.renders, 1);
    EXPECT_EQ(printer.pages, 0);
    EXPECT_EQ(view->GetPrintBitmap(), nullptr);
    EXPECT_TRUE(window.screenshot.empty());
    EXPECT_FALSE(std::filesystem::exists(window.requested));
}
