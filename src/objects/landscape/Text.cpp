// Text labels: the font list, the lines' geometry from the glyph outlines, their layout and placement,
// drawing, picking, the drags, the keys and the rows.
#include "objects/landscape/Text.h"

#include "core/Persist.h"
#include "document/PropertyTable.h"
#include "document/RayQuery.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/LandscapeLocal.h"
#include "platform/font/Font.h"
#include "render/BufferLock.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"
#include "render/TextMesh.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

using namespace Landscape;

namespace {

// Turns a label's string into flat glyph meshes and hangs them in a generated model. A change of
// text, font, style, alignment, height or colour through the property table only sets
// rebuildPending; Update then calls Build, which empties the model's root, lets BuildLines fill it
// and ends in UpdatePlacement. That last step writes scale, angle and position into the root
// matrix, so moving or turning a label needs no new geometry. Render draws nothing itself: it
// queues a TextItem, which calls back into Draw when the list is run.
ClassInfoOf<Text> s_textClass;

// The label's drawing, run when the far-to-near list is drawn.
class TextItem : public RenderItem {
public:
    explicit TextItem(Text& drawn) : RenderItem(1.0f), handle(drawn.GetHandle()) {}
    void Draw(RenderContext& context) override {
        // The label is looked up again when the list runs, and its class is checked before the
        // cast, so a handle that gives nothing or another kind of object draws nothing.
        Control* control = ResolveObjectHandle(handle);
        if (control != nullptr && control->IsKindOf(Text::ClassId)) {
            static_cast<Text*>(control)->Draw(context);
        }
    }

private:
    Handle handle;
};

// Fonts of the labels, opened once per family and style: 12 points, as the line spacing is taken at.
Platform::Font* LabelFont(const std::string& family, bool bold, bool italic) {
    // The map owns the fonts for the rest of the run, and callers get a plain pointer they must
    // not delete. A null from Create would be kept as well, so a font that did not open is not
    // tried again for the same family and style.
    static std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<Platform::Font>> s_fonts;
    auto key = std::make_tuple(family, bold, italic);
    auto found = s_fonts.find(key);
    if (found == s_fonts.end()) {
        found =
            s_fonts
                .emplace(key, Platform::Font::Create(
                                  family, 12, bold ? Platform::FontWeight::Bold : Platform::FontWeight::Normal, italic))
                .first;
    }
    return found->second.get();
}

// One line's geometry as a mesh of its own: the normals turned round and the triangles wound the other
// way, so that the label reads from above once laid flat.
std::unique_ptr<Mesh> LineMesh(const TextMeshData& data, const Material& material) {
    auto mesh = std::make_unique<Mesh>();
    const int32_t triangles = int32_t(data.indices.size() / 3);
    if (!mesh->Create(int32_t(data.vertices.size()), triangles, material)) {
        return nullptr;
    }
    {
        // The inner block ends both locks before ComputeBounds runs on the finished mesh.
        BufferLock vertices(mesh->GetVertexBuffer());
        BufferLock indices(mesh->GetIndexBuffer());
        if (!vertices.IsLocked() || !indices.IsLocked()) {
            return nullptr;
        }
        MeshVertex* v = vertices.As<MeshVertex>();
        for (size_t i = 0; i < data.vertices.size(); ++i) {
            MeshVertex vertex = data.vertices[i];
            vertex.nx = -vertex.nx;
            vertex.ny = -vertex.ny;
            vertex.nz = -vertex.nz;
            vertex.u = 0.0f;
            vertex.v = 0.0f;
            v[i] = vertex;
        }
        uint16_t* out = indices.As<uint16_t>();
        for (size_t t = 0; t < size_t(triangles); ++t) {
            // Swapping the first and third index reverses the winding: 0, 1, 2 becomes 2, 1, 0. It
            // belongs with the negated normals above; changing one without the other would leave
            // faces and normals pointing opposite ways. The narrowing to 16 bits holds because
            // BuildLines passes on at most 65535 vertices.
            out[3 * t] = uint16_t(data.indices[3 * t + 2]);
            out[3 * t + 1] = uint16_t(data.indices[3 * t + 1]);
            out[3 * t + 2] = uint16_t(data.indices[3 * t]);
        }
    }
    mesh->ComputeBounds();
    return mesh;
}

} // namespace

Text::Text(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    // Keeps the label out of the lightmap, both as a surface that is lit and as one that casts.
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster);
    char name[32];
    std::snprintf(name, sizeof(name), "Text%d", App::Get().NextNameNumber());
    model = CreateModel(name);
}

