// The group and ungroup commands.
#include "document/GroupCommands.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/DocumentStrings.h"
#include "document/Group.h"
#include "document/SceneHost.h"

GroupCommand::GroupCommand(const std::vector<Object*>& objects) : Command(StringId::Group) {
    auto* made = static_cast<Group*>(App::Get().CreateControl(ClassIds::Group));
    if (made == nullptr) {
        return;
    }
    group = made->GetHandle();
    made->SetMembers(objects);
    // Must follow SetMembers: the group selects itself only if it finds a member that is not
    // hidden, so an empty group would stay unselected.
    made->SetSelected(true);
}

GroupCommand::~GroupCommand() {
    // Before the first Do, and again after Undo, the group is outside the scene and the command
    // has to delete it.
    if (!inScene) {
        App::Get().DeleteControl(GetGroup());
    }
}

Group* GroupCommand::GetGroup() const {
    Object* object = ResolveObjectHandle(group);
    // The kind check keeps the cast valid. A handle whose group is gone gives null, which Do and
    // Undo skip.
    return object != nullptr && object->IsKindOf(ClassIds::Group) ? static_cast<Group*>(object) : nullptr;
}

void GroupCommand::Do() {
    Group* made = GetGroup();
    if (made != nullptr) {
        // The first Do repeats what the constructor did; on redo this gives the members back the
        // group that Undo took from them.
        made->AttachMembers();
        if (SceneHost* scene = GetSceneHost()) {
            scene->AddObject(made, true);
        }
    }
    inScene = true;
}

void GroupCommand::Undo() {
    Group* made = GetGroup();
    if (made != nullptr) {
        made->DetachMembers();
        if (SceneHost* scene = GetSceneHost()) {
            scene->RemoveObject(made, true);
        }
    }
    inScene = false;
}

UngroupCommand::UngroupCommand(const std::vector<Object*>& groups_)
    : Command(StringId::Ungroup), groups(HandlesOf(groups_)) {}

UngroupCommand::~UngroupCommand() {
    // After Do the groups are out of the scene and the command deletes them; after Undo they are
    // back in it and must stay.
    if (!inScene) {
        for (Group* g : LiveGroups()) {
            App::Get().DeleteControl(g);
        }
    }
}

std::vector<Group*> UngroupCommand::LiveGroups() const {
    std::vector<Group*> live;
    for (Object* object : ResolveObjects(groups)) {
        if (object->IsKindOf(ClassIds::Group)) {
            live.push_back(static_cast<Group*>(object));
        }
    }
    return live;
}

void UngroupCommand::Do() {
    SceneHost* scene = GetSceneHost();
    for (Group* g : LiveGroups()) {
        // Detaching leaves the group's member list whole, which Undo needs to attach the same
        // members again.
        g->DetachMembers();
        if (scene != nullptr) {
            scene->RemoveObject(g, true);
        }
    }
    inScene = false;
}

void UngroupCommand::Undo() {
    SceneHost* scene = GetSceneHost();
    for (Group* g : LiveGroups()) {
        if (scene != nullptr) {
            scene->AddObject(g, true);
        }
        g->AttachMembers();
    }
    inScene = true;
}
