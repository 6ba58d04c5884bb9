// The document keys of the object base: the group handle and its remapping after a load.
#include "core/Persist.h"
#include "document/Object.h"

bool ReadStoredHandle(Persist& reader, Handle& out) {
    out = NullHandle;
    if (!reader.ReadInt("Index", out.Index, 0)) {
        return false;
    }
    reader.ReadUInt("Magic", out.Magic, 0);
    return true;
}

Handle RemapHandle(const Persist& reader, Handle stored) {
    const Handle now = reader.FindObject(stored);
    return ResolveObjectHandle(now) != nullptr ? now : NullHandle;
}

void Object::Save(Persist* writer) { groupHandle.Write(*writer); }

void Object::Load(Persist* reader) {
    groupHandle.Read(*reader);
    SetDirty();
}

void Object::ResolveHandles(Persist* reader) { groupHandle = RemapHandle(*reader, groupHandle); }
