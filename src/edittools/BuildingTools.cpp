// The set-up of houses from their outline and of doors, windows and house lights on a wall.
#include "edittools/BuildingTools.h"

#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/Props.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/BuildingLight.h"
#include "objects/buildings/Openings.h"

namespace {

constexpr int32_t HouseCursor = 14;
constexpr int32_t PlaceCursor = 13;

} // namespace

// ---- AddBuildingTool ----

AddBuildingTool::AddBuildingTool(int32_t index, uint32_t magic)
    : AddShapeTool(index, magic, ClassIds::Building, CommandIds::AddBuilding, HouseCursor, Building::GetDefaultProps(),
                   3, Closing::Ignored) {}

ClassInfo& AddBuildingTool::GetClassInfo() {
    static ClassInfoOf<AddBuildingTool> s_info;
    return s_info;
}

// Fills the new house from the drawn outline and the default table, and returns false when the
// object is null or no Building. The closed flag has no effect here, in line with the
// Closing::Ignored given to the base constructor.
bool AddBuildingTool::SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) {
    (void)closed;
    auto* house = dynamic_cast<Building*>(object);
    if (house == nullptr) {
        return false;
    }
    // The table is a reference read at this moment, so the house gets the values that stand when
    // the outline is finished, not those from when the tool became current.
    const Props& table = GetDefaults();
    house->Create(points, table.GetFloat(Building::PropHeight, 0.0f), table.GetFloat(Building::PropElevation, 0.0f),
                  table.GetFloat(Building::PropPitch, 0.0f), table.GetString(Building::PropRoofTexture, ""),
                  table.GetString(Building::PropWallTexture, ""),
                  static_cast<uint32_t>(table.GetInt(Building::PropTrimColor, 0)));
    return true;
}

// ---- AddWallObjectTool ----

AddWallObjectTool::AddWallObjectTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command,
                                     Props& defaults)
    : MountTool(index, magic, objectClass, command, PlaceCursor, defaults, ClassIds::Building) {}

// Sets the ghost up at the position from the current defaults. The cast is also the null check:
// without a ghost, or with one of another class, nothing happens. Mount, Unmount and IsMounted
// rely on the same pattern.
void AddWallObjectTool::PlaceGhost(const Vec3& position) {
    if (auto* ghost = dynamic_cast<WallObject*>(Ghost)) {
        const Props& table = GetDefaults();
        ghost->Create(table.GetString(WallObject::PropModel, ""), position,
                      table.GetFloat(WallObject::PropElevation, 0.0f));
    }
}

void AddWallObjectTool::Mount(const Vec3& point) {
    if (auto* ghost = dynamic_cast<WallObject*>(Ghost)) {
        ghost->AttachToNearestWall(point);
    }
}

void AddWallObjectTool::Unmount() {
    if (auto* ghost = dynamic_cast<WallObject*>(Ghost)) {
        ghost->DetachFromWall();
    }
}

// Asks the ghost itself instead of keeping a flag in the tool, so the answer cannot drift from
// what Mount and Unmount did. No ghost counts as not mounted.
bool AddWallObjectTool::IsMounted() const {
    const auto* ghost = dynamic_cast<const WallObject*>(Ghost);
    return ghost != nullptr && ghost->IsAttached();
}

// Only the object class, the command and the default table differ between the door, window and
// house light tools; the base adds the cursor and names Building as the class to mount on.
AddDoorTool::AddDoorTool(int32_t index, uint32_t magic)
    : AddWallObjectTool(index, magic, ClassIds::Door, CommandIds::AddDoor, Door::GetDefaultProps()) {}

ClassInfo& AddDoorTool::GetClassInfo() {
    static ClassInfoOf<AddDoorTool> s_info;
    return s_info;
}

AddWindowTool::AddWindowTool(int32_t index, uint32_t magic)
    : AddWallObjectTool(index, magic, ClassIds::Window, CommandIds::AddWindow, Window::GetDefaultProps()) {}

ClassInfo& AddWindowTool::GetClassInfo() {
    static ClassInfoOf<AddWindowTool> s_info;
    return s_info;
}

AddBuildingLightTool::AddBuildingLightTool(int32_t index, uint32_t magic)
    : AddWallObjectTool(index, magic, ClassIds::BuildingLight, CommandIds::AddBuildingLight,
                        BuildingLight::GetDefaultProps()) {}

ClassInfo& AddBuildingLightTool::GetClassInfo() {
    static ClassInfoOf<AddBuildingLightTool> s_info;
    return s_info;
}

// Replaces the base version instead of extending it, because the colour goes into the same Create
// call as the model and elevation. Those two still come from the WallObject rows, so a change to
// how the base reads them must be repeated here.
void AddBuildingLightTool::PlaceGhost(const Vec3& position) {
    if (auto* ghost = dynamic_cast<BuildingLight*>(Ghost)) {
        const Props& table = GetDefaults();
        // A table without a colour row yields -1, which the cast turns into 0xFFFFFFFF, all bits
        // set.
        ghost->Create(table.GetString(WallObject::PropModel, ""), position,
                      table.GetFloat(WallObject::PropElevation, 0.0f),
                      static_cast<uint32_t>(table.GetInt(BuildingLight::PropColor, -1)));
    }
}
