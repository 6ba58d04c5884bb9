// The garden wizard's pages and the fence around the lot.
#include "ui/GardenWizardPages.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/ControlPointOutline.h"
#include "document/Object.h"
#include "document/Scene.h"
#include "geometry/PointList.h"
#include "geometry/RayIntersect.h"
#include "objects/buildings/Fence.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Dialog.h"
#include "platform/window/WaitCursor.h"
#include "ui/SkinCheckbox.h"
#include "ui/StyleFile.h"

#include <array>
#include <cstdio>
#include <initializer_list>

namespace {

// Collects the garden wizard's choices and turns them into a new garden with a fence round its
// lot. The pages run in a fixed order, and later pages fetch earlier ones from the frame by index:
// PlacementPage passes the lot size and styles to its map, and GardenFinishPage reads the pages
// and the map to fill the scene. The fence comes last, because LotFenceLine needs the house
// outlines in their final place to leave a gap where they cross the lot's edge.
constexpr std::array<int, 4> LotFeet{50, 100, 150, 200};
constexpr float FenceGap = 4;
// The starting squared distance in EdgeHits. The longest lot side, 200 feet or 2400 units, squares
// to 5,760,000, which is below it.
constexpr float SearchLimit = 9999999;

// A vector of almost no length is returned as it is, which avoids a division by zero.
Vec3 UnitOf(const Vec3& v) {
    const float length = v.Length();
    return length > 1e-6f ? v.MulScalar(1 / length) : v;
}

// Tests in the ground plane only; heights play no part.
bool InsideAny(const std::vector<std::vector<Vec3>>& obstacles, const Vec3& p) {
    for (const std::vector<Vec3>& obstacle : obstacles) {
        if (PointInPolygonXZ(obstacle, Vec2{p.x, p.z})) {
            return true;
        }
    }
    return false;
}

bool EdgeHits(const std::vector<std::vector<Vec3>>& obstacles, const Vec3& from, const Vec3& to, Vec3& hit) {
    float distanceSquared = SearchLimit;
    return RayHitsPolylines(from, to, obstacles, hit, distanceSquared);
}

} // namespace

// A unit is an inch, 12 to the foot. In metric mode the side is cut to whole metres first: 50 feet
// is 600 units or 15.24 m, which becomes 15 m and about 590.6 units. This agrees with the "15m"
// caption that LotSizePage shows.
float LotSideUnits(int feet) {
    float units = float(feet) * 12;
    if (const Settings* settings = App::Get().GetSettings(); settings != nullptr && settings->IsMetric()) {
        units = float(int(units * 0.0254f)) * 39.37008f;
    }
    return units;
}

// Returns the fence's points in order, at the height of c. An unobstructed lot gives a closed
// ring; an obstacle on an edge gives an open line that begins on one side of it and ends on the
// other. There is no line when all four corners lie inside obstacles.
std::optional<std::vector<Vec3>> LotFenceLine(float width, float length,
                                              const std::vector<std::vector<Vec3>>& obstacles, const Vec3& c) {
    std::array<Vec3, 4> corners{c.Add({-width / 2, 0, length / 2}), c.Add({width / 2, 0, length / 2}),
                                c.Add({width / 2, 0, -length / 2}), c.Add({-width / 2, 0, -length / 2})};
    // The walk starts from a corner that is free.
    int turns = 0;
    // Each turn moves the next corner to the front without changing the order round the lot, so
    // the edges stay the same. The fourth blocked corner ends the search.
    while (InsideAny(obstacles, corners[0])) {
        if (++turns == 4) {
            return std::nullopt;
        }
        std::rotate(corners.begin(), corners.begin() + 1, corners.end());
    }
    for (size_t i = 0; i < 4; ++i) {
        const Vec3& a = corners[i];
        const Vec3& b = corners[(i + 1) % 4];
        Vec3 hit;
        if (!EdgeHits(obstacles, a, b, hit)) {
            continue;
        }
        // From just short of the obstacle back to a, then backwards round the lot until the obstacle
        // is met from its other side.
        std::vector<Vec3> line{hit.Add(UnitOf(a.Subtract(b)).MulScalar(FenceGap)), a};
        size_t current = i;
        // If the obstacle covers corner 1, edge 0 is hit and the walk goes from corner 0 to 3 and
        // 2, then stops on the way to 1. If it sits in the middle of an edge, the fourth pass runs
        // along that same edge from its far end, which is why four passes are needed.
        for (int edge = 0; edge < 4; ++edge) {
            const size_t previous = (current + 3) % 4;
            Vec3 other;
            if (EdgeHits(obstacles, corners[current], corners[previous], other)) {
                // Steps back towards the corner the walk came from: going from x = 300 to x = -300
                // with a hit at x = 100, the fence ends at x = 104.
                line.push_back(other.Add(UnitOf(corners[current].Subtract(corners[previous])).MulScalar(FenceGap)));
                break;
            }
            line.push_back(corners[previous]);
            current = previous;
        }
        return line;
    }
    // The first corner is repeated to close the ring.
    return std::vector<Vec3>{corners[0], corners[1], corners[2], corners[3], corners[0]};
}

