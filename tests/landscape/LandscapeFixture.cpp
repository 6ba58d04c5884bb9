/*
 * Builds the scene and default terrain that the landscape tests run on, and adds or removes shapes
 * of one constant height. The fixture owns the bumps and the scene borrows them, so a bump is
 * listed as borrowed before it joins and unlisted after it leaves. Both changes invalidate the
 * bump's box so that the terrain works out that ground again.
 */
#include "LandscapeFixture.h"

#include "core/App.h"
#include "objects/landscape/LandscapeClasses.h"

namespace fixture {

Bump::Bump(Terrain& ground, const BoundingBox& box, int16_t value) : Object(-1, 0), terrain(ground), bounds(box) {
    SetValue(value);
}

void Bump::SetValue(int16_t value) {
    Rect r;
    terrain.BoxToGridRect(bounds, &r);
    grid.Resize(r.GetWidth(), r.GetHeight());
    for (int32_t y = 0; y < grid.GetHeight(); ++y) {
        for (int32_t x = 0; x < grid.GetWidth(); ++x) {
            grid.At(x, y) = value;
        }
    }
}

void TerrainTest::SetUp() {
    RenderTest::SetUp();
    RegisterLandscapeClasses();
    scene = std::make_unique<Scene>();
    terrain = static_cast<Terrain*>(App::Get().CreateControl(ClassIds::Terrain));
    ASSERT_NE(terrain, nullptr);
    terrain->InitDefault();
    scene->AddObject(terrain, true);
}

void TerrainTest::TearDown() {
    // The scene goes before the bumps because it still points at them.
    scene.reset();
    bumps.clear();
    App::Get().FlushDeletes();
    RenderTest::TearDown();
}

Bump& TerrainTest::AddBump(const BoundingBox& box, int16_t value) {
    bumps.push_back(std::make_unique<Bump>(*terrain, box, value));
    Bump& bump = *bumps.back();
    scene->borrowed.push_back(&bump);
    scene->AddObject(&bump, true);
    terrain->InvalidateBox(box);
    return bump;
}

void TerrainTest::RemoveBump(Bump& bump) {
    scene->RemoveObject(&bump, true);
    std::erase(scene->borrowed, &bump);
    terrain->InvalidateBox(bump.bounds);
}

} // namespace fixture
