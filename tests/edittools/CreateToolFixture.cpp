// The fixture of the Add tools over the real objects.
#include "CreateToolFixture.h"

#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "document/Object.h"
#include "document/PanelFactory.h"
#include "document/UndoStack.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/BuildingLight.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/Openings.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Accessory.h"
#include "objects/landscape/Dimension.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/LotBoundary.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Picture.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/RockBorder.h"
#include "objects/landscape/Slope.h"
#include "objects/landscape/Terrain.h"
#include "objects/landscape/Text.h"
#include "objects/landscape/Tree.h"
#include "objects/landscape/TreeEditor.h"
#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/WaterClasses.h"
#include "objects/water/Waterfall.h"
#include "platform/resource/ResourceStore.h"
#include "support/TestPaths.h"

namespace fixture {

namespace {

// Stands for a panel: the tools only hand it on, and the recording services never show it.
char s_panel;

// Takes the place of the maker of a real panel dialog. It notes the class and the address of the
// rows, and gives back the address of a single char cast to PropDlg*. That is only a token to pass
// along, so nothing may read a PropDlg through it.
PropDlg* RecordToolPanel(Props* rows, int32_t classId) {
    CreateToolTest::PanelRequests().push_back({classId, rows});
    return reinterpret_cast<PropDlg*>(&s_panel);
}

} // namespace

// The list is made at the first call and outlives the single tests, because the panel maker is a
// plain function with no fixture to write to. That is why both the constructor and the destructor
// empty it.
std::vector<CreateToolTest::PanelRequest>& CreateToolTest::PanelRequests() {
    static std::vector<PanelRequest> s_requests;
    return s_requests;
}

// The install folder is read before the DataFileSystem is made with another one, so that the
// destructor can put the old one back. The resources and libraries come before the class
// registrations, and InitClasses runs only after all four groups have registered.
CreateToolTest::CreateToolTest() {
    savedInstall = InstallFolder();
    EXPECT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
    App::Get().CreateLibraries();
    renderServices = std::make_unique<RenderServices>();
    RegisterLandscapeClasses();
    RegisterBuildingClasses();
    RegisterWaterClasses();
    RegisterAmbientClasses();
    // The Add tools' tables and the classes' hooks, as start-up makes them.
    ClassRegistry::Get().InitClasses();
    RegisterPanelMakers(0, {RecordToolPanel, nullptr});
    PanelRequests().clear();
    // Points have to stay where a test puts them. On the 24-unit grid an x of 1000 could not,
    // since 1000 / 24 is about 41.7.
    App::Get().GetSettings()->gridSnap = false;
    LookTopDown();
}

// Takes things down roughly in the reverse order of the constructor: the scene closes while the
// render services and libraries its objects may use still exist, and the file system goes after
// both.
CreateToolTest::~CreateToolTest() {
    // The tool goes first, while the objects it may give back are still there.
    scene->SetToolOf(ClassIds::PanTool);
    ClearPanelMakers();
    PanelRequests().clear();
    CloseScene();
    renderServices.reset();
    App::Get().DeleteLibraries();
    files.reset();
    Platform::GetResources().Clear();
    SetInstallFolder(savedInstall);
}

// Projects with the camera of the moment, so a screen point taken before a camera change no longer
// belongs to the same world point.
CursorPoint CreateToolTest::ScreenOf(const Vec3& world) const {
    CursorPoint p;
    view->WorldToScreen(p, world);
    return p;
}

void CreateToolTest::MoveTo(const Vec3& world) {
    const CursorPoint p = ScreenOf(world);
    Move(p.x, p.y);
}

// Moves first, as a real mouse would, so the tool has followed the mouse to the spot before the
// press. It runs no frame afterwards, so a tool that has just committed is still the current one
// when this returns.
void CreateToolTest::Click(const Vec3& world) {
    const CursorPoint p = ScreenOf(world);
    Move(p.x, p.y);
    Press(Left, p.x, p.y);
    Release(Left, p.x, p.y);
}

void CreateToolTest::RightClick(const Vec3& world) {
    const CursorPoint p = ScreenOf(world);
    Move(p.x, p.y);
    Press(Right, p.x, p.y);
    Release(Right, p.x, p.y);
}

// A tool that has committed hands over to the move tool within this call, so tests check the old
// tool before it and the new one after it.
void CreateToolTest::NextFrame() {
    App::Get().DeliverEvents();
    scene->Update();
}

// Compares exact class ids, so an object of a derived class with its own id is not counted. A
// tool's ghost is not found either, as it is not in the scene's list.
std::vector<Object*> CreateToolTest::ObjectsOf(int32_t classId) const {
    std::vector<Object*> found;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->GetClassId() == classId) {
            found.push_back(object);
        }
    }
    return found;
}

int32_t CreateToolTest::UndoCount() const { return UndoStack::Get().GetUndoIndex(); }

std::string CreateToolTest::UndoName() const {
    // With no undo name this gives an empty text, as a std::string must not be made from null.
    const char* name = App::Get().GetUndoName();
    return name != nullptr ? name : "";
}

std::string CreateToolTest::CommandName(int32_t command) {
    const char* text = LoadString(command);
    std::string name = text != nullptr ? text : "";
    // Without a line break, find gives npos and substr keeps the whole text. "Add\nMore" gives
    // "Add".
    return name.substr(0, name.find('\n'));
}

} // namespace fixture
