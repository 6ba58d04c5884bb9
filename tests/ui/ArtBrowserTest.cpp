// The art picture, the art rows and the art browser: the picture's path, click and tip; the rows' values,
// repaints and the browser they open; the browser's listing, order, grid, scrolling, lazy thumbnails,
// selection, OK, placement and size.
#include "ArtTestSupport.h"
#include "PanelTestSupport.h"

#include "core/SettingsBackend.h"
#include "platform/resource/ResourceStore.h"
#include "platform/window/Input.h"
#include "support/TestPaths.h"
#include "ui/ArtBrowser.h"
#include "ui/ArtThumbnails.h"
#include "ui/PreviewCache.h"
#include "ui/PreviewPicture.h"
#include "ui/UIArtGroups.h"
#include "ui/UIClock.h"
#include "ui/UIPanelLocal.h"
#include "ui/WindowPlacement.h"

#include <algorithm>

namespace art {
namespace {

using Platform::Point;
using Platform::Rect;
using Platform::TestDriver::Pump;

// Drives the art controls and the browser as a user would: tests write styles and previews into a
// scratch install, open a control or browser over the main window, send it input through the test
// driver, and check its state, its reports or the pixels it shows. Messages are pumped where a
// result depends on queued window work. Modal browsers are answered by a handler that is set
// before the call that opens them. The preview cache is handed to the App, and the fixture keeps a
// plain pointer to it. The name order is tested alone, without a window.
constexpr uint32_t Blue = 0xFF3060C0;
// The colours carry their alpha in the top byte; pixel checks mask it off with 0xFFFFFF and
// compare the rest.
constexpr uint32_t Red = 0xFFFF0000;

int64_t s_now = 0;
int64_t s_step = 0;
// Moves on before it answers: from 0 with a step of 100 the readings are 100, 200, 300. Both
// variables outlive a test, so a test sets them before it installs the clock.
int64_t SteppingClock() { return s_now += s_step; }

// A window that notes the presses it gets.
class PressWindow : public Platform::Window {
public:
    std::vector<Point> presses;

protected:
    void OnLButtonDown(const Platform::MouseEvent& e) override { presses.push_back(e.point); }
};

// An owner of rows that notes what they report.
class RecordingOwner : public UIControl {
public:
    // Has no parent control and id 0; the rows get their window through GetWnd. Only a reference
    // is kept, so the window must outlive the owner.
    explicit RecordingOwner(Platform::Window& window) : UIControl(nullptr, 0), wnd(window) {}
    // Appends and never merges, so a test can count the reports as well as read the last one.
    void OnControl(int32_t childId, const std::string& text, bool final) override {
        reports.push_back({childId, text, final});
    }
    Platform::Window* GetWnd() override { return &wnd; }
    void Enable(bool) override {}
    bool IsEnabled() override { return true; }
    struct Report {
        int32_t id;
        std::string text;
        bool final;
    };
    std::vector<Report> reports;

private:
    Platform::Window& wnd;
};

// GoogleTest makes a new fixture for each test, so every test starts with a scratch install and a
// preview cache of its own.
class ArtBrowserTest : public panel::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
        scratch = std::make_unique<ScratchFolder>();
        art = std::make_unique<ArtInstall>(scratch->Path());
        art->Open();
        auto owned = std::make_unique<PreviewCache>();
        // The pointer is taken before the move empties the unique_ptr. It is good only until
        // TearDown deletes the libraries.
        cache = owned.get();
        App::Get().CreateLibraries(std::move(owned));
        // The source yields no device, so the pictures these tests look at come from the preview
        // files they store.
        cache->SetDeviceSource([] { return nullptr; });
    }
    void TearDown() override {
        // The clock goes back first, so that a test which installed the stepping one cannot leave
        // it to the next. The scene closes before the libraries its windows may use, and the
        // install goes before the folder it lies in.
        SetUIClock(nullptr);
        CloseScene();
        App::Get().DeleteLibraries();
        art.reset();
        scratch.reset();
        PanelTest::TearDown();
    }
    // A style file with its stored preview (a blue picture with a red corner), in the install or the
    // per-user folder. Paths are relative with '/'.
    void AddStyle(const std::string& folder, const std::string& name, bool perUser = false) {
        // The style file itself goes into the install in either case; perUser moves only the
        // preview. Folder "data/fence/" and name "Picket" give data/fence/Picket.sty and
        // data/fence/preview/preview_Picket.bmp.
        ArtInstall::WriteText(art->Install(folder + name + ".sty"), "Style=1\n");
        const std::string preview = folder + "preview/preview_" + name + ".bmp";
        ArtInstall::WriteBmp(perUser ? art->User(preview) : art->Install(preview), MarkedImage(128, 128, Blue, Red, 8));
    }
    void AddStyles(const std::string& folder, int count) {
        // The numbers are not padded, so plain text order would put style10 before style2. A count
        // of 0 writes nothing, not even the folder.
        for (int i = 1; i <= count; ++i) {
            AddStyle(folder, "style" + std::to_string(i));
        }
    }
    // The browser shown modeless over the main window, on a folder, with a current file.
    std::unique_ptr<ArtBrowser> Open(FileKind kind, const std::string& current, const std::string& folder) {
        auto browser = std::make_unique<ArtBrowser>(&main, kind, current, folder);
        // EXPECT, since an ASSERT cannot be used in a function that returns a value: a failure is
        // noted and the browser still returned. The caller owns it and must keep it while it uses
        // the grid inside.
        EXPECT_TRUE(browser->CreateModeless(&main));
        Pump();
        return browser;
    }
    // What a window shows, read from the main window's surface.
    static Platform::Bitmap Shown(Platform::Window& window) {
        // Handles the waiting paints first; otherwise the surface could still hold what was drawn
        // before the last change.
        Pump();
        return Platform::TestDriver::ReadPixels(window);
    }
    // Gives the grid a client size of its own.
    static void SizeGrid(ArtThumbnails& grid, int width, int height) {
        // The scroll bar's width is added on top, so the cells get exactly the width asked for and
        // the expected columns follow from that number alone.
        grid.Move(Rect::FromSize(grid.GetRectInParent().TopLeft(), {width + SkinScrollBar::Width, height}));
        Pump();
    }