Text::~Text() { model.Release(); }

ClassInfo& Text::GetClassInfo() { return s_textClass; }

// ---- Fonts ----

const std::vector<std::string>& Text::GetFontNames() {
    // Filled on the first call and then left alone, so an index into the list keeps its meaning
    // for the whole run, and a font installed meanwhile is not listed.
    static const std::vector<std::string> s_names = [] {
        std::vector<std::string> names;
        Platform::EnumFontNames(names);
        return names;
    }();
    return s_names;
}

std::string Text::GetFontChoice() {
    // The first entry is the row's caption and the fonts follow in list order: with fonts A and B
    // the result is "Font,A,B", and choice 0 is A, the same index as in GetFontNames.
    std::string choice = "Font";
    for (const std::string& name : GetFontNames()) {
        choice += "," + name;
    }
    return choice;
}

int32_t Text::GetDefaultFontIndex() {
    const std::vector<std::string>& names = GetFontNames();
    // The wanted name is the outer loop, so the literal family wins over the mapped one even when
    // the mapped one stands earlier in the list.
    for (const std::string& wanted : {std::string(DefaultFamily), Platform::Font::MapFamily(DefaultFamily)}) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (EqualNoCase(names[i], wanted)) {
                return int32_t(i);
            }
        }
    }
    // Also the answer for an empty list, so a caller must still check the index against the size.
    return 0;
}

std::string Text::FontFamilyOf(int32_t index) {
    const std::vector<std::string>& names = GetFontNames();
    if (index < 0 || size_t(index) >= names.size()) {
        // The index is the document's; the default row's font draws it until the user picks another.
        index = GetDefaultProps().GetInt(PropFont, GetDefaultFontIndex());
    }
    // Checked a second time because the default index can be out of range too: with no fonts
    // listed it is 0 and the size is 0. The mapped family name is then used without the list.
    if (index >= 0 && size_t(index) < names.size()) {
        return names[size_t(index)];
    }
    return Platform::Font::MapFamily(DefaultFamily);
}

// ---- Geometry ----

void Text::Create(const Vec3& position, const std::string& newText, int32_t newFont, int32_t newStyle,
                  uint32_t newColor, float newHeight, float newAngle, int32_t newAlign) {
    // The members are set directly, past the property table, so none of its change handlers run;
    // the Build at the end does their work.
    pos = position;
    text = newText;
    font = newFont;
    style = newStyle;
    color = newColor;
    height = newHeight;
    angle = newAngle;
    align = newAlign;
    Build();
}

void Text::Build() {
    SetDirty();
    // Cleared before the model is checked, so a label without a model does not ask for a rebuild
    // on each Update.
    rebuildPending = false;
    if (!model) {
        return;
    }
    model->Touch();
    // BuildLines appends its nodes and later finds them by position from 0, so the old ones must
    // be gone first.
    model->GetRoot().DeleteChildren();
    std::vector<std::string> lines;
    if (SplitLines(text, lines) == 0 || !BuildLines(lines)) {
        // Nothing to show (no lines, or blank lines only): the word "Text" stands in, so the label can be
        // seen, picked and edited.
        model->GetRoot().DeleteChildren();
        BuildLines({Placeholder});
    }
    UpdatePlacement();
}

