/*
 * Pairs BeginEdit calls on the scene's terrain with later EndEdit calls through a per-holder
 * count.
 */
#include "objects/landscape/TerrainEditHold.h"

#include "objects/landscape/Terrain.h"

void TerrainEditHold::Hold(EditKind kind) {
    if (Terrain* terrain = Terrain::GetSceneTerrain()) {
        terrain->BeginEdit(kind);
        // Counted only when a terrain exists, so HoldOnce tries again later otherwise.
        ++holds;
    }
}

void TerrainEditHold::HoldOnce(EditKind kind) {
    if (holds == 0) {
        Hold(kind);
    }
}

void TerrainEditHold::Release() {
    if (holds == 0) {
        return;
    }
    // Drops even without a terrain, so the loop in ReleaseAll ends.
    --holds;
    if (Terrain* terrain = Terrain::GetSceneTerrain()) {
        terrain->EndEdit();
    }
}

void TerrainEditHold::ReleaseAll() {
    while (holds > 0) {
        Release();
    }
}