    std::unique_ptr<ScratchFolder> scratch;
    std::unique_ptr<ArtInstall> art;
    PreviewCache* cache = nullptr;
};

TEST_F(ArtBrowserTest, APictureKeepsItsThumbnailForThePathInAnyCaseAndPassesItsClickOn) {
    AddStyle("data/fence/", "Picket");
    PressWindow parent;
    ASSERT_TRUE(parent.CreateChild(main, {10, 10, 300, 300}, 0, Platform::WindowStyle::Visible));
    ImagePreviewPicture picture;
    // The rectangle gives only the position. Its empty size at 20, 30 becomes the fixed frame of
    // 86 by 86, which ends at 106, 116.
    ASSERT_TRUE(picture.CreateAt(parent, {20, 30, 0, 0}, 0));
    EXPECT_EQ(Rect(20, 30, 106, 116), picture.GetRectInParent());
    EXPECT_EQ((Platform::Size{86, 86}), picture.GetFrameSize());

    picture.SetArt("data\\fence\\Picket.sty");
    const PreviewHandle* handle = picture.GetHandle();
    ASSERT_NE(nullptr, handle);
    EXPECT_NE(nullptr, handle->GetBitmap());
    EXPECT_EQ("Picket", picture.GetTipText());
    // The same file in other letters must keep the very same handle, not an equal one made anew,
    // and the spelling that was set first.
    picture.SetArt("DATA\\FENCE\\PICKET.STY");
    EXPECT_EQ(handle, picture.GetHandle());
    EXPECT_EQ("data\\fence\\Picket.sty", picture.GetArt());

    // The thumbnail inside the outline, the mark top left.
    const Platform::Bitmap shown = Shown(picture);
    EXPECT_EQ(PreviewPicture::OutlineColour, shown.GetPixel(5, 40) & 0xFFFFFF);
    EXPECT_EQ(Red & 0xFFFFFF, shown.GetPixel(7, 7) & 0xFFFFFF);
    EXPECT_EQ(Blue & 0xFFFFFF, shown.GetPixel(60, 60) & 0xFFFFFF);

    // The click lands near the left edge, but the parent is given the picture's centre in its own
    // coordinates: half of 86 is 43, so 20 + 43 and 30 + 43 make 63, 73.
    Platform::TestDriver::Click(picture, {3, 70});
    ASSERT_EQ(1u, parent.presses.size());
    EXPECT_EQ((Point{20 + 43, 30 + 43}), parent.presses[0]) << "at the picture's centre";

    picture.SetArt("");
    EXPECT_EQ(nullptr, picture.GetHandle());
    EXPECT_EQ("", picture.GetTipText());
    parent.Destroy();
}

