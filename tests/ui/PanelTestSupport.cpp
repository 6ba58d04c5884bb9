// The property panel tests' fixture.
#include "PanelTestSupport.h"

#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "platform/resource/ResourceStore.h"
#include "support/TestPaths.h"
#include "ui/InterfaceText.h"

#include <cstdlib>

namespace panel {

namespace {

ClassInfoOf<FakeRock> s_rock;
ClassInfoOf<FakeBuilding> s_building;
ClassInfoOf<FakeDeck> s_deck;
ClassInfoOf<FakeDeckStairs> s_deckStairs;
ClassInfoOf<FakeFence> s_fence;
ClassInfoOf<FakeHeightGrid> s_heightGrid;
ClassInfoOf<FakeHeightMap> s_heightMap;
ClassInfoOf<FakePath> s_path;
ClassInfoOf<FakePond> s_pond;
ClassInfoOf<FakeRealtimeCamera> s_realtimeCamera;
ClassInfoOf<FakeRegion> s_region;
ClassInfoOf<FakeRetWall> s_retWall;
ClassInfoOf<FakeEdging> s_edging;
ClassInfoOf<FakeRockBorder> s_rockBorder;
ClassInfoOf<FakeSlope> s_slope;
ClassInfoOf<FakeStream> s_stream;
ClassInfoOf<FakeTreeEditor> s_treeEditor;
ClassInfoOf<FakeAccessory> s_accessory;
ClassInfoOf<FakeDimension> s_dimension;
ClassInfoOf<FakeLotBoundary> s_lotBoundary;
ClassInfoOf<FakeText> s_text;

} // namespace

void PanelTest::SetUp() {
    // The install folder outlives a single test, so the old one is kept here and TearDown puts it
    // back as its last step.
    savedInstall = InstallFolder();
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
    ASSERT_TRUE(skinned.Open(main, {60, 40, 860, 640}));
    host.mainWindow = &main;
    SetUIHost(&host);
    RegisterDocumentClasses();
    OpenScene(viewWindow, services);
}

void PanelTest::TearDown() {
    // An observer set through AnswerDialogs may capture locals of the test body, which are gone by
    // now.
    Platform::SetDialogObserver(nullptr);
    CloseScene();
    SetUIHost(nullptr);
    skinned.Close();
    Platform::GetResources().Clear();
    files.reset();
    SetInstallFolder(savedInstall);
}

int32_t PanelTest::PointOf(const SkinSlider& slider, int32_t position) {
    int32_t best = 0;
    for (int32_t x = 0; x < slider.GetClientRect().Width(); ++x) {
        // The strict comparison keeps the leftmost of equally near pixels. If x = 0, 1, 2 gave 0,
        // 3, 6, asking for 4 would return 1. A slider without width returns 0.
        if (std::abs(slider.ValueAt(x) - position) < std::abs(slider.ValueAt(best) - position)) {
            best = x;
        }
    }
    return best;
}

// PanelObject stores set values by row id, so the ids must stay distinct: two rows sharing one
// would both show the value set for either.
std::vector<Prop> PanelTest::TypicalRows() {
    return {
        Prop(0, "Edit Rock", PropType::PropTitle),
        Prop(1, "Size", PropType::PropGroup, "1"),
        MakeFloatProp(5, UnitKind::Number, 10.0f, 0, 0.0f, 100.0f, "Height"),
        Prop(6, "stone", PropType::PropString, "Name"),
        MakeChoiceProp(7, 1, "Align", PropType::PropCheckbox),
    };
}

} // namespace panel
