// The tree designer as a scene object: its parameters as document keys and property rows, the bounds every
// value is held to, drawing with the selection and the triangle count, placement on the terrain, the drags,
// and saving the grown tree as a model file.
#include "objects/landscape/TreeEditor.h"

#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "core/Persist.h"
#include "core/PreviewLibrary.h"
#include "document/FileDialogs.h"
#include "document/ModelLighting.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneQueries.h"
#include "objects/landscape/Accessory.h"
#include "objects/landscape/LandscapeLocal.h"
#include "platform/ResourceIds.h"
#include "platform/system/TextCase.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <type_traits>

using namespace Landscape;

namespace {

// Holds the parameters of a designed tree and has them grown into a model that can be placed,
// dragged, lit and saved. The panel, documents and the Add tool reach the parameters through the
// property table, whose DesignRows setters limit each value and set rebuildPending when it differs
// from the one held. Update or PlaceAt then calls Build. Moving and turning go through
// UpdatePlacement alone, which takes the height from the terrain and rewrites the root matrix.
// SaveModelAs lifts that matrix for the time of the save.
ClassInfoOf<TreeEditor> s_treeEditorClass;

constexpr int SeedMax = 32767;
// The trunk's height and the branches' heights may keep the default of 140 inches, above the rows' 120.
constexpr int HeightLimit = 140;

// Asks in terrain mode with a query height of 0, so the caller's own y plays no part in the
// answer.
float TerrainHeightAt(float x, float z) {
    return SurfaceHeightAt(Vec3(x, 0, z), nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
}

// One bad component rejects the whole vector: (3, NaN, 5) gives the fallback, not a mix of the
// two.
Vec3 FiniteOr(const Vec3& value, const Vec3& fallback) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) ? value : fallback;
}

} // namespace

TreeEditor::TreeEditor(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    // Unlike a text label, the tree both receives light in the lightmap and casts shadows into it.
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
    char name[32];
    std::snprintf(name, sizeof(name), "Tree%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    // The defaults go in through the setters, so the bark and both models are asked for before any
    // row is applied. A file row that later gives the same name finds it already held and skips
    // the lookup.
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

void TreeEditor::StaticInit() { BuildDefaultProps(); }

// Marks no shapes stale, unlike the two setters below, and does not ask for a regrow either: the
// file row that calls it sets rebuildPending.
void TreeEditor::SetTrunkTexture(const std::string& path) { trunkTex = ::GetTexture(path, false); }

void TreeEditor::SetBranchModel(const std::string& path) {
    branchModel = GetModelInstance(path, "");
    // Tells that shapes taken from the former branch model no longer apply. It does not by itself
    // bring a new tree: code that swaps the model outside the file row must set rebuildPending
    // too.
    branchShapesStale = true;
}

void TreeEditor::SetFoliageModel(const std::string& path) {
    foliageModel = GetModelInstance(path, "");
    // The same bargain as for the branch model, with a flag of its own, so that a change of one
    // model does not mark the other's shapes.
    foliageShapesStale = true;
}

// ---- Placement ----

void TreeEditor::UpdatePlacement() {
    if (!model) {
        return;
    }
    // Whatever height the caller left in pos is replaced here, so the tree stands on the terrain
    // after each move, and an upward drag has no lasting effect.
    pos.y = TerrainHeightAt(pos.x, pos.z);
    Matrix m;
    // The turn comes before the move, so the tree spins about its own foot and not about the
    // scene's origin. The angle is in radians, unlike a text label's, which is in degrees.
    m.RotateY(angle);
    m.Translate(pos);
    model->Touch();
    model->GetRoot().SetMatrix(m);
    SetDirty();
}

void TreeEditor::PlaceAt(const Vec3& position) {
    // A position that is not finite leaves the tree where it stands instead of spoiling its
    // matrix.
    pos = FiniteOr(position, pos);
    // The tree does not depend on where it stands: unless a parameter changed, it is only placed again.
    if (rebuildPending != 0) {
        // There is no UpdatePlacement on this path, so bringing the tree to the new pos is left to
        // Build.
        Build();
    } else {
        UpdatePlacement();
    }
}

void TreeEditor::ApplyProps(const Props& table) {
    // Rows are applied in table order and as text. Nothing is grown here: a changed design value
    // only sets rebuildPending, and the next PlaceAt or Update acts on it, so a whole table costs
    // one Build at most.
    for (const Prop& row : table) {
        SetProp(row.id, row.value.c_str(), nullptr);
    }
}

// ---- Drawing and picking ----

void TreeEditor::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    // During a drag, trees outside the selection are drawn as white boxes, which spares drawing
    // their full models in each frame of the drag.
    if (IsDragDrawing() && !IsSelected()) {
        context->DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    model->Draw(*context);
    if (!ShowsSelection(*this)) {
        return;
    }
    model->Submit(*context, RenderContext::White);
    // Reached only when the tree shows its selection; the scene must also count at least one
    // selected object before the number of triangles is put on screen.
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
    // Looked at after the rebuild, so a tree that was regrown and whose terrain changed is set
    // down with its new model. Changed ground only moves the tree and does not regrow it.
    if (IsTerrainChanged()) {
        UpdatePlacement();
    }
}

// Answers every query, whoever sent it, where a text label answers selection rays only.
void TreeEditor::RayPick(RayQuery& query) { PickModel(query, *this, model.Get(), IsSelected()); }

bool TreeEditor::GetScreenRect(Rect& rect) { return model && model->GetScreenRect(&rect); }

// Without a model the box shrinks to the single point pos, so callers still get a place.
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
    // Starts from the drag's origin each time, so repeated calls do not add up. The height in
    // delta is lost again, as UpdatePlacement takes y from the terrain.
    pos = origin + delta;
    UpdatePlacement();
}

void TreeEditor::Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) {
    (void)start;
    pos = TurnAboutVertical(startPos, centre, delta);
    // Taken from the yaw at the start of the drag and in the same sense as the handle; a text
    // label subtracts delta because its matrix turns by minus its angle.
    angle = startYaw + delta;
    UpdatePlacement();
}

