// Shows one of the toolkit's pieces in a plain main window, to look at on a real display:
//   widgets_gallery controls   a dialog with every kind of control
//   widgets_gallery menu       the menu bar with its Edit menu open
//   widgets_gallery file       the open file dialog on the data folder
//   widgets_gallery print      the print dialog with two stand-in printers
#include "platform/resource/ResourceStore.h"
#include "platform/widgets/Accelerators.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Menu.h"
#include "platform/widgets/PrintDialog.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Theme.h"
#include "platform/widgets/Trackbar.h"
#include "platform/window/Canvas.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace Platform;

namespace {

// Opens a plain main window with a menu bar, then the one piece picked by the first argument, and
// pumps messages until the program quits. main sets things up in a fixed order: windowing, the
// resource folder, the window, the menu, the bar, and then the piece. The controls dialog fills
// its own controls when it is initialised, partly with an icon from the resource store. Closing
// the main window posts the quit message that ends the loop in main.
class MainWindow : public Window {
protected:
    void OnPaint(Canvas& canvas) override { canvas.FillSolid(GetClientRect(), 0xDCE6EE); }
    void OnClose() override { PostQuit(0); }
};

class ControlsDialog : public Dialog {
public:
    ControlsDialog() : Dialog(4560) {}

protected:
    // The two check messages and the text go straight to their ids, so dialog 4560 has to contain
    // 4562, 4564 and 4569. The controls fetched by dynamic_cast are filled only if the id exists
    // and has that class.
    bool OnInitDialog() override {
        GetItem(4562)->Send(MessageKind::SetCheck, 1);
        GetItem(4564)->Send(MessageKind::SetCheck, 1);
        SetItemText(4569, "A pond of 4 by 6 metres with a small waterfall at the north end and lilies along the "
                          "shallow edge.");
        if (auto* list = dynamic_cast<ListBox*>(GetItem(4570))) {
            for (const char* name : {"Lawn", "Gravel", "Bark", "Flagstone"}) {
                list->AddString(name);
            }
            list->SetSelection(1);
        }
        if (auto* combo = dynamic_cast<ComboBox*>(GetItem(4571))) {
            for (const char* name : {"Morning", "Noon", "Evening"}) {
                combo->AddString(name);
            }
            combo->SetSelection(2);
        }
        if (auto* view = dynamic_cast<ListView*>(GetItem(4574))) {
            // Without icon 206 the view gets no images, but its columns and rows are still added.
            if (const Bitmap* icon = GetResources().GetIcon(206)) {
                Bitmap small(16, 16);
                Canvas canvas(small);
                // The canvas draws onto small, so the icon has to be scaled into it before small
                // goes into the image list.
                canvas.StretchCopy({0, 0, 16, 16}, *icon, icon->GetBounds());
                view->SetImageList({small});
            }
            view->AddColumn("File", 150, -1);
            view->AddColumn("Size", 70);
            view->AddColumn("Type", 90);
            const char* rows[][3] = {{"ERRORLOG.TXT", "4 KB", "Text"},
                                     {"CRASH.DMP", "212 KB", "Minidump"},
                                     {"Snagwell.ini", "1 KB", "Settings"}};
            for (auto& row : rows) {
                int index = view->AddRow(row[0], 0);
                // AddRow has already given the first column its text, so only cells 1 and 2 are
                // left to fill.
                view->SetCell(index, 1, row[1]);
                view->SetCell(index, 2, row[2]);
                // Ticks each row but the one with index 2; with indexes counted from 0 that leaves
                // Snagwell.ini unticked.
                view->SetChecked(index, index != 2);
            }
            view->SetSelection(0);
        }
        if (auto* bar = dynamic_cast<Trackbar*>(GetItem(4567))) {
            bar->SetRange(0, 100);
            bar->SetTickFrequency(10);
            bar->SetPosition(40);
        }
        if (auto* progress = dynamic_cast<ProgressBar*>(GetItem(4575))) {
            progress->SetPosition(60);
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    // A word that matches no branch below leaves just the main window and its menu bar.
    std::string what = argc > 1 ? argv[1] : "controls";
    if (!InitWindowing()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    GetResources().LoadFolder(std::string(QM_DATA_DIR) + "/resources");
    MainWindow main;
    main.CreateTopLevel(nullptr, {40, 40, 940, 700}, WindowStyle::Caption | WindowStyle::Visible,
                        GetResourceText(1107, "Quillmere"));
    // main owns the menu and the bar only gets a bare pointer to it. Declared before the bar, the
    // menu is destroyed after it.
    std::unique_ptr<Menu> menu = Menu::Load(206);
    MenuBar bar;
    bar.CreateChild(main, {0, 0, main.GetClientRect().Width(), 22}, 1, WindowStyle::Visible);
    Theme::SetWindowFont(bar, Theme::GetDialogFont());
    // Replaces the provisional height of 22 with the bar's own, asked for after the font is set.
    bar.Move({0, 0, main.GetClientRect().Width(), bar.GetBarHeight()});
    bar.SetMenu(menu.get());
    menu->CheckCommand(1402, true);
    menu->EnableCommand(57637, false);
    // The filter holds bar by reference, so filtered messages may be pumped only while bar is
    // alive.
    AddMessageFilter([&](const Message& m) { return bar.PreTranslate(m); });
    PumpPendingMessages();

    // Declared outside the branch because a modeless dialog stays open after CreateModeless
    // returns: the object has to last through the message loop.
    ControlsDialog controls;
    if (what == "controls") {
        controls.CreateModeless(&main);
    } else if (what == "menu") {
        for (int i = 0; i < 20; ++i) {
            PumpPendingMessages();
        }
        bar.OpenTitle(1, true);
    } else if (what == "file") {
        FileDialogOptions options;
        options.filter = "Resource texts (*.txt)|*.txt|All files (*.*)|*.*||";
        options.initialFolder = std::string(QM_DATA_DIR) + "/resources";
        options.defaultExtension = ".txt";
        options.fileName = "menus.txt";
        std::string path;
        ShowFileDialog(&main, options, path);
    } else if (what == "print") {
        PrintDialog dialog(PrinterList{true, {"Office", "Shed"}, "Shed"}, PrintOptions{});
        dialog.DoModal(&main);
    }
    // The call does the work, so the body is empty; it ends once the quit message arrives.
    while (PumpFilteredMessage()) {
    }
    return 0;
}
