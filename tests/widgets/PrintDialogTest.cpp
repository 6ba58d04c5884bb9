// The print dialog: the printer preselected and chosen, the copies checked, and a dialog that cannot be
// confirmed while there is no printer.
#include "platform/widgets/PrintDialog.h"

#include "platform/ResourceIds.h"
#include "platform/widgets/Widget.h"
#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "WidgetTestSupport.h"

using namespace Platform;
using namespace WidgetTest;

namespace {

// The observer and reporter set by the tests outlive a test body, while their lambdas capture its
// locals by reference. They are cleared before the base class pumps its last messages, so neither
// can run on dead locals.
class PrintDialogTest : public WidgetFixture {
protected:
    void TearDown() override {
        SetDialogObserver({});
        SetValidationReporter({});
        WidgetFixture::TearDown();
    }
};

TEST_F(PrintDialogTest, KeepsThePrinterChosenBeforeAndTakesTheCopies) {
    PrintOptions options;
    options.printer = "Shed";
    options.title = "Garden";
    std::string refused;
    // Runs when the dialog refuses the copies: it corrects the field to 3 and presses Enter again,
    // which lets the modal loop end with Ok.
    SetValidationReporter([&](Dialog& shown, const std::string& message) {
        refused = message;
        shown.SetItemText(ControlId::PrintCopies, "3");
        TestDriver::KeyDown(Key::Enter);
    });
    std::string shownPrinter;
    // Set before DoModal, which returns only once the dialog is closed. The 0 lies below the range
    // of 1 to 99, so this Enter leads to the reporter above.
    SetDialogObserver([&](Dialog& shown) {
        shownPrinter = shown.GetItemText(ControlId::PrintPrinter);
        shown.SetItemText(ControlId::PrintCopies, "0");
        TestDriver::KeyDown(Key::Enter);
    });
    // Office is the default here, yet Shed from the options wins because it is in the list.
    PrintDialog dialog(PrinterList{true, {"Office", "Shed"}, "Office"}, options);
    ASSERT_EQ(dialog.DoModal(&host), DialogResult::Ok);
    EXPECT_EQ(shownPrinter, "Shed");
    EXPECT_EQ(refused, "Please enter a number between 1 and 99.");
    EXPECT_EQ(dialog.GetOptions().printer, "Shed");
    EXPECT_EQ(dialog.GetOptions().copies, 3);
    EXPECT_EQ(dialog.GetOptions().title, "Garden");

    // A printer that is gone gives way to the service's default.
    options.printer = "Attic";
    SetDialogObserver([](Dialog&) { TestDriver::KeyDown(Key::Enter); });
    // Shed is second in the list, so taking the first entry instead of the default would fail.
    PrintDialog fallback(PrinterList{true, {"Office", "Shed"}, "Shed"}, options);
    ASSERT_EQ(fallback.DoModal(&host), DialogResult::Ok);
    EXPECT_EQ(fallback.GetOptions().printer, "Shed");
}

TEST_F(PrintDialogTest, WithoutPrintersSaysWhyAndOnlyCancels) {
    struct Case {
        PrinterList printers;
        const char* status;
    };
    const Case cases[] = {
        {PrinterList{}, "Printing is not set up on this computer."},
        {PrinterList{true, {}, ""}, "No printer is set up yet."},
    };
    for (const Case& c : cases) {
        std::string status;
        // Both start as true, so the checks below fail if the observer never runs.
        bool okEnabled = true;
        bool copiesEnabled = true;
        SetDialogObserver([&](Dialog& shown) {
            status = shown.GetItemText(ControlId::PrintStatus);
            okEnabled = shown.GetItem(DialogResult::Ok)->IsEnabled();
            copiesEnabled = shown.GetItem(ControlId::PrintCopies)->IsEnabled();
            TestDriver::KeyDown(Key::Escape);
        });
        PrintDialog dialog(c.printers, PrintOptions{});
        EXPECT_EQ(dialog.DoModal(&host), DialogResult::Cancel);
        // Searching back from position 0 can match only at the start, so this checks a prefix and
        // lets more text follow.
        EXPECT_EQ(status.rfind(c.status, 0), 0u) << status;
        EXPECT_FALSE(okEnabled);
        EXPECT_FALSE(copiesEnabled);
    }
}

} // namespace
