// Wall objects: the link to a house's wall, the placement and elevation on it, the model and its tinted
// textures, the refresh when the house is rebuilt, drawing, picking, the keys and the rows.
#include "objects/buildings/WallObject.h"

#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/ModelIterators.h"
#include "document/ModelLighting.h"
#include "document/PropertyTable.h"
#include "document/RayQuery.h"
#include "document/SceneHost.h"
#include "document/SceneQueries.h"
#include "document/View.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/HardscapeLocal.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/ModelLibrary.h"
#include "render/PixelFormat.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"
#include "render/TextureStore.h"

#include <algorithm>
#include <cstdio>

namespace {

Building* BuildingOf(Handle handle) {
    // A handle that resolves to nothing, or to an object of another kind, gives null. The kind is
    // checked before the cast, so callers need only the null test.
    Object* object = ResolveObjectHandle(handle);
    return object != nullptr && object->IsKindOf(ClassIds::Building) ? static_cast<Building*>(object) : nullptr;
}

// The elevation on a house's wall: the model's top at or below the wall top (twice the wall height on a
// gable wall), its bottom at or above the floor, the bottom winning when both cannot hold.
float ClampOnWall(float elevation, const Building& building, int32_t pointId, const BoundingBox& modelBox) {
    // The elevation is the height of the model's origin. With a wall 96 high and a box from -40 to
    // 40, it is held between 40 and 56. A box from 0 to 120 does not fit: the upper limit becomes
    // -24, and the outer max returns 0, which keeps the bottom on the floor.
    float limit = building.GetWallHeight();
    if (building.IsGableWall(pointId)) {
        limit *= 2.0f;
    }
    return std::max(-modelBox.min.y, std::min(elevation, limit - modelBox.max.y));
}

// A tinted copy of level 0 of the source under the name: converted unfiltered into 32 bits with alpha, its
// texels recoloured by their codes and a full chain of mips made from it.
void FillTintedCopy(Texture& copy, Texture& source, uint32_t color) {
    // Both textures need an image with a level 0; when one is lacking, the copy is left as it was.
    const TextureImage* from = source.GetImage();
    TextureImage* to = copy.GetImage();
    if (from == nullptr || to == nullptr || from->GetLevel(0) == nullptr || to->GetLevel(0) == nullptr) {
        return;
    }
    {
        // The level is locked while it is written, as every texel change goes.
        TextureLock lock(&copy, LockWrite, 0);
        CopySurface(*from->GetLevel(0), nullptr, *to->GetLevel(0), nullptr, TextureFilter::None);
    }
    // The lock above has ended with its block, because TintTexture takes its own lock on the same
    // level. The mips come last so that the smaller levels are made from the recoloured texels.
    WallObject::TintTexture(&copy, color);
    copy.GenerateMips(TextureFilter::Linear);
    copy.SetHasAlpha(true);
}

} // namespace

WallObject::WallObject(int32_t index, uint32_t magic) : PropertyObject(index, magic) {
    flags |= ObjectFlags::LitReceiver;
    flags &= ~ObjectFlags::LitCaster;
}

WallObject::~WallObject() {
    // The house holds a pointer to this object from AttachWallObject, so it has to be told before
    // the object goes away.
    DetachFromWall();
    model.Release();
}

std::string WallObject::GetModelPath() const { return model ? model->GetName() : std::string(); }

// ---- The family's set-up ----

bool WallObject::Create(const std::string& path, const Vec3& position, float newElevation) {
    // The elevation is set first because SetModel goes on to ApplyTransform, which clamps it
    // against the wall. The matrix holds a position alone; any turn comes from the wall.
    elevation = newElevation;
    Matrix matrix;
    matrix.SetIdentity();
    matrix.Translate(position);
    return SetModel(path, matrix);
}

bool WallObject::TakeModel(const std::string& path, const Matrix& matrix) {
    Model* instance = GetModelInstance(path, "");
    // This return comes before the member is assigned, so a path that yields no model leaves the
    // current one in place.
    if (instance == nullptr) {
        App::Get().Log("WallObject::SetModel: no model library for %s", path.c_str());
        return false;
    }
    model = instance;
    model->SetSortMode(MeshSortMode::Never);
    // The model has to be in place before this call, which measures its box to clamp the elevation
    // and writes the placement to its root.
    ApplyTransform(matrix);
    return true;
}

bool WallObject::SetModel(const std::string& path, const Matrix& matrix) {
    if (!TakeModel(path, matrix)) {
        return false;
    }
    // An object without a house keeps the model's own textures. AttachToWall calls SetModel again,
    // so the tint comes with the first house.
    if (const Building* building = GetBuilding()) {
        TintModel(*building);
    }
    return true;
}

