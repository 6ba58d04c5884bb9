// Data exchange between dialog controls and values, with the checks of numbers.
#include "platform/widgets/Dialog.h"

#include "platform/ResourceIds.h"
#include "platform/system/Diagnostics.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/ListView.h"
#include "platform/window/MessageBox.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Platform {

namespace {

// Carries values between a dialog's controls and its variables, and tells the user about a refused
// one. UpdateData makes the exchange object and hands it to DoDataExchange, whose Exchange calls
// each look up a control and copy one way or the other. The first Fail turns the later Exchange
// calls into no-ops; UpdateData then reports the message and focuses the refused control. The
// reporter held here is shared by all dialogs, and while it is empty a message box is shown
// instead.
std::function<void(Dialog&, const std::string&)>& Reporter() {
    static std::function<void(Dialog&, const std::string&)> s_reporter;
    return s_reporter;
}

// Strips spaces and tabs only, at both ends: "  42 " gives "42", and a blank text gives an empty
// one.
std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string NumberText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

std::string RangeMessage(double minimum, double maximum) {
    std::string text = GetResourceText(StringId::NumberOutOfRange, "Please enter a number between %s and %s.");
    std::string low = NumberText(minimum), high = NumberText(maximum);
    size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, low);
        // The search goes on behind the inserted number, so the second limit fills the second
        // placeholder: 1 and 99 give "between 1 and 99".
        at = text.find("%s", at + low.size());
        if (at != std::string::npos) {
            text.replace(at, 2, high);
        }
    }
    return text;
}

} // namespace

void SetValidationReporter(std::function<void(Dialog&, const std::string&)> reporter) {
    Reporter() = std::move(reporter);
}

Window* DataExchange::Item(int32_t id) {
    Window* item = dialog.GetItem(id);
    if (!item) {
        Logf("DataExchange::Item: the dialog has no control %d", id);
    }
    return item;
}

void DataExchange::Fail(int32_t id, std::string text) {
    // Only the first failure is kept. Id 0 stands for "no failure", so a control that can be
    // refused needs another id.
    if (failedId == 0) {
        failedId = id;
        message = std::move(text);
    }
}

// A refused save is not rolled back: values exchanged before the refused one are already in their
// variables.
bool Dialog::UpdateData(Direction direction) {
    DataExchange dx(*this, direction);
    DoDataExchange(dx);
    if (!dx.Failed()) {
        return true;
    }
    if (Reporter()) {
        Reporter()(*this, dx.GetMessage());
    } else {
        ShowMessageBox(this, dx.GetMessage(), GetText());
    }
    // Done after the report, so that the focus ends on the refused control wherever the report
    // left it.
    if (Window* item = GetItem(dx.GetFailedId())) {
        FocusControl(*item);
    }
    return false;
}

void ExchangeText(DataExchange& dx, int32_t id, std::string& value) {
    // A control the dialog lacks is logged and skipped; the value stays as it was and the exchange
    // does not count as failed.
    Window* item = dx.Failed() ? nullptr : dx.Item(id);
    if (!item) {
        return;
    }
    if (dx.IsSaving()) {
        value = item->GetText();
    } else if (auto* edit = dynamic_cast<Edit*>(item)) {
        edit->SetEditText(value);
    } else {
        item->SetText(value);
    }
}

namespace {

// Reads a whole number from a control; false (with the failure noted) when the text is not one.
bool ReadNumber(DataExchange& dx, int32_t id, Window& item, double minimum, double maximum, double& out) {
    std::string text = Trimmed(item.GetText());
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    double value = double(std::strtoll(start, &end, 10));
    // The whole text must be used up: "12a" stops at the "a" and "3.5" at the point, and both are
    // refused. An empty text needs its own test, since there the end equals the start and it would
    // pass as 0.
    if (text.empty() || end != start + text.size() || errno == ERANGE || !std::isfinite(value)) {
        dx.Fail(id, GetResourceText(StringId::WholeNumberNeeded, "Please enter a whole number."));
        return false;
    }
    if (value < minimum || value > maximum) {
        dx.Fail(id, RangeMessage(minimum, maximum));
        return false;
    }
    out = value;
    return true;
}

void WriteNumber(Window& item, const std::string& text) {
    if (auto* edit = dynamic_cast<Edit*>(&item)) {
        edit->SetEditText(text);
    } else {
        item.SetText(text);
    }
}

} // namespace

void ExchangeInt(DataExchange& dx, int32_t id, int& value, int minimum, int maximum) {
    Window* item = dx.Failed() ? nullptr : dx.Item(id);
    if (!item) {
        return;
    }
    if (!dx.IsSaving()) {
        WriteNumber(*item, std::to_string(value));
        return;
    }
    double number = 0;
    if (ReadNumber(dx, id, *item, minimum, maximum, number)) {
        // The limits are ints and have been checked, so the conversion cannot overflow.
        value = int(number);
    }
}

void ExchangeSelection(DataExchange& dx, int32_t id, int& index) {
    Window* item = dx.Failed() ? nullptr : dx.Item(id);
    if (!item) {
        return;
    }
    // The kind of list is found by trying each class in turn. A control of another kind is logged,
    // and the index stays unchanged without a failure.
    if (auto* list = dynamic_cast<ListBox*>(item)) {
        if (dx.IsSaving()) {
            index = list->GetSelection();
        } else {
            list->SetSelection(index);
        }
    } else if (auto* combo = dynamic_cast<ComboBox*>(item)) {
        if (dx.IsSaving()) {
            index = combo->GetSelection();
        } else {
            combo->SetSelection(index);
        }
    } else if (auto* view = dynamic_cast<ListView*>(item)) {
        if (dx.IsSaving()) {
            index = view->GetSelection();
        } else {
            view->SetSelection(index);
        }
    } else {
        Logf("ExchangeSelection: control %d holds no list", id);
    }
}

} // namespace Platform
