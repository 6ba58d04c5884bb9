// The object list's ray picks through its index give what a walk over every object gives: over random
// scenes of boxes, open objects, objects rays pass through, terrain and water, with objects moving, coming
// and going and classes hidden between the rays.
#include "document/SceneObjectList.h"

#include "document/ClassIds.h"
#include "document/RayQuery.h"
#include "document/SceneRayIndex.h"
#include "geometry/RayIntersect.h"
#include "support/EveryObjectPick.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

enum class Kind { Terrain, Pond, Stream, Boxed, Open, Through };

// Hit where a ray meets its box. A boxed one (and the water) says so and tells of every move; an open one
// lets every ray ask it; one that rays pass through is hit only by selection picks.
class Probe final : public Object {
public:
    Probe(Kind objectKind, uint32_t order, const BoundingBox& box)
        : Object(-1, 0), kind(objectKind), listOrder(order), bounds(box) {}

    bool IsKindOf(int32_t id) const override {
        return (kind == Kind::Pond && id == ClassIds::Pond) || (kind == Kind::Stream && id == ClassIds::Stream) ||
               Object::IsKindOf(id);
    }
    int32_t GetClassId() const override {
        switch (kind) {
        case Kind::Terrain:
            return ClassIds::Terrain;
        case Kind::Pond:
            return ClassIds::Pond;
        case Kind::Stream:
            return ClassIds::Stream;
        default:
            return 900 + int32_t(kind);
        }
    }
    bool IsTerrain() const override { return kind == Kind::Terrain; }
    uint32_t GetListOrder() const override { return listOrder; }
    BoundingBox GetBounds() override { return bounds; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix&) override {}
    PickReach GetPickReach(BoundingBox& box) override {
        box = bounds;
        return HasBox() ? PickReach::Within : kind == Kind::Through ? PickReach::Nowhere : PickReach::Anywhere;
    }
    void RayPick(RayQuery& query) override {
        if ((kind == Kind::Through && query.callerWord != RayCaller::Selection) || !query.Accept(this)) {
            return;
        }
        Vec3 point;
        if (RayIntersectsBox(bounds, query.origin, query.direction, query.length, &point)) {
            query.Offer(this, point, Vec3(0, 1, 0), point.Distance(query.origin), 0, 0);
        }
    }
    void MoveTo(const BoundingBox& box) {
        bounds = box;
        if (HasBox()) {
            NotifyPickReachChanged();
        }
    }
    // Boxes, ponds and streams give their box; a ray that asks only the ground still meets the water in
    // its new place.
    bool HasBox() const { return kind == Kind::Boxed || kind == Kind::Pond || kind == Kind::Stream; }

    Kind kind;

private:
    uint32_t listOrder;
    BoundingBox bounds;
};

struct SceneCase {
    const char* name;
    uint32_t seed;
    int objects;
    float spread;  // the ground the objects stand on, from -spread/2 to +spread/2
    float largest; // the largest side of a box
};

class SceneRayIndexByScene : public testing::TestWithParam<SceneCase> {
protected:
    ~SceneRayIndexByScene() override {
        for (Object* object : std::vector<Object*>(list.GetObjects())) {
            list.Remove(object);
        }
    }

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    int Below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    BoundingBox RandomBox() {
        const float half = GetParam().spread * 0.5f;
        const Vec3 corner(Uniform(-half, half), Uniform(-50, 50), Uniform(-half, half));
        // Now and then a box far larger than the others, or one far out of the rest's ground.
        const float largest = Below(40) == 0 ? GetParam().spread : GetParam().largest;
        const Vec3 size(Uniform(0, largest), Uniform(0, largest), Uniform(0, largest));
        const Vec3 away = Below(60) == 0 ? Vec3(GetParam().spread * 4, 0, -GetParam().spread * 3) : Vec3();
        return BoundingBox(corner.Add(away), corner.Add(away).Add(size));
    }

    void AddRandom() {
        static constexpr Kind kinds[] = {Kind::Boxed,   Kind::Boxed, Kind::Boxed,  Kind::Boxed,  Kind::Open,
                                         Kind::Through, Kind::Pond,  Kind::Stream, Kind::Terrain};
        static constexpr uint32_t orders[] = {1, 5, 10, 10, 10, 20};
        const Kind kind = kinds[Below(int(std::size(kinds)))];
        owned.push_back(std::make_unique<Probe>(kind, orders[Below(int(std::size(orders)))], RandomBox()));
        list.Add(owned.back().get());
    }

    void CompareRays(int rays, const std::string& when) {
        const float half = GetParam().spread * 0.6f;
        const BoundingBox area(Vec3(-half, -200, -half), Vec3(half, 200, half));
        for (int i = 0; i < rays; ++i) {
            const Object* ignored = owned.empty() ? nullptr : owned[size_t(Below(int(owned.size())))].get();
            RayQuery indexed = RandomRay(random, area, ignored);
            RayQuery walked = indexed;
            list.RayPick(indexed);
            PickEveryObject(list, walked);
            ASSERT_TRUE(SamePick(indexed, walked)) << when << ", ray " << i;
            hits += walked.HasHit() ? 1 : 0;
        }
    }

