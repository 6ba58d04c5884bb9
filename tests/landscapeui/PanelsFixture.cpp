/*
 * Sets up what a property panel needs in order to run, takes it down again, and checks panels
 * against a table of expectations. SetUp brings up files, libraries, the skinned window and the
 * class tables, and opens the scene last; TearDown begins by closing that scene. CheckRules
 * selects the case's object, then for each form and state has Enter put the scene in that state
 * and Show display a new panel, whose controls it compares with the case's strings. Enter comes
 * before Show, so a panel is created under the state it is checked in.
 */
#include "PanelsFixture.h"

#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "document/DocumentClasses.h"
#include "document/PanelFactory.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Terrain.h"
#include "platform/resource/ResourceStore.h"
#include "platform/window/TestDriver.h"
#include "render/ModelLibrary.h"
#include "render/Texture.h"
#include "support/TestPaths.h"
#include "ui/InterfaceText.h"
#include "ui/PanelClasses.h"
#include "ui/UIGroups.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace panels {

void Services::InitDefaultTerrain(Object* terrain) { static_cast<Terrain*>(terrain)->InitDefault(); }

void ObjectPanelsTest::SetUp() {
    savedInstall = InstallFolder();
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
    // The bundled models and pictures the objects wear.
    App::Get().CreateLibraries();
    SetTextureFileReader(&textures);
    ASSERT_TRUE(skinned.Open(main, {60, 40, 860, 640}));
    host.main = &main;
    SetUIHost(&host);
    RegisterLandscapeClasses();
    RegisterMoreClasses();
    RegisterDocumentClasses();
    RegisterPanelClasses();
    // The Add tables the tool panels edit.
    ClassRegistry::Get().InitClasses();
    OpenScene(viewWindow, services);
}

void ObjectPanelsTest::TearDown() {
    CloseScene();
    ClearPanelMakers();
    SetUIHost(nullptr);
    skinned.Close();
    Platform::GetResources().Clear();
    ReleaseModelInstances();
    App::Get().DeleteLibraries();
    SetTextureFileReader(nullptr);
    files.reset();
    SetInstallFolder(savedInstall);
}

void ObjectPanelsTest::Enter(PointState state, Object& object) {
    scene->SetPointMode(state != PointState::Off);
    std::vector<ObjectPointRef> points;
    // An object without points gets an empty selection, so for it the third state is the same as
    // the second.
    if (state == PointState::OnWithPoints && object.GetPointCount() > 0) {
        points = {{&object, 0}};
    }
    scene->SelectPoints(points);
}

// Takes ownership of the raw panel at once. A null panel is handed back unshown, so the caller has
// to check for it.
std::unique_ptr<PropDlg> ObjectPanelsTest::Show(PropDlg* made) {
    std::unique_ptr<PropDlg> panel(made);
    if (panel != nullptr) {
        panel->Create(main);
        panel->Show(Platform::ShowMode::ShowNoActivate);
        Platform::TestDriver::Pump();
    }
    return panel;
}

void ObjectPanelsTest::CheckRules(const PanelCase& c) {
    SCOPED_TRACE(c.name);
    Object* object = c.make(*this);
    ASSERT_NE(object, nullptr);
    object->SetSelected(true);
    for (bool tool : {true, false}) {
        for (size_t s = 0; s < 3; ++s) {
            Enter(States[s], *object);
            std::unique_ptr<PropDlg> dlg =
                Show(tool ? CreateToolPanel(c.classId, &c.table()) : object->CreatePropDlg({object}));
            ASSERT_NE(nullptr, dlg);
            EXPECT_EQ(dlg->GetHelpTopic(), tool ? c.topics.tool : c.topics.object);
            // The tool form reads characters 0 to 2 and the object form 3 to 5. For "edeede", the
            // object form with point editing on and no point selected (s = 1) reads character 3 +
            // 1 = 4, a 'd'.
            const size_t column = (tool ? 0 : 3) + s;
            for (const auto& [row, expected] : c.expected) {
                UIControl* control = dlg->FindControl(row);
                if (expected[column] == '-') {
                    EXPECT_EQ(nullptr, control) << "row " << row;
                    continue;
                }
                ASSERT_NE(nullptr, control) << "row " << row << (tool ? " tool" : " object");
                EXPECT_EQ(expected[column] == 'e', control->IsEnabled())
                    << "row " << row << (tool ? " tool" : " object") << " state " << s;
            }
            if (c.toggle != 0) {
                auto* toggle = dynamic_cast<UIToggleGroup*>(dlg->FindControl(c.toggle));
                ASSERT_NE(nullptr, toggle);
                // The Add tool has no points to edit; the object's toggle shows the scene's mode.
                EXPECT_EQ(tool ? -1 : (States[s] == PointState::Off ? 0 : 1), toggle->GetState());
            }
        }
    }
    // Cases can share one scene, so point mode and both selections are reset for the next one; the
    // object itself stays in the scene.
    scene->SetPointMode(false);
    scene->SelectPoints({});
    object->SetSelected(false);
}

} // namespace panels
