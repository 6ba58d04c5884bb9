// What the hardscape (retaining walls, edging, decks, deck stairs and fences) shares inside the folder:
// the scene's signals they rebuild on, the ground under a point, the drawing of a generated model with its
// outline, and the clamping of values read from documents and style files. Private to the folder.
#pragma once

#include "document/Forward.h"
#include "document/Object.h"
#include "geometry/Vector.h"
#include "objects/landscape/ObjectSupport.h"
#include "render/Forward.h"

#include <cmath>
#include <string>

namespace Hardscape {

using Landscape::IsDragDrawing;
using Landscape::IsPointMode;

// Whether the scene's terrain changed its heights in this frame.
bool IsTerrainChanged();
// Selected and in no group: the object shows its own selection.
inline bool ShowsSelection(const Object& object) { return object.IsSelected() && object.GetGroup().Index == -1; }

// The height of the terrain alone under the x and z of the position, and its normal there when asked;
// 0 where no terrain is.
float GroundHeight(const Vec3& position, Vec3* normal = nullptr);

// The drawing of an object that builds one model along an outline: while the user drags on the software
// device an unselected object shows only its box; otherwise the model, and the outline in the colour when
// the object shows its own selection.
void RenderOutlinedModel(RenderContext* context, const Object& object, Model* model, const ControlPointOutline* outline,
                         uint32_t outlineColor);

// The text of the string table, or the fallback while the table lacks it.
std::string TableText(int id, const char* fallback);

// The host folder (ending in '/') of the user's own files under a data folder, made when missing; empty
// when the user has no data folder of their own.
std::string UserDataFolderFor(const std::string& dataFolder);
// Whether two host folders are one, whatever their spelling.
bool SameFolder(const std::string& a, const std::string& b);

// A value read from outside: one that is not finite takes the fallback, then the range holds.
inline float ClampRead(float value, float fallback, float low, float high) {
    const float finite = std::isfinite(value) ? value : fallback;
    return finite < low ? low : (finite > high ? high : finite);
}

} // namespace Hardscape
