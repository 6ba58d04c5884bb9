// The document keys of groups.
#include "core/App.h"
#include "core/Persist.h"
#include "document/Group.h"

#include <string>

void Group::Save(Persist* writer) {
    Object::Save(writer);
    writer->WriteInt("Count", static_cast<int32_t>(members.size()));
    for (Handle member : members) {
        member.Write(*writer);
    }
}

void Group::Load(Persist* reader) {
    Object::Load(reader);
    int32_t count = 0;
    reader->ReadInt("Count", count, 0);
    members.clear();
    boundsDirty = true;
    // The count says how many member "Index" lines follow; one the lines do not bear out is damage.
    if (count < 0 || count > MaxMembers) {
        reader->ReportDamage("a group of " + std::to_string(count) + " members");
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        Handle member;
        if (!ReadStoredHandle(*reader, member)) {
            reader->ReportDamage("a group lacks the handle of member " + std::to_string(i));
            members.clear();
            return;
        }
        members.push_back(member);
    }
}

void Group::ResolveHandles(Persist* reader) {
    Object::ResolveHandles(reader);
    for (Handle& member : members) {
        member = RemapHandle(*reader, member);
    }
    boundsDirty = true;
}
