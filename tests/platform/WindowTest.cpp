// Windows and messages on the headless display: queued versus sent delivery, timers, painting of
// invalidated areas, capture, focus, region-shaped windows, key repeat, the wheel and reading back what a
// window shows. Input comes through the test driver, the path of real input.
#include "platform/window/Window.h"

#include "platform/decode/ImageFile.h"
#include "platform/system/Clock.h"
#include "platform/window/Canvas.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Screenshot.h"
#include "platform/window/TestDriver.h"
#include "platform/window/WindowLocal.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace Platform;

namespace {

// Logs the messages it handles as short texts ("name:what") into a log shared by the windows of a test.
class Recorder : public Window {
public:
    Recorder(std::vector<std::string>& sharedLog, std::string windowName, uint32_t colour = 0)
        : log(sharedLog), name(std::move(windowName)), fill(colour) {}

    Rect lastPaintClip;
    int paints = 0;
    bool handleWheel = true;
    bool noteSizes = false;

protected:
    void Note(const std::string& what) { log.push_back(name + ":" + what); }
    static std::string At(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

    void OnPaint(Canvas& canvas) override {
        ++paints;
        lastPaintClip = canvas.GetClipBox();
        if (fill) {
            canvas.FillSolid(GetClientRect(), fill);
        }
    }
    void OnTimer(uint32_t id) override { Note("timer" + std::to_string(id)); }
    void OnLButtonDown(const MouseEvent& e) override { Note("down " + At(e.point)); }
    void OnLButtonUp(const MouseEvent& e) override { Note("up " + At(e.point)); }
    void OnLButtonDoubleClick(const MouseEvent& e) override { Note("double " + At(e.point)); }
    void OnMouseMove(const MouseEvent& e) override { Note("move " + At(e.point)); }
    void OnMouseLeave() override { Note("leave"); }
    bool OnMouseWheel(int32_t delta, const MouseEvent&) override {
        if (handleWheel) {
            Note("wheel " + std::to_string(delta));
        }
        return handleWheel;
    }
    void OnKeyDown(const KeyEvent& e) override {
        Note(std::string(e.repeat ? "repeat " : "key ") + std::to_string(e.key) + (IsKeyDown(e.key) ? " held" : ""));
    }
    void OnKeyUp(const KeyEvent& e) override { Note("keyup " + std::to_string(e.key)); }
    void OnChar(uint32_t c) override { Note("char " + std::to_string(c)); }
    void OnSetFocus(WindowId other) override { Note("setfocus from " + NameOf(other)); }
    void OnKillFocus(WindowId other) override { Note("killfocus to " + NameOf(other)); }
    void OnCaptureChanged(WindowId holder) override { Note("capturechanged to " + NameOf(holder)); }
    void OnDestroy() override { Note("destroy"); }
    void OnSize(Size size) override {
        if (noteSizes) {
            Note("size " + std::to_string(size.width) + "x" + std::to_string(size.height));
        }
    }
    void OnEnterSizeMove() override { Note("enter"); }
    void OnExitSizeMove() override { Note("exit"); }
    void OnDropFiles(const std::vector<std::string>& paths) override {
        std::string names;
        for (const std::string& path : paths) {
            names += " " + path;
        }
        Note("drop" + names);
    }
    void OnFinalDestroy() override { Note("final " + std::to_string(GetFirstChild() == nullptr)); }
    int64_t OnMessage(const Message& m) override {
        uint32_t n = uint32_t(m.kind) - uint32_t(MessageKind::User);
        Note("user" + std::to_string(n));
        if (n == 1) {
            Post(UserMessage(2));
            Send(UserMessage(3));
        }
        return 40 + n;
    }

private:
    static std::string NameOf(WindowId id) {
        Window* w = Window::FromId(id);
        Recorder* r = dynamic_cast<Recorder*>(w);
        return r ? r->name : "none";
    }

    std::vector<std::string>& log;
    std::string name;
    uint32_t fill;
};

class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(InitWindowing());
    }

    void SetUp() override {
        ASSERT_TRUE(top.CreateTopLevel(nullptr, {100, 100, 300, 250}, WindowStyle::Popup | WindowStyle::Visible));
        TestDriver::Pump();
        log.clear();
    }

    void TearDown() override {
        Window::ReleaseCapture();
        top.Destroy();
        TestDriver::Pump();
    }

