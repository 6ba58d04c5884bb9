// How a scene object that holds models takes part in a lightmap pass: it hands the pass's builder to
// each of its models, which hand it to their nodes and meshes. Every class that draws models lights them
// through this one helper.
#pragma once

#include "document/Forward.h"
#include "render/Forward.h"

// The model's part of the pass; nothing when the context has no mesh builder or there is no model.
void LightObjectModel(LightmapContext* context, Model* model);
