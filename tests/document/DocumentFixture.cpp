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
    query.Offer(this, query.origin.Add(query.GetDirection().MulScalar(pickDistance)), Vec3(0, 1, 0), pickDistance, 0,
                0);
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

void StandInScene::DeselectAll() {
    list.DeselectAll();
}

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

void StandInScene::ClearPointSelection() {
    list.ClearPointSelection();
}

void StandInScene::GetSelectedPoints(std::vector<ObjectPointRef>& points) {
    list.GetSelectedPoints(points);
}

std::string SavedText(StandInScene& scene) {
    std::string text;
    for (Object* object : scene.list.GetObjects()) {
        text += std::string(object->GetClassName()) + " " + std::to_string(object->Index) + "/" +
                std::to_string(object->Magic) + " group " + std::to_string(object->GetGroup().Index) + "/" +
                std::to_string(object->GetGroup().Magic) + " flags " + std::to_string(object->GetFlags() & ~1u) + "\n";
        if (ControlPointOutline* outline = object->GetOutline()) {
            for (int32_t i = 0; i < outline->GetPointCount(); ++i) {
                const Vec3 p = outline->GetPoint(i);
                text += " P" + std::to_string(outline->GetPointId(i)) + " " + std::to_string(p.x) + "," +
                        std::to_string(p.y) + "," + std::to_string(p.z) + "," +
                        std::to_string(outline->GetPointSharpness(i)) + "\n";
            }
        }
    }
    for (int32_t id : scene.list.GetClassFilter()) {
        text += "hidden " + std::to_string(id) + "\n";
    }
    return text;
}

} // namespace fixture