// Only buildings and decks with an outline interrupt the fence. The objects must already stand in
// their final place, since the outlines are read as they are now. The result is null if no corner
// is free or the fence cannot be created; otherwise the caller still has to add it to the scene.
Fence* BuildLotFence(const std::string& fenceStyle, int widthFeet, int lengthFeet, const std::vector<Object*>& house,
                     const Vec3& centre) {
    std::vector<std::vector<Vec3>> obstacles;
    for (Object* object : house) {
        if (!object->IsKindOf(ClassIds::Building) && !object->IsKindOf(ClassIds::Deck)) {
            continue;
        }
        ControlPointOutline* outline = object->GetOutline();
        if (outline == nullptr) {
            continue;
        }
        std::vector<Vec3> points;
        for (int32_t i = 0; i < outline->GetPointCount(); ++i) {
            Vec3 p = outline->GetPoint(i);
            // Flattens the outline to the ground, as points of one outline may differ in height.
            p.y = 0;
            points.push_back(p);
        }
        obstacles.push_back(std::move(points));
    }
    const std::optional<std::vector<Vec3>> line =
        LotFenceLine(LotSideUnits(widthFeet), LotSideUnits(lengthFeet), obstacles, centre);
    if (!line) {
        return nullptr;
    }
    auto* fence = static_cast<Fence*>(App::Get().CreateControl(ClassIds::Fence));
    if (fence == nullptr) {
        return nullptr;
    }
    fence->Create(*line, std::string(), fenceStyle, 0, false, false);
    return fence;
}

GardenWelcomePage::GardenWelcomePage(Platform::Window* parent)
    : CaptionPage(DialogId::GardenWelcomePage, parent, StringId::GardenWizardCaption, SkinBitmapId::GardenWizardSide) {}

LotSizePage::LotSizePage(Platform::Window* parent)
    : CaptionPage(DialogId::LotSizePage, parent, StringId::GardenWizardCaption) {}

bool LotSizePage::OnInitDialog() {
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->IsMetric()) {
        for (int i = 0; i < 4; ++i) {
            char caption[16];
            // Gives 15m, 30m, 45m and 60m for i from 0 to 3, the same whole metres that
            // LotSideUnits makes of 50, 100, 150 and 200 feet.
            std::snprintf(caption, sizeof caption, "%dm", int(50 * i * 0.3048 + 15.24));
            SetItemText(ControlId::LotWidth + i, caption);
            SetItemText(ControlId::LotLength + i, caption);
        }
    }
    UpdateData(Direction::LoadIntoControls);
    return true;
}

void LotSizePage::DoDataExchange(Platform::DataExchange& dx) {
    DDX_SkinRadio(dx, ControlId::LotWidth, widthIndex);
    DDX_SkinRadio(dx, ControlId::LotLength, lengthIndex);
}

// The result is in feet even in metric mode; LotSideUnits does the conversion. A page not yet
// created has no controls to read, so its stored indices are used. The clamp turns an index of -1
// into the first size, 50 feet.
std::pair<int, int> LotSizePage::GetLotSize() {
    if (IsPageCreated()) {
        UpdateData(Direction::SaveFromControls);
    }
    const auto feet = [](int index) { return LotFeet[size_t(std::clamp(index, 0, 3))]; };
    return {feet(widthIndex), feet(lengthIndex)};
}

GardenPondStylePage::GardenPondStylePage(Platform::Window* parent)
    : StyleChoicePage(DialogId::GardenPondPage, parent, StringId::GardenWizardCaption, StylePicture::Variant::Pond,
                      DefaultPondStyle) {}
GardenHouseStylePage::GardenHouseStylePage(Platform::Window* parent)
    : StyleChoicePage(DialogId::GardenHousePage, parent, StringId::GardenWizardCaption, StylePicture::Variant::House,
                      DefaultHouseStyle) {}
FenceStylePage::FenceStylePage(Platform::Window* parent)
    : StyleChoicePage(DialogId::FenceStylePage, parent, StringId::GardenWizardCaption, StylePicture::Variant::Fence,
                      DefaultFenceStyle) {}

PlacementPage::PlacementPage(Platform::Window* parent)
    : CaptionPage(DialogId::PlacementPage, parent, StringId::GardenWizardCaption) {}

