// The message queue of the user-interface thread: posted and input messages in arrival order, the quit
// request, generated paint and timer messages, and the loops' building blocks (peek, get, dispatch, pump).
#include "platform/window/Message.h"

#include "platform/system/Clock.h"
#include "platform/system/Diagnostics.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLocal.h"

#include <algorithm>
#include <deque>

namespace Platform {

namespace {

// Supplies the thread's message loops from four sources in fixed order: the queue, the quit flag,
// windows that need painting, and due timers. PeekMessage makes that choice, GetMessage waits
// around it, and the pump functions pass the result to DispatchMessage, which looks the window up
// again because it may be gone. Paint and timer messages are made on demand and never stored in
// the queue. The state is plain statics without a lock, so all calls belong on the one
// user-interface thread.
struct Timer {
    WindowId window = 0;
    uint32_t id = 0;
    uint32_t interval = 0;
    // Tick count of the next firing. It wraps with the clock, so compare it through IsDue or a
    // signed difference, not with a plain less-than.
    uint32_t due = 0;
};

std::deque<Message> s_queue;
std::vector<Timer> s_timers;
// A flag rather than a queue entry, so everything queued goes first, and a repeated PostQuit only
// replaces the code.
bool s_quitPending = false;
int s_quitCode = 0;

// Ticks wrap; a time is due when it lies at most half the range behind now.
bool IsDue(uint32_t due, uint32_t now) { return int32_t(now - due) >= 0; }

// The synchronous key state follows the input messages as they are taken from the queue.
void NoteTaken(const Message& m) {
    InputState& input = GetInputState();
    auto set = [&](int32_t key, bool down) {
        // A posted key message can carry any number, so codes outside the table are ignored.
        if (key > 0 && key < Key::Count) {
            input.syncDown[key] = down;
        }
    };
    switch (m.kind) {
    case MessageKind::KeyDown:
        set(int32_t(m.param1), true);
        break;
    case MessageKind::KeyUp:
        set(int32_t(m.param1), false);
        break;
    case MessageKind::LButtonDown:
    // A double click message takes the place of the second button-down, so it counts as a press
    // too.
    case MessageKind::LButtonDoubleClick:
        set(Key::LeftButton, true);
        break;
    case MessageKind::LButtonUp:
        set(Key::LeftButton, false);
        break;
    case MessageKind::MButtonDown:
    case MessageKind::MButtonDoubleClick:
        set(Key::MiddleButton, true);
        break;
    case MessageKind::MButtonUp:
        set(Key::MiddleButton, false);
        break;
    case MessageKind::RButtonDown:
    case MessageKind::RButtonDoubleClick:
        set(Key::RightButton, true);
        break;
    case MessageKind::RButtonUp:
        set(Key::RightButton, false);
        break;
    default:
        break;
    }
}

} // namespace

void QueueInput(Message message) {
    // Zero means not stamped yet; a message that brings its own time keeps it.
    if (message.time == 0) {
        message.time = TickCountMs();
    }
    s_queue.push_back(std::move(message));
}

// Window and id together name a timer: adding the same pair again restarts it with the new
// interval instead of making a second one.
void AddTimer(WindowId window, uint32_t timerId, uint32_t intervalMs) {
    uint32_t due = TickCountMs() + intervalMs;
    for (Timer& timer : s_timers) {
        if (timer.window == window && timer.id == timerId) {
            timer.interval = intervalMs;
            timer.due = due;
            return;
        }
    }
    s_timers.push_back({window, timerId, intervalMs, due});
}

void RemoveTimer(WindowId window, uint32_t timerId) {
    std::erase_if(s_timers, [&](const Timer& t) { return t.window == window && t.id == timerId; });
}

// PeekMessage does not check that a timer's window exists, so timers left behind would go on
// producing messages that DispatchMessage drops.
void RemoveTimersOf(WindowId window) {
    std::erase_if(s_timers, [&](const Timer& t) { return t.window == window; });
}

bool PostMessage(const Message& message) {
    // A message for window 0 addresses no window and is queued without the lookup.
    if (message.window != 0 && !Window::FromId(message.window)) {
        return false;
    }
    QueueInput(message);
    return true;
}

bool PostMessage(WindowId window, MessageKind kind, int64_t param1, int64_t param2, WindowId source) {
    Message message{window, kind, param1, param2};
    message.source = source;
    return PostMessage(message);
}

// Bypasses the queue and NoteTaken, so sending a key message does not change what IsKeyDown
// reports.
int64_t SendMessage(const Message& message) {
    Window* window = Window::FromId(message.window);
    return window ? window->Dispatch(message) : 0;
}

void PostQuit(int exitCode) {
    s_quitPending = true;
    s_quitCode = exitCode;
}

int GetQuitCode() { return s_quitCode; }

bool PeekMessage(Message& message, PeekMode mode) {
    // Runs before the queue is examined, so input queued here still goes ahead of quit, paint and
    // timer messages.
    TranslateSystemEvents();
    CheckSizeMoveEnd();
    while (!s_queue.empty()) {
        Message& front = s_queue.front();
        if (front.window != 0 && !Window::FromId(front.window)) {
            s_queue.pop_front(); // its window is gone
            continue;
        }
        if (mode == PeekMode::Remove) {
            // Moved out before the pop, which destroys the element that front refers to.
            message = std::move(front);
            s_queue.pop_front();
            // The key state changes only when a message is taken; looking with Keep leaves it
            // alone.
            NoteTaken(message);
        } else {
            message = front;
        }
        return true;
    }
    if (s_quitPending) {
        message = Message{0, MessageKind::Quit, s_quitCode};
        if (mode == PeekMode::Remove) {
            s_quitPending = false;
        }
        return true;
    }
    if (Window* window = WindowInternals::NextToPaint()) {
        // Nothing is removed in either mode: the window comes up again until its update region has
        // been validated.
        message = Message{window->GetId(), MessageKind::Paint};
        return true;
    }
    uint32_t now = TickCountMs();
    Timer* next = nullptr;
    for (Timer& timer : s_timers) {
        // Picks the due timer that has waited longest, across a clock wrap too: 0xFFFFFFF0 less
        // 0x10 is -32 as a signed number, so the former goes first. On a tie the earlier entry in
        // the list wins.
        if (IsDue(timer.due, now) && (!next || int32_t(timer.due - next->due) < 0)) {
            next = &timer;
        }
    }
    if (next) {
        message = Message{next->window, MessageKind::Timer, int64_t(next->id)};
        message.time = now;
        // A timer that is only looked at stays due. With an interval of 100, one due at 1000 and
        // taken at 1350 is next due at 1450.
        if (mode == PeekMode::Remove) {
            // A late timer fires once, not once for every interval it missed.
            next->due = now + next->interval;
        }
        return true;
    }
    PresentSurfaces();
    return false;
}

void WaitMessage(uint32_t timeoutMs) {
    if (!s_queue.empty() || s_quitPending) {
        return;
    }
    uint32_t now = TickCountMs();
    for (const Timer& timer : s_timers) {
        // A timer already due gives 0, since due - now would wrap to a huge wait. One due at 1040
        // cuts a wait of 100 begun at 1000 to 40.
        timeoutMs = std::min(timeoutMs, IsDue(timer.due, now) ? 0u : timer.due - now);
    }
    // The wait is capped at 100 ms and may end with no message there, so callers have to peek
    // again in a loop.
    WaitSystemEvent(std::min<uint32_t>(timeoutMs, 100));
}

bool GetMessage(Message& message) {
    while (!PeekMessage(message, PeekMode::Remove)) {
        WaitMessage(100);
    }
    return message.kind != MessageKind::Quit;
}

int64_t DispatchMessage(const Message& message) {
    Window* window = Window::FromId(message.window);
    if (!window) {
        return 0;
    }
    // The window under a moving cursor chooses the cursor first, unless a window holds the capture.
    if (message.kind == MessageKind::MouseMove && !Window::GetCapture()) {
        WindowId id = window->GetId();
        // The SetCursor handler may destroy the window, so the id is checked before the pointer is
        // used again, here and before the final dispatch.
        if (window->Send(MessageKind::SetCursor, 0, 0, id) == 0 && Window::FromId(id)) {
            ApplyDefaultCursor(*window);
        }
        if (!Window::FromId(id)) {
            return 0;
        }
    }
    return window->Dispatch(message);
}

bool PumpMessage() {
    Message message;
    if (!GetMessage(message)) {
        // Taken from the message, so a Quit message that came through the queue sets the code as
        // well.
        s_quitCode = int(message.param1);
        return false;
    }
    DispatchMessage(message);
    return true;
}

bool PumpPendingMessages() {
    // A handler that invalidates its window on every paint would keep this busy forever; the cap ends it.
    constexpr int MaxMessages = 100000;
    Message message;
    // The cap is tested before the peek, so no message is taken without being dispatched. Reaching
    // it returns true, as an empty queue does.
    for (int i = 0; i < MaxMessages && PeekMessage(message, PeekMode::Remove); ++i) {
        if (message.kind == MessageKind::Quit) {
            s_quitCode = int(message.param1);
            return false;
        }
        DispatchMessage(message);
    }
    return true;
}

} // namespace Platform