    std::vector<std::string> log;
    Recorder top{log, "top", MakeRgb(200, 200, 200)};
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(WindowTest, PostedMessagesWaitWhileSentOnesRunAtOnce) {
    EXPECT_EQ(43, top.Send(UserMessage(3)));
    EXPECT_TRUE(top.Post(UserMessage(1)));
    EXPECT_EQ(Log{"top:user3"}, log);
    TestDriver::Pump();
    // The handler of 1 posted 2 and sent 3: 3 ran inside it, 2 came from the queue afterwards.
    EXPECT_EQ((Log{"top:user3", "top:user1", "top:user3", "top:user2"}), log);

    // A message posted to a window that is destroyed before it is delivered is dropped.
    Recorder gone(log, "gone");
    ASSERT_TRUE(gone.CreateChild(top, {0, 0, 10, 10}, 1, WindowStyle::Visible));
    gone.Post(UserMessage(5));
    WindowId goneId = gone.GetId();
    gone.Destroy();
    log.clear();
    TestDriver::Pump();
    EXPECT_EQ(Log{}, log);
    EXPECT_FALSE(PostMessage(goneId, UserMessage(5)));
}

TEST_F(WindowTest, TimersFireThroughTheLoopUntilKilled) {
    top.SetTimer(7, 5);
    uint32_t start = TickCountMs();
    while (log.size() < 3 && TickCountMs() - start < 2000) {
        PumpMessage();
    }
    EXPECT_EQ((Log{"top:timer7", "top:timer7", "top:timer7"}), log);
    top.KillTimer(7);
    log.clear();
    SleepMs(20);
    TestDriver::Pump();
    EXPECT_EQ(Log{}, log);
}

TEST_F(WindowTest, OnlyInvalidatedAreasArePainted) {
    Recorder child(log, "child", MakeRgb(0, 0, 255));
    ASSERT_TRUE(child.CreateChild(top, {10, 10, 60, 60}, 1, WindowStyle::Visible));
    TestDriver::Pump();
    EXPECT_EQ(1, child.paints);
    int topPaints = top.paints;

    child.InvalidateRect({5, 5, 15, 20});
    child.InvalidateRect({30, 30, 35, 35});
    Rect pending;
    ASSERT_TRUE(child.GetUpdateRect(pending));
    EXPECT_EQ((Rect{5, 5, 35, 35}), pending);
    TestDriver::Pump();
    EXPECT_EQ(2, child.paints);
    EXPECT_EQ((Rect{5, 5, 35, 35}), child.lastPaintClip);
    EXPECT_EQ(topPaints, top.paints); // the parent's pixels around the child stay as they are
    EXPECT_FALSE(child.GetUpdateRect(pending));

    // Moving the child repaints what it uncovered in the parent, and the child at its new place.
    child.Move({100, 10, 150, 60});
    TestDriver::Pump();
    EXPECT_EQ(topPaints + 1, top.paints);
    EXPECT_EQ((Rect{10, 10, 60, 60}), top.lastPaintClip);
    EXPECT_EQ(3, child.paints);
}

TEST_F(WindowTest, ReadingBackShowsWhatTheChildrenPainted) {
    Recorder upper(log, "upper", MakeRgb(255, 0, 0));
    Recorder lower(log, "lower", MakeRgb(0, 0, 255));
    ASSERT_TRUE(upper.CreateChild(top, {10, 10, 50, 50}, 1, WindowStyle::Visible)); // created first: on top
    ASSERT_TRUE(lower.CreateChild(top, {30, 30, 70, 70}, 2, WindowStyle::Visible | WindowStyle::Border));
    Bitmap shown = TestDriver::ReadPixels(top);
    ASSERT_EQ((Size{200, 150}), shown.GetSize());
    EXPECT_EQ(MakeRgb(200, 200, 200), shown.GetPixel(5, 5) & RgbMask);
    EXPECT_EQ(MakeRgb(255, 0, 0), shown.GetPixel(40, 40) & RgbMask);     // the overlap shows the upper child
    EXPECT_EQ(MakeRgb(100, 100, 100), shown.GetPixel(69, 60) & RgbMask); // the lower child's border
    EXPECT_EQ(MakeRgb(0, 0, 255), shown.GetPixel(60, 60) & RgbMask);
    // Its client area starts inside the border; the corner under the upper child shows that child.
    Bitmap own = lower.ReadPixels();
    EXPECT_EQ((Size{38, 38}), own.GetSize());
    EXPECT_EQ(MakeRgb(255, 0, 0), own.GetPixel(0, 0) & RgbMask);
    EXPECT_EQ(MakeRgb(0, 0, 255), own.GetPixel(37, 37) & RgbMask);

    // Raising the lower child repaints the overlap with its own colour.
    lower.SetZOrder(ZOrder::Top);
    EXPECT_EQ(MakeRgb(0, 0, 255), TestDriver::ReadPixels(top).GetPixel(40, 40) & RgbMask);
    EXPECT_EQ(&lower, top.GetFirstChild());
    EXPECT_EQ(&upper, lower.GetNextSibling());
    EXPECT_EQ(&lower, upper.GetPreviousSibling());

    // Hiding it shows what lies below again.
    lower.Show(ShowMode::Hide);
    EXPECT_EQ(MakeRgb(200, 200, 200), TestDriver::ReadPixels(top).GetPixel(60, 60) & RgbMask);
}

TEST_F(WindowTest, CaptureMovesWithNoticesAndTakesTheMouseOutsideTheWindow) {
    Recorder a(log, "a");
    Recorder b(log, "b");
    ASSERT_TRUE(a.CreateChild(top, {0, 0, 50, 50}, 1, WindowStyle::Visible));
    ASSERT_TRUE(b.CreateChild(top, {100, 0, 150, 50}, 2, WindowStyle::Visible));
    EXPECT_EQ(nullptr, a.SetCapture());
    EXPECT_EQ(&a, b.SetCapture());
    EXPECT_EQ(Log{"a:capturechanged to b"}, log);
    log.clear();

    // The holder gets the mouse wherever it is, in its own coordinates.
    TestDriver::MouseDown(top, {20, 20});
    TestDriver::Pump();
    EXPECT_EQ(Log{"b:down -80,20"}, log);
    log.clear();
    Window::ReleaseCapture();
    EXPECT_EQ(nullptr, Window::GetCapture());
    EXPECT_EQ(Log{"b:capturechanged to none"}, log);
    log.clear();
    TestDriver::MouseUp(top, {20, 20});
    TestDriver::Pump();
    EXPECT_EQ(Log{"a:up 20,20"}, log);

    // Another window taking the activation ends the capture too.
    log.clear();
    a.SetCapture();
    Recorder other(log, "other");
    ASSERT_TRUE(other.CreateTopLevel(nullptr, {400, 400, 450, 450}, WindowStyle::Popup | WindowStyle::Visible));
    EXPECT_EQ(nullptr, Window::GetCapture());
    EXPECT_EQ("a:capturechanged to none", log.front());
}

TEST_F(WindowTest, FocusMovesWithNoticesAndTakesTheKeys) {
    Recorder a(log, "a");
    Recorder b(log, "b");
    ASSERT_TRUE(a.CreateChild(top, {0, 0, 50, 50}, 1, WindowStyle::Visible));
    ASSERT_TRUE(b.CreateChild(top, {100, 0, 150, 50}, 2, WindowStyle::Visible));
    a.SetFocus();
    log.clear();
    EXPECT_EQ(&a, b.SetFocus());
    EXPECT_EQ(&b, Window::GetFocus());
    EXPECT_EQ((Log{"a:killfocus to b", "b:setfocus from a"}), log);
    log.clear();
    TestDriver::KeyDown('Q');
    TestDriver::KeyUp('Q');
    TestDriver::TypeText("é");
    TestDriver::Pump();
    EXPECT_EQ((Log{"b:key 81 held", "b:keyup 81", "b:char 233"}), log);

    // Destroying the focus window leaves no focus behind, and nothing reaches it.
    b.Destroy();
    EXPECT_EQ(nullptr, Window::GetFocus());
}

TEST_F(WindowTest, RegionHolePassesClicksToTheWindowBelow) {
    Recorder ring(log, "ring");
    Recorder inside(log, "inside");
    ASSERT_TRUE(ring.CreateChild(top, {20, 20, 120, 120}, 1, WindowStyle::Visible));
    ASSERT_TRUE(inside.CreateChild(top, {40, 40, 100, 100}, 2, WindowStyle::Visible));
    inside.SetZOrder(ZOrder::Bottom);
    // The ring keeps only an 8-pixel frame; the window below shows and takes clicks through its middle.
    Region frame(Rect{0, 0, 100, 100});
    frame.Subtract(Rect{8, 8, 92, 92});
    ring.SetRegion(frame);
    TestDriver::Pump();
    log.clear();

    // It paints only its frame: the hole shows the window below.
    Canvas(ring).FillSolid({0, 0, 100, 100}, MakeRgb(255, 0, 0));
    Canvas(inside).FillSolid({0, 0, 60, 60}, MakeRgb(0, 0, 255));
    Bitmap shown = top.ReadPixels();
    EXPECT_EQ(MakeRgb(255, 0, 0), shown.GetPixel(24, 70) & RgbMask);
    EXPECT_EQ(MakeRgb(0, 0, 255), shown.GetPixel(70, 70) & RgbMask);

    TestDriver::Click(top, {70, 70});
    TestDriver::Click(top, {24, 70});
    TestDriver::Click(top, {10, 10});
    EXPECT_EQ((Log{"inside:move 30,30", "inside:down 30,30", "inside:up 30,30", "inside:leave", "ring:move 4,50",
                   "ring:down 4,50", "ring:up 4,50", "ring:leave", "top:move 10,10", "top:down 10,10", "top:up 10,10"}),
              log);
    EXPECT_EQ(&inside, Window::FromPoint(top.ClientToScreen(Point{70, 70})));
    EXPECT_EQ(&ring, Window::FromPoint(top.ClientToScreen(Point{24, 70})));
}

TEST_F(WindowTest, HeldKeysRepeatTheirDownsWithoutUps) {
    top.SetFocus();
    log.clear();
    TestDriver::KeyDown(Key::Right);
    TestDriver::KeyDown(Key::Right, true);
    TestDriver::KeyDown(Key::Right, true);
    TestDriver::KeyUp(Key::Right);
    TestDriver::Pump();
    EXPECT_EQ((Log{"top:key 39 held", "top:repeat 39 held", "top:repeat 39 held", "top:keyup 39"}), log);
    EXPECT_FALSE(IsKeyDown(Key::Right));
    EXPECT_FALSE(IsKeyDownAsync(Key::Right));

    // Keys that type control characters also come as character input.
    log.clear();
    TestDriver::KeyDown(Key::Backspace);
    TestDriver::KeyUp(Key::Backspace);
    TestDriver::Pump();
    EXPECT_EQ((Log{"top:key 8 held", "top:char 8", "top:keyup 8"}), log);
}

TEST_F(WindowTest, WheelNotchesComeInSteps120AndUnhandledTurnsGoUp) {
    Recorder child(log, "child");
    ASSERT_TRUE(child.CreateChild(top, {0, 0, 50, 50}, 1, WindowStyle::Visible));
    child.SetFocus();
    ASSERT_EQ(&child, Window::GetFocus());
    log.clear();
    TestDriver::Wheel(child, {10, 10}, 1);
    TestDriver::Wheel(child, {10, 10}, -2);
    TestDriver::Pump();
    child.handleWheel = false;
    TestDriver::Wheel(child, {10, 10}, 3);
    TestDriver::Pump();
    EXPECT_EQ((Log{"child:move 10,10", "child:wheel 120", "child:move 10,10", "child:wheel -240", "child:move 10,10",
                   "top:wheel 360"}),
              log);
    EXPECT_EQ(3, GetWheelScrollLines());
}

TEST_F(WindowTest, DoubleClicksOnlyForWindowsThatAskForThem) {
    Recorder plain(log, "plain");
    Recorder wants(log, "wants");
    ASSERT_TRUE(plain.CreateChild(top, {0, 0, 50, 50}, 1, WindowStyle::Visible));
    ASSERT_TRUE(wants.CreateChild(top, {100, 0, 150, 50}, 2, WindowStyle::Visible | WindowStyle::DoubleClicks));
    TestDriver::MouseDown(plain, {1, 1}, MouseButton::Left, 2);
    TestDriver::MouseDown(wants, {1, 1}, MouseButton::Left, 2);
    TestDriver::Pump();
    EXPECT_EQ((Log{"plain:down 1,1", "wants:double 1,1"}), log);
    TestDriver::MouseUp(wants, {1, 1});
    TestDriver::Pump();
}

TEST_F(WindowTest, DestroyNotifiesFirstAndFinishesAfterTheChildren) {
    auto parent = std::make_unique<Recorder>(log, "parent");
    Recorder child(log, "child");
    ASSERT_TRUE(parent->CreateChild(top, {0, 0, 50, 50}, 1, WindowStyle::Visible));
    ASSERT_TRUE(child.CreateChild(*parent, {0, 0, 10, 10}, 1, WindowStyle::Visible));
    child.SetTimer(1, 1);
    parent->Destroy();
    EXPECT_EQ((Log{"parent:destroy", "child:destroy", "child:final 1", "parent:final 1"}), log);
    EXPECT_FALSE(child.IsCreated());
    EXPECT_EQ(nullptr, top.GetFirstChild());
    log.clear();
    SleepMs(5);
    TestDriver::Pump();
    EXPECT_EQ(Log{}, log); // the dead window's timer is gone
}

TEST_F(WindowTest, DisabledWindowsTakeNoInput) {
    Recorder child(log, "child");
    ASSERT_TRUE(child.CreateChild(top, {0, 0, 50, 50}, 1, WindowStyle::Visible));
    child.Enable(false);
    TestDriver::Click(top, {10, 10});
    EXPECT_EQ(Log{}, log);
    child.Enable(true);
    TestDriver::Click(top, {10, 10});
    EXPECT_EQ((Log{"child:move 10,10", "child:down 10,10", "child:up 10,10"}), log);
}

// Files dropped from another program go to the window that accepts files in the top-level window the
// desktop names, wherever the pointer was last seen here (the drag's program held it): over another child,
// over another top-level window. A top-level window without such a window, a disabled one (the owner of a
// modal box) and a hidden one take none.
TEST_F(WindowTest, DroppedFilesGoToTheWindowThatAcceptsThemWhereverThePointerWas) {
    Recorder bar(log, "bar");
    Recorder view(log, "view");
    Recorder other(log, "other");
    ASSERT_TRUE(bar.CreateChild(top, {0, 0, 200, 30}, 1, WindowStyle::Visible));
    ASSERT_TRUE(view.CreateChild(top, {0, 30, 200, 150}, 2, WindowStyle::Visible | WindowStyle::AcceptFiles));
    ASSERT_TRUE(other.CreateTopLevel(nullptr, {400, 100, 500, 200}, WindowStyle::Popup | WindowStyle::Visible));
    const std::vector<std::string> files{"/gardens/pond.qmd", "/gardens/deck.qmd"};
    const std::string dropped = "view:drop /gardens/pond.qmd /gardens/deck.qmd";
    struct Case {
        const char* what;
        Window* pointerOver;
        Window* droppedOn;
        bool enabled;
        bool viewShown;
        Log expected;
    };
    const Case cases[] = {
        {"pointer over the bar", &bar, &top, true, true, {dropped}},
        {"pointer over the view", &view, &top, true, true, {dropped}},
        {"pointer over another window", &other, &top, true, true, {dropped}},
        {"no window accepts files", &view, &other, true, true, {}},
        {"modal box open", &bar, &top, false, true, {}},
        {"view hidden", &bar, &top, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDriver::MouseMove(*c.pointerOver, {5, 5});
        top.Enable(c.enabled);
        view.Show(c.viewShown ? ShowMode::Show : ShowMode::Hide);
        TestDriver::Pump();
        log.clear();
        TestDriver::DropFiles(*c.droppedOn, files);
        TestDriver::Pump();
        EXPECT_EQ(c.expected, log);
        top.Enable(true);
        view.Show(ShowMode::Show);
    }
    other.Destroy();
}

TEST_F(WindowTest, CursorPositionMovesTheMouseAndLeavingIsReported) {
    Recorder child(log, "child");
    ASSERT_TRUE(child.CreateChild(top, {0, 0, 50, 50}, 1, WindowStyle::Visible));
    Point screen = child.ClientToScreen(Point{5, 6});
    SetCursorPos(screen);
    EXPECT_EQ(screen, GetCursorPos());
    TestDriver::Pump();
    SetCursorPos(top.ClientToScreen(Point{80, 80}));
    TestDriver::Pump();
    EXPECT_EQ((Log{"child:move 5,6", "child:leave", "top:move 80,80"}), log);
    EXPECT_EQ(top.ClientToScreen(Point{80, 80}), GetCursorPos());
}

TEST_F(WindowTest, WindowsChooseTheirCursorOnMouseMoves) {
    Bitmap image(8, 8, 0xFF000000);
    std::unique_ptr<Cursor> own = Cursor::Create(image, {3, 4});
    ASSERT_TRUE(own);
    EXPECT_EQ((Point{3, 4}), own->GetHotSpot());
    EXPECT_EQ(nullptr, Cursor::Create(image, {8, 0})); // the hot spot must lie inside the image
    Recorder child(log, "child");
    ASSERT_TRUE(child.CreateChild(top, {0, 0, 50, 50}, 1, WindowStyle::Visible));
    child.SetClassCursor(own.get());
    TestDriver::MouseMove(top, {10, 10});
    TestDriver::Pump();
    EXPECT_EQ(own.get(), GetCursor());
    TestDriver::MouseMove(top, {80, 80});
    TestDriver::Pump();
    EXPECT_EQ(Cursor::GetSystem(SystemCursor::Arrow), GetCursor());
    EXPECT_EQ(Cursor::GetSystem(SystemCursor::Arrow), SetCursor(Cursor::GetSystem(SystemCursor::Wait)));
    ShowCursor(false);
    EXPECT_FALSE(IsCursorShown());
    ShowCursor(true);
    EXPECT_TRUE(IsCursorShown());
    child.Destroy();
}

TEST_F(WindowTest, MaximisingCoversTheScreenAndRestoringGoesBack) {
    Recorder frame(log, "frame");
    ASSERT_TRUE(frame.CreateTopLevel(nullptr, {10, 20, 210, 170}, WindowStyle::Caption));
    frame.Show(ShowMode::Maximize);
    EXPECT_TRUE(frame.IsMaximized());
    EXPECT_EQ(GetScreenRect(), frame.GetWindowRect());
    EXPECT_EQ((Rect{10, 20, 210, 170}), frame.GetNormalRect());
    EXPECT_EQ(GetScreenRect().GetSize(), frame.ReadPixels().GetSize());
    frame.Show(ShowMode::Restore);
    EXPECT_FALSE(frame.IsMaximized());
    EXPECT_EQ((Rect{10, 20, 210, 170}), frame.GetWindowRect());
    frame.Show(ShowMode::Minimize);
    EXPECT_TRUE(frame.IsMinimized());
    EXPECT_FALSE(frame.IsVisible());
}

TEST_F(WindowTest, ClosingAnOwnedWindowActivatesItsOwnerAgain) {
    Recorder dialog(log, "dialog");
    ASSERT_TRUE(dialog.CreateTopLevel(&top, {50, 50, 150, 150}, WindowStyle::Caption | WindowStyle::Visible));
    EXPECT_EQ(&dialog, Window::GetActive());
    EXPECT_EQ(&top, dialog.GetOwner());
    dialog.Send(MessageKind::SystemCommand, int64_t(SystemCommand::Close));
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_EQ(&top, Window::GetActive());
    EXPECT_EQ(&top, Window::GetFocus());
}

TEST_F(WindowTest, DraggingTheFrameIsOneSizeMoveThatEndsWhenTheDragPauses) {
    top.noteSizes = true;
    TestDriver::DragFrameTo(top, {240, 160});
    TestDriver::Pump();
    TestDriver::DragFrameTo(top, {260, 170});
    TestDriver::Pump();
    EXPECT_EQ((Log{"top:enter", "top:size 240x160", "top:size 260x170"}), log);
    EXPECT_EQ((Size{260, 170}), TestDriver::ReadPixels(top).GetSize());
    uint32_t start = TickCountMs();
    while (log.size() < 4 && TickCountMs() - start < 2000) {
        SleepMs(10);
        TestDriver::Pump();
    }
    EXPECT_EQ("top:exit", log.back());
}

// The desktop moving and sizing a window it has just shown places the window: no drag of its frame begins,
// and nothing waits for one to end. Once the window is exposed, a size is a drag again.
TEST_F(WindowTest, TheDesktopPlacingAShownWindowIsNoDrag) {
    top.noteSizes = true;
    TestDriver::PlaceShownWindow(top, {0, 19, 260, 189});
    TestDriver::Pump();
    EXPECT_EQ((Log{"top:size 260x170"}), log);
    EXPECT_EQ((Point{0, 19}), top.GetWindowRect().TopLeft());
    TestDriver::DragFrameTo(top, {240, 160});
    TestDriver::Pump();
    EXPECT_EQ((Log{"top:size 260x170", "top:enter", "top:size 240x160"}), log);
}

TEST_F(WindowTest, ScreenshotFilesHoldWhatTheWindowShows) {
    Recorder child(log, "child", MakeRgb(0, 128, 255));
    ASSERT_TRUE(child.CreateChild(top, {10, 10, 30, 30}, 1, WindowStyle::Visible));
    TestDriver::Pump();
    const ScratchFolder scratch;
    for (const char* name : {"shot.png", "shot.bmp"}) {
        ASSERT_TRUE(SaveScreenshot(top, scratch.File(name))) << name;
        std::ifstream file(scratch.File(name), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Image image;
        ASSERT_TRUE(DecodeImage(bytes, name, image)) << name;
        EXPECT_EQ(200, image.width);
        EXPECT_EQ(150, image.height);
        EXPECT_EQ(MakeRgb(0, 128, 255), image.At(20, 20) & RgbMask) << name;
        EXPECT_EQ(MakeRgb(200, 200, 200), image.At(5, 5) & RgbMask) << name;
    }
    EXPECT_FALSE(SaveScreenshot(top, scratch.File("no/such/folder/shot.png")));
}

TEST_F(WindowTest, DrawingOnAWindowOutsidePaintCanBeSavedAndPutBack) {
    // What a rubber band does: keep the pixels under a line, draw the line, then restore them.
    Recorder view(log, "view", MakeRgb(0, 128, 0));
    ASSERT_TRUE(view.CreateChild(top, {20, 20, 120, 120}, 1, WindowStyle::Visible));
    TestDriver::Pump();
    Bitmap strip(100, 2);
    Canvas(strip).Copy({0, 0}, Canvas(view), {0, 10, 100, 12});
    {
        Canvas canvas(view);
        canvas.SetPen(Pen::Solid(MakeRgb(255, 255, 255)));
        canvas.MoveTo({0, 10});
        canvas.LineTo({100, 10});
    }
    EXPECT_EQ(MakeRgb(255, 255, 255), TestDriver::ReadPixels(view).GetPixel(50, 10) & RgbMask);
    Canvas(view).Copy({0, 10}, strip, strip.GetBounds());
    Bitmap shown = TestDriver::ReadPixels(view);
    for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(MakeRgb(0, 128, 0), shown.GetPixel(x, 10) & RgbMask) << x;
    }
    EXPECT_EQ(1, view.paints); // none of this went through the paint step
}

TEST_F(WindowTest, RowsCopiedOnSeveralThreadsShowTheWholePictureAndMarkTheSurfaceOnce) {
    // A frame handed over in bands of rows by several threads at once: what shows is what one copy
    // shows, under the window's clip (a child covers part of it), and the surface waits for MarkDrawn.
    Recorder child(log, "child", MakeRgb(0, 0, 255));
    ASSERT_TRUE(child.CreateChild(top, {30, 20, 90, 70}, 1, WindowStyle::Visible));
    TestDriver::Pump();
    Bitmap frame(200, 150);
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            frame.SetPixel(x, y, 0xFF000000u | uint32_t(x * 1237 + y * 7919));
        }
    }
    for (int threads : {1, 3, 7}) {
        SCOPED_TRACE(threads);
        Canvas(top).FillSolid({0, 0, 200, 150}, MakeRgb(200, 200, 200));
        TestDriver::Pump();
        WindowInternals::TakeDirty(top);
        {
            Canvas canvas(top);
            // Bands of uneven height, the last running past the bottom; the picture lands 5 rows down.
            const int rows = (150 + threads - 1) / threads + 1;
            std::vector<std::thread> workers;
            std::vector<int> wrote(size_t(threads), 0);
            for (int i = 0; i < threads; ++i) {
                workers.emplace_back([&, i] {
                    const int first = i * rows;
                    const int count = std::min(rows, frame.Height() - first);
                    wrote[size_t(i)] =
                        canvas.CopyBlock({0, 5 + first}, frame.Row(first), frame.Width(), {frame.Width(), count});
                });
            }
            for (std::thread& worker : workers) {
                worker.join();
            }
            EXPECT_EQ(threads, std::count(wrote.begin(), wrote.end(), 1));
            EXPECT_FALSE(WindowInternals::TakeDirty(top)); // nothing marked while the rows go over
            canvas.MarkDrawn();
        }
        EXPECT_TRUE(WindowInternals::TakeDirty(top));
        Bitmap shown = top.ReadPixels();
        const Rect covered{30, 20, 90, 70};
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x) {
                const uint32_t expected = covered.Contains(Point{x, y}) ? MakeRgb(0, 0, 255)
                                          : y < 5                       ? MakeRgb(200, 200, 200)
                                                                        : frame.GetPixel(x, y - 5) & RgbMask;
                ASSERT_EQ(expected, shown.GetPixel(x, y) & RgbMask) << x << "," << y;
            }
        }
    }
    // A block below the area, and an empty one, copy nothing.
    Canvas canvas(top);
    EXPECT_FALSE(canvas.CopyBlock({0, 150}, frame.Row(0), frame.Width(), {frame.Width(), 10}));
    EXPECT_FALSE(canvas.CopyBlock({0, 0}, frame.Row(0), frame.Width(), {frame.Width(), 0}));
}

