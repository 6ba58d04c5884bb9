// The commands that add, paste, remove and delete objects and outline points. While a command's
// objects are out of the document (in-scene false), the command owns them and deletes them with
// itself.
#pragma once

#include "document/Command.h"
#include "document/ControlPointOutline.h"
#include "document/Object.h"

#include <memory>
#include <vector>

// One object made by an Add tool. The constructor shows the object's class if it was hidden and
// selects the object; undoing the add hides the class again.
class AddObjectCommand : public Command {
public:
    AddObjectCommand(const std::vector<Object*>& previousSelection, Object* object, int nameId);
    ~AddObjectCommand() override;
    void Do() override;
    void Undo() override;

private:
    Handle object;
    bool inScene = false;
    std::vector<Handle> previousSelection;
    int32_t classId = 0;
    bool classWasHidden = false;
};

// Objects pasted or made by a wizard. Their classes are shown, and hidden again by an undo.
class AddObjectsCommand : public Command {
public:
    AddObjectsCommand(const std::vector<Object*>& previousSelection, const std::vector<Object*>& objects);
    ~AddObjectsCommand() override;
    void Do() override;
    void Undo() override;

private:
    bool inScene = false;
    std::vector<Handle> previousSelection;
    std::vector<Handle> objects;
    std::vector<int32_t> shownClasses;
};

// Objects cut or deleted, together with the objects fixed to them.
class RemoveObjectsCommand : public Command {
public:
    RemoveObjectsCommand(const std::vector<Object*>& objects, int nameId);
    ~RemoveObjectsCommand() override;
    void Do() override;
    void Undo() override;

protected:
    // The name only: DeleteCommand collects its objects itself.
    explicit RemoveObjectsCommand(int nameId) : Command(nameId) {}
    void AppendAttached(Object* object, int32_t mode);

    std::vector<Handle> objects;
    bool inScene = true;
};

// The selected outline points deleted in point-edit mode. An object that would keep fewer points
// than its outline needs is deleted whole instead, with its attached objects.
class DeleteCommand : public RemoveObjectsCommand {
public:
    explicit DeleteCommand(const std::vector<ObjectPointRef>& selectedPoints);
    void Do() override;
    void Undo() override;

private:
    void DeletePoints();
    void ReinsertPoints();

    std::vector<ObjectPointRef> points;
    std::vector<std::unique_ptr<OutlinePointRecord>> records;
};
