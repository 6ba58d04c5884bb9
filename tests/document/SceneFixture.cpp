// The Scene test fixture.
#include "SceneFixture.h"

#include "core/App.h"
#include "document/DocumentClasses.h"
#include "document/UndoStack.h"
#include "platform/window/Window.h"

#include <filesystem>
#include <unistd.h>

namespace fixture {

namespace {

ClassInfoOf<PanTool> s_panTool;

} // namespace

void PanTool::OnSceneEvent(Control* sender, int32_t code, void* data, int32_t size) {
    (void)sender;
    // The data is an object pointer only in events of this size. Checking it first keeps other
    // events from being read as one.
    if (size == sizeof(Object*)) {
        sceneEvents.emplace_back(code, *static_cast<Object**>(data));
    }
}

SceneTest::SceneTest() {
    RegisterDocumentClasses();
    // The clipboard lives in the windowing layer.
    Platform::InitWindowing();
    App::Get().SetPrompter(&prompter);
    OpenScene(viewWindow, services);
}

// The scene closes while the services, the prompter and the window still exist, since members are
// destroyed only after this body. App outlives the fixture, so it must let go of the prompter.
SceneTest::~SceneTest() {
    CloseScene();
    App::Get().SetPrompter(nullptr);
}

Text* SceneTest::AddText(const Vec3& position, bool selected) {
    Text* text = Make<Text>();
    text->position = position;
    text->SetSelected(selected);
    scene->AddObject(text, true);
    return text;
}

Region* SceneTest::AddRegion(const Vec3& c) {
    Region* region = Make<Region>();
    // Three corners, at a height of 0 whatever c.y is: the centre (50, 0, 50) gives (40, 0, 40),
    // (60, 0, 40) and (60, 0, 60).
    region->SetShape({{c.x - 10, 0, c.z - 10}, {c.x + 10, 0, c.z - 10}, {c.x + 10, 0, c.z + 10}}, true);
    scene->AddObject(region, true);
    return region;
}

std::string SceneTest::ScratchPath(const std::string& name) const { return scratch + "/" + name; }

} // namespace fixture
