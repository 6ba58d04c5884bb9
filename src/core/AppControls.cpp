// The App's engine-object services: the active controls and the queued events. The handle table
// itself is ControlTable.
#include "core/App.h"

#include <algorithm>

Control* ResolveHandle(Handle handle) { return App::Get().ResolveHandle(handle); }

void App::RemoveActiveControl(Control* control) {
    activeControls.erase(std::remove(activeControls.begin(), activeControls.end(), control), activeControls.end());
}

void App::PostEvent(Handle target, int32_t code, int32_t value) { events.push_back({target, code, value}); }

void App::DeliverEvents() {
    // Only the events queued before delivery started go out now; a handler that posts more adds them
    // behind, for the next frame. The queue may grow while we walk it, so index rather than iterate.
    size_t count = events.size();
    for (size_t i = 0; i < count; ++i) {
        ControlEvent event = events[i];
        if (Control* target = ResolveHandle(event.target)) {
            target->OnQueuedEvent(&event);
        }
    }
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(count));
}