TEST_F(WindowTest, BlocksCopiedToTheScreenShowWithWhateverElseTheWindowDrew) {
    // A frame's blocks go to the screen's pixels as well as the surface, so that the present need not copy
    // the surface. Whatever else was drawn on the window before the present, before or after the blocks,
    // must show with them.
    Bitmap frame(200, 150);
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            frame.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4099 + y * 6151));
        }
    }
    const Rect filled{20, 30, 70, 60};
    struct Case {
        const char* name;
        bool fillBefore; // a fill drawn before the blocks
        bool fillAfter;  // a fill drawn after them
    };
    const Case cases[] = {{"the blocks alone", false, false},
                          {"a fill before the blocks", true, false},
                          {"a fill after the blocks", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas(top).FillSolid({0, 0, 200, 150}, MakeRgb(200, 200, 200));
        top.Present();
        if (c.fillBefore) {
            Canvas(top).FillSolid(filled, MakeRgb(0, 90, 0));
        }
        {
            Canvas canvas(top);
            const void* screen = canvas.CopyBlocksToScreen();
            ASSERT_NE(nullptr, screen);
            // The bands skip the filled rectangle, as a child over the view would.
            ASSERT_TRUE(canvas.CopyBlock({0, 0}, frame.Row(0), frame.Width(), {200, filled.top}));
            ASSERT_TRUE(canvas.CopyBlock({0, filled.bottom}, frame.Row(filled.bottom), frame.Width(),
                                         {200, 150 - filled.bottom}));
            canvas.MarkDrawnOnScreen(screen);
        }
        if (c.fillAfter) {
            Canvas(top).FillSolid(filled, MakeRgb(0, 90, 0));
        }
        top.Present();
        const Bitmap shown = TestDriver::ReadScreen(top);
        ASSERT_EQ(shown.GetSize(), (Size{200, 150}));
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x) {
                const bool inFill = filled.Contains(Point{x, y}) && (c.fillBefore || c.fillAfter);
                const uint32_t expected = inFill                                 ? MakeRgb(0, 90, 0)
                                          : y >= filled.top && y < filled.bottom ? MakeRgb(200, 200, 200)
                                                                                 : frame.GetPixel(x, y) & RgbMask;
                ASSERT_EQ(expected, shown.GetPixel(x, y) & RgbMask) << x << "," << y;
            }
        }
    }
}

