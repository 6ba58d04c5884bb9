// The property-change command.
#include "ui/PropertyChangeCommand.h"

#include "document/Object.h"
#include "document/Scene.h"

// Switches one property of a set of objects between two texts. Construction reads each object's
// present text and blob, so it has to happen before the change is made; Do then writes the one new
// text to all of them and Undo gives each object its own old text back. Both run through
// WithPointMode, which applies the recorded mode and skips handles that no longer resolve.
// SetNewText has to come before Do, since newText starts empty.
PropertyChangeCommand::PropertyChangeCommand(const std::vector<Object*>& objects, int32_t propId, int nameId)
    : Command(nameId), id(propId) {
    entries.reserve(objects.size());
    for (Object* object : objects) {
        Entry entry;
        entry.object = MakeHandle(object);
        object->GetPropText(id, entry.oldText, &entry.blob);
        entries.push_back(std::move(entry));
    }
    if (const Scene* scene = Scene::Get()) {
        pointMode = scene->IsPointMode();
    }
}

PropertyChangeCommand::~PropertyChangeCommand() = default;

template <class Apply> void PropertyChangeCommand::WithPointMode(Apply&& apply) {
    Scene* scene = Scene::Get();
    const bool remembered = scene != nullptr && scene->IsPointMode();
    if (scene != nullptr) {
        scene->SetPointMode(pointMode);
    }
    for (Entry& entry : entries) {
        if (Object* object = ResolveObjectHandle(entry.object)) {
            apply(*object, entry);
        }
    }
    // The scene's own mode comes back here, so undoing a change made in point mode leaves the
    // present mode as it was.
    if (scene != nullptr) {
        scene->SetPointMode(remembered);
    }
}

void PropertyChangeCommand::Do() {
    WithPointMode([this](Object& object, Entry&) { object.SetProp(id, newText.c_str(), nullptr); });
}

void PropertyChangeCommand::Undo() {
    WithPointMode([this](Object& object, Entry& entry) {
        object.SetProp(id, entry.oldText.c_str(), entry.blob.IsEmpty() ? nullptr : &entry.blob);
    });
}

bool PropertyChangeCommand::HasLiveObjects() const {
    for (const Entry& entry : entries) {
        if (ResolveObjectHandle(entry.object) != nullptr) {
            return true;
        }
    }
    return false;
}
