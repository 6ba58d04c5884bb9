// Pictures: the two-sided board, its placement (turned to the viewer or by its angle), the frame of a
// selected picture, the drags, the keys and the rows.
#include "objects/landscape/Picture.h"

#include "core/Persist.h"
#include "document/PropertyTable.h"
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
    // A copy of the outline, so the item does not depend on the picture keeping its frame
    // unchanged until the list is drawn.
    Polyline frame;
};

// Both sides of the board as they were before an edit. SaveSize stores the struct as raw bytes and
// RestoreSize reads it back, so the two must agree on its layout.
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

// Returns false and leaves width and height alone when there is no blob or it holds fewer bytes
// than a SizeUndo; the caller then treats the call as a fresh edit instead of an undo.
bool RestoreSize(const Blob* blob, float& width, float& height) {
    size_t bytes = 0;
    const uint8_t* data = blob != nullptr ? blob->Get(&bytes) : nullptr;
    if (data == nullptr || bytes < sizeof(SizeUndo)) {
        return false;
    }
    SizeUndo undo;
    // Copied bytewise because the blob hands out plain bytes, with no promise that they are
    // aligned for floats.
    std::memcpy(&undo, data, sizeof(undo));
    width = undo.width;
    height = undo.height;
    return true;
}

PropertyRow SizeRow(const char* label) { return NumberRow(UnitKind::Length, 0, 6.0f, 1344.0f, label, 12.0f, 600.0f); }

} // namespace

Picture::Picture(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster);
    char name[32];
    // The running number gives each picture a model name of its own, such as "Picture7", since
    // every board carries its own image and matrix.
    std::snprintf(name, sizeof(name), "Picture%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    if (model) {
        // The same rectangle twice, the second the other way round, so that the board shows from both sides
        // and the image reads the right way round from each (the texture repeats over [-1, 0]).
        MeshBuilder builder(WeldMode::Weld);
        // The quad is one unit wide and high, centred on x with its lower edge at y = 0. Scaling
        // therefore grows it upwards and to both sides, and the foot stays on the ground.
        builder.AddQuad(Vec3(-0.5f, 0, 0), Vec3(0.5f, 0, 0), Vec3(0.5f, 1, 0), Vec3(-0.5f, 1, 0), 1.0f);
        builder.AddQuad(Vec3(0.5f, 0, 0), Vec3(-0.5f, 0, 0), Vec3(-0.5f, 1, 0), Vec3(0.5f, 1, 0), 1.0f);
        model->GetRoot().AddMesh(builder.CreateMesh(BoardMaterial(::GetTexture("", false)), false));
    }
    // Runs after the mesh exists, because SetTexture puts the image on the model's meshes and
    // replaces the material they were built with.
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
        // With aspect set, newWidth has no effect: 200 by 120 becomes 120 by 120.
        width = height;
    }
    SetTexture(texturePath);
    UpdatePlacement();
}

void Picture::SetTexture(const std::string& path) {
    // The member takes its reference before the material gets the plain pointer, and it is kept
    // even when there is no model to show it.
    texture = ::GetTexture(path, true);
    if (model) {
        model->SetMaterial(BoardMaterial(texture.Get()));
    }
}

