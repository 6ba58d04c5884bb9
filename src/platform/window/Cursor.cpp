// Cursors over SDL's system and colour cursors. Headless displays cannot show cursors; the layer still
// keeps which cursor is shown, so behaviour is the same with and without a screen.
#include "platform/window/Cursor.h"

#include "platform/system/Diagnostics.h"
#include "platform/window/WindowLocal.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <set>

namespace Platform {

// Creates cursors, tracks which one is shown and mirrors that to SDL while windowing is ready. A
// Cursor owns its Native record, and the same record is listed in s_natives, so that the SDL
// handles can be freed at shutdown while the Cursor objects live on. What is visible follows from
// two shared values, the cursor last set and the show flag, and a change to either goes through
// UpdateShown.
struct Cursor::Native {
    SDL_Cursor* cursor = nullptr;
};

namespace {

// Allocated at first use and never deleted, so the set is still there when the cursors in s_system
// are destroyed at program exit and erase themselves from it.
std::set<Cursor::Native*>* s_natives = nullptr; // every native cursor alive, to free them at shutdown
// Indexed by the SystemCursor value, one slot for each of its six kinds; a new kind needs a larger
// array and a case in NativeKind.
std::array<std::unique_ptr<Cursor>, 6> s_system;
// Not owned; the destructor of the shown cursor resets it, so it does not dangle.
const Cursor* s_shown = nullptr;
bool s_visible = true;

void Track(Cursor::Native* native) {
    if (!s_natives) {
        s_natives = new std::set<Cursor::Native*>;
    }
    s_natives->insert(native);
}

void UpdateShown() {
    if (!IsWindowingReady()) {
        return;
    }
    SDL_ShowCursor(s_visible && s_shown ? SDL_ENABLE : SDL_DISABLE);
}

SDL_SystemCursor NativeKind(SystemCursor kind) {
    switch (kind) {
    case SystemCursor::Arrow:
        return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::Cross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

} // namespace

const Cursor* Cursor::GetSystem(SystemCursor kind) {
    std::unique_ptr<Cursor>& slot = s_system[size_t(kind)];
    if (!slot) {
        // The constructor is private, which rules out make_unique here.
        slot.reset(new Cursor);
        slot->size = {32, 32};
        if (IsWindowingReady()) {
            if (SDL_Cursor* native = SDL_CreateSystemCursor(NativeKind(kind))) {
                slot->native = std::make_unique<Native>(Native{native});
                Track(slot->native.get());
            }
        }
    }
    return slot.get();
}

std::unique_ptr<Cursor> Cursor::Create(const Bitmap& image, Point hotSpot) {
    if (image.IsEmpty() || !image.GetBounds().Contains(hotSpot)) {
        Logf("Cursor::Create: %s", image.IsEmpty() ? "empty image" : "hot spot outside the image");
        return nullptr;
    }
    std::unique_ptr<Cursor> cursor(new Cursor);
    cursor->hotSpot = hotSpot;
    cursor->size = image.GetSize();
    if (IsWindowingReady()) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, image.Width(), image.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            // Copied row by row because the surface's pitch is in bytes and may be larger than
            // width * 4.
            for (int y = 0; y < image.Height(); ++y) {
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(y) * surface->pitch, image.Row(y),
                            size_t(image.Width()) * 4);
            }
            if (SDL_Cursor* native = SDL_CreateColorCursor(surface, hotSpot.x, hotSpot.y)) {
                cursor->native = std::make_unique<Native>(Native{native});
                Track(cursor->native.get());
            }
            SDL_FreeSurface(surface);
        }
    }
    return cursor;
}

// Takes the cursor off the screen before its handle is freed. The handle may already be null, when
// ReleaseNativeCursors ran first; erasing the record keeps that function from meeting a deleted
// one later.
Cursor::~Cursor() {
    if (s_shown == this) {
        s_shown = nullptr;
        UpdateShown();
    }
    if (native) {
        if (native->cursor && IsWindowingReady()) {
            SDL_FreeCursor(native->cursor);
        }
        if (s_natives) {
            s_natives->erase(native.get());
        }
    }
}

const Cursor* SetCursor(const Cursor* cursor) {
    const Cursor* previous = s_shown;
    s_shown = cursor;
    if (cursor && cursor->native && cursor->native->cursor && IsWindowingReady()) {
        // The image is set before UpdateShown, so a hidden cursor does not reappear with the old
        // one.
        SDL_SetCursor(cursor->native->cursor);
    }
    UpdateShown();
    return previous;
}

const Cursor* GetCursor() { return s_shown; }

void ShowCursor(bool show) {
    s_visible = show;
    UpdateShown();
}

bool IsCursorShown() { return s_visible && s_shown; }

void ApplyDefaultCursor(const Window& window) {
    const Cursor* cursor = WindowInternals::ClassCursor(window);
    SetCursor(cursor ? cursor : Cursor::GetSystem(SystemCursor::Arrow));
}

void ReleaseNativeCursors() {
    if (!s_natives) {
        return;
    }
    for (Cursor::Native* native : *s_natives) {
        if (native->cursor) {
            SDL_FreeCursor(native->cursor);
            // The record still belongs to its Cursor, whose destructor sees the null and does not
            // free the handle a second time.
            native->cursor = nullptr;
        }
    }
    s_natives->clear();
}

} // namespace Platform
