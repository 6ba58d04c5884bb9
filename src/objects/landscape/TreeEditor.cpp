// The tree designer as a scene object: its parameters as document keys and property rows, the bounds every
// value is held to, drawing with the selection and the triangle count, placement on the terrain, the drags,
// and saving the grown tree as a model file.
#include "objects/landscape/TreeEditor.h"

#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "core/Persist.h"
#include "core/PreviewLibrary.h"
#include "document/DefaultPropTables.h"
#include "document/FileDialogs.h"
#include "document/ModelLighting.h"
#include "document/PanelHooks.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneQueries.h"
#include "objects/landscape/Accessory.h"
#include "objects/landscape/LandscapeLocal.h"
#include "platform/TextCase.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>

using namespace Landscape;

namespace {

ClassInfoOf<TreeEditor> s_treeEditorClass;

enum class ValueKind { Float, Int, Texture, Model };

// One parameter: its row id, document key and label, its kind and display, the range its row offers and
// the range a value is held to (wider than the row's where a default lies above it or a count may be 0),
// and its field.
struct ValueRow {
    int32_t id;
    const char* key;
    const char* label;
    ValueKind kind;
    UnitKind unit = UnitKind::Number;
    int32_t precision = 0;
    float rowMin = 0.0f;
    float rowMax = 0.0f;
    float boundMin = 0.0f;
    float boundMax = 0.0f;
    float TreeDesign::*floatField = nullptr;
    int32_t TreeDesign::*intField = nullptr;
};

constexpr float SeedMax = 32767.0f;
// The trunk's height and the branches' heights may keep the default of 140 inches, above the rows' 120.
constexpr float HeightLimit = 140.0f;

constexpr ValueRow FloatRow(int32_t id, const char* key, const char* label, UnitKind unit, float lo, float hi,
                            float TreeDesign::*field, float boundMax = -1.0f, int32_t precision = 0) {
    return {id,    key,    label, ValueKind::Float, unit, precision, lo, hi, lo, boundMax < 0.0f ? hi : boundMax,
            field, nullptr};
}

constexpr ValueRow IntRow(int32_t id, const char* key, const char* label, float lo, float hi,
                          int32_t TreeDesign::*field, float boundMin = -1.0f) {
    return {id, key,     label, ValueKind::Int, UnitKind::Number, 0, lo, hi, boundMin < 0.0f ? lo : boundMin,
            hi, nullptr, field};
}

constexpr ValueRow FileRow(int32_t id, const char* key, const char* label, ValueKind kind) {
    return {id, key, label, kind};
}

using D = TreeDesign;
constexpr UnitKind Length = UnitKind::Length;
constexpr UnitKind Angle = UnitKind::Angle;
constexpr UnitKind Number = UnitKind::Number;

// Every parameter in the order of the document block and of the rows.
constexpr ValueRow s_rows[] = {
    FileRow(TreeEditor::PropTrunkTex, "TrunkTex", "Material", ValueKind::Texture),
    FloatRow(TreeEditor::PropTrunkHeight, "TrunkHeight", "Height", Length, 1, 120, &D::trunkHeight, HeightLimit),
    FloatRow(6, "TrunkTopDiam", "Top diameter", Length, 1, 36, &D::trunkTopDiam),
    FloatRow(7, "TrunkBotDiam", "Bottom diameter", Length, 1, 36, &D::trunkBotDiam),
    FloatRow(8, "TrunkCurveFactor", "Curve factor", Number, 0, 100, &D::trunkCurveFactor),
    IntRow(9, "TrunkNumSegs", "# segments", 1, 60, &D::trunkNumSegs),
    IntRow(10, "TrunkNumSides", "# sides", 3, 24, &D::trunkNumSides),
    IntRow(11, "TrunkSeed", "Random seed", 0, SeedMax, &D::trunkSeed),
    FileRow(TreeEditor::PropBranchModel, "BranchModel", "Model", ValueKind::Model),
    IntRow(TreeEditor::PropNumBranches, "NumBranches", "# branches", 1, 60, &D::numBranches, 0),
    FloatRow(15, "BranchStartHeight", "Start height", Length, 0, 120, &D::branchStartHeight, HeightLimit),
    FloatRow(TreeEditor::PropBranchEndHeight, "BranchEndHeight", "End height", Length, 0, 120, &D::branchEndHeight,
             HeightLimit),
    FloatRow(17, "BranchSpacingDist", "Spacing distance", Length, 0, 24, &D::branchSpacingDist, -1.0f, 1),
    FloatRow(18, "BranchSpacingAngle", "Spacing angle", Angle, 0, 180, &D::branchSpacingAngle),
    FloatRow(19, "BranchMinScaleTop", "Min scale top", Number, 10, 200, &D::branchMinScaleTop),
    FloatRow(20, "BranchMaxScaleTop", "Max scale top", Number, 10, 200, &D::branchMaxScaleTop),
    FloatRow(21, "BranchMinScaleBottom", "Min scale bottom", Number, 10, 200, &D::branchMinScaleBottom),
    FloatRow(22, "BranchMaxScaleBottom", "Max scale bottom", Number, 10, 200, &D::branchMaxScaleBottom),
    FloatRow(23, "BranchMinTiltTop", "Min tilt top", Angle, -80, 80, &D::branchMinTiltTop),
    FloatRow(24, "BranchMaxTiltTop", "Max tilt top", Angle, -80, 80, &D::branchMaxTiltTop),
    FloatRow(25, "BranchMinTiltBottom", "Min tilt bottom", Angle, -80, 80, &D::branchMinTiltBottom),
    FloatRow(26, "BranchMaxTiltBottom", "Max tilt bottom", Angle, -80, 80, &D::branchMaxTiltBottom),
    FloatRow(27, "BranchMinRollTop", "Min roll top", Angle, 0, 360, &D::branchMinRollTop),
    FloatRow(28, "BranchMaxRollTop", "Max roll top", Angle, 0, 360, &D::branchMaxRollTop),
    FloatRow(29, "BranchMinRollBottom", "Min roll bottom", Angle, 0, 360, &D::branchMinRollBottom),
    FloatRow(30, "BranchMaxRollBottom", "Max roll bottom", Angle, 0, 360, &D::branchMaxRollBottom),
    IntRow(31, "BranchSeed", "Random seed", 0, SeedMax, &D::branchSeed),
    FileRow(TreeEditor::PropFoliageModel, "FoliageModel", "Model", ValueKind::Model),
    IntRow(34, "FoliageMinTop", "Min foliage top", 0, 99, &D::foliageMinTop),
    IntRow(35, "FoliageMaxTop", "Max foliage top", 0, 99, &D::foliageMaxTop),
    IntRow(36, "FoliageMinBottom", "Min foliage bottom", 0, 99, &D::foliageMinBottom),
    IntRow(37, "FoliageMaxBottom", "Max foliage bottom", 0, 99, &D::foliageMaxBottom),
    FloatRow(38, "FoliageMinTiltTop", "Min tilt top", Angle, -80, 80, &D::foliageMinTiltTop),
    FloatRow(39, "FoliageMaxTiltTop", "Max tilt top", Angle, -80, 80, &D::foliageMaxTiltTop),
    FloatRow(40, "FoliageMinTiltBottom", "Min tilt bottom", Angle, -80, 80, &D::foliageMinTiltBottom),
    FloatRow(41, "FoliageMaxTiltBottom", "Max tilt bottom", Angle, -80, 80, &D::foliageMaxTiltBottom),
    FloatRow(42, "FoliageMinRollTop", "Min roll top", Angle, 0, 360, &D::foliageMinRollTop),
    FloatRow(43, "FoliageMaxRollTop", "Max roll top", Angle, 0, 360, &D::foliageMaxRollTop),
    FloatRow(44, "FoliageMinRollBottom", "Min roll bottom", Angle, 0, 360, &D::foliageMinRollBottom),
    FloatRow(45, "FoliageMaxRollBottom", "Max roll bottom", Angle, 0, 360, &D::foliageMaxRollBottom),
    IntRow(46, "FoliageSeed", "Random seed", 0, SeedMax, &D::foliageSeed),
};

const ValueRow* FindRow(int32_t id) {
    for (const ValueRow& row : s_rows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// The sections open before these rows.
const char* SectionBefore(int32_t id) {
    switch (id) {
    case TreeEditor::PropTrunkTex:
        return "Trunk";
    case TreeEditor::PropBranchModel:
        return "Branches";
    case TreeEditor::PropFoliageModel:
        return "Foliage";
    default:
        return nullptr;
    }
}

int32_t SectionId(int32_t id) { return id - 1; }

float BoundFloat(const ValueRow& row, float value) {
    if (!std::isfinite(value)) {
        value = TreeDesign().*row.floatField;
    }
    return std::clamp(value, row.boundMin, row.boundMax);
}

int32_t BoundInt(const ValueRow& row, int32_t value) {
    return std::clamp(value, int32_t(row.boundMin), int32_t(row.boundMax));
}

float TerrainHeightAt(float x, float z) {
    return SurfaceHeightAt(Vec3(x, 0, z), nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
}

Vec3 FiniteOr(const Vec3& value, const Vec3& fallback) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) ? value : fallback;
}

bool SaveTreeModel(Object* object) {
    auto* tree = dynamic_cast<TreeEditor*>(object);
    return tree != nullptr && tree->SaveModel();
}

} // namespace

TreeDesign TreeDesign::Bounded() const {
    TreeDesign out = *this;
    for (const ValueRow& row : s_rows) {
        if (row.floatField != nullptr) {
            out.*row.floatField = BoundFloat(row, out.*row.floatField);
        } else if (row.intField != nullptr) {
            out.*row.intField = BoundInt(row, out.*row.intField);
        }
    }
    return out;
}

TreeEditor::TreeEditor(int32_t index, uint32_t magic) : Object(index, magic) {
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
    char name[32];
    std::snprintf(name, sizeof(name), "Tree%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    SetTrunkTexture(DefaultBark);
    SetBranchModel(DefaultBranchModel);
    SetFoliageModel(DefaultFoliageModel);
}

TreeEditor::~TreeEditor() {
    trunkTex.Release();
    branchModel.Release();
    foliageModel.Release();
    model.Release();
}

ClassInfo& TreeEditor::GetClassInfo() { return s_treeEditorClass; }

void TreeEditor::StaticInit() {
    BuildDefaultProps();
    GetPanelHooks().saveTreeModel = &SaveTreeModel;
}

void TreeEditor::SetTrunkTexture(const std::string& path) { trunkTex = ::GetTexture(path, false); }

void TreeEditor::SetBranchModel(const std::string& path) {
    branchModel = GetModelInstance(path, "");
    branchShapesStale = true;
}

void TreeEditor::SetFoliageModel(const std::string& path) {
    foliageModel = GetModelInstance(path, "");
    foliageShapesStale = true;
}

// ---- Placement ----

void TreeEditor::UpdatePlacement() {
    if (!model) {
        return;
    }
    pos.y = TerrainHeightAt(pos.x, pos.z);
    Matrix m;
    m.RotateY(angle);
    m.Translate(pos);
    model->Touch();
    model->GetRoot().SetMatrix(m);
    SetDirty();
}

void TreeEditor::PlaceAt(const Vec3& position) {
    pos = FiniteOr(position, pos);
    // The tree does not depend on where it stands: unless a parameter changed, it is only placed again.
    if (rebuildPending != 0) {
        Build();
    } else {
        UpdatePlacement();
    }
}

void TreeEditor::ApplyProps(const Props& table) {
    for (const ValueRow& row : s_rows) {
        bool found = false;
        const std::string value = table.GetString(row.id, "", &found);
        if (found) {
            SetProp(row.id, value.c_str(), nullptr);
        }
    }
}

// ---- Drawing and picking ----

void TreeEditor::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    if (IsDragDrawing() && !IsSelected()) {
        context->DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    model->Draw(*context);
    if (!ShowsSelection(*this)) {
        return;
    }
    model->Submit(*context, RenderContext::White);
    if (Scene* scene = Scene::Get(); scene != nullptr && scene->CountSelected(false) > 0) {
        char text[64];
        std::snprintf(text, sizeof(text), TriangleCountFormat, triangleCount);
        // Queued for the end of the frame: the hardware device writes the overlay into the frame it reads
        // back, which text drawn in the middle of the scene would not survive.
        if (Device* device = Device::GetCurrent()) {
            device->AddOverlayText(20, 20, text, RenderContext::White);
        }
    }
}

void TreeEditor::Update() {
    if (rebuildPending != 0) {
        Build();
    }
    if (IsTerrainChanged()) {
        UpdatePlacement();
    }
}

void TreeEditor::RayPick(RayQuery& query) { PickModel(query, *this, model.Get(), IsSelected()); }

bool TreeEditor::GetScreenRect(Rect& rect) { return model && model->GetScreenRect(&rect); }

BoundingBox TreeEditor::GetBounds() { return model ? model->GetBounds() : BoundingBox(pos, pos); }

void TreeEditor::Light(LightmapContext* context) { LightObjectModel(context, model.Get()); }

void TreeEditor::ClearLighting() {
    if (model) {
        model->ClearLighting();
    }
}

// ---- Transform drags ----

Vec3& TreeEditor::GetPosition(Vec3& out) {
    out = pos;
    return out;
}

void TreeEditor::Move(const Matrix& start, const Vec3& origin, const Vec3& delta) {
    (void)start;
    pos = origin + delta;
    UpdatePlacement();
}

void TreeEditor::Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) {
    (void)start;
    pos = TurnAboutVertical(startPos, centre, delta);
    angle = startYaw + delta;
    UpdatePlacement();
}

void TreeEditor::Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
                       const Vec3& delta) {
    (void)start;
    (void)startScale;
    pos = ScaleAbout(startPos, centre, Vec3(1, 1, 1) + delta);
    UpdatePlacement();
}