TEST_F(ArtBrowserTest, TheArtRowsReportTheirFileAndRepaintOnlyForAnotherOne) {
    AddStyle("data/fence/", "Picket");
    // Only the preview of lawn.jpg is written, not the texture itself; what is checked here needs
    // no more than the path.
    ArtInstall::WriteBmp(art->Install("data/terrain/preview/preview_lawn.bmp"), MarkedImage(128, 128, Blue, Red, 8));
    RecordingOwner owner(main);
    UITextureGroup texture(&owner, 41, {0, 0, 230, 0}, "data\\terrain\\lawn.jpg", "Ground", "data\\terrain\\");
    ASSERT_EQ(1u, owner.reports.size()) << "the first value is reported";
    EXPECT_EQ(41, owner.reports[0].id);
    // The row was given a height of 0 and works out its own: 5 above the picture and 86 for it,
    // which agrees with the picture standing from 5 to 91.
    EXPECT_EQ(86 + 5, texture.GetClientRect().Height());
    EXPECT_EQ((Rect{86, 5, 172, 91}), texture.GetPicture().GetRectInParent());
    EXPECT_EQ("data\\terrain\\lawn.jpg", texture.GetValue());
    // Uses up the paint left from creation, so that an update rectangle found below can only come
    // from SetValue.
    Pump();

    // The same file in other letters: the stored path is kept and reported, nothing repaints.
    texture.SetValue("DATA\\TERRAIN\\LAWN.JPG", true, true);
    Rect update;
    EXPECT_FALSE(texture.GetUpdateRect(update));
    // The report goes out even though nothing changed: one from the constructor and one from this
    // call.
    ASSERT_EQ(2u, owner.reports.size());
    EXPECT_EQ("data\\terrain\\lawn.jpg", owner.reports[1].text);
    // An empty value shows the empty frame, and is reported too.
    texture.SetValue("", true, true);
    EXPECT_TRUE(texture.GetUpdateRect(update));
    EXPECT_EQ(nullptr, texture.GetPicture().GetHandle());
    EXPECT_EQ("", owner.reports.back().text);

    // The model row draws without part choices: its thumbnail is the file's own (key 0).
    UIModelGroup model(&owner, 42, {0, 100, 230, 0}, "data\\plant\\fern.qvm", "Plant", "data\\plant\\");
    EXPECT_GE(cache->FindEntry("data\\plant\\fern.qvm", 0), 0);
    // Multiplied before it is divided, in whole numbers: a character height of 13 would give 26 /
    // 8 = 3 and a row of 89.
    EXPECT_EQ(86 + UIPanelLocal::CharHeight() * 2 / 8, model.GetClientRect().Height());
    UIStyleGroup style(&owner, 43, {0, 200, 230, 0}, "data\\fence\\Picket.sty", "Style", "data\\fence\\");
    EXPECT_NE(nullptr, style.GetPicture().GetHandle()->GetBitmap());
    EXPECT_EQ(FileKind::Style, style.GetKind());

    // A press on the label opens nothing; one on the picture opens the browser on the row's folder, and
    // Cancel reports nothing.
    std::vector<std::string> opened;
    AnswerDialogs([&](Platform::Dialog& shown) {
        // The cast to a reference throws when some other dialog comes up, so a wrong dialog fails
        // the test instead of being answered.
        auto& browser = dynamic_cast<ArtBrowser&>(shown);
        opened.push_back(browser.GetThumbnails()->GetFolder());
        Platform::TestDriver::KeyDown(Platform::Key::Escape);
    });
    // Counted here because the rows above have reported to the same owner; only what is added from
    // now on matters.
    const size_t reported = owner.reports.size();
    // The label's side of the row, left of the picture, which starts at x 86. The next click is in
    // the picture's own coordinates.
    Platform::TestDriver::Click(style, {20, 40});
    EXPECT_TRUE(opened.empty());
    Platform::TestDriver::Click(style.GetPicture(), {40, 40});
    // The browser is modal, so the handler has run and closed it by the time the click returns.
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(MakeAbsolutePath("data\\fence\\"), opened[0]);
    EXPECT_EQ(reported, owner.reports.size());

    // A file chosen with OK is reported relative to the program folder.
    AddStyle("data/fence/", "Rail");
    AnswerDialogs([&](Platform::Dialog& shown) {
        auto& browser = dynamic_cast<ArtBrowser&>(shown);
        const auto& items = browser.GetThumbnails()->GetItems();
        // Looked up by name, so the test does not depend on where the browser sorts the new file.
        const auto rail = std::find_if(items.begin(), items.end(),
                                       [](const std::string& item) { return item.find("Rail") != std::string::npos; });
        ASSERT_NE(items.end(), rail);
        // Chosen by its absolute path, so the relative path in the report below shows that the row
        // converted it.
        browser.SetSelection(MakeAbsolutePath(*rail));
        Platform::TestDriver::KeyDown(Platform::Key::Enter);
    });
    style.ChooseFile();
    ASSERT_EQ(reported + 1, owner.reports.size());
    EXPECT_EQ("data\\fence\\Rail.sty", owner.reports.back().text);
    EXPECT_TRUE(owner.reports.back().final);
    EXPECT_EQ("data\\fence\\Rail.sty", style.GetValue());
}

