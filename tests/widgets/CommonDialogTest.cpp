// The common dialogs driven through the dialog observer: choosing a file in a test folder by keyboard
// and by mouse, the checks of opening and saving, the print set-up with and without a print service,
// the colour chooser, and the recent-file list in the settings store and the File menu.
#include "platform/widgets/FileDialog.h"

#include "platform/ResourceIds.h"
#include "platform/system/FileSystem.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ColourDialog.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Menu.h"
#include "platform/widgets/PrintSetupDialog.h"
#include "platform/widgets/RecentFileList.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "support/ScratchFolder.h"
#include "WidgetTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace Platform;
using namespace WidgetTest;

namespace {

class CommonDialogTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        std::filesystem::create_directories(folder + "/sub");
        for (const char* name : {"a.txt", "b.qmd", "sub/c.qmd"}) {
            std::ofstream(folder + "/" + name) << "x";
        }
        options.filter = "Quillmere Files (*.qmd)|*.qmd|All files (*.*)|*.*||";
        options.initialFolder = folder;
        options.defaultExtension = ".qmd";
    }
    void TearDown() override {
        SetDialogObserver({});
        SetMessageBoxObserver({});
        WidgetFixture::TearDown();
    }
    const ScratchFolder scratch;
    const std::string folder = scratch.Path();
    FileDialogOptions options;
};

TEST_F(CommonDialogTest, ParsesFilters) {
    auto filters = ParseFileFilter("Text|*.txt|Pictures (*.bmp;*.jpg)|*.bmp;*.jpg||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0], (std::pair<std::string, std::string>{"Text", "*.txt"}));
    EXPECT_EQ(filters[1].second, "*.bmp;*.jpg");
    EXPECT_TRUE(ParseFileFilter("").empty());
    EXPECT_EQ(ParseFileFilter("Broken|").size(), 0u);
}

TEST_F(CommonDialogTest, OpensAFileByTypingThroughAFolder) {
    options.flags = FileDialogFlags::FileMustExist;
    std::vector<std::string> listed;
    SetDialogObserver([&](Dialog& shown) {
        if (auto* files = dynamic_cast<FileDialog*>(&shown)) {
            listed = files->GetListedNames();
            TestDriver::TypeText("sub");
            TestDriver::KeyDown(Key::Enter); // a folder's name opens it
            TestDriver::TypeText("c");       // the default extension completes the name
            TestDriver::KeyDown(Key::Enter);
        }
    });
    std::string path;
    ASSERT_TRUE(ShowFileDialog(&host, options, path));
    EXPECT_EQ(path, folder + "/sub/c.qmd");
    EXPECT_EQ(listed, (std::vector<std::string>{"sub", "b.qmd"})); // folders first, then the filter's files
}

TEST_F(CommonDialogTest, OpensAFileWithTheMouse) {
    SetDialogObserver([&](Dialog& shown) {
        auto* list = dynamic_cast<ListView*>(shown.GetItem(ControlId::FileList));
        ASSERT_NE(list, nullptr);
        int rowY = list->GetHeaderHeight() + list->GetRowHeight() / 2 + 1;
        TestDriver::MouseMove(*list, {60, rowY});
        TestDriver::MouseDown(*list, {60, rowY});
        TestDriver::MouseUp(*list, {60, rowY});
        TestDriver::MouseDown(*list, {60, rowY}, MouseButton::Left, 2); // double-click "sub"
        TestDriver::MouseUp(*list, {60, rowY});
        TestDriver::Pump();
        TestDriver::Click(*list, {60, rowY + 40}); // a click elsewhere first, so the next is no double-click
        TestDriver::Click(*list, {60, rowY});      // "c.qmd"
        TestDriver::KeyDown(Key::Enter);
    });
    std::string path;
    ASSERT_TRUE(ShowFileDialog(&host, options, path));
    EXPECT_EQ(path, folder + "/sub/c.qmd");
}

TEST_F(CommonDialogTest, OpenRefusesAMissingFileAndSaveAsksBeforeReplacing) {
    options.flags = FileDialogFlags::FileMustExist;
    std::vector<std::string> notices;
    auto enterName = [](std::string name) {
        SetDialogObserver([name](Dialog&) {
            TestDriver::TypeText(name);
            TestDriver::KeyDown(Key::Enter);
        });
    };
    // Boxes are answered directly: keys queued while one is up would go to it, as it has the focus.
    auto answerBoxes = [&notices](MessageBoxResult answer, std::function<void()> then) {
        SetMessageBoxObserver([&notices, answer, then](Window& box) {
            notices.push_back(GetMessageBoxText(box));
            box.Send(MessageKind::Command, int32_t(answer));
            then();
        });
    };
    enterName("missing");
    answerBoxes(MessageBoxResult::Ok, [] { TestDriver::KeyDown(Key::Escape); }); // then Cancel on the file dialog
    std::string path = "unchanged";
    EXPECT_FALSE(ShowFileDialog(&host, options, path));
    EXPECT_TRUE(path.empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "missing.qmd\nFile not found.\nCheck the file name and try again.");

    // Saving over b.qmd asks; No keeps the dialog open for another name.
    options.kind = FileDialogKind::Save;
    options.flags = FileDialogFlags::OverwritePrompt;
    notices.clear();
    enterName("b");
    answerBoxes(MessageBoxResult::No, [] {
        TestDriver::TypeText("new"); // the name field has the focus again, its text selected
        TestDriver::KeyDown(Key::Enter);
    });
    ASSERT_TRUE(ShowFileDialog(&host, options, path));
    EXPECT_EQ(path, folder + "/new.qmd");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "b.qmd already exists.\nDo you want to replace it?");

    // With nobody to answer the question, the existing file is never the one chosen.
    SetMessageBoxObserver({});
    SetDialogObserver([&](Dialog&) {
        TestDriver::TypeText("b");
        TestDriver::KeyDown(Key::Enter);
        TestDriver::TypeText("other"); // the refused name stays in the field
        TestDriver::KeyDown(Key::Enter);
    });
    ASSERT_TRUE(ShowFileDialog(&host, options, path));
    EXPECT_EQ(path, folder + "/bother.qmd");
}