Matrix TreeEditor::GetTransform() {
    if (!model) {
        return Matrix::Identity();
    }
    model->Touch();
    return model->GetRoot().GetMatrix();
}

// ---- Saving ----

bool TreeEditor::SaveModel() {
    std::string path;
    if (!ModelFileDialog(path)) {
        return false;
    }
    return SaveModelAs(path);
}

namespace {

// The data path ("data\...") of a file chosen under the data folder of the install folder or of the
// user's own data, or empty for a file elsewhere.
std::string DataPathOf(const std::string& chosen) {
    std::string relative = MakeRelativePath(chosen);
    const DataFileSystem* files = DataFileSystem::Current();
    const std::string own = files != nullptr ? ToProgramPath(files->GetUserFolder()) : std::string();
    if (!own.empty() && relative.size() > own.size() && relative.starts_with(own)) {
        relative.erase(0, own.size());
    }
    constexpr std::string_view DataFolder = "data\\";
    if (IsAbsolutePath(relative) || relative.size() <= DataFolder.size() ||
        !Platform::EqualNoCase(std::string_view(relative).substr(0, DataFolder.size()), DataFolder) ||
        relative.find("..") != std::string::npos) {
        return {};
    }
    return relative;
}

} // namespace

bool TreeEditor::SaveModelAs(const std::string& path) {
    if (!model) {
        return false;
    }
    // A tree saved among the program's data goes to the user's own data folder at the same data path: the
    // installed data may not be written, and the program finds the user's file first by that path.
    const std::string dataPath = DataPathOf(path);
    std::string target = path;
    if (!dataPath.empty()) {
        DataFileSystem* files = DataFileSystem::Current();
        target = files != nullptr ? files->MakeUserFilePath(dataPath) : std::string();
        if (target.empty()) {
            App::Get().ErrorBox(WriteErrorString, path.c_str());
            return false;
        }
    }
    model->Touch();
    ModelNode& root = model->GetRoot();
    const Matrix placed = root.GetMatrix();
    const BoundingBox placedBounds = model->GetBounds();
    root.SetMatrix(Matrix::Identity());
    std::string reason;
    const bool written = model->Save(target, &reason);
    root.SetMatrix(placed);
    model->RestoreBounds(placedBounds);
    if (!written) {
        App::Get().ErrorBox(WriteErrorString, target.c_str(), reason);
        return false;
    }
    // Trees already placed from the file show it as it is now, and the art browser shows the new tree
    // among the others at once, with a preview of it.
    if (!dataPath.empty()) {
        Accessory::ReloadModelFile(dataPath);
        if (PreviewLibrary* previews = App::Get().GetPreviewLibrary()) {
            previews->RemakeObjectPreview(dataPath);
        }
    }
    return true;
}