// Rebuilds the board's matrix from pos, the two sides, the angle and the elevation, and the
// selection frame from the same matrix. Whatever changes one of these values has to end here, or
// the board and its frame stay where they were.
void Picture::UpdatePlacement() {
    SetDirty();
    if (!model) {
        return;
    }
    // The order matters: scale first, while the quad is still at the origin, then turn, then move.
    // Turning after the move would swing the board around the world's origin.
    Matrix m = Matrix::Scaling(width, height, 1.0f);
    if (facing) {
        const View* view = View::Get();
        // With no view, or in a top-down one, a facing board is left unturned; its stored angle is
        // not used either.
        if (view != nullptr && !view->IsTopDown()) {
            m.RotateY(FacingAngle(pos - view->GetCurrentCamera().eye));
        }
    } else {
        m.RotateY(angle);
    }
    const float ground = SurfaceHeightAt(pos, nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
    // The height comes from the terrain and the elevation, not from pos.y. With the ground at 10,
    // an elevation of 24 and a height of 120, the board reaches from 34 to 154.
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
    // The frame is left out during the walkthrough and for a picture whose group index is not -1.
    if (IsSelected() && !InWalkthrough() && GetGroup().Index == -1) {
        context->AddTransparent(new FrameItem(frame));
    }
}

void Picture::Update() {
    // A facing board is placed again on every update, since the camera can move without anything
    // else changing; the others wait for a change of the terrain.
    if (IsTerrainChanged() || facing) {
        UpdatePlacement();
    }
}

void Picture::RayPick(RayQuery& query) {
    if (query.callerWord == RayCaller::Selection) {
        PickModel(query, *this, model.Get(), false);
    }
}

// Without a model the box shrinks to the single point pos.
BoundingBox Picture::GetBounds() { return model ? model->GetBounds() : BoundingBox(pos, pos); }

Vec3& Picture::GetPosition(Vec3& out) {
    out = pos;
    return out;
}

Vec3& Picture::GetScale(Vec3& out) {
    // The height travels in z, not y, and Scale reads it back from startScale.z and delta.z; the
    // two must keep the same convention.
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
    // Measured from the origin passed in, not from the current pos, so repeated calls during one
    // drag do not add up.
    pos = origin + delta;
    UpdatePlacement();
}

void Picture::Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) {
    (void)start;
    pos = TurnAboutVertical(startPos, centre, delta);
    // The new angle is stored even while the picture faces the viewer; it shows again once facing
    // is switched off.
    angle = startYaw + delta;
    UpdatePlacement();
}

void Picture::Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
                    const Vec3& delta) {
    (void)start;
    pos = ScaleAbout(startPos, centre, Vec3(1, 1, 1) + delta);
    // The delta is a change relative to 1: a start width of 120 with delta.x 0.5 gives 180, and a
    // delta of 0 keeps 120.
    width = (delta.x + 1.0f) * startScale.x;
    height = (delta.z + 1.0f) * startScale.z;
    UpdatePlacement();
}

void Picture::SetSizedProp(int32_t id, const char* text, const Blob* blob) {
    // An undo brings both old sides in its blob, and these are put back before the row's own text
    // is applied. Ticking even scaling on a 200 by 120 board makes it 120 by 120; the text "0"
    // alone could not bring back the 200. When sides were restored, the evening-out below is
    // skipped so that it cannot overwrite them.
    const bool restored = RestoreSize(blob, width, height);
    switch (id) {
    case PropImage:
        SetTexture(text);
        break;
    case PropWidth:
        width = ParseFloat(text);
        if (!restored && aspect) {
            height = width;
        }
        break;
    case PropHeight:
        height = ParseFloat(text);
        if (!restored && aspect) {
            width = height;
        }
        break;
    case PropAspect:
        aspect = ParseInt(text) > 0;
        if (!restored && aspect) {
            // Ticking the box fits the width to the height, the same direction as in Create and
            // OnLoaded.
            width = height;
        }
        break;
    default:
        return;
    }
    UpdatePlacement();
}

void Picture::GetSizedPropText(int32_t id, std::string& text, Blob* blob) const {
    switch (id) {
    case PropImage:
        text = GetTextureName();
        break;
    case PropWidth:
        text = FormatFloat(width);
        break;
    case PropHeight:
        text = FormatFloat(height);
        break;
    case PropAspect:
        text = FormatInt(aspect ? 1 : 0);
        break;
    default:
        return;
    }
    // Both sides are saved whichever row is asked for, because with even scaling an edit of one
    // row also changes the other side.
    SaveSize(blob, width, height);
}