// After the dialog's own error box the desktop may give the focus to the window behind the dialog;
// the dialog takes it back, and typing goes on into the name field without a click.
TEST_F(CommonDialogTest, TypingReachesTheNameFieldAfterTheErrorBox) {
    options.flags = FileDialogFlags::FileMustExist;
    std::ofstream(folder + "/missingx.qmd") << "found";
    SetDialogObserver([](Dialog&) {
        TestDriver::TypeText("missing");
        TestDriver::KeyDown(Key::Enter);
    });
    int boxes = 0;
    SetMessageBoxObserver([this, &boxes](Window& box) {
        ++boxes;
        box.Send(MessageKind::Command, int32_t(MessageBoxResult::Ok));
        // What comes after the box: the desktop's focus, then the user's keys.
        TestDriver::GiveFocus(host);
        TestDriver::KeyDown(Key::End);
        TestDriver::TypeText("x");
        TestDriver::KeyDown(Key::Enter);
    });
    std::string path;
    EXPECT_TRUE(ShowFileDialog(&host, options, path));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(path, folder + "/missingx.qmd");
}

TEST_F(CommonDialogTest, PrintSetupListsPrintersOrSaysPrintingIsNotSetUp) {
    std::string status;
    bool okEnabled = true;
    SetDialogObserver([&](Dialog& shown) {
        status = shown.GetItemText(ControlId::PrintSetupStatus);
        okEnabled = shown.GetItem(DialogResult::Ok)->IsEnabled();
        TestDriver::KeyDown(Key::Escape);
    });
    PrintSetupDialog none(PrinterList{}, "");
    EXPECT_EQ(none.DoModal(&host), DialogResult::Cancel);
    EXPECT_EQ(status, "Printing is not set up on this computer. Install a printing system (CUPS) to print.");
    EXPECT_FALSE(okEnabled);

    PrinterList printers{true, {"Office", "Shed"}, "Shed"};
    SetDialogObserver([&](Dialog&) {
        TestDriver::KeyDown(Key::Up); // the combo box has the focus: from the default to the first printer
        TestDriver::KeyDown(Key::Enter);
    });
    PrintSetupDialog two(printers, "");
    EXPECT_EQ(two.DoModal(&host), DialogResult::Ok);
    EXPECT_EQ(two.GetPrinter(), "Office");
}

