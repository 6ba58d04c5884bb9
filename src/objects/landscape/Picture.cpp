// Pictures: the two-sided board, its placement (turned to the viewer or by its angle), the frame of a
// selected picture, the drags, the keys and the rows.
#include "objects/landscape/Picture.h"

#include "core/Persist.h"
#include "document/DefaultPropTables.h"
#include "document/RayQuery.h"
#include "document/SceneQueries.h"
#include "document/View.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/LandscapeLocal.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/ModelLibrary.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"
#include "render/TextureLibrary.h"

#include <cstdio>
#include <cstring>

using namespace Landscape;

namespace {

ClassInfoOf<Picture> s_pictureClass;

Material BoardMaterial(Texture* image) { return Material(Color::FromArgb(0xFFFFFFFF), image, ShaderRow::Model, false); }

// The selection frame, drawn over the scene with the far-to-near list.
class FrameItem : public RenderItem {
public:
    explicit FrameItem(const Polyline& outline) : RenderItem(0.0f), frame(outline) {}
    void Draw(RenderContext& context) override { DrawPolyline(context, frame, RenderContext::White); }

private:
    Polyline frame;
};

struct SizeUndo {
    float width;
    float height;
};

void SaveSize(Blob* blob, float width, float height) {
    if (blob != nullptr) {
        const SizeUndo undo{width, height};
        blob->Assign(&undo, sizeof(undo));
    }
}

bool RestoreSize(const Blob* blob, float& width, float& height) {
    size_t bytes = 0;
    const uint8_t* data = blob != nullptr ? blob->Get(&bytes) : nullptr;
    if (data == nullptr || bytes < sizeof(SizeUndo)) {
        return false;
    }
    SizeUndo undo;
    std::memcpy(&undo, data, sizeof(undo));
    width = undo.width;
    height = undo.height;
    return true;
}

Prop SizeRow(int32_t id, float value, const char* label) {
    return MakeFloatProp(id, UnitKind::Length, value, 0, 6.0f, 1344.0f, label, 12.0f, 600.0f);
}

Prop ElevationRow(float value) {
    return MakeFloatProp(Picture::PropElevation, UnitKind::Length, value, 0, -600.0f, 600.0f, "Elevation", 0.0f,
                         360.0f);
}

} // namespace

Picture::Picture(int32_t index, uint32_t magic) : Object(index, magic) {
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster);
    char name[32];
    std::snprintf(name, sizeof(name), "Picture%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    if (model) {
        // The same rectangle twice, the second the other way round, so that the board shows from both sides
        // and the image reads the right way round from each (the texture repeats over [-1, 0]).
        MeshBuilder builder(WeldMode::Weld);
        builder.AddQuad(Vec3(-0.5f, 0, 0), Vec3(0.5f, 0, 0), Vec3(0.5f, 1, 0), Vec3(-0.5f, 1, 0), 1.0f);
        builder.AddQuad(Vec3(0.5f, 0, 0), Vec3(-0.5f, 0, 0), Vec3(-0.5f, 1, 0), Vec3(0.5f, 1, 0), 1.0f);
        model->GetRoot().AddMesh(builder.CreateMesh(BoardMaterial(::GetTexture("", false)), false));
    }
    SetTexture(GetDefaultProps().GetString(PropImage, DefaultTexture));
    if (model) {
        model->SetSortMode(MeshSortMode::Never);
    }
}

Picture::~Picture() {
    texture.Release();
    model.Release();
}

ClassInfo& Picture::GetClassInfo() { return s_pictureClass; }

void Picture::Create(const std::string& texturePath, const Vec3& position, float newWidth, float newHeight,
                     float newAngle, float newElevation, bool keepAspect, bool face) {
    pos = position;
    height = newHeight;
    width = newWidth;
    angle = newAngle;
    elevation = newElevation;
    aspect = keepAspect;
    facing = face;
    if (aspect) {
        width = height;
    }
    SetTexture(texturePath);
    UpdatePlacement();
}

void Picture::SetTexture(const std::string& path) {
    texture = ::GetTexture(path, true);
    if (model) {
        model->SetMaterial(BoardMaterial(texture.Get()));
    }
}

void Picture::UpdatePlacement() {
    SetDirty();
    if (!model) {
        return;
    }
    Matrix m = Matrix::Scaling(width, height, 1.0f);
    if (facing) {
        const View* view = View::Get();
        if (view != nullptr && !view->IsTopDown()) {
            m.RotateY(FacingAngle(pos - view->GetCurrentCamera().eye));
        }
    } else {
        m.RotateY(angle);
    }
    const float ground = SurfaceHeightAt(pos, nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
    m.Translate(pos.x, ground + elevation, pos.z);
    model->Touch();
    model->GetRoot().SetMatrix(m);
    frame.SetTransformed({Vec3(-0.5f, 1, 0), Vec3(0.5f, 1, 0), Vec3(0.5f, 0, 0), Vec3(-0.5f, 0, 0)}, m, true);
}

void Picture::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    model->Draw(*context);
    if (IsSelected() && !InWalkthrough() && GetGroup().Index == -1) {
        context->AddTransparent(new FrameItem(frame));
    }
}

void Picture::Update() {
    if (IsTerrainChanged() || facing) {
        UpdatePlacement();
    }
}

void Picture::RayPick(RayQuery& query) {
    if (query.callerWord == RayCaller::Selection) {
        PickModel(query, *this, model.Get(), false);
    }
}

BoundingBox Picture::GetBounds() { return model ? model->GetBounds() : BoundingBox(pos, pos); }

Vec3& Picture::GetPosition(Vec3& out) {
    out = pos;
    return out;
}

