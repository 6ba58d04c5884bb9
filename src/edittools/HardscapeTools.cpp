// The set-up of walls, edging, fences, decks and deck stairs from what the user drew.
#include "edittools/HardscapeTools.h"

#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/Props.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"

// ---- AddRetWallTool ----

AddRetWallTool::AddRetWallTool(int32_t index, uint32_t magic)
    : AddRetWallTool(index, magic, ClassIds::RetWall, CommandIds::AddRetWall, 20, RetWall::GetDefaultProps()) {}

// Edging is built through this constructor too, so both tools share the minimum of two points and
// Closing::PassedOn, which lets SetUpShape hand the closed flag to the object.
AddRetWallTool::AddRetWallTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor,
                               Props& defaults)
    : AddShapeTool(index, magic, objectClass, command, cursor, defaults, 2, Closing::PassedOn) {}

ClassInfo& AddRetWallTool::GetClassInfo() {
    static ClassInfoOf<AddRetWallTool> s_info;
    return s_info;
}

// A table value of 50 gives 0.5. Zero, a negative value or a missing row gives -1, so the result
// is never 0.
float AddRetWallTool::GetPreviewSharpness() const {
    // The panel shows the corners' sharpness in percent.
    const float sharpness = GetDefaults().GetFloat(RetWall::PropSharpness, 0.0f) * 0.01f;
    return sharpness > 0.0f ? sharpness : -1.0f;
}

// Replaces whatever the vectors held with count equal values each. For 4 points and a sharpness of
// 25 percent, sharpness becomes four times 0.25, while widths and heights are taken unscaled.
void AddRetWallTool::ReadChannels(size_t count, std::vector<float>& sharpness, std::vector<float>& widths,
                                  std::vector<float>& heights) const {
    const Props& table = GetDefaults();
    sharpness.assign(count, table.GetFloat(RetWall::PropSharpness, 0.0f) * 0.01f);
    widths.assign(count, table.GetFloat(RetWall::PropWidth, 0.0f));
    heights.assign(count, table.GetFloat(RetWall::PropHeight, 0.0f));
}

// Returns false before anything is set when the object is null or no RetWall. The channels are
// sized from the points, so each point has exactly one sharpness, width and height; code that
// changes the point list must do so before ReadChannels.
bool AddRetWallTool::SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) {
    auto* wall = dynamic_cast<RetWall*>(object);
    if (wall == nullptr) {
        return false;
    }
    std::vector<float> sharpness;
    std::vector<float> widths;
    std::vector<float> heights;
    ReadChannels(points.size(), sharpness, widths, heights);
    // Upright and capped, as every wall the user draws.
    wall->Create(points, sharpness, closed, widths, heights, true, GetDefaults().GetBool(RetWall::PropLevel, false),
                 true);
    return true;
}

// ---- AddEdgingTool ----

AddEdgingTool::AddEdgingTool(int32_t index, uint32_t magic)
    : AddRetWallTool(index, magic, ClassIds::Edging, CommandIds::AddEdging, 27, Edging::GetDefaultProps()) {}

ClassInfo& AddEdgingTool::GetClassInfo() {
    static ClassInfoOf<AddEdgingTool> s_info;
    return s_info;
}

// Shares ReadChannels with the wall but needs its own override: the object is cast to Edging, and
// its Create takes none of the upright, level and cap values. The property names read are
// therefore those of RetWall, and the edging's table has to answer to them.
bool AddEdgingTool::SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) {
    auto* edging = dynamic_cast<Edging*>(object);
    if (edging == nullptr) {
        return false;
    }
    std::vector<float> sharpness;
    std::vector<float> widths;
    std::vector<float> heights;
    ReadChannels(points.size(), sharpness, widths, heights);
    edging->Create(points, sharpness, closed, widths, heights);
    return true;
}

// ---- AddFenceTool ----

AddFenceTool::AddFenceTool(int32_t index, uint32_t magic)
    : AddShapeTool(index, magic, ClassIds::Fence, CommandIds::AddFence, 17, Fence::GetDefaultProps(), 2,
                   Closing::AppendsFirst) {}

ClassInfo& AddFenceTool::GetClassInfo() {
    static ClassInfoOf<AddFenceTool> s_info;
    return s_info;
}