TEST(ArtNames, TheOrderIsTotalAndPutsNumbersInTheirPlace) {
    // Each inner list stands in the order expected. A1x, A9, A10 go by 1, 9, 10, where plain text
    // would put A10 first. Tree comes before Tree2 and treehouse, so a name that ends goes before
    // one that continues. rock01 and rock1 have the same number and still need a fixed order, and
    // the last rock's number is too large for a signed 64-bit integer.
    const std::vector<std::vector<std::string>> sorted = {
        {"data\\x\\A1x.qvm", "data\\x\\A9.qvm", "data\\x\\A10.qvm"},
        {"data\\x\\plant1.qvm", "data\\x\\Plant2.qvm", "data\\x\\Plant10.qvm"},
        {"data\\x\\Ash3.qvm", "data\\x\\Oak.qvm"},
        {"data\\x\\Tree.qvm", "data\\x\\Tree2.qvm", "data\\x\\treehouse.qvm"},
        {"data\\x\\rock01.qvm", "data\\x\\rock1.qvm", "data\\x\\rock2.qvm", "data\\x\\rock100000000000000000001.qvm"},
    };
    std::vector<std::string> all;
    for (const std::vector<std::string>& expected : sorted) {
        // Starts from the reverse, so the right order has to come from the comparison and not from
        // the input.
        std::vector<std::string> names(expected.rbegin(), expected.rend());
        std::sort(names.begin(), names.end(), CompareArtNames);
        EXPECT_EQ(expected, names);
        all.insert(all.end(), expected.begin(), expected.end());
    }
    // Two near twins of data\x\A9.qvm: the same file name in another folder, and the same path in
    // other letters. Neither may tie with it.
    all.push_back("data\\y\\A9.qvm");
    all.push_back("data\\X\\a9.qvm");
    // A strict weak order: irreflexive, asymmetric and transitive over every pair and triple.
    for (const std::string& a : all) {
        EXPECT_FALSE(CompareArtNames(a, a)) << a;
        for (const std::string& b : all) {
            EXPECT_FALSE(CompareArtNames(a, b) && CompareArtNames(b, a)) << a << " " << b;
            // More than a strict weak order asks: different strings must not tie, because
            // std::sort leaves the order of ties open and a listing could then vary.
            if (a != b) {
                EXPECT_TRUE(CompareArtNames(a, b) || CompareArtNames(b, a)) << a << " " << b;
            }
            // With 17 names this makes 4913 triples, few enough to try them all.
            for (const std::string& c : all) {
                if (CompareArtNames(a, b) && CompareArtNames(b, c)) {
                    EXPECT_TRUE(CompareArtNames(a, c)) << a << " " << b << " " << c;
                }
            }
        }
    }
}