void TreeEditor::Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
                       const Vec3& delta) {
    (void)start;
    (void)startScale;
    // Scaling shifts the tree about the centre but does not resize it, since its size comes from
    // the design: with the centre at x 0, a tree at x 10 and a delta.x of 0.5 ends at x 15, as
    // tall as before.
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
    // False stands both for a cancelled dialog and for a failed save; only the failed save shows a
    // message, from SaveModelAs.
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
    // Stays empty when there is no data file system, and the test below then leaves the path as it
    // is.
    const std::string own = files != nullptr ? ToProgramPath(files->GetUserFolder()) : std::string();
    if (!own.empty() && relative.size() > own.size() && relative.starts_with(own)) {
        // Cuts the user folder off the front, so both places give the same kind of path: with a
        // user folder of "u\", "u\data\tree\a.qvm" becomes "data\tree\a.qvm".
        relative.erase(0, own.size());
    }
    constexpr std::string_view DataFolder = "data\\";
    // The path must be relative, start with the data folder in any case of letters and name
    // something inside it. A ".." anywhere refuses it, as "data\..\x" starts well but leads out
    // again; a file name such as "a..b" is refused along with it.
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
        // From here on, target is what gets written, while path stays the user's choice and is
        // used only in the message below.
        DataFileSystem* files = DataFileSystem::Current();
        target = files != nullptr ? files->MakeUserFilePath(dataPath) : std::string();
        // Without a place in the user's folder the save stops with a message; it does not fall
        // back to the chosen path.
        if (target.empty()) {
            App::Get().ErrorBox(StringId::ErrorWriting, path.c_str());
            return false;
        }
    }
    model->Touch();
    ModelNode& root = model->GetRoot();
    // The root matrix carries the tree's place and turn in the scene. It is set to identity for
    // the save, so the file holds the tree unturned at the origin and can be placed anywhere.
    const Matrix placed = root.GetMatrix();
    // Must be read before the matrix changes, as these are the bounds of the tree where it stands.
    const BoundingBox placedBounds = model->GetBounds();
    root.SetMatrix(Matrix::Identity());
    std::string reason;
    const bool written = model->Save(target, &reason);
    // Matrix and bounds are put back before the result is looked at, so a failed save leaves the
    // tree in its place as well.
    root.SetMatrix(placed);
    model->RestoreBounds(placedBounds);
    if (!written) {
        App::Get().ErrorBox(StringId::ErrorWriting, target.c_str(), reason);
        return false;
    }
    // Trees already placed from the file show it as it is now, and the art browser shows the new tree
    // among the others at once, with a preview of it.
    if (!dataPath.empty()) {
        // Uses the data path and not target, since that is the name placed models know the file
        // by. A file saved elsewhere has no such name and skips this step.
        Accessory::ReloadModelFile(dataPath);
        if (PreviewLibrary* previews = App::Get().GetPreviewLibrary()) {
            previews->RemakeObjectPreview(dataPath);
        }
    }
    return true;
}