// Works in two passes: the first makes and measures a mesh per line, the second places them, since
// alignment needs the widest line and spacing the tallest. On false, scale keeps its former value.
bool Text::BuildLines(const std::vector<std::string>& lines) {
    // Style 0 is regular, 1 italic, 2 bold and 3 both; a number outside these draws as regular.
    const bool bold = style == 2 || style == 3;
    const bool italic = style == 1 || style == 3;
    Platform::Font* face = LabelFont(FontFamilyOf(font), bold, italic);
    if (face == nullptr) {
        App::Get().Log("Text::Build: no font for \"%s\"", FontFamilyOf(font).c_str());
        return false;
    }
    // The colour goes into the material of each mesh, which is why a new colour needs a rebuild.
    const Material material(Color::FromArgb(color), nullptr, ShaderRow::Label, true);
    // A width of -1 marks a line that got no node; a measured width is never negative, so the two
    // cannot be confused.
    std::vector<float> widths(lines.size(), -1.0f);
    float maxWidth = 0.0f;
    float maxHeight = 0.0f;
    ModelNode& root = model->GetRoot();
    for (size_t i = 0; i < lines.size(); ++i) {
        const char* line = SkipSpaces(lines[i].c_str());
        if (*line == '\0') {
            continue;
        }
        TextMeshData data;
        if (!BuildTextMesh(*face, line, OutlineDeviation, data)) {
            continue;
        }
        // A mesh's indices are 16-bit.
        if (data.vertices.size() > 65535 && !BuildTextMesh(*face, TooLongText, OutlineDeviation, data)) {
            continue;
        }
        if (data.vertices.empty() || data.indices.empty()) {
            continue;
        }
        std::unique_ptr<Mesh> mesh = LineMesh(data, material);
        if (mesh == nullptr) {
            continue;
        }
        const BoundingBox& box = mesh->GetBounds();
        const float w = box.max.x - box.min.x;
        const float h = box.max.y - box.min.y;
        maxWidth = std::max(maxWidth, w);
        maxHeight = std::max(maxHeight, h);
        widths[i] = w;
        char name[32];
        std::snprintf(name, sizeof(name), "Line %d", int(i));
        auto node = std::make_unique<ModelNode>(name, model.Get());
        node->AddMesh(std::move(mesh));
        root.AddChild(std::move(node));
    }
    // Also keeps a zero height away from the division that sets scale below.
    if (root.GetChildren().empty() || maxHeight <= 0.0f) {
        return false;
    }
    const Platform::TextMetrics& metrics = face->GetMetrics();
    // The font's leading is taken as a share of its height, so the metrics' size does not matter:
    // a tallest line of 0.8 with height 15 and leading 3 steps 0.8 + 0.8 * 3 / 15 = 0.96.
    const float step =
        maxHeight + (metrics.height > 0 ? maxHeight * float(metrics.externalLeading) / float(metrics.height) : 0.0f);
    // Laid flat: the glyphs' up turns to +Z and the lines read along +X.
    Matrix m = Matrix::RotationX(1.5707964f);
    float y = 0.0f;
    // Counts nodes, while i counts lines; they drift apart at each line that was skipped.
    size_t k = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (widths[i] != -1.0f) {
            // With a widest line of 10 and this one 4 wide, centred starts at 5 - 2 = 3 and right
            // at 6. Any other align value falls to the left, at 0.
            const float x = align == 1 ? maxWidth * 0.5f - widths[i] * 0.5f : align == 2 ? maxWidth - widths[i] : 0.0f;
            m.SetTranslation(x, 0.0f, y);
            root.GetChildren()[k]->SetMatrix(m);
            ++k;
        }
        // Outside the test, so a blank line still takes its step and keeps its gap in the text.
        y -= step;
    }
    // Makes the tallest line exactly height inches: 12 over a measured 0.8 gives 15.
    scale = height / maxHeight;
    return true;
}

void Text::UpdatePlacement() {
    if (!model) {
        return;
    }
    // Only X and Z are scaled, since the laid label is flat in Y. Scaling comes before the turn
    // and the move, so that pos itself is not scaled.
    Matrix m = Matrix::Scaling(scale, 1.0f, scale);
    m.RotateY(angle * -DegreesToRadians);
    m.Translate(pos);
    model->GetRoot().SetMatrix(m);
}

// ---- Drawing and picking ----

void Text::Render(RenderContext* context) {
    if (context == nullptr || InWalkthrough()) {
        return;
    }
    context->AddTransparent(new TextItem(*this));
}

void Text::Draw(RenderContext& context) {
    if (!model) {
        return;
    }
    // While a drag is being drawn, labels outside the selection show as a white box in place of
    // their glyphs.
    if (IsDragDrawing() && !IsSelected()) {
        context.DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    model->Draw(context);
    if (ShowsSelection(*this)) {
        model->Submit(context, RenderContext::White);
    }
}

void Text::Update() {
    // However many rows changed since the last call, they cost one Build.
    if (rebuildPending) {
        Build();
    }
}

void Text::RayPick(RayQuery& query) {
    // Rays cast for other purposes pass through the label, so it does not count as a surface to
    // them.
    if (query.callerWord == RayCaller::Selection) {
        PickModel(query, *this, model.Get(), IsSelected());
    }
}

bool Text::GetScreenRect(Rect& rect) { return model && model->GetScreenRect(&rect); }

BoundingBox Text::GetBounds() { return model ? model->GetBounds() : BoundingBox(pos, pos); }

Vec3& Text::GetPosition(Vec3& out) {
    out = pos;
    return out;
}

Vec3& Text::GetScale(Vec3& out) {
    // The height stands for the scale on all axes; Scale reads a start height back from
    // startScale.x.
    out = Vec3(height, height, height);
    return out;
}

float Text::GetYaw() const { return angle * DegreesToRadians; }

Matrix Text::GetTransform() {
    if (!model) {
        return Matrix::Identity();
    }
    model->Touch();
    return model->GetRoot().GetMatrix();
}

void Text::Move(const Matrix& start, const Vec3& origin, const Vec3& delta) {
    (void)start;
    // Reckoned from the drag's origin and not from pos, so repeated calls during one drag do not
    // add up.
    pos = origin + delta;
    UpdatePlacement();
}

void Text::Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) {
    (void)start;
    pos = TurnAboutVertical(startPos, centre, delta);
    // The label is turned by minus its angle, so the angle goes down as the handle turns.
    angle = WrapAngle2Pi(startYaw - delta) * 57.2957763671875f;
    UpdatePlacement();
}