TEST_F(ArtBrowserTest, TheFolderListsTheFilesThatHaveAStoredPreview) {
    // Each file stands for one case. Rock has a .jpg preview, Stone a .bmp in the per-user folder,
    // and Flint both kinds but must be listed once. Pebble has only an empty .png, Boulder has no
    // preview, and Ghost has a preview but no model; these three must not appear.
    const std::string folder = "data/rock/model/";
    ArtInstall::WriteBoxModel(art->Install(folder + "Rock.qvm"), BoundingBox(Vec3(-1, 0, -1), Vec3(1, 2, 1)));
    ArtInstall::WriteJpeg(art->Install(folder + "preview/preview_Rock.jpg"), MarkedImage(128, 128, Blue, Red, 8));
    ArtInstall::WriteText(art->Install(folder + "Pebble.qvm"), "");
    ArtInstall::WriteText(art->Install(folder + "preview/preview_Pebble.png"), "");
    ArtInstall::WriteText(art->Install(folder + "Boulder.qvm"), "");
    ArtInstall::WriteText(art->Install(folder + "Stone.qvm"), "");
    ArtInstall::WriteBmp(art->User(folder + "preview/preview_Stone.bmp"), MarkedImage(128, 128, Blue, Red, 8));
    ArtInstall::WriteText(art->Install(folder + "Flint.qvm"), "");
    ArtInstall::WriteBmp(art->Install(folder + "preview/preview_Flint.bmp"), MarkedImage(128, 128, Blue, Red, 8));
    ArtInstall::WriteJpeg(art->Install(folder + "preview/preview_Flint.jpg"), MarkedImage(128, 128, Blue, Red, 8));
    ArtInstall::WriteBmp(art->Install(folder + "preview/preview_Ghost.bmp"), MarkedImage(128, 128, Blue, Red, 8));
    // Opened again because SetUp opened the install before these files were written.
    art->Open();

    auto browser = Open(FileKind::Model, "", "data\\rock\\model\\");
    std::vector<std::string> names;
    for (const std::string& item : browser->GetThumbnails()->GetItems()) {
        names.push_back(SplitPath(item).name + SplitPath(item).extension);
    }
    EXPECT_EQ((std::vector<std::string>{"Flint.qvm", "Rock.qvm", "Stone.qvm"}), names);
    // Without a current file nothing is selected, and OK stays disabled until something is.
    EXPECT_EQ(-1, browser->GetThumbnails()->GetSelectedIndex());
    EXPECT_FALSE(browser->GetItem(ArtBrowser::OkId)->IsEnabled());

    // No folder: nothing listed, nothing to scroll.
    auto empty = Open(FileKind::Model, "", "");
    EXPECT_TRUE(empty->GetThumbnails()->GetItems().empty());
    EXPECT_EQ(0, empty->GetThumbnails()->GetScrollBar().GetMaximum());
    EXPECT_EQ(0, empty->GetThumbnails()->GetScrollBar().GetLimit());
}

