// Fences: posts, rails and boards along a line drawn on the ground, all copies of four small part models
// placed and stretched to size. What a fence looks like (post height and spacing, the shape, size and
// spacing of its boards, its rails and caps) comes from a fence style: a small text file of the style's
// keys under "data\deck_fence\fence_style\". The fence keeps only the name of its style file, its texture,
// its elevation and two flags; it reads the style again whenever it is loaded or its style changes, and it
// writes its current settings as a new style file into the user's own data folder when asked.
//
// Style files are outside input that users save and share: every value is held within its limits as it is
// read, and the build never loops or grows without bound whatever the values are.
#pragma once

#include "core/Forward.h"
#include "core/Resource.h"
#include "document/ControlPointOutline.h"
#include "document/PropertyObject.h"
#include "geometry/Matrix.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <string>
#include <vector>

// The style of a fence: the values a style file holds, in the order it holds them.
struct FenceStyle {
    float postHeight = 72.0f;
    float boardWidth = 6.0f;
    // Never below the board offset, and the offset never above it.
    float boardHeight = 72.0f;
    float boardSpacing = 1.0f;
    float boardOffset = 0.0f;
    float postSpacing = 96.0f;
    // Never above half of what the rails leave of the post.
    float railOffset = 8.0f;
    int32_t railStyle = 0;
    int32_t boardStyle = 0;
    int32_t capStyle = 1;
    int32_t numRails = 2;
};

// The values a build needs besides the style.
struct FenceLayout {
    float elevation = 0.0f;
    bool stepped = false;
    bool switchSides = false;
};

// The part models of a build; the cap may be missing.
struct FenceParts {
    Model* board = nullptr;
    Model* cap = nullptr;
    Model* post = nullptr;
    Model* rail = nullptr;
};

// One section of a fence from one post to the next: start and end on the ground, and the level of a stepped
// section (the start's height otherwise).
struct FenceSection {
    Vec3 start;
    Vec3 end;
    float height = 0.0f;
};

namespace FenceLimits {
// A post spacing of this or less is no spacing: such a fence is built with the default spacing.
constexpr float MinPostSpacing = 8.0f;
constexpr float DefaultPostSpacing = 96.0f;
constexpr int32_t MaxRails = 32;
constexpr int32_t MaxBoardsPerSection = 1024;
constexpr int32_t MaxBoardsPerFence = 16384;
// No fence of a garden needs more sections than this: 1,024 sections of 8 feet run for a mile and a half,
// nine times round the whole ground. A line that would need more (a point miles away in a damaged
// document) is cut short there, so that the fence is built, drawn and picked in a moment instead of
// minutes of work and hundreds of megabytes of sections beyond the ground.
constexpr int32_t MaxSections = 1024;
} // namespace FenceLimits

// The sections of a fence along the world points: no longer than the post spacing, none shorter than 8 in
// plan; a closed fence runs from its last point back to the first.
void BuildFenceSections(const std::vector<Vec3>& points, std::vector<FenceSection>& sections, float postSpacing,
                        bool stepped, bool closed);
// The highest terrain along the segment, starting from b's height.
float MaxGroundAlong(const Vec3& a, const Vec3& b);
// Fills the model with the fence: a new root raised by the elevation and one mesh per section that holds
// anything, all of one material (white, the texture, the boards' detail texture).
bool BuildFence(Model& model, const FenceParts& parts, const ControlPointOutline& outline, const FenceStyle& style,
                const FenceLayout& layout, Texture* texture);

class Fence : public PropertyClass<Fence> {
    ENGINE_CLASS(Fence, PropertyObject)

public:
    static constexpr const char* Label = "Fence";
    static constexpr const char* DefaultStyleFile = "data\\deck_fence\\fence_style\\fence style3.sty";
    static constexpr const char* DefaultTexture = "data\\deck_fence\\wood1.jpg";
    static constexpr const char* StyleFolder = "data\\deck_fence\\fence_style\\";
    static constexpr const char* TextureFolder = "data\\deck_fence\\";
    static constexpr const char* PostModelFile = "data\\deck_fence\\fence_model\\fence_post.qvm";
    static constexpr const char* RailModelFile = "data\\deck_fence\\fence_model\\fence_rail.qvm";
    static constexpr const char* DetailTexture = "data\\deck_fence\\board\\board_detail.jpg";

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropStyleFile = 4;
    static constexpr int32_t PropStepped = 5;
    static constexpr int32_t PropSwitchSides = 6;
    static constexpr int32_t PropEditPoints = 7;
    static constexpr int32_t PropTexture = 9;
    // The style values, which only SetProp and GetPropText answer.
    static constexpr int32_t PropRailStyle = 10;
    static constexpr int32_t PropPostHeight = 11;
    static constexpr int32_t PropPostSpacing = 12;
    static constexpr int32_t PropRailOffset = 13;
    static constexpr int32_t PropElevation = 14;
    static constexpr int32_t PropNumRails = 15;
    static constexpr int32_t PropCapStyle = 16;
    static constexpr int32_t PropBoardStyle = 17;
    static constexpr int32_t PropBoardWidth = 18;
    static constexpr int32_t PropBoardHeight = 19;
    static constexpr int32_t PropBoardSpacing = 20;
    static constexpr int32_t PropBoardOffset = 21;
    static constexpr int32_t PropSaveStyle = 22;

