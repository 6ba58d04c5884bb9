// Accelerator tables: keys with modifiers that stand for commands. The owner's message loop offers each
// key message to Translate before dispatching it; a gate lets the owner allow them only at times (the
// main window uses its accelerators only while the 3D view has the focus, so that typing in a field is
// never taken for a command).
#pragma once

#include "platform/Forward.h"
#include "platform/resource/ResourceStore.h"
#include "platform/window/Message.h"

#include <functional>
#include <memory>

namespace Platform {

class AcceleratorTable {
public:
    AcceleratorTable() = default;
    explicit AcceleratorTable(AcceleratorTemplate entries) : table(std::move(entries)) {}
    // A table of the program's resource store; null (logged) when there is none.
    static std::unique_ptr<AcceleratorTable> Load(int32_t id);

    void SetGate(std::function<bool()> allow) { gate = std::move(allow); }
    // The command of a key with the modifiers held, or 0.
    int32_t Find(int32_t key, uint32_t modifiers) const;
    // A key-down that matches (with the modifiers held as of that message) is sent to the target as a
    // command message (param2 1: from an accelerator) and taken: true. Nothing happens while the gate
    // says no.
    bool Translate(const Message& message, Window& target) const;

private:
    AcceleratorTemplate table;
    std::function<bool()> gate;
};

// Filters that a message loop runs before it dispatches a message; a filter that returns true has taken
// the message. Modeless windows with keyboard handling of their own (the main window's menu bar and
// accelerators) install one.
using MessageFilter = std::function<bool(const Message&)>;
// Returns a number for RemoveMessageFilter.
int AddMessageFilter(MessageFilter filter);
void RemoveMessageFilter(int id);
bool RunMessageFilters(const Message& message);
// PumpMessage and PumpPendingMessages with the filters run before each dispatch.
bool PumpFilteredMessage();
bool PumpPendingFilteredMessages();

} // namespace Platform