TEST_F(WindowTest, FramesThatWentToTheScreenAloneAreWhatEveryReaderOfTheWindowSees) {
    // Once the window shows all of its surface, a frame's blocks go to the screen's pixels alone and the
    // surface takes them from there later. Whatever reads the window, draws on it or presents it whole
    // afterwards must see that frame, never the surface's older pixels; and what was drawn on the surface
    // and not yet shown must not give way to the screen's pixels.
    auto pattern = [](int seed) {
        Bitmap frame(200, 150);
        for (int y = 0; y < frame.Height(); ++y) {
            for (int x = 0; x < frame.Width(); ++x) {
                frame.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4099 + y * 6151 + seed * 977));
            }
        }
        return frame;
    };
    const Bitmap first = pattern(1);
    const Bitmap second = pattern(2);
    const Rect filled{20, 30, 70, 60};
    const uint32_t grey = MakeRgb(200, 200, 200);
    const uint32_t green = MakeRgb(0, 90, 0);
    // Copies rows of a frame as a presenter does (but those of the filled rectangle, where asked: a child
    // over the view), and shows them.
    auto present = [&](const Bitmap& frame, int bottomRow, bool aroundFill) {
        {
            Canvas canvas(top, FrameBlocksOnly{});
            ASSERT_NE(nullptr, canvas.CopyBlocksToScreen());
            const int topRows = aroundFill ? filled.top : bottomRow;
            ASSERT_TRUE(canvas.CopyBlock({0, 0}, frame.Row(0), frame.Width(), {200, topRows}));
            if (aroundFill) {
                ASSERT_TRUE(canvas.CopyBlock({0, filled.bottom}, frame.Row(filled.bottom), frame.Width(),
                                             {200, bottomRow - filled.bottom}));
            }
        }
        top.Present();
    };
    enum class Reader {
        OwnPixels,
        FillThenPresent,
        BlitFromTheWindow,
        SecondFrameOverHalf,
        PaintThenPresent,
        FillFirst
    };
    struct Case {
        const char* name;
        Reader reader;
    };
    const Case cases[] = {{"the window's pixels read back", Reader::OwnPixels},
                          {"a fill over part, then the whole surface presented", Reader::FillThenPresent},
                          {"a blit that reads the window", Reader::BlitFromTheWindow},
                          {"a second frame over the top half", Reader::SecondFrameOverHalf},
                          {"a paint of part of the window, then presented", Reader::PaintThenPresent},
                          {"a fill not yet shown, then a frame around it", Reader::FillFirst}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas(top).FillSolid({0, 0, 200, 150}, grey);
        top.Present();
        if (c.reader == Reader::FillFirst) {
            Canvas(top).FillSolid(filled, green);
            present(first, 150, true);
        } else {
            present(first, 150, false);
            ASSERT_EQ(grey, WindowInternals::Surface(top)->GetPixel(5, 5) & RgbMask) << "the frame went to the surface";
        }
        uint32_t fill = green; // what the filled rectangle shows, over the frame
        bool withFill = true;
        Bitmap read;
        switch (c.reader) {
        case Reader::OwnPixels:
            withFill = false;
            read = top.ReadPixels();
            break;
        case Reader::FillThenPresent:
            Canvas(top).FillSolid(filled, green);
            top.Present();
            read = TestDriver::ReadScreen(top);
            break;
        case Reader::BlitFromTheWindow: {
            withFill = false;
            read = Bitmap(200, 150);
            Canvas window(top);
            Canvas(read).Copy({0, 0}, window, {0, 0, 200, 150});
            break;
        }
        case Reader::SecondFrameOverHalf:
            withFill = false;
            present(second, 75, false);
            read = top.ReadPixels();
            break;
        case Reader::PaintThenPresent:
            // The window paints the part with its own colour.
            fill = grey;
            top.InvalidateRect(filled);
            TestDriver::Pump();
            top.Present();
            read = TestDriver::ReadScreen(top);
            break;
        case Reader::FillFirst:
            read = top.ReadPixels();
            break;
        }
        ASSERT_EQ(read.GetSize(), (Size{200, 150}));
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x) {
                const Bitmap& frame = c.reader == Reader::SecondFrameOverHalf && y < 75 ? second : first;
                const bool unframed = c.reader == Reader::FillFirst && y >= filled.top && y < filled.bottom;
                const uint32_t expected = withFill && filled.Contains(Point{x, y}) ? fill
                                          : unframed                               ? grey
                                                                                   : frame.GetPixel(x, y) & RgbMask;
                ASSERT_EQ(expected, read.GetPixel(x, y) & RgbMask) << x << "," << y;
            }
        }
    }
}

TEST(Window, MoveWindowToRectMovesOnlyWhenTheChildIsElsewhere) {
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window parent;
    Platform::Window child;
    ASSERT_TRUE(parent.CreateTopLevel(nullptr, {50, 50, 450, 350}, Platform::WindowStyle::Popup));
    ASSERT_TRUE(child.CreateChild(parent, {10, 10, 110, 60}, 1, Platform::WindowStyle::Visible));
    EXPECT_FALSE(MoveWindowToRect(parent, child, {10, 10, 110, 60}));
    EXPECT_TRUE(MoveWindowToRect(parent, child, {20, 30, 220, 130}));
    EXPECT_EQ(child.GetRectInParent(), (Platform::Rect{20, 30, 220, 130}));
    EXPECT_FALSE(MoveWindowToRect(parent, child, {20, 30, 220, 130}));
    child.Destroy();
    parent.Destroy();
}
