// A fixture base for the tests of the document and of its tools: a View showing a new Scene in a
// headless view window, on settings kept in memory.
#pragma once

#include "document/Scene.h"
#include "document/View.h"

#include <gtest/gtest.h>

class HeadlessSceneTest : public testing::Test {
protected:
    // Gives the App settings in memory, creates the view and the scene, shows the scene's document in the
    // window, hands the scene its services and starts a new document. The document classes must be
    // registered first.
    void OpenScene(ViewWindow& window, SceneServices& services);
    // Destroys the scene and the view, empties the undo stack and the objects waiting to be deleted, and
    // deletes the settings.
    void CloseScene();

    View* view = nullptr;
    Scene* scene = nullptr;
};