// ---- Keys and rows ----

// Each value of the design is held to a range wherever it comes from (a document, the panel, the Add
// tool): the row's, or wider where a default lies above the row or a count may be 0. A number that is no
// finite value becomes its default. Only a value other than the one held grows the tree again, so a tool
// that applies its table on every mouse move does not regrow it.
struct TreeEditor::DesignRows {
    // Field is a member of TreeDesign, and its type decides how the given value is read and how
    // the limits are compared. HeightLimit and the other held ranges arrive as Low and High.
    template <auto Field, int Low, int High> static void Hold(TreeEditor& tree, const PropertyValue& given) {
        using Type = typename PropertyDetail::MemberOf<decltype(Field)>::Type;
        Type value = PropertyDetail::As<Type>(given);
        if constexpr (std::is_floating_point_v<Type>) {
            // Must come before the clamp: NaN compares false with both limits and would pass
            // through it. It would then also differ from any held value, itself included, and ask
            // for a regrow at each call.
            if (!std::isfinite(value)) {
                value = TreeDesign().*Field;
            }
        }
        // With limits of 1 and 140, as for the trunk's height, 200 becomes 140 and 130 stays,
        // although the row itself offers no more than 120.
        value = std::clamp(value, Type(Low), Type(High));
        // Compared after the clamp, so giving 200 again to a field already held at 140 changes
        // nothing and grows nothing.
        if (value != tree.design.*Field) {
            tree.design.*Field = value;
            tree.rebuildPending = 1;
        }
    }

    // A number or count whose row offers Low to High and which is held to HoldLow to HoldHigh.
    template <auto Field, int Low, int High, int HoldLow = Low, int HoldHigh = High>
    static Property<TreeEditor> Value(int32_t id, const char* key, const char* label, UnitKind unit = UnitKind::Number,
                                      int32_t precision = 0) {
        using Type = typename PropertyDetail::MemberOf<decltype(Field)>::Type;
        PropertyAccess<TreeEditor> access;
        access.get = [](TreeEditor& tree) -> PropertyValue { return tree.design.*Field; };
        // The setter gets the held range, while the row below shows Low to High; the two are the
        // same unless the caller names wider limits.
        access.set = &Hold<Field, HoldLow, HoldHigh>;
        // Read from a fresh TreeDesign, so the row, the reading of keys and Hold share one
        // default, which is changed in that struct alone.
        const Type fallback = TreeDesign().*Field;
        Property<TreeEditor> entry = Property<TreeEditor>(id).Key(key).AddValue(fallback).Access(access);
        // Unit, precision and the reading of non-finite numbers matter to floating-point fields
        // only; a whole-number field ignores the unit and precision it is given.
        if constexpr (std::is_floating_point_v<Type>) {
            return entry.Row(NumberRow(unit, precision, float(Low), float(High), label)).NonFiniteReadsAs(fallback);
        } else {
            return entry.Row(WholeNumberRow(Low, High, label));
        }
    }

    // A file row: the resource's name, looked up again only when another name is given.
    template <auto Held, void (TreeEditor::*Take)(const std::string&)>
    static Property<TreeEditor> File(int32_t id, const char* key, PropType type, const char* label, const char* folder,
                                     const char* defaultPath) {
        PropertyAccess<TreeEditor> access;
        access.get = [](TreeEditor& tree) -> PropertyValue {
            const auto& held = tree.*Held;
            // An empty name stands for a resource that is not held.
            return held ? held->GetName() : std::string();
        };
        access.set = [](TreeEditor& tree, const PropertyValue& given) {
            const std::string path = PropertyDetail::TextOf(given);
            const auto& held = tree.*Held;
            // Names are compared without regard to case, so the same file spelled differently is
            // not looked up again. When nothing is held, any given name is tried.
            if (!held || !EqualNoCase(held->GetName(), path)) {
                (tree.*Take)(path);
                // The setter behind Take only swaps the resource, so the request to grow the tree
                // from it is made here.
                tree.rebuildPending = 1;
            }
        };
        return Property<TreeEditor>(id)
            .Key(key)
            .Row(ArtRow(type, label, folder))
            .AddValue(std::string(defaultPath))
            .Access(access);
    }
};

