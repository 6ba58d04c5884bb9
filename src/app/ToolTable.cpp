// The tool table and the contents of the tool bars.
#include "app/ToolTable.h"

#include "document/ClassIds.h"
#include "document/CommandIds.h"

#include <array>

namespace {

using C = ClassIds;
namespace Cmd = CommandIds;

// Constant tables link commands, tool classes, object classes and button pictures, and the
// functions below search them from the front, so the first matching entry wins. A command leads to
// its tool through GetCommandTool, and a current tool leads back to the button to show pressed
// through ToolCommandShown. The bars are separate lists that repeat the picture numbers given
// here, so a changed picture has to be changed in both places. Nothing is modified at run time,
// and the returned spans stay valid for the whole run.
constexpr ToolEntry s_tools[] = {
    {Cmd::AddRegion, C::AddRegionTool, C::Region, 28},
    {Cmd::AddTree, C::AddTreeTool, C::Tree, 25},
    {Cmd::AddPath, C::AddPathTool, C::Path, 24},
    {Cmd::AddStream, C::AddStreamTool, C::Stream, 39},
    {Cmd::AddPond, C::AddPondTool, C::Pond, 29},
    {Cmd::AddEdging, C::AddEdgingTool, C::Edging, 23},
    {Cmd::AddRetWall, C::AddRetWallTool, C::RetWall, 26},
    {Cmd::AddBuilding, C::AddBuildingTool, C::Building, 16},
    {Cmd::AddAccessory, C::AddAccessoryTool, C::Accessory, 21},
    {Cmd::AddPlant, C::AddPlantTool, C::Plant, 38},
    {Cmd::AddWindow, C::AddWindowTool, C::Window, 18},
    {Cmd::AddDoor, C::AddDoorTool, C::Door, 17},
    {Cmd::AddBuildingLight, C::AddBuildingLightTool, C::BuildingLight, 44},
    {Cmd::AddFence, C::AddFenceTool, C::Fence, 20},
    {Cmd::AddLotBoundary, C::AddLotBoundaryTool, C::LotBoundary, 33},
    {Cmd::AddRock, C::AddRockTool, C::Rock, 22},
    {Cmd::AddWaterfall, C::AddWaterfallTool, C::Waterfall, 40},
    {Cmd::AddFountain, C::AddFountainTool, C::Fountain, 41},
    {Cmd::AddJumpingJet, C::AddJumpingJetTool, C::JumpingJet, 42},
    {Cmd::AddLight, C::AddLightTool, C::Light, 30},
    {Cmd::AddDeck, C::AddDeckTool, C::Deck, 27},
    {Cmd::AddDeckStairs, C::AddDeckStairsTool, C::DeckStairs, 19},
    {Cmd::AddSlope, C::AddSlopeTool, C::Slope, 35},
    {Cmd::AddHeightGrid, C::AddHeightGridTool, C::HeightGrid, 32},
    {Cmd::AddHeightMap, C::AddHeightMapTool, C::HeightMap, 31},
    {Cmd::AddPicture, C::AddPictureTool, C::Picture, 14},
    {Cmd::AddTreeEditor, C::AddTreeEditorTool, C::TreeEditor, -1},
    {Cmd::AddRockBorder, C::AddRockBorderTool, C::RockBorder, 37},
    {Cmd::AddRealtimeCamera, C::AddRealtimeCameraTool, C::RealtimeCamera, 15},
    {Cmd::AddDimension, C::AddDimensionTool, C::Dimension, 36},
    {Cmd::AddText, C::AddTextTool, C::Text, 43},
    {Cmd::Move, C::MoveTool, 0, 3},
    {Cmd::Scale, C::ScaleTool, 0, 13},
    {Cmd::Rotate, C::RotateTool, 0, 4},
    {Cmd::Pan, C::PanTool, 0, 12},
    {Cmd::Zoom, C::ZoomTool, 0, 10},
    {Cmd::Orbit, C::OrbitTool, 0, 2},
};

// Undo and Redo are cells on each category bar but have no entry in s_tools, since they make no
// tool current; GetCommandTool answers 0 for them.
constexpr ToolBarCell s_building[] = {{Cmd::Undo, 0},        {Cmd::Redo, 1},       {Cmd::AddBuilding, 16},
                                      {Cmd::AddDoor, 17},    {Cmd::AddWindow, 18}, {Cmd::AddBuildingLight, 44},
                                      {Cmd::AddFence, 20},   {Cmd::AddDeck, 27},   {Cmd::AddDeckStairs, 19},
                                      {Cmd::AddRetWall, 26}, {Cmd::AddPicture, 14}};
constexpr ToolBarCell s_terrain[] = {{Cmd::Undo, 0},           {Cmd::Redo, 1},          {Cmd::AddSlope, 35},
                                     {Cmd::AddHeightGrid, 32}, {Cmd::AddHeightMap, 31}, {Cmd::AddLotBoundary, 33}};
constexpr ToolBarCell s_landscape[] = {{Cmd::Undo, 0},           {Cmd::Redo, 1},       {Cmd::AddRegion, 28},
                                       {Cmd::AddPath, 24},       {Cmd::AddEdging, 23}, {Cmd::AddTree, 25},
                                       {Cmd::AddAccessory, 21},  {Cmd::AddLight, 30},  {Cmd::AddRock, 22},
                                       {Cmd::AddRockBorder, 37}, {Cmd::AddPlant, 38}};
constexpr ToolBarCell s_water[] = {{Cmd::Undo, 0},          {Cmd::Redo, 1},          {Cmd::AddPond, 29},
                                   {Cmd::AddStream, 39},    {Cmd::AddWaterfall, 40}, {Cmd::AddFountain, 41},
                                   {Cmd::AddJumpingJet, 42}};
constexpr ToolBarCell s_utilities[] = {
    {Cmd::Undo, 0}, {Cmd::Redo, 1}, {Cmd::AddRealtimeCamera, 15}, {Cmd::AddText, 43}, {Cmd::AddDimension, 36}};
// The position in this array is the category number, so the order must match the tabs: 0 is
// s_building and 4 is s_utilities. Raising CategoryCount without adding a bar would still compile
// and leave an empty span at the end.
constexpr std::array<std::span<const ToolBarCell>, CategoryCount> s_categories{s_building, s_terrain, s_landscape,
                                                                               s_water, s_utilities};

// The empty cell between the object tools and the view tools.
constexpr ToolBarCell s_view[] = {{Cmd::Move, 3}, {Cmd::Rotate, 4}, {Cmd::Scale, 13},           {0, -1},
                                  {Cmd::Pan, 12}, {Cmd::Zoom, 10},  {Cmd::ZoomToSelection, 11}, {Cmd::Orbit, 2}};

// The point-editing tools and the object tools whose buttons they press.
constexpr std::pair<int32_t, int32_t> s_pointTools[] = {
    {C::SubMoveTool, C::MoveTool},
    {C::SubRotateTool, C::RotateTool},
    {C::SubScaleTool, C::ScaleTool},
};

} // namespace

