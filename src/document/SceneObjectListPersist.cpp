// The document's "[SceneObjects]" block.
#include "core/App.h"
#include "core/ClassInfo.h"
#include "core/ClassRegistry.h"
#include "core/DataStream.h"
#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/ClassIds.h"
#include "document/SceneHost.h"
#include "document/SceneObjectList.h"

#include <algorithm>

namespace {

// Whether the document already holds an object of the class: the objects read so far, this list,
// and the scene's list when it is another (a paste or a wizard's list).
bool DocumentHasKind(const SceneObjectList& list, const std::vector<Object*>& loaded, int32_t classId) {
    if (list.HasObjectOfKind(classId) ||
        std::any_of(loaded.begin(), loaded.end(), [&](const Object* o) { return o->IsKindOf(classId); })) {
        return true;
    }
    SceneHost* scene = GetSceneHost();
    return scene != nullptr && &scene->GetObjectList() != &list && scene->GetObjectList().HasObjectOfKind(classId);
}

// Makes an object of the named class, or says why it cannot.
Object* CreateObjectByName(const std::string& name, std::string& reason) {
    ClassInfo* info = ClassRegistry::Get().FindByName(name.c_str());
    if (info == nullptr || ClassRegistry::Get().IsPlaceholder(info->GetClassId())) {
        reason = "Control class " + name + " not found";
        return nullptr;
    }
    Control* control = App::Get().CreateControlByName(name.c_str());
    if (control == nullptr) {
        reason = "Control class " + name + " not found";
        return nullptr;
    }
    if (!control->IsObject()) {
        App::Get().DestroyControl(control);
        reason = "Control class " + name + " is not a scene object";
        return nullptr;
    }
    return static_cast<Object*>(control);
}

// "FilterCount" and as many entries, each on the line named by its position. Empty, or what is wrong.
std::string ReadClassFilter(Persist& reader, std::vector<int32_t>& filter) {
    int32_t count = 0;
    reader.ReadInt("FilterCount", count, 0);
    if (count < 0 || count > SceneObjectList::MaxFilterCount) {
        return "a class filter of " + FormatInt(count) + " entries";
    }
    filter.assign(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        if (!reader.ReadInt(FormatInt(i).c_str(), filter[static_cast<size_t>(i)], 0)) {
            return "a class filter that lacks its entry " + FormatInt(i);
        }
    }
    return {};
}

} // namespace

void SceneObjectList::Save(Persist& writer) const {
    writer.WriteInt("[SceneObjects]", 0);
    for (Object* object : objects) {
        if ((object->GetFlags() & ObjectFlags::Saved) == 0) {
            continue;
        }
        writer.WriteString("[Class]", object->GetClassName());
        object->GetHandle().Write(writer);
        object->Save(&writer);
    }
    writer.WriteInt("FilterCount", static_cast<int32_t>(classFilter.size()));
    for (size_t i = 0; i < classFilter.size(); ++i) {
        writer.WriteInt(FormatInt(static_cast<int32_t>(i)).c_str(), classFilter[i]);
    }
}

bool SceneObjectList::Load(Persist& reader, DataStream& stream, std::string* reason) {
    int32_t unused = 0;
    reader.SeekKey("[SceneObjects]");
    reader.ReadInt("[SceneObjects]", unused, 0);

    std::vector<Object*> loaded;
    std::vector<int32_t> filter;
    std::string failure;
    std::string className;
    uint32_t position = stream.Tell();
    bool more = reader.SeekKey("[Class]") && reader.ReadString("[Class]", className, "");
    while (more) {
        Handle stored;
        stored.Read(reader);
        const bool skip = (EqualNoCase(className, "Terrain") && DocumentHasKind(*this, loaded, ClassIds::Terrain)) ||
                          (EqualNoCase(className, "Skybox") && DocumentHasKind(*this, loaded, ClassIds::Skybox));
        if (!skip) {
            Object* object = CreateObjectByName(className, failure);
            if (object == nullptr) {
                break;
            }
            reader.MapObject(stored, object->GetHandle());
            object->Load(&reader);
            if (reader.IsDamaged()) {
                failure = "the " + className + " record is damaged: " + reader.GetDamage();
                App::Get().DestroyControl(object);
                break;
            }
            if ((object->GetFlags() & ObjectFlags::OnePerScene) != 0 &&
                DocumentHasKind(*this, loaded, object->GetClassId())) {
                // References to the dropped object must not resolve to whatever reuses its slot.
                reader.UnmapObject(stored);
                App::Get().DestroyControl(object);
            } else {
                loaded.push_back(object);
            }
        }
        // The search skips whatever lines the object left unread.
        position = stream.Tell();
        more = reader.SeekKey("[Class]") && reader.ReadString("[Class]", className, "");
    }

    if (failure.empty()) {
        stream.Seek(position);
        failure = ReadClassFilter(reader, filter);
    }
    if (!failure.empty()) {
        // Nothing of the block stays: the list is as it was before the read.
        for (Object* object : loaded) {
            App::Get().DestroyControl(object);
        }
        App::Get().Log("SceneObjectList::Load: %s", failure.c_str());
        if (reason != nullptr) {
            *reason = failure;
        }
        return false;
    }

    // Added last first: since the newest of equal order goes first, the objects keep the order in
    // which the block holds them.
    AddAll(std::vector<Object*>(loaded.rbegin(), loaded.rend()));
    for (Object* object : loaded) {
        object->ResolveHandles(&reader);
    }
    classFilter = std::move(filter);
    return true;
}