// ---- Document keys ----

void TreeEditor::Save(Persist* writer) {
    Object::Save(writer);
    writer->WriteVec3("Pos", pos);
    writer->WriteFloat("Angle", angle);
    for (const ValueRow& row : s_rows) {
        std::string text;
        GetPropText(row.id, text, nullptr);
        // A file name read from a document may be as long as a line holds; it is cut as every string is.
        writer->WriteString(row.key, text);
    }
}

void TreeEditor::Load(Persist* reader) {
    Object::Load(reader);
    Vec3 loadedPos;
    float loadedAngle = 0.0f;
    reader->ReadVec3("Pos", loadedPos, Vec3());
    reader->ReadFloat("Angle", loadedAngle, 0.0f);
    pos = FiniteOr(loadedPos, Vec3());
    angle = std::isfinite(loadedAngle) ? loadedAngle : 0.0f;
    std::string texture;
    std::string branches;
    std::string foliage;
    const TreeDesign defaults;
    for (const ValueRow& row : s_rows) {
        switch (row.kind) {
        case ValueKind::Float:
            // A missing value reads as 0, one that is not finite as the design's default.
            reader->ReadFloat(row.key, design.*row.floatField, 0.0f, defaults.*row.floatField);
            break;
        case ValueKind::Int:
            reader->ReadInt(row.key, design.*row.intField, 0);
            break;
        case ValueKind::Texture:
            reader->ReadString(row.key, texture, "");
            break;
        case ValueKind::Model:
            reader->ReadString(row.key, row.id == PropBranchModel ? branches : foliage, "");
            break;
        }
    }
    design = design.Bounded();
    SetTrunkTexture(texture);
    SetBranchModel(branches);
    SetFoliageModel(foliage);
    Build();
}

