// Doors and windows: wall objects of their own model folders and defaults, a door on the floor, a window 36
// inches above it.
#pragma once

#include "objects/buildings/WallObject.h"

// Two thin classes that add only constants, a constructor and static accessors to WallObject,
// which they reach through PropertyClass. Both property tables are typed on WallObject, so doors
// and windows share one kind of table and differ in the folder, model and elevation it is built
// from.
class Door : public PropertyClass<Door, WallObject> {
    ENGINE_CLASS(Door, WallObject)

public:
    static constexpr const char* Label = "Door";
    static constexpr const char* ModelFolder = "data\\building\\door\\";
    static constexpr const char* DefaultModel = "data\\building\\door\\door1.qvm";
    static constexpr float DefaultElevation = 0.0f;

    Door(int32_t index, uint32_t magic) : PropertyClass(index, magic) {}

    static ClassInfo& GetClassInfo();

    static const PropertyTable<WallObject>& GetPropertyTable();
    static PanelTitle GetTitle() { return {ClassTitle, Label}; }
};

// Repeats the door's member names on purpose of lookup: each GetPropertyTable finds the constants
// of its own class, so changing a default here leaves doors alone.
class Window : public PropertyClass<Window, WallObject> {
    ENGINE_CLASS(Window, WallObject)

public:
    static constexpr const char* Label = "Window";
    static constexpr const char* ModelFolder = "data\\building\\window\\";
    static constexpr const char* DefaultModel = "data\\building\\window\\window1.qvm";
    static constexpr float DefaultElevation = 36.0f;

    Window(int32_t index, uint32_t magic) : PropertyClass(index, magic) {}

    static ClassInfo& GetClassInfo();

    static const PropertyTable<WallObject>& GetPropertyTable();
    static PanelTitle GetTitle() { return {ClassTitle, Label}; }
};
