// The wait cursor over a long step.
#include "platform/window/WaitCursor.h"

#include "platform/window/Cursor.h"

namespace Platform {

WaitCursor::WaitCursor() : previous(SetCursor(Cursor::GetSystem(SystemCursor::Wait))) {}

WaitCursor::~WaitCursor() { SetCursor(previous); }

} // namespace Platform
