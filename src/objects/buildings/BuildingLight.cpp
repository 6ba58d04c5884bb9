#include "objects/buildings/BuildingLight.h"

#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/DefaultPropTables.h"
#include "document/LightmapContext.h"
#include "document/Scene.h"
#include "objects/buildings/Building.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/ObjectSupport.h"
#include "render/MeshLightmapBuilder.h"

namespace {

ClassInfoOf<BuildingLight> s_buildingLightClass;

Prop ColorRow(uint32_t value) { return MakeColorProp(BuildingLight::PropColor, value, PropType::PropColor, "Color"); }

} // namespace

BuildingLight::BuildingLight(int32_t index, uint32_t magic) : WallObject(index, magic) {
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
}

ClassInfo& BuildingLight::GetClassInfo() { return s_buildingLightClass; }

bool BuildingLight::Create(const std::string& path, const Vec3& position, float newElevation, uint32_t newColor) {
    lightColor = newColor;
    return WallObject::Create(path, position, newElevation);
}

bool BuildingLight::SetModel(const std::string& path, const Matrix& matrix) {
    // The old copy's lights would stay on beside the new ones.
    if (Scene* scene = Scene::Get()) {
        scene->StopEffects(this);
    }
    if (!TakeModel(path, matrix)) {
        return false;
    }
    if (IsAttached()) {
        ::Light::CreateLampLights(this, model.Get(), lightColor);
    }
    return true;
}

void BuildingLight::RefreshModel() { SetModel(GetModelPath(), GetTransform()); }

void BuildingLight::Light(LightmapContext* context) {
    WallObject::Light(context);
    if (context != nullptr && context->GetPass() == LightmapPass::Light) {
        ::Light::ColorGlass(model.Get(), lightColor);
    }
}

void BuildingLight::Save(Persist* writer) {
    writer->WriteUInt("LightColor", lightColor);
    WallObject::Save(writer);
}

void BuildingLight::Load(Persist* reader) {
    reader->ReadUInt("LightColor", lightColor, DefaultColor);
    WallObject::Load(reader);
}

void BuildingLight::SetProp(int32_t id, const char* text, const Blob* blob) {
    if (id == PropColor) {
        lightColor = uint32_t(ParseInt(text != nullptr ? text : ""));
        SetModel(GetModelPath(), GetTransform());
        return;
    }
    WallObject::SetProp(id, text, blob);
}

void BuildingLight::GetPropText(int32_t id, std::string& text, Blob* blob) {
    if (id == PropColor) {
        text = FormatUInt(lightColor);
        return;
    }
    WallObject::GetPropText(id, text, blob);
}

void BuildingLight::GetProps(Props& list) {
    AppendObjectRows(list, Label, ModelFolder);
    list.Add(ColorRow(lightColor));
}

Props& BuildingLight::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void BuildingLight::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (BeginClassTable(table, Label, DefaultModel, DefaultElevation, ModelFolder)) {
        table.Add(ColorRow(DefaultColor));
        DefaultPropTableRegistry::Get().Register(ClassId, &table);
    }
}