// ---- Properties ----

void TreeEditor::SetProp(int32_t id, const char* text, const Blob* blob) {
    (void)blob;
    const ValueRow* row = FindRow(id);
    if (row == nullptr) {
        return;
    }
    const std::string value = text != nullptr ? text : "";
    bool changed = false;
    switch (row->kind) {
    case ValueKind::Float: {
        const float wanted = BoundFloat(*row, ParseFloat(value));
        changed = wanted != design.*row->floatField;
        design.*row->floatField = wanted;
        break;
    }
    case ValueKind::Int: {
        const int32_t wanted = BoundInt(*row, ParseInt(value));
        changed = wanted != design.*row->intField;
        design.*row->intField = wanted;
        break;
    }
    case ValueKind::Texture:
        // Asking again for the file shown changes nothing, so a tool that applies its table on every
        // mouse move neither reloads the bark nor regrows the tree.
        changed = !trunkTex || !EqualNoCase(trunkTex->GetName(), value);
        if (changed) {
            SetTrunkTexture(value);
        }
        break;
    case ValueKind::Model: {
        ResourceRef<Model>& current = id == PropBranchModel ? branchModel : foliageModel;
        changed = !current || !EqualNoCase(current->GetName(), value);
        if (changed) {
            if (id == PropBranchModel) {
                SetBranchModel(value);
            } else {
                SetFoliageModel(value);
            }
        }
        break;
    }
    }
    if (changed) {
        rebuildPending = 1;
    }
}

