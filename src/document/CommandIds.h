// The program's command ids and the help topics of its tools. A command's id names its menu item, tool
// bar button, accelerator and tool, and its string of the same id gives the command's name, prompt and
// instruction; the numbers are in menus, help and shortcuts, so they never change.
#pragma once

#include <cstdint>

namespace CommandIds {

// ---- File ----
constexpr int32_t New = 57600;
constexpr int32_t Open = 57601;
constexpr int32_t Save = 57603;
constexpr int32_t SaveAs = 57604;
constexpr int32_t PrintSetup = 57606;
constexpr int32_t Print = 57607;
constexpr int32_t FirstRecentFile = 57616;
constexpr int32_t LastRecentFile = 57631;
constexpr int32_t PrintScreenShot = 3136;
constexpr int32_t WelcomeMenu = 3157;
constexpr int32_t OpenSample = 3158;
constexpr int32_t Exit = 57665;

// ---- Edit ----
constexpr int32_t Undo = 57643;
constexpr int32_t Redo = 57644;
constexpr int32_t Cut = 57635;
constexpr int32_t Copy = 57634;
constexpr int32_t Paste = 57637;
constexpr int32_t Delete = 3000;
constexpr int32_t SelectAll = 3001;
constexpr int32_t SelectNone = 3002;
constexpr int32_t BringToTop = 3003;
constexpr int32_t SendToBottom = 3004;
constexpr int32_t Group = 1229;
constexpr int32_t Ungroup = 1230;

// ---- The Add tools: from 1200 to 1228, and the realtime camera and the tree designer ----
constexpr int32_t FirstAdd = 1200;
constexpr int32_t AddRegion = 1200;
constexpr int32_t AddTree = 1201;
constexpr int32_t AddPath = 1202;
constexpr int32_t AddStream = 1203;
constexpr int32_t AddPond = 1204;
constexpr int32_t AddEdging = 1205;
constexpr int32_t AddRetWall = 1206;
constexpr int32_t AddBuilding = 1207;
constexpr int32_t AddAccessory = 1208;
constexpr int32_t AddWindow = 1209;
constexpr int32_t AddDoor = 1210;
constexpr int32_t AddFence = 1211;
constexpr int32_t AddRock = 1212;
constexpr int32_t AddWaterfall = 1213;
constexpr int32_t AddFountain = 1214;
constexpr int32_t AddJumpingJet = 1215;
constexpr int32_t AddLight = 1216;
constexpr int32_t AddDeck = 1217;
constexpr int32_t AddDeckStairs = 1218;
constexpr int32_t AddSlope = 1219;
constexpr int32_t AddHeightGrid = 1220;
constexpr int32_t AddHeightMap = 1221;
constexpr int32_t AddBuildingLight = 1222;
constexpr int32_t AddPicture = 1223;
constexpr int32_t AddRockBorder = 1224;
constexpr int32_t AddLotBoundary = 1225;
constexpr int32_t AddPlant = 1226;
constexpr int32_t AddDimension = 1227;
constexpr int32_t AddText = 1228;
constexpr int32_t LastAdd = 1228;
constexpr int32_t AddRealtimeCamera = 3103;
constexpr int32_t AddTreeEditor = 3109;

// ---- The object and view tools ----
constexpr int32_t Move = 1300;
constexpr int32_t Rotate = 1301;
constexpr int32_t Scale = 1302;
constexpr int32_t Pan = 1303;
constexpr int32_t Zoom = 1304;
constexpr int32_t Orbit = 1305;
constexpr int32_t ZoomToSelection = 1307;
// The point-editing tools, whose strings carry their own instructions.
constexpr int32_t SubMove = 1306;
constexpr int32_t SubRotate = 1308;
constexpr int32_t SubScale = 1309;
constexpr int32_t LastView = 1309;
constexpr int32_t Realtime = 1310;
constexpr int32_t SubSelect = 1311;

// ---- View ----
constexpr int32_t TopDown = 2200;
constexpr int32_t Perspective = 2201;
constexpr int32_t Walkthrough = 2202;
constexpr int32_t ShowHide = 1400;
constexpr int32_t Dimensions = 1401;
constexpr int32_t GridSnap = 1402;
constexpr int32_t AngleSnap = 1403;
// The five category tabs (Building, Terrain, Landscape, Water Features, Utilities): 1900 to 1904.
constexpr int32_t FirstCategory = 1900;

// ---- Settings, tools and wizards ----
constexpr int32_t SnapSettingsMenu = 1404;
constexpr int32_t Wallpaper = 1405;
constexpr int32_t ScreenSaver = 1406;
constexpr int32_t TerrainSettingsMenu = 1407;
constexpr int32_t CreateMovie = 3107;
constexpr int32_t PondWizard = 3141;
constexpr int32_t HouseWizard = 3142;
constexpr int32_t GardenWizard = 3143;
constexpr int32_t EnvironmentSettingsMenu = 3152;
constexpr int32_t ProgramSettingsMenu = 3154;

// ---- Help ----
constexpr int32_t HelpContents = 3161;
constexpr int32_t HelpSearch = 3163;
constexpr int32_t ContextHelp = 3165;
constexpr int32_t TechnicalSupport = 3171;
constexpr int32_t Website = 3173;
constexpr int32_t About = 57664;
constexpr int32_t HelpIndex = 57666;

} // namespace CommandIds

// The help topics that context help opens for a tool; 0 is none.
namespace HelpTopics {
constexpr int32_t None = 0;
constexpr int32_t RotateTool = 543;
constexpr int32_t ScaleTool = 544;
constexpr int32_t SubRotateTool = 559;
constexpr int32_t SubScaleTool = 560;
} // namespace HelpTopics
