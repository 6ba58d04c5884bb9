// Accelerator tables and message filters.
#include "platform/widgets/Accelerators.h"

#include "platform/system/Diagnostics.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"

#include <utility>
#include <vector>

namespace Platform {

// Turns key-down messages into commands and runs a shared list of filters ahead of dispatch.
// Translate checks the gate, builds the modifier mask and sends the command that Find returns. The
// two pumps take messages from the queue, offer them to the filters and dispatch only what no
// filter took. They do not call Translate themselves, so a filter or the owner's loop has to.
std::unique_ptr<AcceleratorTable> AcceleratorTable::Load(int32_t id) {
    const AcceleratorTemplate* table = GetResources().GetAccelerators(id);
    if (!table) {
        Logf("AcceleratorTable::Load: no accelerator table %d", id);
        return nullptr;
    }
    return std::make_unique<AcceleratorTable>(*table);
}

int32_t AcceleratorTable::Find(int32_t key, uint32_t modifiers) const {
    for (const AcceleratorEntry& entry : table.entries) {
        // The modifiers must match exactly: an entry for Control does not fire while Control and
        // Shift are held.
        if (entry.key == key && entry.modifiers == modifiers) {
            return entry.command;
        }
    }
    return 0;
}

bool AcceleratorTable::Translate(const Message& message, Window& target) const {
    if (message.kind != MessageKind::KeyDown || (gate && !gate())) {
        return false;
    }
    uint32_t modifiers = (IsKeyDown(Key::Shift) ? KeyModifier::Shift : 0) |
                         (IsKeyDown(Key::Control) ? KeyModifier::Control : 0) |
                         (IsKeyDown(Key::Alt) ? KeyModifier::Alt : 0);
    int32_t command = Find(int32_t(message.param1), modifiers);
    // Zero means no match, so an entry whose command is 0 can never fire.
    if (command == 0) {
        return false;
    }
    target.Send(MessageKind::Command, command, 1);
    return true;
}

namespace {

struct Filters {
    std::vector<std::pair<int, MessageFilter>> list;
    int next = 1;
};

Filters& GetFilters() {
    static Filters s_filters;
    return s_filters;
}

} // namespace

int AddMessageFilter(MessageFilter filter) {
    Filters& filters = GetFilters();
    filters.list.emplace_back(filters.next, std::move(filter));
    // Numbers count up from 1 and are not reused, so removing an old number twice cannot hit a
    // newer filter.
    return filters.next++;
}

void RemoveMessageFilter(int id) {
    std::erase_if(GetFilters().list, [id](const auto& f) { return f.first == id; });
}

bool RunMessageFilters(const Message& message) {
    // A copy: a filter may add or remove filters while it runs.
    std::vector<std::pair<int, MessageFilter>> filters = GetFilters().list;
    // A filter removed by an earlier one still runs in this pass; one added waits for the next
    // message.
    for (auto& [id, filter] : filters) {
        if (filter(message)) {
            return true;
        }
    }
    return false;
}

bool PumpFilteredMessage() {
    Message message;
    if (!GetMessage(message)) {
        return false;
    }
    if (!RunMessageFilters(message)) {
        DispatchMessage(message);
    }
    return true;
}

bool PumpPendingFilteredMessages() {
    Message message;
    while (PeekMessage(message, PeekMode::Remove)) {
        // Quit ends the loop before the filters see it, and messages behind it stay queued.
        if (message.kind == MessageKind::Quit) {
            return false;
        }
        if (!RunMessageFilters(message)) {
            DispatchMessage(message);
        }
    }
    return true;
}

} // namespace Platform