bool PlacementPage::OnInitDialog() {
    if (Platform::Window* placeholder = GetItem(ControlId::PlacementMap)) {
        Platform::Rect rect = placeholder->GetRectInParent();
        // Makes the map square, as high as the placeholder is wide.
        rect.bottom = rect.top + rect.Width();
        placeholder->Show(Platform::ShowMode::Hide);
        placeholder->Enable(false);
        if (!map.Create(*this, rect)) {
            App::Get().Log("PlacementPage::OnInitDialog: the map could not be made");
        }
    }
    return true;
}

// Runs at each activation, so choices changed after going back reach the map. The indices 1 to 4
// follow the order of AddPage in GardenWizardPages.
void PlacementPage::OnSetActive() {
    CaptionPage::OnSetActive();
    WizardDlg* frame = GetOwner();
    if (frame == nullptr) {
        return;
    }
    const auto style = [frame](size_t index) {
        auto* page = dynamic_cast<StyleChoicePage*>(frame->GetPage(index));
        return page != nullptr ? page->GetStyleFile() : std::string();
    };
    if (auto* lot = dynamic_cast<LotSizePage*>(frame->GetPage(1))) {
        const auto [width, length] = lot->GetLotSize();
        if (width != map.GetLotWidth() || length != map.GetLotLength()) {
            map.SetLotSize(width, length);
        }
    }
    map.SetPondStyle(style(2));
    map.SetHouseStyle(style(3));
    map.SetFenceStyle(style(4));
    map.Show(Platform::ShowMode::Show);
}

GardenFinishPage::GardenFinishPage(Platform::Window* parent)
    : CaptionPage(DialogId::GardenFinishPage, parent, StringId::GardenWizardCaption, SkinBitmapId::GardenWizardSide) {}

bool GardenFinishPage::OnWizardFinish() {
    Platform::WaitCursor wait;
    Scene* scene = Scene::Get();
    WizardDlg* frame = GetOwner();
    auto* lot = frame != nullptr ? dynamic_cast<LotSizePage*>(frame->GetPage(1)) : nullptr;
    auto* placement = frame != nullptr ? dynamic_cast<PlacementPage*>(frame->GetPage(5)) : nullptr;
    // Checked before New, so that the present garden is not discarded when the choices cannot be
    // read.
    if (scene == nullptr || lot == nullptr || placement == nullptr) {
        return true;
    }
    // The garden that was is discarded; the new one is no step that Undo takes back.
    scene->New();
    const auto [width, length] = lot->GetLotSize();
    LotPlacementMap& map = placement->GetMap();
    const auto style = [frame](size_t index) {
        auto* page = dynamic_cast<StyleChoicePage*>(frame->GetPage(index));
        return page != nullptr ? page->GetStyleFile() : std::string();
    };
    // Style objects keep the coordinates of their file, so they are moved by the difference: a
    // centre at x = 100 placed at x = 250 moves everything by 150.
    const Vec3 pondOffset = map.GetPondPosition().Subtract(map.GetPondCentre());
    const Vec3 houseOffset = map.GetHousePosition().Subtract(map.GetHouseCentre());
    const Vec3 fenceCentre = map.GetFencePosition();
    std::vector<Object*> pond;
    std::vector<Object*> house;
    LoadStyleFile(style(2), pond);
    LoadStyleFile(style(3), house);
    for (Object* object : pond) {
        scene->AddObject(object, false);
    }
    for (Object* object : house) {
        scene->AddObject(object, false);
    }
    // The move comes before the flush and the updates, and all of it before BuildLotFence, which
    // reads the outlines of the moved house.
    MoveStyleObjects(pond, pondOffset);
    MoveStyleObjects(house, houseOffset);
    scene->FlushQueues(Scene::ListenerEvents::Send);
    for (auto* list : {&pond, &house}) {
        for (Object* object : *list) {
            object->Update();
        }
    }
    // The pond is not passed, so only the house can open a gap. Without a fence the garden is
    // still finished.
    if (Fence* fence = BuildLotFence(style(4), width, length, house, fenceCentre)) {
        scene->AddObject(fence, false);
        scene->FlushQueues(Scene::ListenerEvents::Send);
    }
    return true;
}

GardenWizardPages::GardenWizardPages(Platform::Window* parent)
    : frame(DialogId::Wizard, parent, HelpTopic), welcome(&frame), lot(&frame), pond(&frame), house(&frame),
      fence(&frame), placement(&frame), finish(&frame) {
    // This order fixes the page indices used above: lot size 1, pond 2, house 3, fence 4,
    // placement 5. Inserting or moving a page means changing those numbers in PlacementPage and
    // GardenFinishPage as well.
    for (WizardPage* page :
         std::initializer_list<WizardPage*>{&welcome, &lot, &pond, &house, &fence, &placement, &finish}) {
        frame.AddPage(*page, page->GetTemplateId());
    }
}
