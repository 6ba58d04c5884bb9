/*
 * Hands a lightmap context's mesh builder to a model's Light, doing nothing when the context, the
 * builder or the model is null.
 */
#include "document/ModelLighting.h"

#include "document/LightmapContext.h"
#include "render/MeshLightmapBuilder.h"
#include "render/Model.h"

void LightObjectModel(LightmapContext* context, Model* model) {
    MeshLightmapBuilder* builder = context != nullptr ? context->GetMeshBuilder() : nullptr;
    if (builder != nullptr && model != nullptr) {
        model->Light(*builder);
    }
}
