// The headless scene fixture base.
#include "HeadlessScene.h"

#include "core/App.h"
#include "core/ClassIds.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"

void HeadlessSceneTest::OpenScene(ViewWindow& window, SceneServices& services) {
    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    App::Get().CreateSettings(nullptr);
    view = static_cast<View*>(App::Get().CreateControl(ClassIds::View));
    scene = static_cast<Scene*>(App::Get().CreateControl(ClassIds::Scene));
    view->SetWindow(&window);
    view->SetDocument(&scene->GetViewDocument());
    scene->SetServices(&services);
    scene->New();
}

void HeadlessSceneTest::CloseScene() {
    // A fixture that must close the scene before its own parts go may close it early; the base's
    // second call then finds nothing left to close.
    if (scene == nullptr) {
        return;
    }
    App::Get().DestroyControl(scene);
    App::Get().DestroyControl(view);
    scene = nullptr;
    view = nullptr;
    App::Get().ClearUndo();
    App::Get().FlushDeletes();
    App::Get().DeleteSettings();
}