std::string WallObject::TintedName(const std::string& source, uint32_t color) {
    // The mark goes in before the extension: "c:\art\oak.dds" with colour 0xFF8040 becomes
    // "c:\art\oak__FF8040__.dds". The colour is part of the name so that each colour of a texture
    // is a texture of its own.
    const size_t slash = source.find_last_of("\\/:");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t colon = source.find(':');
    const size_t folderStart = colon != std::string::npos && colon < nameStart ? colon + 1 : 0;
    size_t dot = source.find_last_of('.');
    // A dot in a folder name is not an extension. For "v1.2\oak" the mark is added at the end of
    // the name.
    if (dot == std::string::npos || dot < nameStart) {
        dot = source.size();
    }
    char colorText[16];
    std::snprintf(colorText, sizeof(colorText), "%X", unsigned(color));
    return source.substr(0, folderStart) + source.substr(folderStart, nameStart - folderStart) +
           source.substr(nameStart, dot - nameStart) + "__" + colorText + "__" + source.substr(dot);
}

void WallObject::TintModel(const Building& building) {
    // The colour is remembered so that Update can tell when the house's trim has changed.
    tintColor = building.GetTrimColor();
    ModelMeshIterator meshes(model.Get());
    while (Mesh* mesh = meshes.Next()) {
        Texture* source = mesh->material.baseTexture.Get();
        // The tint codes are in the alpha channel, so a texture without alpha has nothing to
        // recolour and its mesh keeps its material.
        if (source == nullptr || !source->HasAlpha()) {
            continue;
        }
        const std::string name = TintedName(source->GetName(), tintColor);
        // Looking the copy up by name lets wall objects with the same source and colour share one
        // texture; it is made and filled only when it is not there or not loaded.
        Texture* tinted = FindTexture(name);
        if (tinted == nullptr || !tinted->IsLoaded()) {
            const int32_t width = source->GetWidth();
            const int32_t height = source->GetHeight();
            // A full chain: level 0 is the tinted copy, the others come from it.
            if (tinted == nullptr) {
                tinted = CreateTexture(name, width, height, 0, PixelFormat::A8R8G8B8);
            } else {
                tinted->Create(width, height, 0, PixelFormat::A8R8G8B8);
            }
            if (tinted == nullptr) {
                continue;
            }
            FillTintedCopy(*tinted, *source, tintColor);
        }
        mesh->material.SetShader(ShaderRow::EnvironmentModel);
        mesh->material.baseTexture = tinted;
        mesh->material.SetDetailTexture(GetTexture(Material::DefaultLightmapFile, false));
    }
}

void WallObject::TintTexture(Texture* texture, uint32_t color) {
    if (texture == nullptr) {
        return;
    }
    const Device* device = Device::GetCurrent();
    const bool software = device != nullptr && device->IsSoftware();
    const PixelFormat format = texture->GetFormat();
    const int32_t width = texture->GetWidth();
    const int32_t height = texture->GetHeight();
    // A format of zero bytes per pixel cannot be walked, so the texture is left untouched and its
    // alpha flag is not set either.
    const int bytes = BytesPerPixel(format);
    {
        TextureLock lock(texture, LockWrite, 0);
        uint8_t* bits = lock.GetBits();
        if (bits == nullptr || bytes == 0) {
            return;
        }
        const uint32_t red = (color >> 16) & 0xFF;
        const uint32_t green = (color >> 8) & 0xFF;
        const uint32_t blue = color & 0xFF;
        for (int32_t y = 0; y < height; ++y) {
            // Rows are stepped by the lock's pitch, which may be larger than the width times the
            // pixel size.
            uint8_t* row = bits + size_t(y) * lock.GetPitch();
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* pixel = row + size_t(x) * size_t(bytes);
                uint32_t argb = ReadPixel(format, pixel);
                const uint32_t alpha = argb >> 24;
                // The alpha of a texel is read as a code. Values up to LastTransparentAlpha and
                // above LastTrimAlpha are left alone; between them, the lower part is glass and
                // the rest is trim.
                if (alpha <= LastTransparentAlpha || alpha > LastTrimAlpha) {
                    continue;
                }
                // Glass keeps its own colour and changes only its alpha, which becomes fully
                // opaque on a software device.
                if (alpha <= LastGlassAlpha) {
                    argb = (argb & 0x00FFFFFF) | (software ? 0xFF000000u : uint32_t(GlassAlpha) << 24);
                } else {
                    // The weights add up to 254, so white gives 254 * 255 = 64770. Multiplied by a
                    // channel of 255 and shifted down by 16 bits this is 252, so a result always
                    // fits its byte and the product stays well inside 32 bits.
                    const uint32_t luminance =
                        76 * ((argb >> 16) & 0xFF) + 150 * ((argb >> 8) & 0xFF) + 28 * (argb & 0xFF);
                    argb = 0xFF000000u | (((luminance * red) >> 16) & 0xFF) << 16 |
                           (((luminance * green) >> 16) & 0xFF) << 8 | (((luminance * blue) >> 16) & 0xFF);
                }
                WritePixel(format, pixel, argb);
            }
        }
    }
    texture->SetHasAlpha(true);
}

