#include "objects/buildings/Openings.h"

#include "document/DefaultPropTables.h"
#include "document/PropertyTable.h"

namespace {

ClassInfoOf<Door> s_doorClass;
ClassInfoOf<Window> s_windowClass;

// The class's table with its defaults, registered under its class id.
template <class T> void BuildTable() {
    Props& table = T::GetDefaultProps();
    if (WallObject::BeginClassTable(table, T::Label, T::GetPropertyTable())) {
        DefaultPropTableRegistry::Get().Register(T::ClassId, &table);
    }
}

} // namespace

ClassInfo& Door::GetClassInfo() { return s_doorClass; }

const PropertyTable<WallObject>& Door::GetPropertyTable() {
    static const PropertyTable<WallObject> s_table = ClassTable(ModelFolder, DefaultModel, DefaultElevation);
    return s_table;
}

Props& Door::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

const ObjectProperties& Door::GetClassProperties() const { return GetPropertyTable(); }

void Door::BuildDefaultProps() { BuildTable<Door>(); }

ClassInfo& Window::GetClassInfo() { return s_windowClass; }

const PropertyTable<WallObject>& Window::GetPropertyTable() {
    static const PropertyTable<WallObject> s_table = ClassTable(ModelFolder, DefaultModel, DefaultElevation);
    return s_table;
}

Props& Window::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

const ObjectProperties& Window::GetClassProperties() const { return GetPropertyTable(); }

void Window::BuildDefaultProps() { BuildTable<Window>(); }