TEST_F(ArtBrowserTest, TheGridHitTestAndScrollRangeFollowTheSizeAndTheCount) {
    struct Case {
        int width, height, count;
        int columns, rows, totalRows, limit;
    };
    // A cell is 122 by 137. In 500 by 300 that makes 4 columns and 2 rows; 9 files fill 3 rows, so
    // the view can scroll by 3 - 2 = 1. 610 by 685 fits 5 by 5 exactly, and 121 by 136, too small
    // for even one cell, still counts as one column and one row.
    const Case cases[] = {
        {122, 137, 0, 1, 1, 0, 0}, {121, 136, 3, 1, 1, 3, 2},     {500, 300, 7, 4, 2, 2, 0},
        {500, 300, 9, 4, 2, 3, 1}, {610, 685, 100, 5, 5, 20, 15}, {250, 140, 5, 2, 1, 3, 2},
    };
    int folderNumber = 0;
    for (const Case& c : cases) {
        // A folder for each case, as files of an earlier case would add to the count.
        const std::string folder = "data/grid" + std::to_string(++folderNumber) + "/";
        AddStyles(folder, c.count);
        auto browser = Open(FileKind::Style, "", "data\\grid" + std::to_string(folderNumber) + "\\");
        ArtThumbnails& grid = *browser->GetThumbnails();
        SizeGrid(grid, c.width, c.height);
        const ArtThumbnails::Grid shape = grid.GetGrid();
        const std::string label =
            std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.count);
        EXPECT_EQ(c.columns, shape.columns) << label;
        EXPECT_EQ(c.rows, shape.rows) << label;
        EXPECT_EQ(c.totalRows, shape.totalRows) << label;
        // The maximum is the index of the last row, while the limit is the furthest position a
        // scroll reaches. 9 files in 4 by 2 cells have maximum 2 and limit 1.
        EXPECT_EQ(std::max(c.totalRows - 1, 0), grid.GetScrollBar().GetMaximum()) << label;
        EXPECT_EQ(c.limit, grid.GetScrollBar().GetLimit()) << label;
        // The first cell, the last cell of the first row, and beyond the grid.
        EXPECT_EQ(c.count > 0 ? 0 : -1, grid.HitTest({1, 1})) << label;
        const int lastColumn = c.columns - 1;
        // A cell without a file is no hit. Here that happens only in the case without files; in
        // the others the first row is full.
        EXPECT_EQ(lastColumn < c.count ? lastColumn : -1, grid.HitTest({lastColumn * 122 + 120, 10})) << label;
        EXPECT_EQ(-1, grid.HitTest({c.columns * 122 + 1, 10})) << label;
        EXPECT_EQ(-1, grid.HitTest({1, c.rows * 137 + 1})) << label;
        // Scrolled to the end, the hit test counts from the first visible row.
        grid.Scroll(SkinScrollBar::Request::ThumbTrack, 1000);
        // The 1000 asked for is beyond every limit in the table, so the position has to be held at
        // the limit.
        EXPECT_EQ(c.limit, grid.GetScrollPosition()) << label;
        // The index of the file at the top left: for 100 files, position 15 times 5 columns is 75.
        const int expected = c.limit * c.columns;
        EXPECT_EQ(expected < c.count ? expected : -1, grid.HitTest({1, 1})) << label;
        // A page is the number of visible rows: from 15 it goes back 5 to 10, and the line down
        // makes 11. With 9 files the page up from 1 stops at 0, and with 7 there is no range, so
        // the line down stays at 0 too.
        grid.Scroll(SkinScrollBar::Request::PageUp);
        EXPECT_EQ(std::max(0, c.limit - c.rows), grid.GetScrollPosition()) << label;
        grid.Scroll(SkinScrollBar::Request::LineDown);
        EXPECT_EQ(std::min(c.limit, std::max(0, c.limit - c.rows) + 1), grid.GetScrollPosition()) << label;
    }
}

TEST_F(ArtBrowserTest, TheWheelScrollsByLinesOrPages) {
    AddStyles("data/wheel/", 60);
    auto browser = Open(FileKind::Style, "", "data\\wheel\\");
    ArtThumbnails& grid = *browser->GetThumbnails();
    SizeGrid(grid, 488, 274); // 4 x 2 cells, 15 rows
    // The setting is not the grid's own, so it is put back at the end. The checks between are
    // EXPECTs, which go on after a failure and so do not skip that.
    const int saved = Platform::GetWheelScrollLines();
    Platform::SetWheelScrollLines(3);
    Platform::TestDriver::Wheel(grid, {10, 10}, -2);
    Pump();
    // Two notches of three lines each are 6 rows down; the single notch back leaves 3.
    EXPECT_EQ(6, grid.GetScrollPosition());
    Platform::TestDriver::Wheel(grid, {10, 10}, 1);
    Pump();
    EXPECT_EQ(3, grid.GetScrollPosition());
    Platform::SetWheelScrollLines(-1);
    // With -1 a notch scrolls by a page, here the 2 visible rows: 3 + 2 = 5.
    Platform::TestDriver::Wheel(grid, {10, 10}, -1);
    Pump();
    EXPECT_EQ(5, grid.GetScrollPosition());
    Platform::SetWheelScrollLines(saved);
}

