// The pond and house styles. Each is laid out round the middle of the default ground (1344, 1344); the
// wizards move a style so that the box of its water (or of its house and decks) lands where the user
// wants it, so only the objects' places relative to each other matter. Houses face the street to the
// south (-z): the front door and most windows are on the south wall, the deck and the back door on the
// north side towards the garden.
#include "Styles.h"

#include "Layout.h"
#include "SampleStage.h"

#include "core/Persist.h"
#include "document/DocumentTextSink.h"
#include "document/Object.h"
#include "document/Scene.h"
#include "document/SceneObjectList.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/BuildingLight.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Openings.h"
#include "objects/buildings/RetWall.h"
#include "objects/water/Fountain.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/Waterfall.h"

#include "objects/landscape/Accessory.h"
#include "objects/landscape/Region.h"

#include <initializer_list>

namespace Samples {
namespace {

constexpr float Middle = 1344.0f;

// ---- Ponds ----

// The default: a kidney pond in a rock border with a bell fountain, planted round its far side.
void RockPond(SampleStage& stage) {
    const Vec3 centre(Middle, 0, Middle);
    Water(stage, Kidney(centre, 200, 140, 14), 30.0f, "data\\region\\gravel_pea.jpg", "data\\rock\\rock35.jpg");
    auto* fountain = stage.Make<Fountain>();
    fountain->Create("data\\fountain\\bell.qvm", At(Middle - 30, Middle + 10), 0.0f);
    Drift(stage, {"hosta", "astilbe", "heuchera"}, centre, 250, 185, 30, 150, 5, 601);
    Drift(stage, {"siberian iris", "blue fescue"}, centre, 245, 180, 200, 260, 2, 611, 6);
    RockAt(stage, 3, At(Middle + 230, Middle - 70), "data\\rock\\rock35.jpg", 40);
    RockAt(stage, 7, At(Middle - 245, Middle + 40), "data\\rock\\rock35.jpg", 160);
}

// A pond fed by a stream that falls from a planted mound behind it.
void StreamPond(SampleStage& stage) {
    const Vec3 centre(Middle, 0, Middle);
    Ground(stage, Outline(Vec3(Middle, 0, Middle + 380), 200, 130, 10, 0.08f), "data\\region\\bark_mulch.jpg", 0.0f,
           30);
    stage.Settle();
    Pond* pond =
        Water(stage, Kidney(centre, 220, 150, 14), 30.0f, "data\\region\\gravel_pea.jpg", "data\\rock\\rock34.jpg");
    // The stream's mouth on the north rim.
    BareRim(*pond, {3, 4});
    auto* waterfall = stage.Make<Waterfall>();
    waterfall->Create("data\\waterfall\\waterfall1.qvm", At(Middle, Middle + 400), 0.0f);
    auto* stream = stage.Make<Stream>();
    stream->Create({At(Middle, Middle + 332), At(Middle - 16, Middle + 250), At(Middle + 8, Middle + 200),
                    At(Middle, Middle + 140)},
                   {1, 0, 0, 1}, {30, 32, 36, 40});
    stream->SetProp(Region::RowMaterial, "data\\region\\gravel_river.jpg", nullptr);
    Drift(stage, {"ostrich fern", "hosta", "astilbe"}, Vec3(Middle, 0, Middle + 380), 230, 140, 200, 340, 6, 621);
    Drift(stage, {"siberian iris", "rush"}, centre, 265, 185, 160, 230, 3, 631, 8);
    RockAt(stage, 2, At(Middle + 120, Middle + 330), "data\\rock\\rock34.jpg", 30);
    RockAt(stage, 8, At(Middle - 110, Middle + 320), "data\\rock\\rock34.jpg", 210);
}

// A small formal pool: a rectangle in a stone kerb with a cascade fountain and lavender at its corners.
void FormalPool(SampleStage& stage) {
    Pond* pool = Water(stage, Box(Middle - 120, Middle - 84, Middle + 120, Middle + 84), 24.0f,
                       "data\\region\\slate_pavers.jpg", "data\\rock\\rock33.jpg", 10.0f, 1.0f);
    BareRimAll(*pool);
    auto* kerb = stage.Make<Edging>();
    const std::vector<Vec3> rim = Box(Middle - 128, Middle - 92, Middle + 128, Middle + 92);
    kerb->Create(rim, std::vector<float>(rim.size(), 1.0f), true, std::vector<float>(rim.size(), 8.0f),
                 std::vector<float>(rim.size(), 6.0f));
    kerb->SetProp(RetWall::PropTexture, "data\\retwall\\limestone_cap.jpg", nullptr);
    auto* fountain = stage.Make<Fountain>();
    fountain->Create("data\\fountain\\cascade.qvm", At(Middle, Middle), 0.0f);
    for (const Vec3& corner : Box(Middle - 152, Middle - 116, Middle + 152, Middle + 116)) {
        PlantAt(stage, "lavender", corner);
    }
    for (float x : {Middle - 60.0f, Middle + 60.0f}) {
        TreeAt(stage, "boxwood", At(x, Middle + 130));
        TreeAt(stage, "boxwood", At(x, Middle - 130));
    }
}

// A deep koi pond of two lobes with a bridge over its waist, lanterns, a maple and soft grasses.
void KoiPond(SampleStage& stage) {
    const Vec3 centre(Middle, 0, Middle);
    Water(stage, Peanut(centre, 280, 170, 18, 0.62f), 60.0f, "data\\region\\cobbles.jpg", "data\\rock\\rock32.jpg",
          20.0f);
    // The bridge spans the waist from bank to bank, drawn out to reach over the rim's rocks and raised from
    // the pond's floor until its feet are at the level of the banks.
    stage.Settle();
    auto* bridge = stage.Make<Accessory>();
    bridge->SetPlacement("data\\accessory\\bridge1.qvm", At(Middle, Middle), Vec3(176, 56, 48), Vec3(), 0.0f, false,
                         false);
    Turn(*bridge, 90);
    bridge->SetProp(Accessory::PropElevation, std::to_string(Half(-bridge->GetGroundHeight(false))).c_str(), nullptr);
    AccessoryAt(stage, "lantern1", At(Middle - 60, Middle - 150), 20);
    AccessoryAt(stage, "lantern1", At(Middle + 70, Middle + 150), 200);
    TreeAt(stage, "japanese maple", At(Middle - 330, Middle + 120));
    TreeAt(stage, "azalea", At(Middle + 330, Middle - 110), 200);
    Drift(stage, {"mondo grass", "sedge", "painted fern"}, centre, 320, 205, 20, 160, 6, 641, 10);
    Drift(stage, {"forest grass", "mondo grass", "hosta"}, centre, 320, 205, 200, 340, 6, 651, 10);
    for (int i = 0; i < 4; ++i) {
        RockAt(stage, 1 + i * 3, At(Middle - 180 + float(i) * 120, Middle + 230 + Scatter(661u + uint32_t(i)) * 30),
               "data\\rock\\rock32.jpg", Scatter(671u + uint32_t(i)) * 360);
    }
}

// A shallow bog pond with a soft, unbordered edge, thick with rushes, reeds and irises.
void BogPond(SampleStage& stage) {
    const Vec3 centre(Middle, 0, Middle);
    Ground(stage, Outline(centre, 300, 220, 14, 0.12f, 1.3f), "data\\region\\moss.jpg");
    stage.Settle();
    auto* pond = stage.Make<Pond>();
    const std::vector<Vec3> edge = Outline(centre, 220, 150, 14, 0.15f, 2.4f);
    pond->Create(edge, std::vector<float>(edge.size(), 0.0f), 16.0f, Pond::DefaultRockSize, true,
                 Pond::DefaultRockTexture, false);
    pond->SetProp(Region::RowMaterial, "data\\region\\soil.jpg", nullptr);
    Drift(stage, {"cattail", "rush", "reed"}, centre, 235, 165, 0, 170, 7, 681, 10);
    Drift(stage, {"siberian iris", "sedge", "papyrus"}, centre, 240, 170, 190, 350, 7, 691, 10);
    Drift(stage, {"moss"}, centre, 280, 200, 0, 330, 8, 701, 16);
}

// A pond in a rock rim with three jumping jets that arc into it from its edge.
void JetPond(SampleStage& stage) {
    const Vec3 centre(Middle, 0, Middle);
    Pond* pond = Water(stage, Outline(centre, 210, 150, 14, 0.06f), 24.0f, "data\\region\\gravel_pea.jpg",
                       "data\\rock\\rock30.jpg", 12.0f);
    JetInto(stage, *pond, At(Middle + 228, Middle), 55.0f, 1.5f, 1.0f, 0.0f);
    JetInto(stage, *pond, At(Middle - 228, Middle), 55.0f, 1.5f, 1.0f, 0.8f);
    JetInto(stage, *pond, At(Middle, Middle + 168), 50.0f, 1.2f, 1.2f, 1.6f);
    Drift(stage, {"daylily", "coreopsis", "blue fescue"}, centre, 265, 200, 200, 340, 6, 711, 8);
    Drift(stage, {"siberian iris", "sedge"}, centre, 260, 195, 30, 150, 4, 721, 8);
}

// ---- Houses ----

struct HouseLook {
    const char* wall;
    const char* roof;
    const char* door;
    const char* window;
    const char* light;
    uint32_t trim;
    float wallHeight;
    float elevation;
    float pitch;
};

const char* Part(const char* folder, const char* name, std::string& keep) {
    keep = std::string("data\\building\\") + folder + "\\" + name;
    return keep.c_str();
}

// The house of the footprint (counter-clockwise from its south-west corner); the walls whose index is
// listed (wall i runs from point i to point i + 1) are gable ends.
Building* House(SampleStage& stage, const std::vector<Vec3>& footprint, const HouseLook& look,
                std::initializer_list<int> gables) {
    auto* house = stage.Make<Building>();
    std::string roof;
    std::string wall;
    house->Create(footprint, look.wallHeight, look.elevation, look.pitch, Part("roof", look.roof, roof),
                  Part("wall", look.wall, wall), look.trim);
    if (gables.size() > 0) {
        std::vector<float>& values = house->GetOutline()->Channel(Building::GableChannel).values;
        for (int index : gables) {
            values[size_t(index)] = 1.0f;
        }
        house->Rebuild();
    }
    stage.Settle();
    return house;
}

void Doors(SampleStage& stage, const HouseLook& look, std::initializer_list<Vec3> places) {
    std::string path;
    for (const Vec3& at : places) {
        auto* door = stage.Make<Door>();
        door->Create(Part("door", look.door, path), at, Door::DefaultElevation);
        door->AttachToNearestWall(at);
    }
}

void Windows(SampleStage& stage, const HouseLook& look, float elevation, std::initializer_list<Vec3> places) {
    std::string path;
    for (const Vec3& at : places) {
        auto* window = stage.Make<Window>();
        window->Create(Part("window", look.window, path), at, elevation);
        window->AttachToNearestWall(at);
    }
}

void PorchLight(SampleStage& stage, const HouseLook& look, const Vec3& at, float elevation) {
    std::string path;
    auto* light = stage.Make<BuildingLight>();
    light->Create(Part("light", look.light, path), at, elevation, WarmLight);
    light->AttachToNearestWall(at);
}

// A deck of the outline at the house's floor, and a flight of steps down from the middle of the edge
// nearest the point.
Deck* DeckWithSteps(SampleStage& stage, const std::vector<Vec3>& outline, const char* wood, float elevation,
                    int capStyle, bool railings, const Vec3& steps, float stepsWidth) {
    auto* deck = stage.Make<Deck>();
    deck->Create(outline, std::string("data\\deck_fence\\") + wood + ".jpg", elevation, 0.0f, capStyle, railings);
    stage.Settle();
    auto* stairs = stage.Make<DeckStairs>();
    stairs->SetParams(steps, stepsWidth, 7.0f, 11.0f, true, elevation, railings, railings);
    stairs->AttachToNearestDeck(steps);
    return deck;
}

// The default: a clapboard cottage under asphalt shingles, gable ends east and west, with a railed deck
// and steps off its back door.
void Cottage(SampleStage& stage) {
    const HouseLook look{"wall1.tga", "roof46.jpg", "door1.qvm", "window1.qvm", "House Light1.qvm",
                         0xFFF4F1E8u, 108.0f,       18.0f,       40.0f};
    const float x0 = Middle - 240, x1 = Middle + 240, z0 = Middle - 168, z1 = Middle + 168;
    House(stage, Box(x0, z0, x1, z1), look, {1, 3});
    Doors(stage, look, {At(Middle, z0), At(Middle + 90, z1)});
    Windows(stage, look, 30.0f,
            {At(x0 + 70, z0), At(x0 + 160, z0), At(x1 - 160, z0), At(x1 - 70, z0), At(x0 + 100, z1), At(x1 - 60, z1),
             At(x0, Middle), At(x1, Middle)});
    PorchLight(stage, look, At(Middle + 34, z0), 84.0f);
    DeckWithSteps(stage, Box(Middle - 40, z1, Middle + 200, z1 + 144), "wood1", look.elevation, 1, true,
                  At(Middle + 80, z1 + 144), 48.0f);
}

// A two-storey brick house under a slate hip roof, with a redwood deck across half its back.
void BrickHouse(SampleStage& stage) {
    const HouseLook look{"wall2.jpg", "roof42.jpg", "door2.qvm", "window2.qvm", "House Light5.qvm",
                         0xFFEDE6D2u, 204.0f,       12.0f,       32.0f};
    const float x0 = Middle - 288, x1 = Middle + 288, z0 = Middle - 180, z1 = Middle + 180;
    House(stage, Box(x0, z0, x1, z1), look, {});
    Doors(stage, look, {At(Middle, z0), At(Middle - 150, z1)});
    Windows(stage, look, 30.0f, {At(x0 + 80, z0), At(x0 + 180, z0), At(x1 - 180, z0), At(x1 - 80, z0)});
    Windows(stage, look, 126.0f,
            {At(x0 + 80, z0), At(x0 + 180, z0), At(Middle, z0), At(x1 - 180, z0), At(x1 - 80, z0), At(x0 + 100, z1),
             At(Middle + 40, z1), At(x1 - 100, z1)});
    Windows(stage, look, 30.0f, {At(Middle + 60, z1), At(x1 - 100, z1), At(x0, Middle), At(x1, Middle)});
    PorchLight(stage, look, At(Middle - 36, z0), 86.0f);
    PorchLight(stage, look, At(Middle + 36, z0), 86.0f);
    DeckWithSteps(stage, Box(x0 + 24, z1, Middle - 30, z1 + 168), "redwood", look.elevation, 2, true,
                  At(Middle - 150, z1 + 168), 60.0f);
}

// A low stucco house of an L under clay tile, its shaded terrace deck in the inner corner of the L.
void StuccoHouse(SampleStage& stage) {
    const HouseLook look{"wall3.jpg", "roof43.jpg", "door3.qvm", "window3.qvm", "House Light3.qvm",
                         0xFFF6EFE2u, 114.0f,       6.0f,        22.0f};
    const float x0 = Middle - 300, x1 = Middle + 300, z0 = Middle - 200, z1 = Middle + 200, xm = Middle + 40,
                zm = Middle - 20;
    // The long wing along the street and the wing that runs back on the west.
    House(stage, {At(x0, z0), At(x1, z0), At(x1, zm), At(xm, zm), At(xm, z1), At(x0, z1)}, look, {});
    Doors(stage, look, {At(x0 + 200, z0), At(Middle + 160, zm)});
    Windows(stage, look, 30.0f,
            {At(x0 + 70, z0), At(x0 + 310, z0), At(x1 - 160, z0), At(x1 - 60, z0), At(x1, Middle - 110),
             At(xm, Middle + 110), At(x0 + 120, z1), At(x0, Middle + 60), At(Middle + 260, zm)});
    PorchLight(stage, look, At(x0 + 236, z0), 84.0f);
    DeckWithSteps(stage, Box(xm, zm, x1 - 20, zm + 180), "redwood", look.elevation, 0, false,
                  At(Middle + 170, zm + 180), 72.0f);
}

// A cedar-shingled ranch under shakes with gable ends, a wall lamp by each door and a cedar deck.
void CedarRanch(SampleStage& stage) {
    const HouseLook look{"wall4.jpg", "roof44.jpg", "door4.qvm", "window4.qvm", "House Light1.qvm",
                         0xFFB8A482u, 108.0f,       24.0f,       40.0f};
    const float x0 = Middle - 300, x1 = Middle + 300, z0 = Middle - 150, z1 = Middle + 150;
    House(stage, Box(x0, z0, x1, z1), look, {1, 3});
    Doors(stage, look, {At(Middle - 40, z0), At(Middle + 140, z1)});
    Windows(stage, look, 30.0f,
            {At(x0 + 80, z0), At(x0 + 200, z0), At(Middle + 100, z0), At(x1 - 140, z0), At(x1 - 60, z0),
             At(x0 + 100, z1), At(Middle - 60, z1), At(x1 - 60, z1)});
    PorchLight(stage, look, At(Middle - 2, z0), 88.0f);
    PorchLight(stage, look, At(Middle + 178, z1), 88.0f);
    DeckWithSteps(stage, Box(Middle - 20, z1, x1 + 60, z1 + 192), "cedar", look.elevation, 3, true,
                  At(Middle + 300, z1 + 192), 48.0f);
}

// A board-and-batten farmhouse under standing-seam metal, steep gables, with a white porch across the
// front and a small back stoop.
void Farmhouse(SampleStage& stage) {
    const HouseLook look{"wall5.jpg", "roof45.jpg", "door5.qvm", "window5.qvm", "House Light5.qvm",
                         0xFF3A3C40u, 120.0f,       24.0f,       50.0f};
    const float x0 = Middle - 216, x1 = Middle + 216, z0 = Middle - 156, z1 = Middle + 156;
    House(stage, Box(x0, z0, x1, z1), look, {1, 3});
    Doors(stage, look, {At(Middle, z0), At(Middle - 110, z1)});
    Windows(stage, look, 24.0f,
            {At(x0 + 70, z0), At(Middle - 100, z0), At(Middle + 100, z0), At(x1 - 70, z0), At(x0 + 60, z1),
             At(Middle + 60, z1), At(x1 - 60, z1), At(x0, Middle), At(x1, Middle)});
    PorchLight(stage, look, At(Middle + 36, z0), 88.0f);
    DeckWithSteps(stage, Box(x0 - 12, z0 - 108, x1 + 12, z0), "white", look.elevation, 1, true, At(Middle, z0 - 108),
                  60.0f);
    DeckWithSteps(stage, Box(Middle - 170, z1, Middle - 50, z1 + 72), "weathered", look.elevation, 0, false,
                  At(Middle - 110, z1 + 72), 42.0f);
}

// A small stone cottage under stone slates, steep gables, with a dark-stained deck by the garden door.
void StoneCottage(SampleStage& stage) {
    const HouseLook look{"wall6.jpg", "roof41.jpg", "door6.qvm", "window6.qvm", "House Light3.qvm",
                         0xFFD9D2C2u, 102.0f,       12.0f,       45.0f};
    const float x0 = Middle - 192, x1 = Middle + 192, z0 = Middle - 138, z1 = Middle + 138;
    House(stage, Box(x0, z0, x1, z1), look, {1, 3});
    Doors(stage, look, {At(Middle - 40, z0), At(Middle + 70, z1)});
    Windows(stage, look, 34.0f,
            {At(x0 + 70, z0), At(Middle + 70, z0), At(x1 - 60, z0), At(x0 + 80, z1), At(x1 - 50, z1), At(x0, Middle),
             At(x1, Middle)});
    PorchLight(stage, look, At(Middle - 4, z0), 82.0f);
    DeckWithSteps(stage, Box(Middle - 40, z1, x1, z1 + 132), "darkstain", look.elevation, 2, true,
                  At(Middle + 76, z1 + 132), 42.0f);
}

// The view of a pond from the south, a little above; of a house from the garden behind it (north-east),
// where its deck and one gable show, or from the street for a house whose porch is in front.
const Vec3 PondEye(Middle + 130, 360, Middle - 440);
const Vec3 WidePondEye(Middle + 170, 470, Middle - 580);
const Vec3 PondTarget(Middle, 0, Middle + 30);
const Vec3 GardenSideEye(Middle + 600, 600, Middle + 780);
const Vec3 StreetSideEye(Middle + 560, 640, Middle - 700);
const Vec3 HouseTarget(Middle, 40, Middle + 30);

} // namespace

const std::vector<StyleLayout>& GetStyleLayouts() {
    static const std::vector<StyleLayout> layouts = {
        {"data\\pond\\pond1.sty", RockPond, PondEye, PondTarget},
        {"data\\pond\\stream and waterfall.sty", StreamPond, Vec3(Middle + 170, 470, Middle - 520),
         Vec3(Middle, 0, Middle + 150)},
        {"data\\pond\\formal pool.sty", FormalPool, Vec3(Middle + 100, 280, Middle - 330), PondTarget},
        {"data\\pond\\koi pond.sty", KoiPond, WidePondEye, PondTarget},
        {"data\\pond\\bog pond.sty", BogPond, PondEye, PondTarget},
        {"data\\pond\\jet pond.sty", JetPond, WidePondEye, PondTarget},
        {"data\\building\\style\\house1.sty", Cottage, GardenSideEye, HouseTarget},
        {"data\\building\\style\\brick colonial.sty", BrickHouse, GardenSideEye, HouseTarget},
        {"data\\building\\style\\stucco courtyard.sty", StuccoHouse, GardenSideEye, HouseTarget},
        {"data\\building\\style\\cedar ranch.sty", CedarRanch, GardenSideEye, HouseTarget},
        {"data\\building\\style\\farmhouse.sty", Farmhouse, StreetSideEye, HouseTarget},
        {"data\\building\\style\\stone cottage.sty", StoneCottage, GardenSideEye, HouseTarget},
    };
    return layouts;
}

std::string WriteStyleText(const std::vector<Object*>& objects) {
    DocumentTextSink sink;
    Persist writer(&sink);
    writer.WriteFileVersion(Scene::FileVersion);
    SceneObjectList list;
    for (Object* object : objects) {
        list.Add(object);
    }
    list.Save(writer);
    list.ReleaseAll();
    return sink.GetText();
}

} // namespace Samples
