// The walkthrough's lightmap build over the open scene: the time of day's sun and colours, the scene's
// bounds and lights, and one object through which the scene's visits reach the builder, both as the
// terrain's lightmap builder and as the builder of models and meshes.
#pragma once

#include "core/Forward.h"
#include "document/Forward.h"
#include "render/Forward.h"

#include <cstdint>

// Builds the lightmaps and shadows of the scene at the document's "ShadowQuality" with that many
// workers (null pool: the program's); false when the user cancelled or asked the program to quit. The
// times of a build that finished go to times when given.
bool BuildSceneLightmaps(Scene& scene, LightmapProgress& progress, int32_t workerCount, WorkerPool* pool = nullptr,
                         LightmapTimes* times = nullptr);
