// The installed scene.
#include "document/SceneHost.h"

namespace {

SceneHost* s_sceneHost = nullptr;

} // namespace

// Replaces the former host without deleting it; null uninstalls.
void SetSceneHost(SceneHost* host) { s_sceneHost = host; }

SceneHost* GetSceneHost() { return s_sceneHost; }
