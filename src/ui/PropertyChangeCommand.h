// The undoable change of one property on every object of a panel: "Property Change" on the Edit menu.
// It keeps, per object, the value text from before the change and the extra state the object gave
// with it, and the point-edit mode in which the change was made, which it restores around Do and
// Undo (an outline object applies a change to its selected points only while the mode is on).
//
// Objects are kept by handle: an object deleted meanwhile is skipped.
#pragma once

#include "core/Handle.h"
#include "document/Blob.h"
#include "document/Command.h"
#include "document/Forward.h"
#include "platform/ResourceIds.h"

#include <cstdint>
#include <string>
#include <vector>

class PropertyChangeCommand : public Command {
public:
    // Captures every object's current text (and blob) of the property.
    PropertyChangeCommand(const std::vector<Object*>& objects, int32_t id, int nameId = StringId::PropertyChange);
    ~PropertyChangeCommand() override;

    void Do() override;
    void Undo() override;

    void SetNewText(std::string text) { newText = std::move(text); }
    const std::string& GetNewText() const { return newText; }
    int32_t GetPropId() const { return id; }
    // Whether any of the command's objects is still alive.
    bool HasLiveObjects() const;

private:
    struct Entry {
        Handle object;
        std::string oldText;
        Blob blob;
    };
    template <class Apply> void WithPointMode(Apply&& apply);

    int32_t id;
    std::string newText;
    std::vector<Entry> entries;
    bool pointMode = false;
};
