// The fixture of the ground objects' tests: the terrain of the landscape fixture, outlines draped on it
// through a probe that asks the terrain, the program's texts, and helpers that add objects and run
// frames as the scene would.
#pragma once

#include "core/App.h"
#include "geometry/Spline.h"
#include "LandscapeFixture.h"

#include <string>
#include <vector>

namespace fixture {

// Draped points stand on the terrain's surface.
class TerrainProbe : public SurfaceProbe {
public:
    float SurfaceHeightAt(const Vec3& position, DrapeMode mode) override;
};

class GroundTest : public TerrainTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new object of the class, not yet in the scene.
    template <class T> T* Make() {
        Control* control = App::Get().CreateControl(T::ClassId);
        made.push_back(control->GetHandle());
        return static_cast<T*>(control);
    }
    // Into the scene, told so as the scene tells it.
    void Add(Object* object);
    void Remove(Object* object);
    // One frame of updates: the terrain first, then every object; then the frame's changes clear.
    void Frame();
    // The whole grid of heights, row by row.
    std::vector<int16_t> Heights() const;
    // The value of the object's property row with the id, "(missing)" when it has none.
    static std::string RowValue(Object& object, int32_t id);
    // The document keys an object writes, as text.
    static std::string Saved(Object& object);
    // A new object of the class read from the keys.
    template <class T> T* Loaded(const std::string& keys) { return static_cast<T*>(LoadObject(T::ClassId, keys)); }
    Object* LoadObject(int32_t classId, const std::string& keys);
    // The damage the last read reported, empty for none.
    std::string lastDamage;

    TerrainProbe probe;
    // Made by the test; those left out of the scene are destroyed at the end.
    std::vector<Handle> made;
};

// The corners of the ground rectangle from (x0, z0) to (x1, z1), turning as outlines do.
std::vector<Vec3> Square(float x0, float z0, float x1, float z1);

} // namespace fixture
