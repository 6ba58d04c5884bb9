// A ray pick as the object list made it before it had an index of where its objects can be hit (every
// object of a visible class in list order, stopping at the first hit when the query asks for it), random
// rays of every kind the program casts, and the comparison of two picks: the tests of the index hold the
// list's picks to the walk over every object.
#pragma once

#include "document/RayQuery.h"
#include "document/SceneObjectList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <random>

inline void PickEveryObject(const SceneObjectList& list, RayQuery& query) {
    const bool firstHit = (query.flags & RayQueryFlags::FirstHit) != 0;
    for (Object* object : list.GetObjects()) {
        if (list.IsClassHidden(object->GetClassId())) {
            continue;
        }
        object->RayPick(query);
        if (firstHit && query.HasHit()) {
            return;
        }
    }
}

// A ray over the area (its x and z; y runs from low to high): a drop onto the ground as objects place
// themselves, a short one that may start inside something, a long one across everything, or any segment,
// with the flags and caller words the program uses, now and then a filter and an object left out.
inline RayQuery RandomRay(std::mt19937& random, const BoundingBox& area, const Object* ignored) {
    const auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    const auto below = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    static constexpr uint32_t flagSets[] = {0x50000, 0x50001, 0x50002, 0x40000, 0x40001, 0x10000,
                                            0x10004, 0x40004, 0x50005, 0x00004, 0x50003, 0x10001};
    static constexpr int32_t callers[] = {0, 2, 4, 5, 6, 1};
    Vec3 from(uniform(area.min.x, area.max.x), uniform(area.min.y, area.max.y), uniform(area.min.z, area.max.z));
    Vec3 to(uniform(area.min.x, area.max.x), uniform(area.min.y, area.max.y), uniform(area.min.z, area.max.z));
    switch (below(4)) {
    case 0:
        from = Vec3(from.x, 10000, from.z);
        to = Vec3(from.x, -10000, from.z);
        break;
    case 1:
        to = from.Add(Vec3(uniform(-20, 20), uniform(-20, 20), uniform(-20, 20)));
        break;
    case 2: {
        const Vec3 centre = area.GetCenter();
        to = below(3) == 0 ? Vec3(2 * centre.x - from.x, from.y, from.z)
                           : centre.MulScalar(4).Subtract(from.MulScalar(3));
        break;
    }
    default:
        break;
    }
    RayQuery::FilterCallback filter;
    if (below(4) == 0) {
        filter = [](RayQuery&, Object* object) { return object->GetListOrder() != 10; };
    }
    return RayQuery(from, to, flagSets[below(int(std::size(flagSets)))], filter, nullptr,
                    below(4) == 0 ? ignored : nullptr, callers[below(int(std::size(callers)))]);
}

// Whether two picks of one ray found the same: the same object, part, point, normal and distance.
inline testing::AssertionResult SamePick(const RayQuery& got, const RayQuery& expected) {
    if (got.hitObject == expected.hitObject && got.bestDistance == expected.bestDistance &&
        got.hitPoint == expected.hitPoint && got.hitNormal == expected.hitNormal &&
        got.partIndex == expected.partIndex && got.subIndex == expected.subIndex && got.hitNode == expected.hitNode) {
        return testing::AssertionSuccess();
    }
    char flags[16];
    std::snprintf(flags, sizeof flags, "%X", expected.flags);
    return testing::AssertionFailure() << "the ray from (" << expected.origin.x << ", " << expected.origin.y << ", "
                                       << expected.origin.z << ") to (" << expected.end.x << ", " << expected.end.y
                                       << ", " << expected.end.z << ") with flags " << flags << "H (caller "
                                       << expected.callerWord << ") met "
                                       << (got.hitObject != nullptr ? got.hitObject->GetClassName() : "nothing")
                                       << " at " << got.bestDistance << " instead of "
                                       << (expected.hitObject != nullptr ? expected.hitObject->GetClassName()
                                                                         : "nothing")
                                       << " at " << expected.bestDistance;
}
