// A View showing a new Scene in a headless view window, on settings kept in memory: the document that
// the tests of the document and of everything above it work in. As a fixture base of its own, or beside
// another base (the render fixture's, for a garden drawn through the test device).
#pragma once

#include "document/Scene.h"
#include "document/View.h"

#include <gtest/gtest.h>

class SettingsHost;

class HeadlessScene {
public:
    // Gives the App settings in memory (on the host, when one is given), unless a fixture gave it its
    // settings before; creates the view and the scene, shows the scene's document in the window, hands
    // the scene its services and starts a new document. The document classes must be registered first.
    void OpenScene(ViewWindow& window, SceneServices& services, SettingsHost* settingsHost = nullptr);
    // Settings in memory, on the host when one is given.
    static void CreateMemorySettings(SettingsHost* settingsHost);
    // Destroys the scene and the view, empties the undo stack and the objects waiting to be deleted, and
    // deletes the settings: before anything the objects hold (libraries, data files, the device) goes.
    void CloseScene();

    View* view = nullptr;
    Scene* scene = nullptr;
};

class HeadlessSceneTest : public testing::Test, public HeadlessScene {};
