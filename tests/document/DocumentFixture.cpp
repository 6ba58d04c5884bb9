#include "DocumentFixture.h"

#include "geometry/RayQuery.h"

namespace fixture {

namespace {

ClassInfoOf<Region> s_region;
ClassInfoOf<Pond> s_pond;
ClassInfoOf<Terrain> s_terrain;
ClassInfoOf<Text> s_text;

} // namespace

void Region::RayPick(RayQuery& query) {
    if (!query.Accept(this) || pickDistance < 0.0f) {
        return;
    }
    query.Offer(this, query.origin.Add(query.GetDirection().MulScalar(pickDistance)), Vec3(0, 1, 0), pickDistance,
                0, 0);
}

void StandInScene::AddObject(Object* object, bool flush) {
    (void)flush;
    if (object != nullptr && list.Find(object) < 0) {
        list.Add(object);
        object->OnAdded();
    }
}

void StandInScene::RemoveObject(Object* object, bool flush) {
    (void)flush;
    if (object != nullptr && list.Find(object) >= 0) {
        list.Remove(object);
        object->OnRemoved();
    }
}

void StandInScene::DeleteObject(Object* object) {
    if (object != nullptr) {
        deleted.push_back(object);
    }
}

void StandInScene::DeselectAll() { list.DeselectAll(); }

void StandInScene::Select(const std::vector<Object*>& objects) {
    list.DeselectAll();
    for (Object* object : objects) {
        object->SetSelected(true);
    }
}

void StandInScene::SelectPoints(const std::vector<ObjectPointRef>& points) {
    list.ClearPointSelection();
    for (const ObjectPointRef& point : points) {
        point.SetSelected(true);
    }
}

void StandInScene::ClearPointSelection() { list.ClearPointSelection(); }

void StandInScene::GetSelectedPoints(std::vector<ObjectPointRef>& points) { list.GetSelectedPoints(points); }

} // namespace fixture
