// The property panels over real objects: a headless scene in a real window of the skinned interface, the
// classes and their Add tables, and the check of a panel's enabling rules in its tool form and its object
// form, with point editing off and on, without and with points selected.
#pragma once

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "document/Object.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "platform/font/Font.h"
#include "platform/window/Window.h"
#include "render/DataTextureReader.h"
#include "support/HeadlessScene.h"
#include "support/HeadlessViewWindow.h"
#include "support/SkinnedMainWindow.h"
#include "ui/ClassPanels.h"
#include "ui/PropDlg.h"
#include "ui/UIHost.h"
#include "ui/UISkin.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace panels {

class Services : public SceneServices {
public:
    void InitDefaultTerrain(Object* terrain) override;
};

class Host : public UIHost {
public:
    Platform::Window* GetMainWindow() override { return main; }
    void ShowHelpTopic(int32_t topic) override { topics.push_back(topic); }
    Platform::Window* main = nullptr;
    std::vector<int32_t> topics;
};

// The states the rules read, in the order of the expectation strings.
enum class PointState { Off, OnWithoutPoints, OnWithPoints };
constexpr PointState States[] = {PointState::Off, PointState::OnWithoutPoints, PointState::OnWithPoints};

class ObjectPanelsTest;

struct PanelCase {
    const char* name;
    int32_t classId;
    std::function<Object*(ObjectPanelsTest&)> make;
    Props& (*table)();
    int32_t toggle; // the edit-points toggle row, 0 for none
    PanelTopics topics;
    // Per row: enabled ('e') or disabled ('d') in the tool panel for the three states, then in the object
    // panel; '-' for a row the form does not have.
    std::vector<std::pair<int32_t, const char*>> expected;
};

class ObjectPanelsTest : public HeadlessSceneTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Classes of other families that a test adds to the landscape's, before their one-time set-up runs.
    virtual void RegisterMoreClasses() {}

public:
    template <class T> T* Make() {
        auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
        scene->AddObject(object, true);
        return object;
    }

protected:
    void Enter(PointState state, Object& object);
    std::unique_ptr<PropDlg> Show(PropDlg* made);
    // Every row of the case as its expectations say, in both forms and all three states, and the toggle.
    void CheckRules(const PanelCase& c);

    std::string savedInstall;
    std::unique_ptr<DataFileSystem> files;
    DataTextureReader textures;
    Platform::Window main;
    SkinnedMainWindow skinned;
    Host host;
    HeadlessViewWindow viewWindow{800, 600};
    Services services;
};

} // namespace panels
