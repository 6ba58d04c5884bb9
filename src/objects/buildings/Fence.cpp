// Fences: the object, its keys and rows, and its style files.
#include "objects/buildings/Fence.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/Persist.h"
#include "core/Prompter.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "document/DocumentTextSink.h"
#include "document/FileDialogs.h"
#include "document/ModelLighting.h"
#include "document/PropertyTable.h"
#include "document/TextureProperty.h"
#include "objects/buildings/HardscapeLocal.h"
#include "platform/ResourceIds.h"
#include "platform/system/SafeFile.h"
#include "platform/system/TextCase.h"
#include "platform/window/WaitCursor.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Hardscape;

namespace {

// Keeps a fence as an outline, a style and a layout, and builds its model from the three.
// LoadStyle fills the style from a style file and bounds it, while the property table gives the
// panel and documents access to the fence's fields. Changes end in OutlineChanged, which drapes
// the outline on the terrain and calls Rebuild, except during an edit of non-zero mode, where
// EndEdit catches up. Rebuild also stores the inverse of the outline's matrix, so that
// ApplyTransform can carry the finished model along until the next build. Create and OnLoaded must
// load the style before they build.
ClassInfoOf<Fence> s_fenceClass;

// Rails are 3.5 high.
constexpr float RailHeight = 3.5f;

// Indexed by the boardStyle number that style files store, so reordering the entries would change
// the boards of saved styles. Entry 0 also stands in for numbers outside the table.
const char* const BoardModels[] = {
    "data\\deck_fence\\fence_model\\fence_board_square.qvm", "data\\deck_fence\\fence_model\\fence_board_round.qvm",
    "data\\deck_fence\\fence_model\\fence_board_dogear.qvm", "data\\deck_fence\\fence_model\\fence_board_gothic.qvm",
    "data\\deck_fence\\fence_model\\fence_board_frenchgothic.qvm"};
// Indexed by capStyle. The null at 0 means a post without a cap and keeps the other numbers in
// step with their models.
const char* const CapModels[] = {nullptr, "data\\deck_fence\\fence_model\\fence_cap_square.qvm",
                                 "data\\deck_fence\\fence_model\\fence_cap_round.qvm",
                                 "data\\deck_fence\\fence_model\\fence_cap_point.qvm"};

// A number of a style file: one that is not finite counts as missing.
float ReadNumber(Persist& reader, const char* name) {
    float value = 0.0f;
    reader.ReadFloat(name, value, 0.0f);
    // Infinities and NaN would pass through the min and max calls of BoundStyle and spread into
    // the geometry, so they become 0 here, the same as a missing key.
    return std::isfinite(value) ? value : 0.0f;
}

// A missing key gives 0, which for the board style is the first model and for the cap style no
// cap.
int32_t ReadWhole(Persist& reader, const char* name) {
    int32_t value = 0;
    reader.ReadInt(name, value, 0);
    return value;
}

// Half of the post's height that the rails leave free. A post of 72 with 3 rails gives (72 - 10.5)
// / 2 = 30.75. The result is negative when the rails together are higher than the post.
float RailOffsetLimit(const FenceStyle& style) {
    return (style.postHeight - float(style.numRails) * RailHeight) * 0.5f;
}

} // namespace

