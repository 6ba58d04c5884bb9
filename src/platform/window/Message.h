// Messages of the user-interface thread: the kinds of message that windows exchange, the message record,
// and the queue functions with posted (queued) and sent (immediate) delivery. One queue serves the thread.
// Paint messages come when nothing else waits, timer messages after them, so input and posted messages
// always go first.
#pragma once

#include "platform/Forward.h"
#include "platform/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class Brush;

// Names a window across the queue: a posted message whose window has been destroyed is dropped.
using WindowId = uint32_t;

enum class MessageKind : uint32_t {
    None = 0,
    Create,          // sent once the window exists; an answer of 0 makes creation fail
    Destroy,         // sent before the children are destroyed
    Size,            // param1, param2: new client width and height
    Move,            // point: new position of the window in its parent's client area (screen for top-levels)
    Paint,           // the update region is painted, then validated
    EraseBackground, // data: the paint step's canvas; answer 1 when the background was erased
    NcPaint,         // the border outside the client area
    Command,         // param1: command or control id, param2: notification code, source: the control
    DrawItem,        // data: a DrawItem record
    ControlColour,   // data: a ControlColour record
    GetDialogCode,   // answer: the control's dialog code
    SetCheck,        // param1: check state
    GetCheck,        // answer: check state
    SetFont,         // data: the Font (borrowed), param1: 1 to repaint
    SetCursor,       // source: the window under the cursor; answer 1 when a cursor was set
    Enable,          // param1: 1 enabled, 0 disabled
    Close,
    SystemCommand, // param1: a SystemCommand
    Timer,         // param1: timer id
    LButtonDown,   // mouse messages: point in client coordinates, param2: MouseKeys held
    LButtonUp,
    LButtonDoubleClick,
    MButtonDown,
    MButtonUp,
    MButtonDoubleClick,
    RButtonDown,
    RButtonUp,
    RButtonDoubleClick,
    MouseMove,
    MouseWheel, // param1: delta, WheelDelta per notch, positive away from the user; point: client
    MouseLeave,
    KeyDown,        // param1: key code, param2: 1 when the key was already down (auto-repeat)
    KeyUp,          // param1: key code
    Char,           // param1: Unicode code point
    SetFocus,       // source: the window that lost the focus
    KillFocus,      // source: the window that gets the focus
    Activate,       // param1: 1 active, 0 inactive; source: the other top-level window
    CaptureChanged, // source: the new holder of the capture, 0 when released
    EnterSizeMove,
    ExitSizeMove,
    DropFiles,    // paths: the dropped files
    Composition,  // text: an input method's composition so far (empty when it ended), param1: the cursor in it
                  // (bytes)
    Quit,         // param1: exit code
    User = 0x400, // the program's own messages start here
};

// The program's own message kinds: MessageKind::User plus n.
constexpr MessageKind UserMessage(uint32_t n) { return MessageKind(uint32_t(MessageKind::User) + n); }

enum class SystemCommand : int64_t { Close = 1, Minimize, Maximize, Restore };

// Mouse buttons and modifier keys held during a mouse message.
namespace MouseKeys {
constexpr uint32_t Left = 0x01;
constexpr uint32_t Right = 0x02;
constexpr uint32_t Shift = 0x04;
constexpr uint32_t Control = 0x08;
constexpr uint32_t Middle = 0x10;
} // namespace MouseKeys

struct Message {
    Message() = default;
    Message(WindowId target, MessageKind what, int64_t first = 0, int64_t second = 0)
        : window(target), kind(what), param1(first), param2(second) {}

    WindowId window = 0;
    MessageKind kind = MessageKind::None;
    int64_t param1 = 0;
    int64_t param2 = 0;
    Point point;
    WindowId source = 0;
    void* data = nullptr;           // records of sent messages only; never posted
    std::vector<std::string> paths; // DropFiles
    std::string text;               // Composition
    uint32_t time = 0;              // milliseconds of the tick clock when the message was made
};

// An owner-drawn control asks its owner (or itself) to draw one item.
struct DrawItem {
    Canvas* canvas = nullptr;
    WindowId control = 0;
    int32_t controlId = 0;
    Rect rect; // the item in the control's client coordinates
    bool selected = false;
    bool focused = false;
    bool disabled = false;
};

// A control asks its parent for the colours of its background and text.
enum class ControlKind { MessageBox, Dialog, Static, Edit, ListBox, Button, ScrollBar };
struct ControlColour {
    Canvas* canvas = nullptr;
    WindowId control = 0;
    ControlKind kind = ControlKind::Static;
    const Brush* brush = nullptr; // the answer: the brush to fill with (borrowed), null for the default
};

// Posting appends to the queue and returns at once; false when the window does not exist.
bool PostMessage(const Message& message);
bool PostMessage(WindowId window, MessageKind kind, int64_t param1 = 0, int64_t param2 = 0, WindowId source = 0);
// Sending delivers at once, on this thread, and returns the answer; 0 when the window does not exist.
int64_t SendMessage(const Message& message);
// Asks every loop to end: GetMessage and PumpMessage see a Quit message once the queue is empty.
void PostQuit(int exitCode);

enum class PeekMode { Keep, Remove };
// Takes (or looks at) the next message without waiting: input and posted messages, then the quit request,
// then paints, then due timers. False when there is none; the surfaces of the windows are then presented.
bool PeekMessage(Message& message, PeekMode mode = PeekMode::Remove);
// Waits for the next message; false for the quit message.
bool GetMessage(Message& message);
// Waits until a message may be there or the time has passed.
void WaitMessage(uint32_t timeoutMs);
// Hands a message to its window's dispatch, after the bookkeeping of input state and cursor.
int64_t DispatchMessage(const Message& message);
// Waits for one message and dispatches it; false when it was the quit message (see GetQuitCode).
bool PumpMessage();
// Dispatches every message that is there without waiting; false when the quit message came.
bool PumpPendingMessages();
int GetQuitCode();

} // namespace Platform
