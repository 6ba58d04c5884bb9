// Stand-ins for the landscape tests: a scene that holds borrowed objects, a ground-shaping object with a
// box of its own and a grid of deltas, and a fixture with the render environment and a default terrain.
#pragma once

#include "document/HeightDeltaGrid.h"
#include "ListScene.h"
#include "objects/landscape/Terrain.h"
#include "support/RenderTestSupport.h"

#include <memory>
#include <vector>

namespace fixture {

using Scene = ListScene;

// Shapes the ground under its box: every delta of its grid holds the same value, in sixteenths.
class Bump : public Object {
public:
    Bump(Terrain& ground, const BoundingBox& box, int16_t value);

    BoundingBox GetBounds() override { return bounds; }
    HeightDeltaGrid* GetHeightDeltas() override { return &grid; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix&) override {}
    // Refills the grid with the value, as the object would after a change of its own.
    void SetValue(int16_t value);

    Terrain& terrain;
    BoundingBox bounds;
    HeightDeltaGrid grid;
};

class TerrainTest : public RenderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A contributor over the world box, in the scene (owned by the test).
    Bump& AddBump(const BoundingBox& box, int16_t value);
    void RemoveBump(Bump& bump);

    std::unique_ptr<Scene> scene;
    Terrain* terrain = nullptr;
    std::vector<std::unique_ptr<Bump>> bumps;
};

// A world box from x0..x1 and z0..z1 on the ground.
inline BoundingBox GroundBox(float x0, float z0, float x1, float z1) { return {Vec3(x0, 0, z0), Vec3(x1, 0, z1)}; }

} // namespace fixture