TEST_F(ArtBrowserTest, TheCurrentFileIsSelectedOnItsPageWhateverItsExtension) {
    AddStyles("data/many/", 30);
    // Both paths are awkward on purpose: the current file differs from style17.sty in letters and
    // extension, and the folder is given as the path of a file in it.
    auto browser = Open(FileKind::Style, "data\\many\\STYLE17.bmp", "data\\many\\style1.sty");
    ArtThumbnails& grid = *browser->GetThumbnails();
    ASSERT_EQ(30u, grid.GetItems().size());
    const int32_t index = grid.GetSelectedIndex();
    ASSERT_GE(index, 0);
    EXPECT_EQ("style17", SplitPath(grid.GetItems()[size_t(index)]).name);
    EXPECT_EQ(16, index) << "style1 .. style30 in number order";
    // The selection's page is shown.
    SizeGrid(grid, 488, 274);
    const ArtThumbnails::Grid shape = grid.GetGrid();
    // The position is the first row of the page that holds the selection. With 4 by 2 cells a page
    // has 8 files, so index 16 is on page 2 and the position is 2 * 2 = 4.
    EXPECT_EQ(shape.rows * (index / (shape.rows * shape.columns)), grid.GetScrollPosition());
    EXPECT_EQ("data\\many\\STYLE17.bmp", browser->GetSelection()) << "the caller's file until another is chosen";
    EXPECT_TRUE(browser->GetItem(ArtBrowser::OkId)->IsEnabled());
    // The selected cell is cyan.
    while (grid.LoadPreviews()) {
    }
    grid.Invalidate();
    const Platform::Bitmap shown = Shown(grid);
    // The cell's place among those in view: 16 - 4 * 4 = 0, so the selection is at the top left of
    // the grid.
    const int cell = index - grid.GetScrollPosition() * shape.columns;
    const Point at{(cell % shape.columns) * 122, (cell / shape.columns) * 137};
    EXPECT_EQ(ArtThumbnails::SelectedColour, shown.GetPixel(at.x + 6, at.y + 6) & 0xFFFFFF);
    EXPECT_EQ(ArtThumbnails::SelectedColour, shown.GetPixel(at.x + 8, at.y + 130) & 0xFFFFFF);
}

TEST_F(ArtBrowserTest, OkNeedsAFileAndADoubleClickChoosesOne) {
    AddStyles("data/pick/", 3);
    int shown = 0;
    AnswerDialogs([&](Platform::Dialog& dialog) {
        ++shown;
        auto& browser = dynamic_cast<ArtBrowser&>(dialog);
        // OK is called directly, so the dialog itself has to refuse it and not just the disabled
        // button.
        browser.OnOK();
        EXPECT_FALSE(browser.IsEnded()) << "nothing is chosen";
        ArtThumbnails& grid = *browser.GetThumbnails();
        // A double click beside every cell does nothing either.
        Platform::TestDriver::MouseDown(grid, {grid.GetGridRect().right - 2, 300}, Platform::MouseButton::Left, 2);
        Pump();
        EXPECT_FALSE(browser.IsEnded());
        // A double click as the window gets it: a press counted 1 that selects, then a press
        // counted 2 that chooses. x 162 is in the second column of the first row, which is style2.
        Platform::TestDriver::MouseDown(grid, {122 + 40, 40}, Platform::MouseButton::Left, 1);
        Platform::TestDriver::MouseUp(grid, {122 + 40, 40});
        Platform::TestDriver::MouseDown(grid, {122 + 40, 40}, Platform::MouseButton::Left, 2);
        Platform::TestDriver::MouseUp(grid, {122 + 40, 40});
        Pump();
    });
    ArtBrowser browser(&main, FileKind::Style, "", "data\\pick\\");
    EXPECT_EQ(Platform::DialogResult::Ok, browser.RunModal());
    // Shows that the handler ran, and with it the checks inside it.
    EXPECT_EQ(1, shown);
    EXPECT_EQ("data\\pick\\style2.sty", browser.GetSelection());
}

TEST_F(ArtBrowserTest, ThumbnailsLoadInOrderWithinTheTicksBudget) {
    AddStyles("data/slow/", 7);
    auto browser = Open(FileKind::Style, "", "data\\slow\\");
    ArtThumbnails& grid = *browser->GetThumbnails();
    // The window's own timer must not run between the steps (it may have loaded some already while the
    // dialog opened): the folder is shown again without it.
    grid.KillTimer(ArtThumbnails::TimerId);
    // Showing the folder again also drops what was loaded, which the next check relies on.
    grid.SetFolder(MakeAbsolutePath("data\\slow\\"));
    ASSERT_EQ(0u, grid.GetLoadedCount());
    s_now = 0;
    s_step = 100; // each clock reading 100 ms later: items start at 0, 100 and 200 ms
    SetUIClock(SteppingClock);
    std::vector<size_t> perTick;
    // The loop's condition does the loading, and loaded still holds the count from before that
    // tick: 3 - 0, 6 - 3 and 7 - 6. The call that finds nothing left returns false and adds no
    // entry.
    for (size_t loaded = 0; grid.LoadPreviews(); loaded = grid.GetLoadedCount()) {
        perTick.push_back(grid.GetLoadedCount() - loaded);
    }
    EXPECT_EQ((std::vector<size_t>{3, 3, 1}), perTick);
    // However slow one thumbnail is, each tick makes one.
    browser->GetThumbnails()->SetFolder(MakeAbsolutePath("data\\slow\\"));
    // Stopped again after SetFolder. No messages are pumped in between, so the timer cannot have
    // loaded anything yet.
    grid.KillTimer(ArtThumbnails::TimerId);
    s_step = 1000;
    // One step now uses up the whole budget. If the time were checked before the first item, slow
    // thumbnails would never load at all.
    EXPECT_TRUE(grid.LoadPreviews());
    EXPECT_EQ(1u, grid.GetLoadedCount());
    EXPECT_NE(nullptr, grid.GetPreview(0));
}