    SceneObjectList list;
    std::vector<std::unique_ptr<Probe>> owned;
    std::mt19937 random{GetParam().seed};
    int hits = 0;
};

TEST_P(SceneRayIndexByScene, PicksAsAWalkOverEveryObject) {
    for (int i = 0; i < GetParam().objects; ++i) {
        AddRandom();
    }
    CompareRays(300, "as built");
    for (int round = 0; round < 4; ++round) {
        // Boxes move (and some far away, so that the grid is made again), objects come and go.
        for (auto& probe : owned) {
            if (Below(5) == 0 && list.Find(probe.get()) >= 0) {
                probe->MoveTo(RandomBox());
            }
        }
        for (int i = 0; i < GetParam().objects / 8 && !owned.empty(); ++i) {
            list.Remove(owned[size_t(Below(int(owned.size())))].get());
            AddRandom();
        }
        if (round == 2) {
            list.HideClass(900 + int32_t(Kind::Boxed));
            list.HideClass(ClassIds::Pond);
        }
        if (round == 3) {
            list.ShowClass(900 + int32_t(Kind::Boxed));
        }
        CompareRays(300, "round " + std::to_string(round));
    }
    // The scenes are made so that many rays hit something.
    if (GetParam().objects > 0) {
        EXPECT_GT(hits, GetParam().objects >= 100 ? 100 : 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneRayIndexByScene,
                         testing::Values(SceneCase{"Empty", 1, 0, 1000, 50}, SceneCase{"Few", 2, 6, 500, 80},
                                         SceneCase{"Garden", 3, 300, 2000, 60}, SceneCase{"Crowded", 4, 600, 400, 40},
                                         SceneCase{"LargeBoxes", 5, 120, 1000, 600},
                                         SceneCase{"Tiny", 6, 200, 10, 0.5f}),
                         [](const testing::TestParamInfo<SceneCase>& tested) {
                             return std::string(tested.param.name);
                         });

// Objects that no ordinary ray can reach are not asked at all: the terrain and the water answer rays that
// test nothing else, and a box is asked only by the rays that pass through it.
TEST(SceneRayIndex, AsksOnlyWhatARayCanReach) {
    Probe terrain(Kind::Terrain, 1, BoundingBox(Vec3(0, -1, 0), Vec3(1000, 0, 1000)));
    Probe pond(Kind::Pond, 10, BoundingBox(Vec3(100, -5, 100), Vec3(200, 0, 200)));
    Probe rock(Kind::Boxed, 10, BoundingBox(Vec3(500, 0, 500), Vec3(520, 20, 520)));
    Probe plant(Kind::Through, 10, BoundingBox(Vec3(600, 0, 600), Vec3(620, 20, 620)));
    SceneRayIndex index;
    for (Object* object : std::initializer_list<Object*>{&terrain, &pond, &rock, &plant}) {
        object->SetListStamp(uintptr_t(object) & 0xFFFF);
        index.Insert(object);
    }
    const auto reached = [&](const Vec3& at, uint32_t flags) {
        std::vector<Object*> out;
        EXPECT_TRUE(index.Collect(RayQuery(at.Add(Vec3(0, 1000, 0)), at.Subtract(Vec3(0, 1000, 0)), flags), out));
        return out;
    };
    EXPECT_EQ(reached(Vec3(510, 0, 510), RayQueryFlags::Terrain), (std::vector<Object*>{&terrain}));
    EXPECT_EQ(reached(Vec3(150, 0, 150), RayQueryFlags::Terrain | RayQueryFlags::Water).size(), 2u);
    EXPECT_EQ(reached(Vec3(510, 0, 510), RayQueryFlags::Objects), (std::vector<Object*>{&terrain, &rock}));
    EXPECT_EQ(reached(Vec3(300, 0, 300), RayQueryFlags::Objects), (std::vector<Object*>{&terrain})); // no rock there
    EXPECT_EQ(index.GetGriddedCount(), 2);
    // Moved, the rock and the pond are found where they went, the pond also by a ray that asks only the
    // ground.
    rock.MoveTo(BoundingBox(Vec3(300, 0, 300), Vec3(301, 1, 301)));
    pond.MoveTo(BoundingBox(Vec3(700, -5, 700), Vec3(800, 0, 800)));
    EXPECT_EQ(reached(Vec3(750, 0, 750), RayQueryFlags::Terrain | RayQueryFlags::Water),
              (std::vector<Object*>{&terrain, &pond}));
    EXPECT_EQ(reached(Vec3(300.5f, 0, 300.5f), RayQueryFlags::Objects), (std::vector<Object*>{&terrain, &rock}));
    std::vector<Object*> out;
    EXPECT_FALSE(index.Collect(
        RayQuery(Vec3(0, 10, 0), Vec3(0, -10, 0), 0x50000, nullptr, nullptr, nullptr, RayCaller::Selection), out));
    index.EraseAll();
    EXPECT_EQ(index.GetCount(), 0);
}

} // namespace