Vec3& Picture::GetScale(Vec3& out) {
    out = Vec3(width, 1.0f, height);
    return out;
}

Matrix Picture::GetTransform() {
    if (!model) {
        return Matrix::Identity();
    }
    model->Touch();
    return model->GetRoot().GetMatrix();
}

void Picture::Move(const Matrix& start, const Vec3& origin, const Vec3& delta) {
    (void)start;
    pos = origin + delta;
    UpdatePlacement();
}

void Picture::Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) {
    (void)start;
    pos = TurnAboutVertical(startPos, centre, delta);
    angle = startYaw + delta;
    UpdatePlacement();
}

void Picture::Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
                    const Vec3& delta) {
    (void)start;
    pos = ScaleAbout(startPos, centre, Vec3(1, 1, 1) + delta);
    width = (delta.x + 1.0f) * startScale.x;
    height = (delta.z + 1.0f) * startScale.z;
    UpdatePlacement();
}

void Picture::Save(Persist* writer) {
    Object::Save(writer);
    writer->WriteString("Texture", GetTextureName());
    writer->WriteVec3("Pos", pos);
    writer->WriteFloat("Width", width);
    writer->WriteFloat("Height", height);
    writer->WriteFloat("Angle", angle);
    writer->WriteFloat("Elevation", elevation);
    writer->WriteBool("Aspect", aspect);
    writer->WriteBool("Facing", facing);
}

void Picture::Load(Persist* reader) {
    Object::Load(reader);
    std::string path;
    Vec3 loadedPos;
    float loadedWidth = 0.0f;
    float loadedHeight = 0.0f;
    float loadedAngle = 0.0f;
    float loadedElevation = 0.0f;
    bool loadedAspect = false;
    bool loadedFacing = false;
    reader->ReadString("Texture", path, DefaultTexture);
    reader->ReadVec3("Pos", loadedPos, Vec3());
    reader->ReadFloat("Width", loadedWidth, 0.0f);
    reader->ReadFloat("Height", loadedHeight, 0.0f);
    reader->ReadFloat("Angle", loadedAngle, 0.0f);
    reader->ReadFloat("Elevation", loadedElevation, 0.0f);
    reader->ReadBool("Aspect", loadedAspect, false);
    reader->ReadBool("Facing", loadedFacing, false);
    Create(path, loadedPos, loadedWidth, loadedHeight, loadedAngle, loadedElevation, loadedAspect, loadedFacing);
}

void Picture::SetProp(int32_t id, const char* text, const Blob* blob) {
    const char* value = text != nullptr ? text : "";
    const bool restored = (id == PropImage || id == PropWidth || id == PropHeight || id == PropAspect) &&
                          RestoreSize(blob, width, height);
    switch (id) {
    case PropImage:
        SetTexture(value);
        break;
    case PropWidth:
        width = ParseFloat(value);
        if (!restored && aspect) {
            height = width;
        }
        break;
    case PropHeight:
        height = ParseFloat(value);
        if (!restored && aspect) {
            width = height;
        }
        break;
    case PropElevation:
        elevation = ParseFloat(value);
        break;
    case PropAspect:
        aspect = ParseInt(value) > 0;
        if (!restored && aspect) {
            width = height;
        }
        break;
    case PropFacing:
        facing = ParseInt(value) > 0;
        break;
    default:
        return;
    }
    UpdatePlacement();
}

void Picture::GetPropText(int32_t id, std::string& text, Blob* blob) {
    switch (id) {
    case PropImage:
        text = GetTextureName();
        SaveSize(blob, width, height);
        break;
    case PropWidth:
        text = FormatFloat(width);
        SaveSize(blob, width, height);
        break;
    case PropHeight:
        text = FormatFloat(height);
        SaveSize(blob, width, height);
        break;
    case PropElevation:
        text = FormatFloat(elevation);
        break;
    case PropAspect:
        text = FormatInt(aspect ? 1 : 0);
        SaveSize(blob, width, height);
        break;
    case PropFacing:
        text = FormatInt(facing ? 1 : 0);
        break;
    default:
        break;
    }
}

void Picture::GetProps(Props& list) {
    if (list.IsEmpty()) {
        list.Add(Prop(2, EditTitle(Label), PropType::PropTitle));
    }
    list.Add(Prop(3, "Options", PropType::PropGroup));
    list.Add(Prop(PropImage, GetTextureName(), PropType::PropTexture, "Picture", TextureFolder));
    list.Add(SizeRow(PropWidth, width, "Width:"));
    // The panel of a placed picture calls its height its length.
    list.Add(SizeRow(PropHeight, height, "Length"));
    list.Add(ElevationRow(elevation));
    list.Add(MakeChoiceProp(PropAspect, aspect ? 1 : 0, "Scale evenly", PropType::PropCheckbox));
    list.Add(MakeChoiceProp(PropFacing, facing ? 1 : 0, "Rotate to face viewer", PropType::PropCheckbox));
}

Props& Picture::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void Picture::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!BeginAddTable(table, Label)) {
        return;
    }
    table.Add(Prop(3, "Options", PropType::PropGroup));
    table.Add(Prop(PropImage, DefaultTexture, PropType::PropTexture, "Picture", TextureFolder));
    table.Add(SizeRow(PropWidth, 120.0f, "Width:"));
    table.Add(SizeRow(PropHeight, 120.0f, "Height:"));
    table.Add(ElevationRow(0.0f));
    table.Add(MakeChoiceProp(PropAspect, 1, "Scale evenly", PropType::PropCheckbox));
    table.Add(MakeChoiceProp(PropFacing, 1, "Rotate to face viewer", PropType::PropCheckbox));
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
