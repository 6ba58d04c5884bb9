// What the water features ask of their surroundings and share among themselves: whether the walkthrough
// runs, whether a frame is drawn while the user drags (no effects then), the scene's terrain and its
// change signal, the titles of their panels and Add tables, the lightmap pass of a model, and the
// material of moving water. Private to the folder.
#pragma once

#include "core/App.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "document/Forward.h"
#include "document/Object.h"
#include "document/PropertyTable.h"
#include "document/Props.h"
#include "document/SceneHost.h"
#include "objects/ambient/Forward.h"
#include "objects/landscape/Forward.h"
#include "objects/landscape/Terrain.h"
#include "render/Material.h"

#include <string>

namespace Water {

inline bool InWalkthrough() {
    const SceneHost* host = GetSceneHost();
    return host != nullptr && host->IsRealtime();
}

// While the user drags in the view the frame shows no effects: the water features draw only the edges of
// their boxes unless selected, and the water stands still.
inline bool IsDragDrawing() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr && (settings->viewFlags & ViewFlagInteractiveDrag) != 0;
}

inline Terrain* SceneTerrain() { return Terrain::GetSceneTerrain(); }
inline bool IsTerrainChanged() {
    const Terrain* terrain = SceneTerrain();
    return terrain != nullptr && terrain->IsDirty();
}
// Whether the object or the scene's terrain is in an edit: no water is built then.
inline bool IsEditingGround(const Object& object) {
    const Terrain* terrain = SceneTerrain();
    return object.IsEditing() || (terrain != nullptr && terrain->IsEditing());
}
// Selected and in no group: the object shows its own selection.
inline bool ShowsSelection(const Object& object) { return object.IsSelected() && object.GetGroup().Index == -1; }

// The white water material of the time of day's environment texture on the shader row.
Material WaterMaterial(int32_t shaderRow);
// The settings' current time of day is the evening, when sprays are dimmed.
bool IsEvening();

// The model file an accessory was made from, without the instance part after "|": every build of a
// water feature starts from the model as stored.
std::string StoredModelPath(const Accessory& accessory);
// Stops the effects the object started.
void StopEffectsOf(Object* owner);
// The walkthrough's perch list, null outside the walkthrough.
PerchList* ScenePerches();
// A feature that rebuilds or goes in the walkthrough withdraws the perches its bird parts gave.
void WithdrawPerchesOf(const Object* feature);
// A spray of the effect library where water lands: pointing up and a little aside at random, its sprites
// scaled, dimmed in the evening. Null when the library makes no particles of that name.
ParticleEmitter* StartLandingSpray(const char* name, const Vec3& at, Object* owner, float sizeScale);

} // namespace Water