void Text::Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
                 const Vec3& delta) {
    (void)start;
    pos = ScaleAbout(startPos, centre, Vec3(1, 1, 1) + delta);
    // Only delta.x sizes the letters: from 12, a delta of 0.5 gives 18, while -0.9 gives 1.2, held
    // to 6.
    height = std::clamp((delta.x + 1.0f) * startScale.x, MinHeight, MaxHeight);
    rebuildPending = true;
}

// ---- Keys and properties ----

const PropertyTable<Text>& Text::GetPropertyTable() {
    // The label is rebuilt before it is next drawn; a new angle only turns it.
    const auto rebuild = [](Text& label) { label.rebuildPending = true; };
    // KeyAt numbers the document keys apart from the order of the entries: Style stands before
    // Align here but has 5 to its 4, and Pos, listed last, has 1.
    static const PropertyTable<Text> s_table{
        Property<Text>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        Property<Text>(PropText)
            .Key("Text")
            .Row(PlainRow(PropType::PropText, "Text"))
            .AddValue(std::string(Placeholder))
            .Access(Member<&Text::text>())
            .Changed(rebuild)
            .Flags(PropertyFlags::MultiLine)
            .KeyAt(2),
        Property<Text>(PropFont)
            .Key("Font")
            .Row(PlainRow(PropType::PropChoice, &Text::GetFontChoice))
            .AddValue(GetDefaultFontIndex())
            .Access(Member<&Text::font>())
            .Changed(rebuild)
            .KeyAt(3),
        // Kept as unsigned in documents.
        Property<Text>(PropStyle)
            .Key("Style")
            .Row(PlainRow(PropType::PropChoice, "Style,Regular, Italic, Bold, Bold italic"))
            .AddValue(uint32_t(0))
            .Access(Member<&Text::style>())
            .Changed(rebuild)
            .KeyAt(5),
        Property<Text>(PropAlign)
            .Key("Align")
            .Row(PlainRow(PropType::PropChoice, "Alignment,Left, Center, Right"))
            .AddValue(0)
            .Access(Member<&Text::align>())
            .Changed(rebuild)
            .KeyAt(4),
        Property<Text>(PropHeight)
            .Key("Height")
            .Row(NumberRow(UnitKind::Length, 1, MinHeight, MaxHeight, "Height:"))
            .AddValue(12.0f)
            .Access(Member<&Text::height>())
            .Changed(rebuild)
            .KeyAt(6),
        Property<Text>(PropAngle)
            .Key("Angle")
            .Row(NumberRow(UnitKind::Angle, 0, 0.0f, 360.0f, "Angle"))
            .AddValue(0.0f)
            .Access(Member<&Text::angle>())
            .Changed([](Text& label) { label.UpdatePlacement(); })
            .KeyAt(8),
        Property<Text>(PropColor)
            .Key("Color")
            .Row(PlainRow(PropType::PropColor, "Color"))
            .AddValue(0xFFFFFFFFu)
            .Access(Member<&Text::color>())
            .Changed(rebuild)
            .KeyAt(7),
        Property<Text>().KeyAt(1).Keys([](Text& label, Persist& writer) { writer.WriteVec3("Pos", label.pos); },
                                       [](Text& label, Persist& reader) {
                                           // No rebuild is marked here, as OnLoaded builds after
                                           // the load. Without a "Pos" key the label lands at the
                                           // origin.
                                           Vec3 read;
                                           reader.ReadVec3("Pos", read, Vec3());
                                           label.pos = read;
                                       }),
    };
    return s_table;
}

void Text::OnLoaded() { Build(); }