void TreeEditor::GetPropText(int32_t id, std::string& text, Blob* blob) {
    (void)blob;
    const ValueRow* row = FindRow(id);
    if (row == nullptr) {
        return;
    }
    switch (row->kind) {
    case ValueKind::Float:
        text = FormatFloat(design.*row->floatField);
        break;
    case ValueKind::Int:
        text = FormatInt(design.*row->intField);
        break;
    case ValueKind::Texture:
        text = trunkTex ? trunkTex->GetName() : std::string();
        break;
    case ValueKind::Model: {
        const ResourceRef<Model>& current = id == PropBranchModel ? branchModel : foliageModel;
        text = current ? current->GetName() : std::string();
        break;
    }
    }
}

namespace {

// The row of a parameter showing the value text.
Prop ValueProp(const ValueRow& row, const std::string& value) {
    switch (row.kind) {
    case ValueKind::Float: {
        Prop prop = MakeFloatProp(row.id, row.unit, 0.0f, row.precision, row.rowMin, row.rowMax, row.label, row.rowMin,
                                  row.rowMax);
        prop.value = value;
        return prop;
    }
    case ValueKind::Int: {
        Prop prop = MakeIntRangeProp(row.id, 0, int32_t(row.rowMin), int32_t(row.rowMax), row.label,
                                     int32_t(row.rowMin), int32_t(row.rowMax));
        prop.value = value;
        return prop;
    }
    case ValueKind::Texture:
        return Prop(row.id, value, PropType::PropTexture, row.label, TreeEditor::BarkFolder);
    case ValueKind::Model:
        return Prop(row.id, value, PropType::PropModel, row.label,
                    row.id == TreeEditor::PropBranchModel ? TreeEditor::BranchFolder : TreeEditor::FoliageFolder);
    }
    return {};
}

// The sections and the parameters, each with the text the source gives it.
template <class ValueOf> void AddValueRows(Props& list, ValueOf valueOf) {
    for (const ValueRow& row : s_rows) {
        if (const char* section = SectionBefore(row.id)) {
            list.Add(Prop(SectionId(row.id), section, PropType::PropGroup));
        }
        list.Add(ValueProp(row, valueOf(row)));
    }
}

std::string DefaultText(const ValueRow& row) {
    const TreeDesign defaults;
    switch (row.kind) {
    case ValueKind::Float:
        return FormatFloat(defaults.*row.floatField);
    case ValueKind::Int:
        return FormatInt(defaults.*row.intField);
    case ValueKind::Texture:
        return TreeEditor::DefaultBark;
    case ValueKind::Model:
        return row.id == TreeEditor::PropBranchModel ? TreeEditor::DefaultBranchModel : TreeEditor::DefaultFoliageModel;
    }
    return {};
}

} // namespace

void TreeEditor::GetProps(Props& list) {
    if (list.IsEmpty()) {
        list.Add(Prop(2, EditTitle(Label), PropType::PropTitle));
    }
    AddValueRows(list, [this](const ValueRow& row) {
        std::string text;
        GetPropText(row.id, text, nullptr);
        return text;
    });
    list.Add(Prop(PropSave, "Save...", PropType::PropButton));
}

Props& TreeEditor::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void TreeEditor::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!BeginAddTable(table, Label)) {
        return;
    }
    AddValueRows(table, DefaultText);
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
