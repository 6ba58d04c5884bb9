// The wait cursor over a long step that runs on the UI thread (a rebuild, a page of a wizard).
#pragma once

#include "platform/Forward.h"

namespace Platform {

// Shows the wait cursor while it lives and puts the cursor it replaced back.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    const Cursor* previous;
};

} // namespace Platform