TEST_F(CommonDialogTest, ColourChooserTakesAGridColourOrRefusesABadPart) {
    SetDialogObserver([](Dialog& shown) {
        auto* grid = dynamic_cast<ColourGrid*>(shown.GetItem(ControlId::ColourGrid));
        ASSERT_NE(grid, nullptr);
        Rect cell = grid->GetCellRect(8); // second row, first: red
        TestDriver::Click(*grid, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        TestDriver::KeyDown(Key::Enter);
    });
    uint32_t colour = 0x123456;
    ASSERT_TRUE(ChooseColour(&host, colour));
    EXPECT_EQ(colour, 0xFF0000u);

    std::string refused;
    SetValidationReporter([&](Dialog& shown, const std::string& message) {
        refused = message;
        shown.SetItemText(ControlId::ColourGreen, "128");
        TestDriver::KeyDown(Key::Enter);
    });
    SetDialogObserver([](Dialog& shown) {
        shown.SetItemText(ControlId::ColourGreen, "300");
        TestDriver::KeyDown(Key::Enter);
    });
    ASSERT_TRUE(ChooseColour(&host, colour));
    SetValidationReporter({});
    EXPECT_EQ(refused, "Please enter a number between 0 and 255.");
    EXPECT_EQ(colour, 0xFF8000u);
}

TEST_F(CommonDialogTest, RecentFilesKeepFourInTheSettingsAndFillTheMenu) {
    RecentFileList recent("Software\\Tessaly\\Quillmere\\Test Recent");
    for (const char* path : {"/g/a.qmd", "/g/b.qmd", "/g/c.qmd", "/g/d.qmd", "/g/e.qmd", "/g/B.QMD"}) {
        recent.Add(path);
    }
    EXPECT_EQ(recent.GetEntries(), (std::vector<std::string>{"/g/B.QMD", "/g/e.qmd", "/g/d.qmd", "/g/c.qmd"}));
    recent.Save();
    RecentFileList again("Software\\Tessaly\\Quillmere\\Test Recent");
    again.Load();
    EXPECT_EQ(again.GetEntries(), recent.GetEntries());

    std::unique_ptr<Menu> menu = Menu::Load(206);
    ASSERT_TRUE(menu);
    again.UpdateMenu(*menu, 57616);
    ASSERT_NE(menu->FindCommand(57619), nullptr);
    EXPECT_EQ(menu->FindCommand(57616)->text, "&1 B.QMD");
    EXPECT_FALSE(menu->FindCommand(57616)->disabled);
    again.Remove(0);
    again.Remove(0);
    again.UpdateMenu(*menu, 57616);
    EXPECT_EQ(menu->FindCommand(57618), nullptr); // the menu shrank with the list
    EXPECT_EQ(menu->FindCommand(57617)->text, "&2 c.qmd");
    RecentFileList empty("Software\\Tessaly\\Quillmere\\Nothing Here");
    empty.Load();
    empty.UpdateMenu(*menu, 57616);
    EXPECT_TRUE(menu->FindCommand(57616)->disabled);
    EXPECT_EQ(menu->FindCommand(57617), nullptr);
}

} // namespace