// ---- The link to the wall ----

Building* WallObject::GetBuilding() const { return BuildingOf(attachment.parent); }

// Attached means that the house can be found now; a handle whose house is gone counts as
// unattached, even while the record still holds it.
bool WallObject::IsAttached() const { return GetBuilding() != nullptr; }

const WallAttachment* WallObject::GetAttachment() const { return IsAttached() ? &attachment : nullptr; }

Object* WallObject::GetParent() const { return GetBuilding(); }

BoundingBox WallObject::GetOwnBox() {
    if (!model) {
        // Without a model the box is empty at the origin, so ClampOnWall lets the elevation run
        // from the floor to the wall's top.
        return BoundingBox(Vec3(), Vec3());
    }
    // The model's box standing at the origin, for this question only.
    ModelNode& root = model->GetRoot();
    const Matrix placed = root.GetMatrix();
    root.SetMatrix(Matrix::Identity());
    const BoundingBox box = model->GetBounds();
    // The placement is put back before returning, so a caller sees the model where it stood.
    root.SetMatrix(placed);
    return box;
}

float WallObject::ClampElevation() {
    Building* building = GetBuilding();
    // The result is returned and the member is left as set. An object held down by a low wall
    // therefore rises towards its set elevation when the wall grows.
    return building != nullptr ? ClampOnWall(elevation, *building, attachment.id, GetOwnBox()) : elevation;
}

bool WallObject::AttachToWall(const WallAttachment& record) {
    Building* building = BuildingOf(record.parent);
    if (building == nullptr) {
        return false;
    }
    Matrix placement;
    // The placement is worked out before anything is changed, so a wall that gives none leaves the
    // object on its present wall.
    if (!building->GetWallObjectTransform(placement, record,
                                          ClampOnWall(elevation, *building, record.id, GetOwnBox()))) {
        return false;
    }
    // The old link goes first, while the attachment still names the old house. This clears the
    // attachment, so the record passed in must not be a reference to that member.
    DetachFromWall();
    attachment = record;
    building->AttachWallObject(this);
    // Setting the model again by its path places it on the wall and tints it in the new house's
    // colour.
    SetModel(GetModelPath(), placement);
    return true;
}

void WallObject::AttachToNearestWall(const Vec3& point, const Persist* reader) {
    const Vec3 above = point + Vec3(0, 1, 0);
    // NoWall serves as the starting distance, so houses without a hit never win. The comparison is
    // strict, so of two equally near walls the first one found is kept, and with no hit the object
    // stays unattached.
    float best = Building::NoWall;
    WallAttachment nearest;
    for (Object* object : ObjectsOfKindToAttachTo(ClassIds::Building, reader)) {
        WallAttachment record;
        const float distance = static_cast<Building*>(object)->PickWall(point, above, record);
        if (distance < best) {
            best = distance;
            nearest = record;
        }
    }
    if (best < Building::NoWall) {
        AttachToWall(nearest);
    }
}

void WallObject::DetachFromWall() {
    // The house is looked up through the handle, so it has to be told before the handle is
    // cleared. An unattached object passes through with no house to tell.
    if (Building* building = GetBuilding()) {
        building->DetachWallObject(this);
    }
    attachment.parent = NullHandle;
    attachment.id = 0;
}

// A matrix that moves the object re-picks the nearest wall of its own house and takes that wall's placement;
// an unattached object takes the matrix as it is.
void WallObject::ApplyTransform(const Matrix& matrix) {
    Matrix placed = matrix;
    if (Building* building = GetBuilding()) {
        const Vec3 at = matrix.GetTranslation();
        // The pick works on a copy, so when no wall is hit the link stays as it was and the matrix
        // is used unchanged.
        WallAttachment record = attachment;
        if (building->PickWall(at, at + Vec3(0, 1, 0), record) < Building::NoWall) {
            attachment = record;
            Matrix onWall;
            // The attachment is already the new one here, because the clamp depends on the wall: a
            // gable wall allows twice the height.
            if (building->GetWallObjectTransform(onWall, attachment, ClampElevation())) {
                placed = onWall;
            }
        }
    }
    if (model) {
        model->GetRoot().SetMatrix(placed);
    }
    SetDirty();
}

