#include "objects/water/WaterLocal.h"

#include "document/LightmapContext.h"
#include "render/MeshLightmapBuilder.h"
#include "render/Model.h"
#include "render/Texture.h"

namespace Water {

namespace {

// The entry of the times of day whose sprays are dimmed.
constexpr int32_t EveningIndex = 5;

} // namespace

void EraseRow(Props& list, int32_t id) {
    if (const int32_t at = list.Find(id); at >= 0) {
        list.Erase(at);
    }
}

void LightModelPass(LightmapContext* context, Model* model) {
    if (auto* builder = dynamic_cast<MeshLightmapBuilder*>(context); builder != nullptr && model != nullptr) {
        model->Light(*builder);
    }
}

Material WaterMaterial(int32_t shaderRow) {
    const Settings* settings = App::Get().GetSettings();
    Texture* environment = settings != nullptr ? static_cast<Texture*>(settings->GetEnvironmentMap()) : nullptr;
    return Material(Color(1, 1, 1, 1), environment, shaderRow, false, MaterialKind::Water);
}

bool IsEvening() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr && settings->GetTimeOfDayIndex() == EveningIndex;
}

} // namespace Water
