// The parts of Control that are more than an empty default: the listener broadcast and the handle
// helpers.
#include "core/Control.h"

#include "core/Persist.h"

Handle MakeHandle(const Control* control) {
    if (control == nullptr) {
        return NullHandle;
    }
    return control->GetHandle();
}

void Handle::Write(Persist& writer) const {
    writer.WriteInt("Index", Index);
    writer.WriteUInt("Magic", Magic);
}

void Handle::Read(Persist& reader) {
    reader.ReadInt("Index", Index, 0);
    reader.ReadUInt("Magic", Magic, 0);
}

void Control::Broadcast(int32_t code, void* data, int32_t size) {
    size_t i = 0;
    while (i < listeners.size()) {
        Control* listener = ResolveHandle(listeners[i]);
        if (listener == nullptr) {
            listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        listener->OnSceneEvent(this, code, data, size);
        ++i;
    }
}