// The closed flag is not needed: with Closing::AppendsFirst a closed outline already ends on a
// repeat of its first point, so corners A, B, C arrive as A, B, C, A and the fence runs back to
// its start.
bool AddFenceTool::SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) {
    (void)closed;
    auto* fence = dynamic_cast<Fence*>(object);
    if (fence == nullptr) {
        return false;
    }
    const Props& table = GetDefaults();
    // The fixed 0.0f is the elevation, which has no row in the default table.
    fence->Create(points, table.GetString(Fence::PropTexture, ""), table.GetString(Fence::PropStyleFile, ""), 0.0f,
                  table.GetBool(Fence::PropStepped, false), table.GetBool(Fence::PropSwitchSides, false));
    return true;
}

// ---- AddDeckTool ----

AddDeckTool::AddDeckTool(int32_t index, uint32_t magic)
    : AddShapeTool(index, magic, ClassIds::Deck, CommandIds::AddDeck, 18, Deck::GetDefaultProps(), 3,
                   Closing::Ignored) {}

ClassInfo& AddDeckTool::GetClassInfo() {
    static ClassInfoOf<AddDeckTool> s_info;
    return s_info;
}

// The outline counts as closed in any case, so the flag is dropped and the points go to the deck
// as they are.
bool AddDeckTool::SetUpShape(Object* object, const std::vector<Vec3>& points, bool closed) {
    (void)closed;
    auto* deck = dynamic_cast<Deck*>(object);
    if (deck == nullptr) {
        return false;
    }
    const Props& table = GetDefaults();
    // The railing row is an integer, but the deck takes a yes or no here: 1 or 2 gives a railing,
    // 0, a negative value or a missing row gives none.
    deck->Create(points, table.GetString(Deck::PropTexture, ""), table.GetFloat(Deck::PropElevation, 0.0f),
                 table.GetFloat(Deck::PropBoardDir, 0.0f), table.GetInt(Deck::PropCapStyle, 0),
                 table.GetInt(Deck::PropRailing, 0) > 0);
    return true;
}

// ---- AddDeckStairsTool ----

AddDeckStairsTool::AddDeckStairsTool(int32_t index, uint32_t magic)
    : MountTool(index, magic, ClassIds::DeckStairs, CommandIds::AddDeckStairs, 13, DeckStairs::GetDefaultProps(),
                ClassIds::Deck) {}

ClassInfo& AddDeckStairsTool::GetClassInfo() {
    static ClassInfoOf<AddDeckStairsTool> s_info;
    return s_info;
}

// Passes the position and all the stair values in one call, so a changed default shows on the
// ghost the next time it is placed. Without a ghost of the right class nothing happens.
void AddDeckStairsTool::PlaceGhost(const Vec3& position) {
    auto* stairs = dynamic_cast<DeckStairs*>(Ghost);
    if (stairs == nullptr) {
        return;
    }
    const Props& table = GetDefaults();
    stairs->SetParams(position, table.GetFloat(DeckStairs::PropWidth, 0.0f), table.GetFloat(DeckStairs::PropRise, 0.0f),
                      table.GetFloat(DeckStairs::PropRun, 0.0f), table.GetBool(DeckStairs::PropAutoHeight, false),
                      table.GetFloat(DeckStairs::PropHeight, 0.0f), table.GetBool(DeckStairs::PropLeftRailing, false),
                      table.GetBool(DeckStairs::PropRightRailing, false));
}

// The tool keeps no deck of its own: the ghost looks for the nearest one from the point and holds
// the link, which Unmount releases and IsMounted asks for.
void AddDeckStairsTool::Mount(const Vec3& point) {
    if (auto* stairs = dynamic_cast<DeckStairs*>(Ghost)) {
        stairs->AttachToNearestDeck(point);
    }
}

void AddDeckStairsTool::Unmount() {
    if (auto* stairs = dynamic_cast<DeckStairs*>(Ghost)) {
        stairs->Detach();
    }
}

// True only while the ghost exists and has a deck; a missing ghost reads as not mounted, so
// callers need no check of their own.
bool AddDeckStairsTool::IsMounted() const {
    const auto* stairs = dynamic_cast<const DeckStairs*>(Ghost);
    return stairs != nullptr && stairs->HasDeck();
}
