/*
 * Sets up the program's parts for a ground test and takes them down again. SetUp loads the
 * resources, opens the data files, creates the App's libraries and registers the classes before it
 * opens a scene and gives its terrain a default state. TearDown goes back through the same parts
 * in reverse, so the scene closes while the libraries and files it draws on still exist.
 */
#include "GroundAppFixture.h"

#include "core/App.h"
#include "core/Paths.h"
#include "document/DocumentClasses.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Slope.h"
#include "objects/landscape/Terrain.h"
#include "platform/resource/ResourceStore.h"
#include "support/TestPaths.h"

void GroundAppTest::SetUp() {
    // Taken before anything else, so that TearDown can put back the folder that was set before the
    // test.
    savedInstall = InstallFolder();
    ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
    App::Get().CreateLibraries();
    renderServices = std::make_unique<RenderServices>();
    RegisterDocumentClasses();
    RegisterAmbientClasses();
    RegisterLandscapeClasses();
    for (auto build : {&Region::BuildDefaultProps, &Path::BuildDefaultProps, &Slope::BuildDefaultProps,
                       &HeightGrid::BuildDefaultProps, &HeightMap::BuildDefaultProps}) {
        build();
    }
    OpenScene(viewWindow, services);
    static_cast<Terrain*>(scene->GetTerrain())->InitDefault();
}

void GroundAppTest::TearDown() {
    CloseScene();
    renderServices.reset();
    App::Get().DeleteLibraries();
    files.reset();
    Platform::GetResources().Clear();
    SetInstallFolder(savedInstall);
}
