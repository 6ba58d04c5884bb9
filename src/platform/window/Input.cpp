// Key codes of the system's keys, the key states, the cursor position and the wheel setting.
#include "platform/window/Input.h"

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLocal.h"

#include <SDL.h>

namespace Platform {

namespace {

// Translates between SDL key codes and the program's own, and answers questions about keys, mouse
// buttons, cursor position and wheel setting from the shared InputState. The code here reads the
// key states but does not change them; it writes only the cursor position and the wheel lines.
// Moving the cursor updates the state at once and then causes a mouse motion through SDL, by
// warping the real cursor or by queuing an event.
struct KeyPair {
    SDL_Keycode native;
    int32_t key;
};

// Several native keys may share one key, and NativeFromKey takes the first match, so the order
// counts: Enter gives SDLK_RETURN and Shift gives the left key. Swapping such a pair changes the
// reverse translation.
constexpr KeyPair s_keys[] = {
    {SDLK_BACKSPACE, Key::Backspace},
    {SDLK_TAB, Key::Tab},
    {SDLK_RETURN, Key::Enter},
    {SDLK_KP_ENTER, Key::Enter},
    {SDLK_LSHIFT, Key::Shift},
    {SDLK_RSHIFT, Key::Shift},
    {SDLK_LCTRL, Key::Control},
    {SDLK_RCTRL, Key::Control},
    {SDLK_LALT, Key::Alt},
    {SDLK_RALT, Key::Alt},
    {SDLK_ESCAPE, Key::Escape},
    {SDLK_SPACE, Key::Space},
    {SDLK_PAGEUP, Key::PageUp},
    {SDLK_PAGEDOWN, Key::PageDown},
    {SDLK_END, Key::End},
    {SDLK_HOME, Key::Home},
    {SDLK_LEFT, Key::Left},
    {SDLK_UP, Key::Up},
    {SDLK_RIGHT, Key::Right},
    {SDLK_DOWN, Key::Down},
    {SDLK_INSERT, Key::Insert},
    {SDLK_DELETE, Key::Delete},
    {SDLK_KP_PLUS, Key::KeypadAdd},
    {SDLK_KP_MINUS, Key::KeypadSubtract},
};

} // namespace

// Letters, digits and F1 to F12 are consecutive in both codings and are shifted by offset: SDLK_c
// is 2 past SDLK_a and gives 'A' + 2 = 'C'. The rest is looked up in the table; 0 means no key.
int32_t KeyFromNative(int32_t native) {
    if (native >= SDLK_a && native <= SDLK_z) {
        return 'A' + (native - SDLK_a);
    }
    if (native >= SDLK_0 && native <= SDLK_9) {
        return '0' + (native - SDLK_0);
    }
    if (native >= SDLK_F1 && native <= SDLK_F12) {
        return Key::F1 + (native - SDLK_F1);
    }
    for (const KeyPair& pair : s_keys) {
        if (pair.native == native) {
            return pair.key;
        }
    }
    return 0;
}

// Not a full inverse of KeyFromNative: SDLK_KP_ENTER becomes Key::Enter, which comes back as
// SDLK_RETURN.
int32_t NativeFromKey(int32_t key) {
    if (key >= 'A' && key <= 'Z') {
        return SDLK_a + (key - 'A');
    }
    if (key >= '0' && key <= '9') {
        return SDLK_0 + (key - '0');
    }
    if (key >= Key::F1 && key <= Key::F12) {
        return SDLK_F1 + (key - Key::F1);
    }
    for (const KeyPair& pair : s_keys) {
        if (pair.key == key) {
            return pair.native;
        }
    }
    return SDLK_UNKNOWN;
}

// Mouse buttons sit in the same array as the keys, indexed by their key codes, so one state serves
// both.
uint32_t CurrentMouseKeys() {
    const InputState& input = GetInputState();
    uint32_t keys = 0;
    keys |= input.asyncDown[Key::LeftButton] ? MouseKeys::Left : 0;
    keys |= input.asyncDown[Key::RightButton] ? MouseKeys::Right : 0;
    keys |= input.asyncDown[Key::MiddleButton] ? MouseKeys::Middle : 0;
    keys |= input.asyncDown[Key::Shift] ? MouseKeys::Shift : 0;
    keys |= input.asyncDown[Key::Control] ? MouseKeys::Control : 0;
    return keys;
}

// The range test keeps the index inside the array and also rejects 0, KeyFromNative's answer for
// an unknown key.
bool IsKeyDown(int32_t key) { return key > 0 && key < Key::Count && GetInputState().syncDown[key]; }

bool IsKeyDownAsync(int32_t key) { return key > 0 && key < Key::Count && GetInputState().asyncDown[key]; }

Point GetCursorPos() { return GetInputState().cursor; }

void SetCursorPos(Point screen) {
    InputState& input = GetInputState();
    // Stored before any event arrives, so GetCursorPos gives the new position straight away, even
    // when no window lies under it.
    input.cursor = screen;
    // The system cursor moves with it when it lies over one of our windows; the move comes back as a
    // mouse message like any other.
    for (Window* top : WindowInternals::TopLevels()) {
        Rect r = top->GetWindowRect();
        if (top->IsVisible() && r.Contains(screen)) {
            SDL_Window* native = static_cast<SDL_Window*>(WindowInternals::Native(*top));
            if (native && !IsHeadless()) {
                // SDL wants window coordinates: with the window's left edge at 100, screen x 150
                // becomes 50.
                SDL_WarpMouseInWindow(native, screen.x - r.left, screen.y - r.top);
                return;
            }
            // A headless display has no cursor to warp: the move is made up here.
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = WindowInternals::NativeId(*top);
            event.motion.x = screen.x - r.left;
            event.motion.y = screen.y - r.top;
            SDL_PushEvent(&event);
            return;
        }
    }
}

int GetWheelScrollLines() { return GetInputState().wheelLines; }

void SetWheelScrollLines(int lines) { GetInputState().wheelLines = lines; }

bool RightButtonDown() { return IsKeyDownAsync(Key::RightButton); }

// Moves a cursor that has left the rectangle to the opposite edge and returns the jump. With edges
// 0 and 100, x = 103 goes to 0 and the result is -103, which a caller can add to a remembered
// position. The comparisons are strict, so a cursor placed exactly on an edge does not wrap
// straight back. Both arguments must be in screen coordinates, as SetCursorPos takes them.
Point WrapCursorInView(Point point, const Rect& rect, bool wrapHorizontally, bool wrapVertically) {
    Point wrapped = point;
    if (wrapVertically) {
        if (point.y > rect.bottom) {
            wrapped.y = rect.top;
        } else if (point.y < rect.top) {
            wrapped.y = rect.bottom;
        }
    }
    if (wrapHorizontally) {
        if (point.x > rect.right) {
            wrapped.x = rect.left;
        } else if (point.x < rect.left) {
            wrapped.x = rect.right;
        }
    }
    // No wrap took place, so the cursor is left alone and no extra mouse move is caused.
    if (wrapped == point) {
        return {0, 0};
    }
    SetCursorPos(wrapped);
    return wrapped - point;
}

} // namespace Platform