    static constexpr int32_t RailStandard = 0;
    static constexpr int32_t RailRanch = 1;

    Fence(int32_t index, uint32_t magic);
    ~Fence() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's and the garden wizard's set-up: the outline of the world points (open, sharp), the
    // style file read, the texture by name or, without one, the style's, and the fence built.
    void Create(const std::vector<Vec3>& points, const std::string& textureName, const std::string& styleFile,
                float newElevation, bool newStepped, bool newSwitchSides);
    // Reads the style file through the data file system; when it cannot be opened the user is told
    // ("Error opening %s"), the style keeps its values and the result is false.
    bool LoadStyle();
    // The style's keys after "[Class]", each value held within its limits once all are read.
    void ReadStyleKeys(Persist& reader);
    void WriteStyleKeys(Persist& writer) const;
    // Writes "[Class]" and the style's keys to the host path (CR LF line ends); false, with the reason as
    // a sentence, when the file could not be written whole.
    bool WriteStyleFile(const std::string& hostPath, std::string* reason = nullptr) const;
    // Asks the user for a style file in the user's style folder and writes the style there. Only after a
    // good write does the fence take the new style's data path; the result tells whether it did.
    bool SaveStyle();
    // Under the wait cursor: the part models of the style and the build.
    void Rebuild();
    // The board model of a board style (the square board for any value it does not name).
    static Model* GetBoardModel(int32_t boardStyle);
    // The cap model of a cap style: none for 0, the square cap for every value it does not name.
    static Model* GetCapModel(int32_t capStyle);

    // Holds every value of the style within its limits, in the order the property rows apply them.
    static void BoundStyle(FenceStyle& style);

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    // What is draped on the ground settles on it.
    bool OffersGround() const override { return true; }
    bool GetScreenRect(Rect& rect) override { return outline.GetCurveBounds(rect); }
    BoundingBox GetBounds() override;
    void Light(LightmapContext* context) override;
    void ClearLighting() override;
    void BeginEdit(EditKind kind) override;
    void EndEdit() override;
    Matrix GetTransform() override { return outline.GetMatrix(); }
    void ApplyTransform(const Matrix& matrix) override;
    ControlPointOutline* GetOutline() override { return &outline; }
    void OnOutlineChanged() override;
    // Out of the document (an undo step holds it) the fence keeps no built sections; it builds them
    // again when it joins a document.
    void OnAdded() override;
    void OnRemoved() override;

    static const PropertyTable<Fence>& GetPropertyTable();
    static PanelTitle GetTitle();
    static void StaticInit();

    // ---- State ----
    Model* GetModel() const { return model.Get(); }
    const FenceStyle& GetStyle() const { return style; }
    const FenceLayout& GetLayout() const { return layout; }
    const std::string& GetStyleFile() const { return styleFile; }
    const std::string& GetStyleTexture() const { return styleTexture; }
    std::string GetTextureName() const { return texture ? texture->GetName() : std::string(); }

protected:
    // The elevation held to its range, the style read and the fence built.
    void OnLoaded() override;

private:
    // Sharp corners, the points draped on the ground, and the build unless a drag is open.
    void OutlineChanged();

    ControlPointOutline outline;
    ResourceRef<Model> model;
    ResourceRef<Texture> texture;
    FenceStyle style;
    FenceLayout layout;
    ResourceRef<Model> boardModel;
    ResourceRef<Model> capModel;
    ResourceRef<Model> postModel;
    ResourceRef<Model> railModel;
    int32_t editMode = -1;
    bool buildReleased = false;
    Matrix buildInverse;
    std::string styleFile;
    std::string styleTexture = DefaultTexture;
};