Matrix WallObject::GetTransform() { return model ? model->GetRoot().GetMatrix() : Matrix::Identity(); }

// ---- Following the house ----

void WallObject::Update() {
    // During a walkthrough nothing is followed, and orphans are not deleted either.
    if (Landscape::InWalkthrough()) {
        return;
    }
    Building* building = GetBuilding();
    if (building == nullptr) {
        App::Get().Log("Deleting orphaned wall object");
        if (SceneHost* host = GetSceneHost()) {
            host->DeleteObject(this);
        }
        // After the host has been asked to delete this object, no member may be touched, so the
        // method leaves at once.
        return;
    }
    // The house's dirty flag is the signal that it was rebuilt; while it is clear, there is
    // nothing to follow.
    if (!building->IsDirty()) {
        return;
    }
    Matrix placement;
    // The matrix is set directly instead of through ApplyTransform, which would pick the nearest
    // wall again. The object thus stays on its edge by id and dist, wherever the rebuilt house has
    // moved it.
    if (building->GetWallObjectTransform(placement, attachment, ClampElevation()) && model) {
        model->GetRoot().SetMatrix(placement);
    }
    if (building->GetTrimColor() != tintColor) {
        // The model is taken again by its path because the tint replaced textures in its meshes.
        // This comes after the placement above, so GetTransform hands over the new position.
        SetModel(GetModelPath(), GetTransform());
    }
}

void WallObject::OnAdded() {
    // A copy is needed: AttachToWall detaches first, which clears the member, and would empty its
    // own argument if that were passed.
    const WallAttachment stored = attachment;
    AttachToWall(stored);
}

void WallObject::OnRemoved() {
    // Unlike DetachFromWall, this leaves the attachment filled in, so OnAdded can put the object
    // back on the same wall.
    if (Building* building = GetBuilding()) {
        building->DetachWallObject(this);
    }
}

// ---- Drawing, picking, lighting ----

void WallObject::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    // While something is dragged, objects outside the selection are drawn as plain boxes to spare
    // the full model.
    if (Landscape::IsDragDrawing() && !IsSelected()) {
        context->DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    Device* device = Device::GetCurrent();
    const Settings* settings = App::Get().GetSettings();
    if (device != nullptr && settings != nullptr) {
        // The tinted meshes use the environment shader, so the map from the settings is set for
        // this model; the last call of the method binds the frame's own again.
        device->SetEnvironmentMap(static_cast<Texture*>(settings->GetEnvironmentMap()));
    }
    DrawModel(*context);
    if (Hardscape::ShowsSelection(*this)) {
        model->Submit(*context, RenderContext::White);
    }
    context->BindFrameEnvironment();
}

void WallObject::DrawModel(RenderContext& context) {
    // Seen from above, a door or a window stands under its house's eaves, and the roof hides it. In the
    // plan it is drawn pulled towards the eye until it lies above the house: every point moves along its
    // own line of sight, so the picture is the same and only the depth changes.
    const View* view = View::Get();
    const Device* device = Device::GetCurrent();
    Building* building = GetBuilding();
    if (view == nullptr || !view->IsTopDown() || building == nullptr || device == nullptr ||
        device->IsRenderingOffscreen() || Landscape::InWalkthrough()) {
        model->Draw(context);
        return;
    }
    const Vec3 eye = context.GetCameraPos();
    const float top = building->GetBounds().max.y + 1.0f;
    const BoundingBox bounds = model->GetBounds();
    const float bottom = bounds.min.y;
    // The factor brings the model's lowest point to one unit above the house. With the eye at
    // 1000, the house's top at 199 and the bottom at 0, k is 800 / 1000 = 0.8; the bottom lands at
    // 1000 - 0.8 * 1000 = 200, and higher points end above that.
    const float k = (eye.y - top) / (eye.y - bottom);
    // A factor of 1 or more means the model already lies above the house, and an eye below the top
    // leaves no room for the pull. Written as a negated test, this also catches a factor that is
    // not a number.
    if (!(eye.y > top && k > 0.0f && k < 1.0f)) {
        model->Draw(context);
        return;
    }
    // Moving the eye to the origin, scaling and moving back makes a scale about the eye, which
    // keeps every point on its line of sight.
    Matrix pull;
    pull.Translate(eye.Negate());
    pull.Scale(k, k, k);
    pull.Translate(eye);
    ModelNode& root = model->GetRoot();
    const Matrix placed = root.GetMatrix();
    root.SetMatrix(placed * pull);
    model->Draw(context);
    // The pull is for this drawing only. The matrix and the bounds are both put back so that
    // picking and lighting find the object on its wall.
    root.SetMatrix(placed);
    model->RestoreBounds(bounds);
}