const PropertyTable<TreeEditor>& TreeEditor::GetPropertyTable() {
    using Rows = DesignRows;
    using D = TreeDesign;
    constexpr UnitKind Length = UnitKind::Length;
    constexpr UnitKind Angle = UnitKind::Angle;
    constexpr UnitKind Number = UnitKind::Number;
    // Built once and shared by all trees. Pos and Angle have keys but no id or row, so documents
    // keep them and the panel does not show them; the Save button has a row but no key. Where a
    // Value entry names four limits or three, the later ones are the held range: NumBranches
    // offers 1 to 60 but keeps a 0 from a document.
    static const PropertyTable<TreeEditor> s_table{
        Property<TreeEditor>().Keys([](TreeEditor& tree, Persist& writer) { writer.WriteVec3("Pos", tree.pos); },
                                    [](TreeEditor& tree, Persist& reader) {
                                        Vec3 loaded;
                                        reader.ReadVec3("Pos", loaded, Vec3());
                                        // A position with a component that is not finite is read
                                        // as the origin as a whole, the same place a missing "Pos"
                                        // gives.
                                        tree.pos = FiniteOr(loaded, Vec3());
                                    }),
        Property<TreeEditor>().Key("Angle").AddValue(0.0f).Access(Member<&TreeEditor::angle>()),

        Property<TreeEditor>(PropTrunkSection).Row(PlainRow(PropType::PropGroup, "Trunk")),
        Rows::File<&TreeEditor::trunkTex, &TreeEditor::SetTrunkTexture>(PropTrunkTex, "TrunkTex", PropType::PropTexture,
                                                                        "Material", BarkFolder, DefaultBark),
        Rows::Value<&D::trunkHeight, 1, 120, 1, HeightLimit>(PropTrunkHeight, "TrunkHeight", "Height", Length),
        Rows::Value<&D::trunkTopDiam, 1, 36>(PropTrunkTopDiam, "TrunkTopDiam", "Top diameter", Length),
        Rows::Value<&D::trunkBotDiam, 1, 36>(PropTrunkBotDiam, "TrunkBotDiam", "Bottom diameter", Length),
        Rows::Value<&D::trunkCurveFactor, 0, 100>(PropTrunkCurveFactor, "TrunkCurveFactor", "Curve factor", Number),
        Rows::Value<&D::trunkNumSegs, 1, 60>(PropTrunkNumSegs, "TrunkNumSegs", "# segments"),
        Rows::Value<&D::trunkNumSides, 3, 24>(PropTrunkNumSides, "TrunkNumSides", "# sides"),
        Rows::Value<&D::trunkSeed, 0, SeedMax>(PropTrunkSeed, "TrunkSeed", "Random seed"),

        Property<TreeEditor>(PropBranchSection).Row(PlainRow(PropType::PropGroup, "Branches")),
        Rows::File<&TreeEditor::branchModel, &TreeEditor::SetBranchModel>(
            PropBranchModel, "BranchModel", PropType::PropModel, "Model", BranchFolder, DefaultBranchModel),
        Rows::Value<&D::numBranches, 1, 60, 0>(PropNumBranches, "NumBranches", "# branches"),
        Rows::Value<&D::branchStartHeight, 0, 120, 0, HeightLimit>(PropBranchStartHeight, "BranchStartHeight",
                                                                   "Start height", Length),
        Rows::Value<&D::branchEndHeight, 0, 120, 0, HeightLimit>(PropBranchEndHeight, "BranchEndHeight", "End height",
                                                                 Length),
        Rows::Value<&D::branchSpacingDist, 0, 24>(PropBranchSpacingDist, "BranchSpacingDist", "Spacing distance",
                                                  Length, 1),
        Rows::Value<&D::branchSpacingAngle, 0, 180>(PropBranchSpacingAngle, "BranchSpacingAngle", "Spacing angle",
                                                    Angle),
        Rows::Value<&D::branchMinScaleTop, 10, 200>(PropBranchMinScaleTop, "BranchMinScaleTop", "Min scale top",
                                                    Number),
        Rows::Value<&D::branchMaxScaleTop, 10, 200>(PropBranchMaxScaleTop, "BranchMaxScaleTop", "Max scale top",
                                                    Number),
        Rows::Value<&D::branchMinScaleBottom, 10, 200>(PropBranchMinScaleBottom, "BranchMinScaleBottom",
                                                       "Min scale bottom", Number),
        Rows::Value<&D::branchMaxScaleBottom, 10, 200>(PropBranchMaxScaleBottom, "BranchMaxScaleBottom",
                                                       "Max scale bottom", Number),
        Rows::Value<&D::branchMinTiltTop, -80, 80>(PropBranchMinTiltTop, "BranchMinTiltTop", "Min tilt top", Angle),
        Rows::Value<&D::branchMaxTiltTop, -80, 80>(PropBranchMaxTiltTop, "BranchMaxTiltTop", "Max tilt top", Angle),
        Rows::Value<&D::branchMinTiltBottom, -80, 80>(PropBranchMinTiltBottom, "BranchMinTiltBottom", "Min tilt bottom",
                                                      Angle),
        Rows::Value<&D::branchMaxTiltBottom, -80, 80>(PropBranchMaxTiltBottom, "BranchMaxTiltBottom", "Max tilt bottom",
                                                      Angle),
        Rows::Value<&D::branchMinRollTop, 0, 360>(PropBranchMinRollTop, "BranchMinRollTop", "Min roll top", Angle),
        Rows::Value<&D::branchMaxRollTop, 0, 360>(PropBranchMaxRollTop, "BranchMaxRollTop", "Max roll top", Angle),
        Rows::Value<&D::branchMinRollBottom, 0, 360>(PropBranchMinRollBottom, "BranchMinRollBottom", "Min roll bottom",
                                                     Angle),
        Rows::Value<&D::branchMaxRollBottom, 0, 360>(PropBranchMaxRollBottom, "BranchMaxRollBottom", "Max roll bottom",
                                                     Angle),
        Rows::Value<&D::branchSeed, 0, SeedMax>(PropBranchSeed, "BranchSeed", "Random seed"),

        Property<TreeEditor>(PropFoliageSection).Row(PlainRow(PropType::PropGroup, "Foliage")),
        Rows::File<&TreeEditor::foliageModel, &TreeEditor::SetFoliageModel>(
            PropFoliageModel, "FoliageModel", PropType::PropModel, "Model", FoliageFolder, DefaultFoliageModel),
        Rows::Value<&D::foliageMinTop, 0, 99>(PropFoliageMinTop, "FoliageMinTop", "Min foliage top"),
        Rows::Value<&D::foliageMaxTop, 0, 99>(PropFoliageMaxTop, "FoliageMaxTop", "Max foliage top"),
        Rows::Value<&D::foliageMinBottom, 0, 99>(PropFoliageMinBottom, "FoliageMinBottom", "Min foliage bottom"),
        Rows::Value<&D::foliageMaxBottom, 0, 99>(PropFoliageMaxBottom, "FoliageMaxBottom", "Max foliage bottom"),
        Rows::Value<&D::foliageMinTiltTop, -80, 80>(PropFoliageMinTiltTop, "FoliageMinTiltTop", "Min tilt top", Angle),
        Rows::Value<&D::foliageMaxTiltTop, -80, 80>(PropFoliageMaxTiltTop, "FoliageMaxTiltTop", "Max tilt top", Angle),
        Rows::Value<&D::foliageMinTiltBottom, -80, 80>(PropFoliageMinTiltBottom, "FoliageMinTiltBottom",
                                                       "Min tilt bottom", Angle),
        Rows::Value<&D::foliageMaxTiltBottom, -80, 80>(PropFoliageMaxTiltBottom, "FoliageMaxTiltBottom",
                                                       "Max tilt bottom", Angle),
        Rows::Value<&D::foliageMinRollTop, 0, 360>(PropFoliageMinRollTop, "FoliageMinRollTop", "Min roll top", Angle),
        Rows::Value<&D::foliageMaxRollTop, 0, 360>(PropFoliageMaxRollTop, "FoliageMaxRollTop", "Max roll top", Angle),
        Rows::Value<&D::foliageMinRollBottom, 0, 360>(PropFoliageMinRollBottom, "FoliageMinRollBottom",
                                                      "Min roll bottom", Angle),
        Rows::Value<&D::foliageMaxRollBottom, 0, 360>(PropFoliageMaxRollBottom, "FoliageMaxRollBottom",
                                                      "Max roll bottom", Angle),
        Rows::Value<&D::foliageSeed, 0, SeedMax>(PropFoliageSeed, "FoliageSeed", "Random seed"),

        Property<TreeEditor>(PropSave)
            .Row(PlainRow(PropType::PropButton, "Save..."))
            .Flags(PropertyFlags::NotInAddTable),
    };
    return s_table;
}
