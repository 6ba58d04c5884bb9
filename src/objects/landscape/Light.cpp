// Lamps: the light effect from the model's marker node, the glow of their meshes, the rebuild after every
// change, the "Color" key and the colour row.
#include "objects/landscape/Light.h"

#include "document/ClassIds.h"
#include "document/Effect.h"
#include "document/LightmapContext.h"
#include "document/PropertyTable.h"
#include "document/Scene.h"
#include "geometry/Plane.h"
#include "objects/landscape/LandscapeLocal.h"
#include "objects/landscape/Plant.h"
#include "render/BufferLock.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/MeshLightmapBuilder.h"

#include <vector>

using namespace Landscape;

namespace {

ClassInfoOf<Light> s_lightClass;

// The sun is up: lamps make no light and keep their normal lighting. Without settings there is no time of
// day to light for.
bool IsDaylight() {
    const Settings* settings = App::Get().GetSettings();
    return settings == nullptr || settings->GetTimeOfDay().sunVisible;
}

} // namespace

ClassInfo& Light::GetClassInfo() { return s_lightClass; }

void Light::Create(const std::string& path, const Vec3& position, float newElevation, uint32_t newColor) {
    color = newColor;
    SetPlacement(path, position, Vec3(), Vec3(), newElevation, false, true);
}

void Light::UpdatePlacement() {
    Accessory::UpdatePlacement();
    rebuildPending = true;
}

void Light::Update() {
    Accessory::Update();
    if (rebuildPending) {
        RebuildLamp();
    }
}

void Light::RebuildNow() {
    rebuildPending = true;
    RebuildLamp();
}

void Light::RebuildLamp() {
    // The file the copy was made from, without the copy's own part of the key.
    const std::string path = GetModelPath();
    SetModel(path);
    CreateLampLights(this, model.Get(), color);
    rebuildPending = false;
}

void Light::CreateLampLights(Control* owner, Model* lamp, uint32_t lampColor) {
    if (lamp == nullptr) {
        return;
    }
    std::vector<NodeMatch> markers;
    lamp->FindNodesByPrefix(MarkerPrefix, markers);
    if (markers.empty()) {
        return;
    }
    ModelNode* node = markers.front().node;
    std::vector<Mesh*> meshes;
    node->CollectMeshes(meshes);
    if (meshes.empty()) {
        return;
    }
    {
        const Mesh& mesh = *meshes.front();
        BufferLock vertexLock(mesh.GetVertexBuffer(), LockReadOnly);
        BufferLock indexLock(mesh.GetIndexBuffer(), LockReadOnly);
        const int32_t vertexCount = mesh.GetVertexCount();
        const int32_t indexCount = mesh.GetIndexCount();
        if (vertexLock.IsLocked() && indexLock.IsLocked() && vertexCount > 0 && indexCount >= 3 &&
            vertexLock.GetLength() >= uint32_t(vertexCount) * sizeof(MeshVertex) &&
            indexLock.GetLength() >= uint32_t(indexCount) * sizeof(uint16_t)) {
            const Matrix world = node->GetMatrix() * markers.front().parentMatrix;
            const auto* vertices = vertexLock.As<const MeshVertex>();
            std::vector<Vec3> points(static_cast<size_t>(vertexCount));
            Vec3 sum;
            for (int32_t i = 0; i < vertexCount; ++i) {
                points[size_t(i)] = Vec3(vertices[i].x, vertices[i].y, vertices[i].z).Transform(world);
                sum += points[size_t(i)];
            }
            const Vec3 centre = sum * (1.0f / float(vertexCount));
            const auto* indices = indexLock.As<const uint16_t>();
            // The first triangle faces where the lamp shines; a damaged index cannot reach past the vertices.
            Vec3 normal(0, -1, 0);
            if (indices[0] < vertexCount && indices[1] < vertexCount && indices[2] < vertexCount) {
                normal = TriangleNormal(points[indices[0]], points[indices[1]], points[indices[2]]);
            }
            Scene* scene = Scene::Get();
            if (InWalkthrough() && !IsDaylight() && scene != nullptr) {
                Effect* effect = scene->StartEffect(node->GetName().c_str(), centre, normal, owner);
                if (effect != nullptr && effect->IsKindOf(ClassIds::LightEffect)) {
                    effect->SetLightColor(Color::FromArgb(lampColor));
                    effect->SetOwner(MakeHandle(owner));
                }
            }
        }
        // The buffers are unlocked here, before their mesh goes with the node.
    }
    // The marker is never drawn, whether or not it became a light.
    std::unique_ptr<ModelNode> removed = lamp->RemoveNode(node);
}

uint32_t Light::GlowColor(uint32_t lampColor, bool glass) {
    const int shift = glass ? 1 : 2;
    const uint32_t red = ((lampColor >> 16) & 0xFF) >> shift;
    const uint32_t green = ((lampColor >> 8) & 0xFF) >> shift;
    const uint32_t blue = (lampColor & 0xFF) >> shift;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

void Light::ColorGlass(Model* lamp, uint32_t lampColor) {
    if (lamp == nullptr || IsDaylight()) {
        return;
    }
    std::vector<NodeMatch> nodes;
    lamp->FindNodesByPrefix("", nodes);
    for (const NodeMatch& match : nodes) {
        const bool glass = FindNoCase(match.node->GetName().c_str(), GlassName) != nullptr;
        const uint32_t glow = GlowColor(lampColor, glass);
        for (const auto& mesh : match.node->GetMeshes()) {
            mesh->ReleaseLighting();
            mesh->material.SetShader(Device::GetVertexLitShader(mesh->material.shader));
            BufferLock colors(mesh->GetWritableColorBuffer());
            if (!colors.IsLocked()) {
                continue;
            }
            const size_t count = std::min<size_t>(size_t(mesh->GetVertexCount()), colors.GetLength() / 4);
            uint32_t* entries = colors.As<uint32_t>();
            std::fill(entries, entries + count, glow);
        }
    }
}

void Light::LightModel(LightmapContext* context) {
    Accessory::LightModel(context);
    if (context != nullptr && context->GetPass() == LightmapPass::Light) {
        ColorGlass(model.Get(), color);
    }
}

// A lamp's table is the placed models' with its colour after the rest.
const PropertyTable<Accessory>& Light::GetPropertyTable() {
    static const PropertyTable<Accessory> s_table =
        PlacedModelTable(DefaultModel, ModelFolder)
            .Plus({
                Property<Accessory>(PropColor)
                    .Key("Color")
                    .Row(PlainRow(PropType::PropColor, "Color"))
                    .AddValue(DefaultColor)
                    .Access(Member<&Light::color, Accessory>())
                    .Changed([](Accessory& lamp) { static_cast<Light&>(lamp).rebuildPending = true; }),
            });
    return s_table;
}

// Lamps take the plants' title row.
PropertyObject::PanelTitle Light::GetTitle() { return {Plant::PropTitle, Label}; }