// The span looks straight into the static table, so callers may keep it but cannot change the
// entries.
std::span<const ToolEntry> GetToolTable() { return s_tools; }

int32_t GetClassImage(int32_t objectClassId) {
    for (const ToolEntry& entry : s_tools) {
        // The view and transform tools carry object class 0. Without the first test, asking for
        // class 0 would return 3, the picture of the Move entry, instead of -1.
        if (entry.objectClassId != 0 && entry.objectClassId == objectClassId) {
            return entry.imageIndex;
        }
    }
    // The same -1 also comes from the loop for the TreeEditor class, which has an entry but no
    // picture, so a caller cannot tell the two cases apart.
    return -1;
}

int32_t GetToolCommand(int32_t toolClassId) {
    for (const ToolEntry& entry : s_tools) {
        if (entry.toolClassId == toolClassId) {
            return entry.commandId;
        }
    }
    // A point-editing tool passed here directly ends up with 0, so code that wants its button must
    // call ToolCommandShown.
    return 0;
}

int32_t ToolCommandShown(int32_t toolClassId) {
    for (const auto& [pointTool, objectTool] : s_pointTools) {
        if (toolClassId == pointTool) {
            // Replaces the id before the table is searched: SubRotateTool becomes RotateTool,
            // which GetToolCommand turns into Cmd::Rotate. An id that matches no pair goes on
            // unchanged.
            toolClassId = objectTool;
        }
    }
    return GetToolCommand(toolClassId);
}

int32_t GetCommandTool(int32_t commandId) {
    for (const ToolEntry& entry : s_tools) {
        if (entry.commandId == commandId) {
            return entry.toolClassId;
        }
    }
    // A button on a bar is not necessarily a tool: ZoomToSelection has a cell in s_view but no
    // entry in s_tools, so it gives 0, and the caller has to treat it as a plain command.
    return 0;
}

std::span<const ToolBarCell> GetCategoryBar(int32_t category) {
    // Must come before the cast below, because -1 converted to size_t would become a huge index.
    // Category 5 is already out of range and, like a negative one, gives an empty span.
    if (category < 0 || category >= CategoryCount) {
        return {};
    }
    return s_categories[static_cast<size_t>(category)];
}

// One cell of this bar has command 0 and picture -1 as a gap, so code that walks the span must
// expect a cell that stands for no command.
std::span<const ToolBarCell> GetViewBar() { return s_view; }
