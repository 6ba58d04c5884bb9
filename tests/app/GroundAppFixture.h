// A fixture base for the ground objects as the program has them: the built data folder and its texts,
// the App's libraries with the program's texture reader, the document and landscape classes with their
// Add tables, and a new Scene shown in a headless view whose terrain is the scene's ground.
#pragma once

#include "core/DataFileSystem.h"
#include "render/RenderServices.h"
#include "support/HeadlessScene.h"
#include "support/HeadlessViewWindow.h"

#include <memory>
#include <string>

class GroundAppTest : public HeadlessSceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string savedInstall;
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<RenderServices> renderServices;
    HeadlessViewWindow viewWindow{640, 480};
    SceneServices services;
};
