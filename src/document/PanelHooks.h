// Operations of object classes that their property panels run. The panels live above the objects, so
// each class hands its operation in when it becomes part of the program (from its one-time set-up);
// until then the panel's button or view does nothing.
#pragma once

#include "document/Forward.h"
#include "geometry/Vector.h"

#include <string>

struct PanelHooks {
    // The fence panel's "Save style..." button: saves the fence's style to a file the user chooses; true,
    // with the style's new name for the panel's style row, when it was saved.
    bool (*saveFenceStyle)(Object* fence, std::string& styleFile) = nullptr;
    // The tree designer's "Save..." button: saves the designed tree's model; false when it failed (the
    // class has told the user why).
    bool (*saveTreeModel)(Object* tree) = nullptr;
    // The realtime camera panel's view: the position and the two view angles of the camera's selected
    // path point; false when no point is selected.
    bool (*getCameraPointView)(Object* camera, Vec3& position, float& yaw, float& pitch) = nullptr;
};

// The program-wide hooks, filled by the classes.
PanelHooks& GetPanelHooks();
