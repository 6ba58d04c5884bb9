/*
 * Holds the class records of doors and windows and their property tables, which ClassTable builds
 * from each class's own constants.
 */
#include "objects/buildings/Openings.h"

#include "document/PropertyTable.h"

namespace {

ClassInfoOf<Door> s_doorClass;
ClassInfoOf<Window> s_windowClass;

} // namespace

ClassInfo& Door::GetClassInfo() { return s_doorClass; }

const PropertyTable<WallObject>& Door::GetPropertyTable() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const PropertyTable<WallObject> s_table = ClassTable(ModelFolder, DefaultModel, DefaultElevation);
    return s_table;
}

ClassInfo& Window::GetClassInfo() { return s_windowClass; }

const PropertyTable<WallObject>& Window::GetPropertyTable() {
    static const PropertyTable<WallObject> s_table = ClassTable(ModelFolder, DefaultModel, DefaultElevation);
    return s_table;
}
