/*
 * Passes its own turn in the drawing order on to the scene terrain's lightmap pass; it holds no
 * lighting data itself and draws nothing while the scene has no terrain.
 */
#include "objects/landscape/RenderTerrainLMap.h"

#include "objects/landscape/Terrain.h"

namespace {

ClassInfoOf<RenderTerrainLMap> s_renderTerrainLMapClass;

} // namespace

RenderTerrainLMap::RenderTerrainLMap(int32_t index, uint32_t magic) : Object(index, magic) {
    flags &= ~(ObjectFlags::Saved | ObjectFlags::LitCaster | ObjectFlags::LitReceiver);
    flags |= ObjectFlags::OnePerScene;
}

void RenderTerrainLMap::Render(RenderContext* context) {
    if (Terrain* terrain = Terrain::GetSceneTerrain()) {
        terrain->RenderLightmapPass(context);
    }
}

ClassInfo& RenderTerrainLMap::GetClassInfo() { return s_renderTerrainLMapClass; }
