// The wait cursor over a long step.
#include "platform/WaitCursor.h"

#include "platform/Cursor.h"

namespace Platform {

WaitCursor::WaitCursor() : previous(SetCursor(Cursor::GetSystem(SystemCursor::Wait))) {}

WaitCursor::~WaitCursor() { SetCursor(previous); }

} // namespace Platform