TEST_F(ArtBrowserTest, ThePlacementComesBackAndOtherRecordsAreIgnored) {
    auto browser = Open(FileKind::Style, "", "");
    EXPECT_EQ(ArtBrowser::MinimumSize, browser->GetMinimumSize());
    // Taken before any move, as the place to compare with once the stored record is unusable.
    const Rect usual = browser->GetNormalRect();
    browser->Move({120, 90, 620, 500});
    Pump();
    browser->Destroy();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(App::Get().GetSettingsBackend().GetBinary(SettingsScope::User, UserSettingsKey, "ArtBrowser", bytes));
    // The full length of a record; the one cut to 40 bytes further down falls short of it.
    EXPECT_EQ(44u, bytes.size());

    browser = Open(FileKind::Style, "", "");
    EXPECT_EQ((Rect{120, 90, 620, 500}), browser->GetNormalRect());
    // Closed before the record is overwritten, so that its own placement cannot replace the
    // shortened one.
    browser->Destroy();

    // A record of 40 bytes is not a placement: the dialog opens where it always does.
    WindowPlacementRecord record = *ReadWindowPlacement(bytes);
    // A left edge of 10 is neither the usual one nor the 120 stored before, so a browser that read
    // the shortened record would open in a place that shows it.
    record.normalLeft = 10;
    bytes = WriteWindowPlacement(record);
    bytes.resize(40);
    App::Get().GetSettingsBackend().SetBinary(SettingsScope::User, UserSettingsKey, "ArtBrowser", bytes);
    browser = Open(FileKind::Style, "", "");
    EXPECT_EQ(usual, browser->GetNormalRect());
}

TEST_F(ArtBrowserTest, AResizeChangesTheColumnsAndTheScrollRange) {
    AddStyles("data/wide/", 24);
    auto browser = Open(FileKind::Style, "", "data\\wide\\");
    ArtThumbnails& grid = *browser->GetThumbnails();
    // The height is 460 both times, so the different scroll limit comes from the columns alone:
    // more of them put the 24 files into fewer rows.
    Platform::TestDriver::DragFrameTo(*browser, {520, 460});
    Pump();
    // A copy, which keeps the narrow figures when the grid is laid out again.
    const ArtThumbnails::Grid narrow = grid.GetGrid();
    const int32_t narrowLimit = grid.GetScrollBar().GetLimit();
    Platform::TestDriver::DragFrameTo(*browser, {1000, 460});
    Pump();
    const ArtThumbnails::Grid wide = grid.GetGrid();
    EXPECT_GT(wide.columns, narrow.columns);
    EXPECT_LT(wide.totalRows, narrow.totalRows);
    EXPECT_LT(grid.GetScrollBar().GetLimit(), narrowLimit);
    // The buttons follow the bottom-right corner.
    const Rect client = browser->GetClientRect();
    // The distance is in the dialog's own units, which the browser turns into pixels. Measured
    // from the right edge, it must be the same at any width.
    EXPECT_EQ(client.right - browser->GetUnits().ToPixelsX(57),
              browser->GetItem(ArtBrowser::CancelId)->GetRectInParent().left);
    // The grid takes up the added width and leaves 4 units of the client free.
    EXPECT_EQ(client.Width() - browser->GetUnits().ToPixelsX(4), grid.GetRectInParent().Width());
}

} // namespace
} // namespace art
