// The tool table and the contents of the tool bars.
#include "app/ToolTable.h"

#include "document/ClassIds.h"

#include <array>

namespace {

using C = ClassIds;

constexpr ToolEntry s_tools[] = {
    {1200, C::AddRegionTool, C::Region, 28},
    {1201, C::AddTreeTool, C::Tree, 25},
    {1202, C::AddPathTool, C::Path, 24},
    {1203, C::AddStreamTool, C::Stream, 39},
    {1204, C::AddPondTool, C::Pond, 29},
    {1205, C::AddEdgingTool, C::Edging, 23},
    {1206, C::AddRetWallTool, C::RetWall, 26},
    {1207, C::AddBuildingTool, C::Building, 16},
    {1208, C::AddAccessoryTool, C::Accessory, 21},
    {1226, C::AddPlantTool, C::Plant, 38},
    {1209, C::AddWindowTool, C::Window, 18},
    {1210, C::AddDoorTool, C::Door, 17},
    {1222, C::AddBuildingLightTool, C::BuildingLight, 44},
    {1211, C::AddFenceTool, C::Fence, 20},
    {1225, C::AddLotBoundaryTool, C::LotBoundary, 33},
    {1212, C::AddRockTool, C::Rock, 22},
    {1213, C::AddWaterfallTool, C::Waterfall, 40},
    {1214, C::AddFountainTool, C::Fountain, 41},
    {1215, C::AddJumpingJetTool, C::JumpingJet, 42},
    {1216, C::AddLightTool, C::Light, 30},
    {1217, C::AddDeckTool, C::Deck, 27},
    {1218, C::AddDeckStairsTool, C::DeckStairs, 19},
    {1219, C::AddSlopeTool, C::Slope, 35},
    {1220, C::AddHeightGridTool, C::HeightGrid, 32},
    {1221, C::AddHeightMapTool, C::HeightMap, 31},
    {1223, C::AddPictureTool, C::Picture, 14},
    {3109, C::AddTreeEditorTool, C::TreeEditor, -1},
    {1224, C::AddRockBorderTool, C::RockBorder, 37},
    {3103, C::AddRealtimeCameraTool, C::RealtimeCamera, 15},
    {1227, C::AddDimensionTool, C::Dimension, 36},
    {1228, C::AddTextTool, C::Text, 43},
    {1300, C::MoveTool, 0, 3},
    {1302, C::ScaleTool, 0, 13},
    {1301, C::RotateTool, 0, 4},
    {1303, C::PanTool, 0, 12},
    {1304, C::ZoomTool, 0, 10},
    {1305, C::OrbitTool, 0, 2},
};

constexpr ToolBarCell s_building[] = {{57643, 0}, {57644, 1}, {1207, 16}, {1210, 17}, {1209, 18}, {1222, 44},
                                      {1211, 20}, {1217, 27}, {1218, 19}, {1206, 26}, {1223, 14}};
constexpr ToolBarCell s_terrain[] = {{57643, 0}, {57644, 1}, {1219, 35}, {1220, 32}, {1221, 31}, {1225, 33}};
constexpr ToolBarCell s_landscape[] = {{57643, 0}, {57644, 1}, {1200, 28}, {1202, 24}, {1205, 23}, {1201, 25},
                                       {1208, 21}, {1216, 30}, {1212, 22}, {1224, 37}, {1226, 38}};
constexpr ToolBarCell s_water[] = {{57643, 0}, {57644, 1}, {1204, 29}, {1203, 39}, {1213, 40}, {1214, 41}, {1215, 42}};
constexpr ToolBarCell s_utilities[] = {{57643, 0}, {57644, 1}, {3103, 15}, {1228, 43}, {1227, 36}};
constexpr std::array<std::span<const ToolBarCell>, CategoryCount> s_categories{s_building, s_terrain, s_landscape,
                                                                               s_water, s_utilities};

// The empty cell between the object tools and the view tools.
constexpr ToolBarCell s_view[] = {{1300, 3},  {1301, 4},  {1302, 13}, {0, -1},
                                  {1303, 12}, {1304, 10}, {1307, 11}, {1305, 2}};

// The point-editing tools and the object tools whose buttons they press.
constexpr std::pair<int32_t, int32_t> s_pointTools[] = {
    {C::SubMoveTool, C::MoveTool},
    {C::SubRotateTool, C::RotateTool},
    {C::SubScaleTool, C::ScaleTool},
};

} // namespace

std::span<const ToolEntry> GetToolTable() { return s_tools; }

int32_t GetClassImage(int32_t objectClassId) {
    for (const ToolEntry& entry : s_tools) {
        if (entry.objectClassId != 0 && entry.objectClassId == objectClassId) {
            return entry.imageIndex;
        }
    }
    return -1;
}

int32_t GetToolCommand(int32_t toolClassId) {
    for (const ToolEntry& entry : s_tools) {
        if (entry.toolClassId == toolClassId) {
            return entry.commandId;
        }
    }
    return 0;
}

int32_t ToolCommandShown(int32_t toolClassId) {
    for (const auto& [pointTool, objectTool] : s_pointTools) {
        if (toolClassId == pointTool) {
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
    return 0;
}

std::span<const ToolBarCell> GetCategoryBar(int32_t category) {
    if (category < 0 || category >= CategoryCount) {
        return {};
    }
    return s_categories[static_cast<size_t>(category)];
}

std::span<const ToolBarCell> GetViewBar() { return s_view; }
