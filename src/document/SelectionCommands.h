// Selection changes of objects and of outline points, and the insertion of an outline point. The
// selection commands do not modify the document.
#pragma once

#include "document/Command.h"
#include "document/ControlPointOutline.h"
#include "document/Object.h"

#include <memory>
#include <vector>

class SelectCommand : public Command {
public:
    SelectCommand(const std::vector<Object*>& previousSelection, const std::vector<Object*>& newSelection);
    void Do() override;
    void Undo() override;
    bool Modifies() const override { return false; }

private:
    std::vector<Handle> previousSelection;
    std::vector<Handle> newSelection;
};

// A point of an outline kept by its object's handle.
struct StoredPointRef {
    Handle object;
    int32_t pointIndex = 0;
};
std::vector<StoredPointRef> StorePoints(const std::vector<ObjectPointRef>& points);
std::vector<ObjectPointRef> ResolvePoints(const std::vector<StoredPointRef>& points);

class SelectPointsCommand : public Command {
public:
    SelectPointsCommand(const std::vector<ObjectPointRef>& previousPoints,
                        const std::vector<ObjectPointRef>& newPoints);
    void Do() override;
    void Undo() override;
    bool Modifies() const override { return false; }

private:
    std::vector<StoredPointRef> previousPoints;
    std::vector<StoredPointRef> newPoints;
};

// A point inserted into an object's outline near a position (CTRL+click of the point tools); the
// segment value is the object's to interpret.
class InsertPointCommand : public Command {
public:
    InsertPointCommand(Object* object, const Vec3& position, int32_t segmentValue);
    void Do() override;
    void Undo() override;

    int32_t GetInsertedIndex() const { return insertedIndex; }

private:
    Handle object;
    Vec3 position;
    int32_t segmentValue;
    int32_t insertedIndex = -1;
    std::vector<StoredPointRef> selectionBefore;
    std::unique_ptr<OutlinePointRecord> inserted;
};