void WallObject::RayPick(RayQuery& query) {
    // Only selection rays can hit a wall object; rays cast for other purposes pass it by.
    if (query.callerWord != RayCaller::Selection) {
        return;
    }
    Landscape::PickModel(query, *this, model.Get(), IsSelected());
}

bool WallObject::GetScreenRect(Rect& rect) { return model && model->GetScreenRect(&rect); }

BoundingBox WallObject::GetBounds() {
    if (model) {
        return model->GetBounds();
    }
    // Without a model the transform is the identity, so this is an empty box at the origin.
    const Vec3 at = GetTransform().GetTranslation();
    return BoundingBox(at, at);
}

void WallObject::Light(LightmapContext* context) { LightObjectModel(context, model.Get()); }

void WallObject::ClearLighting() {
    if (model) {
        model->ClearLighting();
    }
}

// ---- Keys and rows ----

const PropertyTable<WallObject>& WallObject::GetPropertyTable() {
    static const PropertyTable<WallObject> s_table{
        Property<WallObject>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        Property<WallObject>(PropModel)
            .Row(ArtRow(PropType::PropModel, "Model", ""))
            .AddValue(std::string(DefaultModel))
            .Access({[](WallObject& object) -> PropertyValue { return object.GetModelPath(); }})
            .Text(nullptr, [](WallObject& object, const char* text,
                              const Blob*) { object.SetModel(text, object.GetTransform()); }),
        // The row shows the elevation the wall allows.
        Property<WallObject>(PropElevation)
            .Row(NumberRow(UnitKind::Length, 0, 0.0f, MaxElevation, "Elevation", 0.0f, SliderElevation))
            .AddValue(0.0f)
            .Access({[](WallObject& object) -> PropertyValue { return object.ClampElevation(); },
                     [](WallObject& object, const PropertyValue& value) {
                         // The value is stored unclamped although the row reads back the clamped
                         // one. The change then applies the current transform again, which moves
                         // the object to the height the wall allows.
                         object.elevation = PropertyDetail::AsFloat(value);
                     }})
            .Changed([](WallObject& object) { object.ApplyTransform(object.GetTransform()); }),
        // The model file, its placement, the elevation as set and the wall. The wall decides the placement:
        // only the position of the stored matrix counts.
        Property<WallObject>().Keys(
            [](WallObject& object, Persist& writer) {
                writer.WriteString("Path", object.GetModelPath());
                writer.WriteMatrix("Xform", object.GetTransform());
                writer.WriteFloat("Elevation", object.elevation);
                WriteWallAttachment(object.attachment, writer);
            },
            [](WallObject& object, Persist& reader) {
                std::string path;
                Matrix xform;
                float loadedElevation = 0.0f;
                reader.ReadString("Path", path, "");
                reader.ReadMatrix("Xform", xform, Matrix::Identity());
                reader.ReadFloat("Elevation", loadedElevation, 0.0f);
                // The link is read before Create, which needs the house to pick the wall, clamp
                // the elevation and tint the model.
                ReadWallAttachment(object.attachment, reader);
                const Vec3 at = xform.GetTranslation();
                object.Create(path, at, loadedElevation);
                // Create places the object but does not enter it in the house's list, so that is
                // done here. When the handle led to no house, the stored position is used to find
                // the nearest wall.
                if (Building* building = object.GetBuilding()) {
                    building->AttachWallObject(&object);
                } else {
                    object.AttachToNearestWall(at, &reader);
                }
            }),
    };
    return s_table;
}

PropertyTable<WallObject> WallObject::ClassTable(const char* folder, const char* modelPath, float newElevation) {
    const PropertyTable<WallObject>& table = GetPropertyTable();
    // The shared table is left as it is, and a changed copy is returned with the model folder,
    // default model and default elevation of one kind of wall object.
    return table.WithRow(PropModel, ArtRow(PropType::PropModel, "Model", folder), std::string(modelPath))
        .WithRow(PropElevation, NumberRow(UnitKind::Length, 0, 0.0f, MaxElevation, "Elevation", 0.0f, SliderElevation),
                 newElevation);
}

const ObjectProperties& WallObject::GetClassProperties() const { return GetPropertyTable(); }