const PropertyTable<Picture>& Picture::GetPropertyTable() {
    using namespace PropertyFlags;
    // Used by the rows that alter the placement but not the size; the size rows get theirs from
    // SetSizedProp.
    const auto place = [](Picture& picture) { picture.UpdatePlacement(); };
    static const PropertyTable<Picture> s_table{
        Property<Picture>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        Property<Picture>(PropImage)
            .Key("Texture")
            .Row(ArtRow(PropType::PropTexture, "Picture", TextureFolder))
            .AddValue(std::string(DefaultTexture))
            .Access({[](Picture& picture) -> PropertyValue { return picture.GetTextureName(); },
                     [](Picture& picture, const PropertyValue& value) {
                         picture.SetTexture(std::get<std::string>(value));
                     }})
            .Flags(MissingIsAddValue)
            .KeyAt(1)
            .Text([](Picture& picture, std::string& text,
                     Blob* blob) { picture.GetSizedPropText(PropImage, text, blob); },
                  [](Picture& picture, const char* text, const Blob* blob) {
                      picture.SetSizedProp(PropImage, text, blob);
                  }),
        Property<Picture>(PropWidth)
            .Key("Width")
            .Row(SizeRow("Width:"))
            .AddValue(120.0f)
            .Access(Member<&Picture::width>())
            .KeyAt(3)
            .Text([](Picture& picture, std::string& text,
                     Blob* blob) { picture.GetSizedPropText(PropWidth, text, blob); },
                  [](Picture& picture, const char* text, const Blob* blob) {
                      picture.SetSizedProp(PropWidth, text, blob);
                  }),
        // The panel of a placed picture calls its height its length; the Add tool's table calls it height.
        Property<Picture>(PropHeight)
            .Key("Height")
            .Row(SizeRow("Length"))
            .AddValue(120.0f)
            .Access(Member<&Picture::height>())
            .Flags(NotInAddTable)
            .KeyAt(4)
            .Text([](Picture& picture, std::string& text,
                     Blob* blob) { picture.GetSizedPropText(PropHeight, text, blob); },
                  [](Picture& picture, const char* text, const Blob* blob) {
                      picture.SetSizedProp(PropHeight, text, blob);
                  }),
        Property<Picture>(PropHeight)
            .Row(SizeRow("Height:"))
            .AddValue(120.0f)
            .Access({[](Picture& picture) -> PropertyValue { return picture.height; }})
            .Flags(NotOnPanel),
        Property<Picture>(PropElevation)
            .Key("Elevation")
            .Row(NumberRow(UnitKind::Length, 0, -600.0f, 600.0f, "Elevation", 0.0f, 360.0f))
            .AddValue(0.0f)
            .Access(Member<&Picture::elevation>())
            .Changed(place)
            .KeyAt(6),
        Property<Picture>(PropAspect)
            .Key("Aspect")
            .Row(PlainRow(PropType::PropCheckbox, "Scale evenly"))
            .AddValue(1)
            .Access(Member<&Picture::aspect>())
            .KeyAt(7)
            .Text([](Picture& picture, std::string& text,
                     Blob* blob) { picture.GetSizedPropText(PropAspect, text, blob); },
                  [](Picture& picture, const char* text, const Blob* blob) {
                      picture.SetSizedProp(PropAspect, text, blob);
                  }),
        Property<Picture>(PropFacing)
            .Key("Facing")
            .Row(PlainRow(PropType::PropCheckbox, "Rotate to face viewer"))
            .AddValue(1)
            .Access(Member<&Picture::facing>())
            .Changed(place)
            .KeyAt(8),
        Property<Picture>().KeyAt(2).Keys(
            [](Picture& picture, Persist& writer) { writer.WriteVec3("Pos", picture.pos); },
            [](Picture& picture, Persist& reader) {
                Vec3 read;
                reader.ReadVec3("Pos", read, Vec3());
                picture.pos = read;
            }),
        Property<Picture>().Key("Angle").AddValue(0.0f).Access(Member<&Picture::angle>()).KeyAt(5),
    };
    return s_table;
}

// Loaded values go straight into the members, so even scaling and the placement are made good
// here, once all of them are known. A document with 200 by 120 and aspect set opens as 120 by 120.
void Picture::OnLoaded() {
    if (aspect) {
        width = height;
    }
    UpdatePlacement();
}
