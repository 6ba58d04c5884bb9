// Grouping the selected top-level objects and ungrouping the selected groups.
#pragma once

#include "document/Command.h"

#include <vector>

class Group;

// Makes a group of the objects and selects it.
class GroupCommand : public Command {
public:
    explicit GroupCommand(const std::vector<Object*>& objects);
    ~GroupCommand() override;
    void Do() override;
    void Undo() override;

    Group* GetGroup() const;

private:
    Handle group;
    bool inScene = false;
};

class UngroupCommand : public Command {
public:
    explicit UngroupCommand(const std::vector<Object*>& groups);
    ~UngroupCommand() override;
    void Do() override;
    void Undo() override;

private:
    std::vector<Group*> LiveGroups() const;

    std::vector<Handle> groups;
    bool inScene = true;
};
