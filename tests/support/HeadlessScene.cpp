// The headless scene.
#include "HeadlessScene.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "document/ClassIds.h"

void HeadlessScene::CreateMemorySettings(SettingsHost* settingsHost) {
    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    App::Get().CreateSettings(settingsHost);
}

void HeadlessScene::OpenScene(ViewWindow& window, SceneServices& services, SettingsHost* settingsHost) {
    if (App::Get().GetSettings() == nullptr) {
        CreateMemorySettings(settingsHost);
    }
    view = static_cast<View*>(App::Get().CreateControl(ClassIds::View));
    scene = static_cast<Scene*>(App::Get().CreateControl(ClassIds::Scene));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(scene, nullptr);
    view->SetWindow(&window);
    view->SetDocument(&scene->GetViewDocument());
    scene->SetServices(&services);
    view->InstallServices();
    scene->InstallServices();
    scene->New();
}

void HeadlessScene::CloseScene() {
    // A fixture that must close the scene before its own parts go may close it early; the base's
    // second call then finds nothing left to close.
    if (scene == nullptr && view == nullptr) {
        return;
    }
    if (scene != nullptr && scene->IsRealtime()) {
        scene->StopRealtime();
    }
    App::Get().DestroyControl(scene);
    App::Get().DestroyControl(view);
    scene = nullptr;
    view = nullptr;
    App::Get().ClearUndo();
    App::Get().FlushDeletes();
    App::Get().DeleteSettings();
}
