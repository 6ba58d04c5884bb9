/*
 * Puts a coloured lamp on a house wall by extending the wall object with one property, the light
 * colour. Creation, a refresh and a colour change work through SetModel, which stops the running
 * effects, takes the model and makes lamp lights from the stored colour. The colour has a property
 * table of its own, so saving, loading and the property panel each combine that table with the
 * wall object's.
 */
#include "objects/buildings/BuildingLight.h"

#include "core/Persist.h"
#include "document/LightmapContext.h"
#include "document/PropertyTable.h"
#include "document/Scene.h"
#include "objects/buildings/Building.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/ObjectSupport.h"
#include "render/MeshLightmapBuilder.h"

namespace {

ClassInfoOf<BuildingLight> s_buildingLightClass;

} // namespace

BuildingLight::BuildingLight(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
}

ClassInfo& BuildingLight::GetClassInfo() { return s_buildingLightClass; }

// The colour is stored before the set-up, so lamp lights made during it already have the new
// colour.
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

// Passing its own path and transform back in renews the model and its lights without moving them.
void BuildingLight::RefreshModel() { SetModel(GetModelPath(), GetTransform()); }

void BuildingLight::Light(LightmapContext* context) {
    WallObject::Light(context);
    // Inside this class the plain name Light means this method, so the leading :: is needed to
    // reach the global class.
    if (context != nullptr && context->GetPass() == LightmapPass::Light) {
        ::Light::ColorGlass(model.Get(), lightColor);
    }
}

// The colour's key comes before the keys of the wall object.
const PropertyTable<BuildingLight>& BuildingLight::GetLightTable() {
    static const PropertyTable<BuildingLight> s_table{
        Property<BuildingLight>(PropColor)
            .Key("LightColor")
            .Row(PlainRow(PropType::PropColor, "Color"))
            .AddValue(DefaultColor)
            .Access(Member<&BuildingLight::lightColor>())
            .Changed([](BuildingLight& light) { light.SetModel(light.GetModelPath(), light.GetTransform()); })
            .Flags(PropertyFlags::MissingIsAddValue),
    };
    return s_table;
}

const PropertyTable<WallObject>& BuildingLight::GetPropertyTable() {
    static const PropertyTable<WallObject> s_table = ClassTable(ModelFolder, DefaultModel, DefaultElevation);
    return s_table;
}

void BuildingLight::Save(Persist* writer) {
    GetLightTable().Save(*this, *writer);
    WallObject::Save(writer);
}

void BuildingLight::Load(Persist* reader) {
    // Read in the order Save writes, so the colour is known before the wall object's part loads.
    GetLightTable().Load(*this, *reader);
    WallObject::Load(reader);
}

void BuildingLight::SetProp(int32_t id, const char* text, const Blob* blob) {
    // The light's table gets the first chance at an id; one it does not take, such as any but
    // PropColor, goes on to the wall object.
    if (!GetLightTable().SetProp(*this, id, text, blob)) {
        WallObject::SetProp(id, text, blob);
    }
}

void BuildingLight::GetPropText(int32_t id, std::string& text, Blob* blob) {
    if (!GetLightTable().GetPropText(*this, id, text, blob)) {
        WallObject::GetPropText(id, text, blob);
    }
}

void BuildingLight::GetProps(Props& list) {
    // Rows run opposite to the saved keys: the wall object's first, the colour last.
    WallObject::GetProps(list);
    GetLightTable().AppendRows(*this, list);
}

void BuildingLight::AppendAddRows(Props& table) {
    GetPropertyTable().AppendAddRows(table);
    GetLightTable().AppendAddRows(table);
}
