// The edit bracket of the scene's terrain as an object that shapes the ground holds it: while it is held,
// the terrain rebuilds the rectangles it is given every frame without telling the objects on it, and
// when the last hold goes the terrain rebuilds everything once. A hold left at the holder's end is given
// back.
#pragma once

#include "document/Object.h"

#include <cstdint>

class TerrainEditHold {
public:
    TerrainEditHold() = default;
    ~TerrainEditHold() { ReleaseAll(); }
    TerrainEditHold(const TerrainEditHold&) = delete;
    TerrainEditHold& operator=(const TerrainEditHold&) = delete;

    // One more hold of the terrain's bracket (none without a terrain).
    void Hold(EditKind kind);
    // A hold unless one is held already.
    void HoldOnce(EditKind kind);
    // Gives one hold back; nothing when none is held.
    void Release();
    void ReleaseAll();
    bool IsHeld() const { return holds > 0; }

private:
    int32_t holds = 0;
};
