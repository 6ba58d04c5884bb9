// The document keys of groups.
#include "core/App.h"
#include "core/Persist.h"
#include "document/Group.h"

void Group::Save(Persist* writer) {
    Object::Save(writer);
    writer->WriteInt("Count", static_cast<int32_t>(members.size()));
    for (Handle member : members) {
        WriteHandle(*writer, member);
    }
}

void Group::Load(Persist* reader) {
    Object::Load(reader);
    int32_t count = 0;
    reader->ReadInt("Count", count, 0);
    members.clear();
    boundsDirty = true;
    if (count < 0 || count > MaxMembers) {
        App::Get().Log("Warning: Group::Load: refused a group of %d members", count);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        members.push_back(ReadHandle(*reader));
    }
}

void Group::ResolveHandles(Persist* reader) {
    Object::ResolveHandles(reader);
    for (Handle& member : members) {
        member = RemapHandle(*reader, member);
    }
    boundsDirty = true;
}
