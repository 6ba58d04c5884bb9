/*
 * Prepares a terrain, resources and default property tables for tests of objects on the ground,
 * and gives them helpers to add, update, save and load such objects. While a test runs, height
 * queries go through a probe that casts a ray at the scene's terrain. Loaded objects are
 * remembered by handle, so that the teardown can destroy those that never entered the scene.
 */
#include "GroundFixture.h"

#include "core/App.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "document/RayQuery.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Region.h"
#include "platform/resource/ResourceStore.h"
#include "support/TestPaths.h"

namespace fixture {

// The ray runs straight down from 1200 to -1200, so the y passed in matters only when there is no
// terrain. A miss, such as a position outside the terrain, gives 0.
float TerrainProbe::SurfaceHeightAt(const Vec3& position, DrapeMode mode) {
    (void)mode;
    Terrain* terrain = Terrain::GetSceneTerrain();
    if (terrain == nullptr) {
        return position.y;
    }
    RayQuery query(Vec3(position.x, 1200, position.z), Vec3(position.x, -1200, position.z), RayQueryFlags::Terrain);
    terrain->RayPick(query);
    return query.HasHit() ? query.hitPoint.y : 0.0f;
}

void GroundTest::SetUp() {
    TerrainTest::SetUp();
    device->SetMemoryFlags(false, false);
    // A static local, so the folder is loaded once per process; a failed load then fails the setup
    // of each later test too.
    static const bool s_texts = Platform::GetResources().LoadFolder(BuiltDataPath("resources"));
    ASSERT_TRUE(s_texts);
    Region::BuildDefaultProps();
    Path::BuildDefaultProps();
    SetSurfaceProbe(&probe);
    terrain->RebuildDirty();
    terrain->ClearDirty();
}

void GroundTest::TearDown() {
    SetSurfaceProbe(nullptr);
    for (Handle handle : made) {
        // A handle whose object is already gone resolves to null and is skipped, as are objects
        // still in the scene's list.
        Object* object = ResolveObjectHandle<Object>(handle);
        if (object != nullptr && scene->list.Find(object) < 0) {
            App::Get().DestroyControl(object);
        }
    }
    TerrainTest::TearDown();
}

void GroundTest::Add(Object* object) {
    scene->AddObject(object, true);
    object->OnAdded();
}

void GroundTest::Remove(Object* object) {
    scene->RemoveObject(object, true);
    object->OnRemoved();
}

void GroundTest::Frame() {
    scene->list.UpdateAll();
    scene->list.ClearFrameChanges();
}

std::vector<int16_t> GroundTest::Heights() const {
    std::vector<int16_t> out;
    for (int32_t row = 0; row < terrain->GetRows(); ++row) {
        for (int32_t col = 0; col < terrain->GetColumns(); ++col) {
            out.push_back(terrain->GetHeight(col, row));
        }
    }
    return out;
}

std::string GroundTest::RowValue(Object& object, int32_t id) {
    Props rows;
    object.GetProps(rows);
    const int32_t at = rows.Find(id);
    return at >= 0 ? rows[at].value : "(missing)";
}

std::string GroundTest::Saved(Object& object) {
    MemoryStream stream;
    stream.SetSize(1 << 20);
    Persist writer(&stream);
    object.Save(&writer);
    // The buffer is sized to 1 MiB beforehand, so the length comes from the write position.
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
}

Object* GroundTest::LoadObject(int32_t classId, const std::string& keys) {
    Control* control = App::Get().CreateControl(classId);
    if (control == nullptr || !control->IsObject()) {
        return nullptr;
    }
    MemoryStream stream;
    stream.SetData(reinterpret_cast<const uint8_t*>(keys.data()), static_cast<uint32_t>(keys.size()));
    Persist keyReader(&stream);
    // Noted before loading, so the teardown finds the object however the load turns out.
    made.push_back(control->GetHandle());
    auto* object = static_cast<Object*>(control);
    object->Load(&keyReader);
    lastDamage = keyReader.GetDamage();
    return object;
}

std::vector<Vec3> Square(float x0, float z0, float x1, float z1) {
    return {Vec3(x0, 0, z0), Vec3(x0, 0, z1), Vec3(x1, 0, z1), Vec3(x1, 0, z0)};
}

} // namespace fixture
