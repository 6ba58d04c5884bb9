/*
 * Checks how a query over the segment between two points keeps its nearest hit. Hits arrive
 * through Offer, which names the object at once, or through SetMeshHit, after which SetHitObject
 * names it. Either way a farther hit leaves the stored one alone. The tests count calls of the
 * callback passed at construction to see when a hit is reported.
 */
#include "document/RayQuery.h"

#include "geometry/GeometryTestUtil.h"

namespace {

// Objects are only named by the query, so any distinct addresses do.
Object* const A = reinterpret_cast<Object*>(0x1000);
Object* const B = reinterpret_cast<Object*>(0x2000);

} // namespace

TEST(RayQuery, StartsWithoutHitAndUnitDirection) {
    const RayQuery query(Vec3(0, 10, 0), Vec3(0, 10, 20), RayQueryFlags::Objects);
    EXPECT_FALSE(query.HasHit());
    EXPECT_FLOAT_EQ(query.length, 20.0f);
    ExpectNear(query.GetDirection(), Vec3(0, 0, 1));
    EXPECT_EQ(query.hitPoint, Vec3(FarValue, FarValue, FarValue));
    EXPECT_EQ(query.hitNormal, Vec3(0, 1, 0));
    EXPECT_EQ(query.partIndex, -1);
    EXPECT_EQ(query.hitObject, nullptr);
    EXPECT_EQ(query.segmentBox.min, Vec3(0, 10, 0));
    EXPECT_EQ(query.segmentBox.max, Vec3(0, 10, 20));
}

TEST(RayQuery, OfferKeepsTheNearestHitOnTheSegment) {
    int calls = 0;
    RayQuery query(Vec3(0, 0, 0), Vec3(10, 0, 0), RayQueryFlags::Objects, nullptr, [&](RayQuery&) { ++calls; });
    EXPECT_FALSE(query.Offer(A, Vec3(10, 0, 0), Vec3(), 10.0f, 1, 0)); // at the length: off the segment
    EXPECT_FALSE(query.Offer(A, Vec3(), Vec3(), -0.5f, 1, 0));         // behind the origin
    EXPECT_TRUE(query.Offer(A, Vec3(5, 0, 0), Vec3(1, 0, 0), 5.0f, 2, 7));
    EXPECT_FALSE(query.Offer(B, Vec3(5, 0, 0), Vec3(), 5.0f, 3, 0)); // equal to the best: the first stays
    EXPECT_FALSE(query.Offer(B, Vec3(6, 0, 0), Vec3(), 6.0f, 3, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(query.hitObject, A);
    EXPECT_EQ(query.partIndex, 2);
    EXPECT_EQ(query.subIndex, 7);
    EXPECT_EQ(query.hitNormal, Vec3(1, 0, 0));

    // Distance 0 beats the stored 5, so the accepted range is from 0 inclusive up to the best
    // distance exclusive.
    EXPECT_TRUE(query.Offer(B, Vec3(0, 0, 0), Vec3(), 0.0f, 4, 0)); // at the origin: accepted
    EXPECT_EQ(query.hitObject, B);
    EXPECT_EQ(calls, 2);
}

TEST(RayQuery, MeshHitsThenNameTheirObject) {
    int calls = 0;
    RayQuery query(Vec3(0, 0, 0), Vec3(10, 0, 0), RayQueryFlags::Objects, nullptr, [&](RayQuery&) { ++calls; });
    ModelNode* node = reinterpret_cast<ModelNode*>(0x3000);
    // The mesh hit stores the node and sub index silently; the callback waits for SetHitObject, so
    // it runs once per named hit.
    query.SetMeshHit(Vec3(3, 0, 0), Vec3(-1, 0, 0), 3.0f, node, 5);
    query.SetMeshHit(Vec3(4, 0, 0), Vec3(-1, 0, 0), 4.0f, nullptr, 6); // farther: ignored
    EXPECT_EQ(query.hitNode, node);
    EXPECT_EQ(query.subIndex, 5);
    EXPECT_EQ(calls, 0);
    query.SetHitObject(A);
    EXPECT_EQ(query.hitObject, A);
    EXPECT_EQ(calls, 1);
    // A later offer clears the node of the mesh hit.
    ASSERT_TRUE(query.Offer(B, Vec3(1, 0, 0), Vec3(), 1.0f, 0, 0));
    EXPECT_EQ(query.hitNode, nullptr);
}

TEST(RayQuery, ZeroLengthRayAcceptsNoOffer) {
    // Start and end coincide, so the length is 0 and even distance 0 is not below it. The
    // direction must come out as zero, not as the NaN of a division by zero.
    RayQuery query(Vec3(1, 2, 3), Vec3(1, 2, 3), RayQueryFlags::Objects);
    EXPECT_FALSE(query.Offer(A, Vec3(1, 2, 3), Vec3(), 0.0f, 0, 0));
    EXPECT_EQ(query.GetDirection(), Vec3(0, 0, 0));
}