// Sets up an empty fence: a named model, the default texture and the lighting flags. No geometry
// is built until Create, OnLoaded or another caller reaches OutlineChanged.
Fence::Fence(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    char name[32];
    std::snprintf(name, sizeof(name), "Fence%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    texture = TextureOrNone(GetDefaultProps().GetString(PropTexture, ""));
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
}

Fence::~Fence() {
    texture.Release();
    model.Release();
    boardModel.Release();
    capModel.Release();
    postModel.Release();
    railModel.Release();
}

ClassInfo& Fence::GetClassInfo() { return s_fenceClass; }

// ---- Set-up and style ----

void Fence::Create(const std::vector<Vec3>& points, const std::string& textureName, const std::string& newStyleFile,
                   float newElevation, bool newStepped, bool newSwitchSides) {
    // One sharpness for each point, because the outline takes a bare pointer and cannot check the
    // length itself.
    const std::vector<float> sharp(points.size(), 1.0f);
    outline.Set(Matrix::Identity(), points, sharp.data(), false, nullptr);
    styleFile = newStyleFile;
    layout.switchSides = newSwitchSides;
    layout.elevation = newElevation;
    layout.stepped = newStepped;
    // Has to come before the texture is chosen, since it fills styleTexture, the fallback for an
    // empty texture name.
    LoadStyle();
    texture = TextureOrNone(textureName.empty() ? styleTexture : textureName);
    OutlineChanged();
}

// Reads the file named by styleFile into style and styleTexture. The fence's own texture is left
// alone, and nothing is rebuilt, so callers follow up with OutlineChanged. When the file does not
// open, the user is told and the style keeps its earlier values.
bool Fence::LoadStyle() {
    DataFileSystem* files = DataFileSystem::Current();
    ScopedDataStream stream = files != nullptr ? files->Open(styleFile, false) : nullptr;
    if (!stream) {
        App::Get().ErrorBox(StringId::ErrorOpening, styleFile.c_str());
        return false;
    }
    Persist reader(stream.get());
    std::string className;
    // The class name heads the file, as WriteStyleFile puts it there; its value decides nothing
    // here.
    reader.ReadString("[Class]", className, "");
    ReadStyleKeys(reader);
    return true;
}

void Fence::BoundStyle(FenceStyle& value) {
    // The rail count is bounded first because the offset's limit on the next line is worked out
    // from it.
    value.numRails = std::clamp(value.numRails, 0, FenceLimits::MaxRails);
    value.railOffset = std::min(value.railOffset, RailOffsetLimit(value));
    // A board height below the offset is raised to it, rather than the offset being lowered:
    // height 30 with offset 35 becomes height 35.
    value.boardHeight = std::max(value.boardHeight, value.boardOffset);
    value.boardOffset = std::min(value.boardOffset, value.boardHeight);
}

void Fence::ReadStyleKeys(Persist& reader) {
    style.postHeight = ReadNumber(reader, "PostHeight");
    style.boardWidth = ReadNumber(reader, "BoardWidth");
    style.boardHeight = ReadNumber(reader, "BoardHeight");
    style.boardSpacing = ReadNumber(reader, "BoardSpacing");
    style.boardOffset = ReadNumber(reader, "BoardOffset");
    style.postSpacing = ReadNumber(reader, "PostSpacing");
    style.railOffset = ReadNumber(reader, "RailOffset");
    style.railStyle = ReadWhole(reader, "RailStyle");
    style.boardStyle = ReadWhole(reader, "BoardStyle");
    style.capStyle = ReadWhole(reader, "CapStyle");
    style.numRails = ReadWhole(reader, "NumRails");
    reader.ReadString("Texture", styleTexture, DefaultTexture);
    // Bounded once all keys are read, as the limits tie several values together.
    BoundStyle(style);
}

// The key names must match those of ReadStyleKeys, or a saved value would come back as 0.
void Fence::WriteStyleKeys(Persist& writer) const {
    writer.WriteFloat("PostHeight", style.postHeight);
    writer.WriteFloat("BoardWidth", style.boardWidth);
    writer.WriteFloat("BoardHeight", style.boardHeight);
    writer.WriteFloat("BoardSpacing", style.boardSpacing);
    writer.WriteFloat("BoardOffset", style.boardOffset);
    writer.WriteFloat("PostSpacing", style.postSpacing);
    writer.WriteFloat("RailOffset", style.railOffset);
    writer.WriteInt("RailStyle", style.railStyle);
    writer.WriteInt("BoardStyle", style.boardStyle);
    writer.WriteInt("CapStyle", style.capStyle);
    writer.WriteInt("NumRails", style.numRails);
    // Writes the texture the fence wears now, not styleTexture, so a material picked on the panel
    // becomes part of the saved style.
    writer.WriteString("Texture", GetTextureName());
}

bool Fence::WriteStyleFile(const std::string& hostPath, std::string* reason) const {
    DocumentTextSink sink;
    {
        // The inner scope ends the writer before the text is taken from the sink.
        Persist writer(&sink);
        writer.Write("[Class]", GetClassName());
        WriteStyleKeys(writer);
    }
    std::string error;
    // The whole text is composed in memory first, so the file is touched in a single step. A
    // failure is logged and, when the caller passed a reason, handed back for its message.
    if (!Platform::ReplaceFile(hostPath, sink.GetText().data(), sink.GetText().size(), &error)) {
        App::Get().Log("Fence::WriteStyleFile: %s", error.c_str());
        if (reason != nullptr) {
            *reason = error;
        }
        return false;
    }
    return true;
}

Model* Fence::GetBoardModel(int32_t boardStyle) {
    // A style file can hold any whole number, so the index is checked before the table is read; -1
    // or 9 gives the first board.
    const bool named = boardStyle >= 0 && boardStyle < int32_t(std::size(BoardModels));
    return ::GetModel(BoardModels[named ? boardStyle : 0]);
}

Model* Fence::GetCapModel(int32_t capStyle) {
    if (capStyle == 0) {
        return nullptr;
    }
    // Zero has already returned, so an unknown number falls back to entry 1, a real cap, and not
    // to the null entry.
    const bool named = capStyle > 0 && capStyle < int32_t(std::size(CapModels));
    return ::GetModel(CapModels[named ? capStyle : 1]);
}

bool Fence::SaveStyle() {
    // Styles are saved among the user's own data, where the document finds them again by their data path.
    const std::string folder = UserDataFolderFor(StyleFolder);
    if (folder.empty()) {
        App::Get().ErrorBox(StringId::ErrorOpening, StyleFolder);
        return false;
    }
    std::string chosen;
    if (!StyleFileDialog(chosen, nullptr, folder)) {
        // A dialog closed without a choice ends quietly, with the style file unchanged.
        return false;
    }
    const size_t slash = chosen.find_last_of('/');
    const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    // The folder part is compared with its closing slash. A file in another folder, or in a
    // subfolder, is refused because styleFile is rebuilt below from StyleFolder and the bare name,
    // which would not lead to it.
    if (slash == std::string::npos || !SameFolder(chosen.substr(0, slash + 1), folder) || name.empty()) {
        App::Get().ShowPrompt(StringId::StyleFolderOnly, folder.c_str(), PromptFlags::Ok | PromptFlags::IconWarning);
        return false;
    }
    std::string reason;
    if (!WriteStyleFile(chosen, &reason)) {
        App::Get().ErrorBox(StringId::ErrorWriting, chosen.c_str(), reason);
        return false;
    }
    // Set after the write has succeeded, so a failed save leaves the fence naming its former file.
    styleFile = std::string(StyleFolder) + name;
    return true;
}

// ---- Building ----

void Fence::Rebuild() {
    Platform::WaitCursor wait;
    // The part models are kept in members, so the fence holds them beyond this build; the cap may
    // be null.
    boardModel = GetBoardModel(style.boardStyle);
    capModel = GetCapModel(style.capStyle);
    postModel = ::GetModel(PostModelFile);
    railModel = ::GetModel(RailModelFile);
    if (model) {
        BuildFence(*model.Get(), FenceParts{boardModel.Get(), capModel.Get(), postModel.Get(), railModel.Get()},
                   outline, style, layout, texture.Get());
    }
    // Taken at every build, so it describes the position the present geometry was built at.
    // ApplyTransform relies on that.
    buildInverse = outline.GetMatrix();
    if (!buildInverse.TryInvert()) {
        // A matrix without an inverse, such as one with a zero scale, leaves the identity in place
        // of an unusable result.
        buildInverse = Matrix::Identity();
    }
}

// The common end of changes to the fence. The outline is made fully sharp and dropped to the
// terrain before the build, which reads its points.
void Fence::OutlineChanged() {
    outline.SetSharpnessPercent(100.0f);
    outline.DropToTerrain(DrapeMode::Terrain, 0.0f, -1);
    // An edit of mode 0 rebuilds at each change; other modes skip the build, and EndEdit does it
    // once at the end.
    if (!(IsEditing() && editMode != 0)) {
        Rebuild();
    }
}

void Fence::OnOutlineChanged() { OutlineChanged(); }

void Fence::OnAdded() {
    // Rebuilds just what OnRemoved threw away. A fence added for the first time passes through
    // untouched.
    if (buildReleased) {
        buildReleased = false;
        OutlineChanged();
    }
}

void Fence::OnRemoved() {
    if (model) {
        // The geometry is dropped while the fence is out of the scene; outline, style and layout
        // stay, and they are enough to build it again.
        model->GetRoot().DeleteChildren();
        model->GetRoot().DeleteMeshes();
    }
    buildReleased = true;
}

void Fence::BeginEdit(EditKind kind) {
    Object::BeginEdit(kind);
    editMode = int32_t(kind);
}

void Fence::EndEdit() {
    // Comes before OutlineChanged: editMode becomes -1, which is not 0, so the build there runs
    // only if IsEditing() is already false.
    Object::EndEdit();
    const int32_t mode = editMode;
    editMode = -1;
    // Mode 0 has been rebuilt all along and needs no further build.
    if (mode != 0) {
        OutlineChanged();
    }
}

void Fence::ApplyTransform(const Matrix& matrix) {
    // A refused transform leaves both the outline and the model where they were.
    if (!Landscape::SetOutlineTransform(outline, matrix, GetClassName())) {
        return;
    }
    if (model) {
        // The built fence follows at once; a drag rebuilds it when it ends.
        Matrix follow = buildInverse * matrix;
        // The product undoes the build position and applies the new one: built at x = 100 and
        // moved to 130, the model shifts by 30. As buildInverse stays fixed during a drag,
        // repeated calls do not add up.
        follow.Translate(0.0f, layout.elevation, 0.0f);
        model->GetRoot().SetMatrix(follow);
    }
    OutlineChanged();
}

// ---- Object ----

void Fence::Render(RenderContext* context) {
    RenderOutlinedModel(context, *this, model.Get(), &outline, RenderContext::White);
}

void Fence::Update() {
    // The outline lies on the terrain, so it is draped again when the ground changes.
    if (IsTerrainChanged()) {
        OutlineChanged();
    }
}

void Fence::RayPick(RayQuery& query) { Landscape::PickModel(query, *this, model.Get(), false); }

BoundingBox Fence::GetBounds() { return model ? model->GetBounds() : BoundingBox(); }

void Fence::Light(LightmapContext* context) { LightObjectModel(context, model.Get()); }

void Fence::ClearLighting() {
    if (model) {
        model->ClearLighting();
    }
}

// ---- Keys and rows ----

namespace {

// A value of the fence's style that only a text reaches (the style file keeps the style).
template <auto Style, auto Field> Property<Fence> StyleValue(int32_t id) {
    using Value = typename PropertyDetail::MemberOf<decltype(Field)>::Type;
    // Both member pointers are template arguments, so the lambdas need no captures, and Value
    // follows the field's type, whole number or float.
    return Property<Fence>(id)
        .AddValue(Value())
        .Access({[](Fence& fence) -> PropertyValue { return (fence.*Style).*Field; },
                 [](Fence& fence, const PropertyValue& value) {
                     (fence.*Style).*Field = PropertyDetail::As<Value>(value);
                 }})
        .Flags(PropertyFlags::NotOnPanel | PropertyFlags::NotInAddTable);
}

// The panel's button: the style saved, and its name for the style row.
} // namespace

const PropertyTable<Fence>& Fence::GetPropertyTable() {
    using namespace PropertyFlags;
    const auto rebuild = [](Fence& fence) { fence.OutlineChanged(); };
    // Formed inside a member function, where Fence's members can be named whatever their access;
    // StyleValue stands outside the class.
    constexpr auto styleOf = &Fence::style;
    static const PropertyTable<Fence> s_table{
        Property<Fence>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        // The style file read again when it is another.
        Property<Fence>(PropStyleFile)
            .Key("Style")
            .Row(ArtRow(PropType::PropStyle, "Style", StyleFolder))
            .AddValue(std::string(DefaultStyleFile))
            .Access(Member<&Fence::styleFile>())
            .Text([](Fence& fence, std::string& text, Blob*) { text = fence.styleFile; },
                  [](Fence& fence, const char* text, const Blob*) {
                      // The same file, in whatever case, is not read again, which would overwrite
                      // style values set since through the table.
                      if (Platform::EqualNoCase(text, fence.styleFile)) {
                          return;
                      }
                      fence.styleFile = text;
                      fence.LoadStyle();
                      fence.OutlineChanged();
                  }),
        Property<Fence>(PropTexture)
            .Key("Texture")
            .Row(ArtRow(PropType::PropTexture, "Material", TextureFolder))
            .AddValue(std::string(DefaultTexture))
            .Access(TextureMember<&Fence::texture>())
            .Changed(rebuild),
        Property<Fence>(PropElevation)
            .Key("Elevation")
            .AddValue(0.0f)
            .Access({[](Fence& fence) -> PropertyValue { return fence.layout.elevation; },
                     [](Fence& fence, const PropertyValue& value) {
                         fence.layout.elevation = PropertyDetail::AsFloat(value);
                     }})
            .Changed(rebuild)
            .Flags(NotOnPanel | NotInAddTable),
        Property<Fence>(PropStepped)
            .Key("Stepped")
            .Row(PlainRow(PropType::PropCheckbox, "Stepped"))
            .AddValue(0)
            .Access({[](Fence& fence) -> PropertyValue { return fence.layout.stepped ? 1 : 0; },
                     [](Fence& fence, const PropertyValue& value) {
                         fence.layout.stepped = PropertyDetail::AsInt(value) > 0;
                     }})
            .Changed(rebuild),
        Property<Fence>(PropSwitchSides)
            .Key("SwitchSides")
            .Row(PlainRow(PropType::PropCheckbox, "Switch sides"))
            .AddValue(0)
            .Access({[](Fence& fence) -> PropertyValue { return fence.layout.switchSides ? 1 : 0; },
                     [](Fence& fence, const PropertyValue& value) {
                         fence.layout.switchSides = PropertyDetail::AsInt(value) > 0;
                     }})
            .Changed(rebuild),
        Property<Fence>(PropEditPoints).Row(PlainRow(PropType::PropToggle, "Edit points")),
        Property<Fence>(PropSaveStyle).Row(PlainRow(PropType::PropButton, "Save style...")).Flags(NotInAddTable),
        StyleValue<styleOf, &FenceStyle::railStyle>(PropRailStyle).Changed(rebuild),
        StyleValue<styleOf, &FenceStyle::postHeight>(PropPostHeight).Changed(rebuild),
        StyleValue<styleOf, &FenceStyle::postSpacing>(PropPostSpacing).Changed(rebuild),
        // The rails' offset never above half of what the rails leave of the post.
        StyleValue<styleOf, &FenceStyle::railOffset>(PropRailOffset)
            .Access({[](Fence& fence) -> PropertyValue { return fence.style.railOffset; },
                     [](Fence& fence, const PropertyValue& value) {
                         // With a post of 72 and 2 rails the limit is 32.5, so 40 is stored as
                         // 32.5.
                         fence.style.railOffset =
                             std::min(PropertyDetail::AsFloat(value), RailOffsetLimit(fence.style));
                     }})
            .Changed(rebuild),
        StyleValue<styleOf, &FenceStyle::numRails>(PropNumRails).Changed(rebuild),
        StyleValue<styleOf, &FenceStyle::capStyle>(PropCapStyle).Changed(rebuild),
        StyleValue<styleOf, &FenceStyle::boardStyle>(PropBoardStyle).Changed(rebuild),
        StyleValue<styleOf, &FenceStyle::boardWidth>(PropBoardWidth).Changed(rebuild),
        // The boards' height never below their offset, and the offset never above the height.
        StyleValue<styleOf, &FenceStyle::boardHeight>(PropBoardHeight)
            .Access({[](Fence& fence) -> PropertyValue { return fence.style.boardHeight; },
                     [](Fence& fence, const PropertyValue& value) {
                         // The two setters lean on each other's current value, so order counts:
                         // raise the height before the offset, and lower the offset before the
                         // height. From height 60 and offset 10, setting height 5 first would stop
                         // at 10.
                         fence.style.boardHeight = std::max(PropertyDetail::AsFloat(value), fence.style.boardOffset);
                     }})
            .Changed(rebuild),
        StyleValue<styleOf, &FenceStyle::boardSpacing>(PropBoardSpacing).Changed(rebuild),
        StyleValue<styleOf, &FenceStyle::boardOffset>(PropBoardOffset)
            .Access({[](Fence& fence) -> PropertyValue { return fence.style.boardOffset; },
                     [](Fence& fence, const PropertyValue& value) {
                         fence.style.boardOffset = std::min(PropertyDetail::AsFloat(value), fence.style.boardHeight);
                     }})
            .Changed(rebuild),
        Property<Fence>().Keys([](Fence& fence, Persist& writer) { fence.outline.Save(writer); },
                               [](Fence& fence, Persist& reader) {
                                   // A refused outline is logged and reading goes on, so the fence
                                   // still gets its other properties.
                                   if (!fence.outline.Load(reader)) {
                                       App::Get().Log(
                                           "Fence::Load: the outline was refused; the fence keeps no points");
                                   }
                               }),
    };
    return s_table;
}

PropertyObject::PanelTitle Fence::GetTitle() { return {PropTitle, TableText(StringId::FenceName, Label)}; }

void Fence::OnLoaded() {
    layout.elevation = ClampRead(layout.elevation, 0.0f, -1.0e6f, 1.0e6f);
    // The style is loaded ahead of the build, which would otherwise use whatever values the fence
    // held before.
    LoadStyle();
    OutlineChanged();
}

void Fence::StaticInit() { BuildDefaultProps(); }
