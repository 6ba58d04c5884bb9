// Regions on the screen: the patch drawn over the terrain's tiles, the outline, and the pick of the ground
// inside them.
#include "objects/landscape/Region.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/RayQuery.h"
#include "objects/landscape/GroundLocal.h"
#include "objects/landscape/LandscapeLocal.h"
#include "objects/landscape/Terrain.h"
#include "render/RenderContext.h"

bool Region::RenderGround(RenderContext* context) {
    // While the user drags on the software device, unselected patches show only their outlines.
    if (Landscape::IsDragDrawing() && !IsSelected()) {
        outline.Render(*context, false, false, Ground::SelectedColor);
        return false;
    }
    if (!bounds.IsValid()) {
        return false;
    }
    const BoundingBox box(Vec3(bounds.min.x, -Ground::PickDepth, bounds.min.z),
                          Vec3(bounds.max.x, Ground::PickDepth, bounds.max.z));
    if (!context->BoxInView(box)) {
        return false;
    }
    // A region without a ground texture has no patch; its outline still shows when selected.
    Terrain* terrain = Ground::SceneTerrain();
    if (terrain != nullptr && groundTexture) {
        terrain->RenderRegionPatch(context, bounds, mask.GetTexture(), groundTexture.Get(), worldToUV, worldToMaskUV);
    }
    if (Ground::ShowsSelection(*this)) {
        outline.Render(*context, Landscape::IsPointMode(), true, Ground::SelectedColor);
    }
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && (settings->debugFlags & DebugBoundingBoxes) != 0) {
        context->DrawBoxEdges(bounds, Ground::SelectedColor);
    }
    return true;
}

void Region::RayPick(RayQuery& query) { Ground::PickArea(query, this, GetCurve(), &bounds); }
