// The ids of the registered engine classes. Documents store class ids (the hidden-class filter), so
// these numbers are part of the document format and never change; new classes go at the end.
#pragma once

#include <cstdint>

// Gives the registered classes consecutive numbers from 1 to 89, with 0 left for the classes that
// are not registered. The numbers run in blocks: scene, view and effects first, then the objects,
// the Add tools (42 to 72) and the other tools (73 to 84), with later additions behind them. A
// class's block therefore says little about its kind once additions are counted: SoundEffect is
// 85, far from LightEffect at 3. These ids are a different numbering from the command ids, where
// adding a region is 1200 and not 62.
struct ClassIds {
    // The abstract bases (Control, Object, Effect, Tool and the abstract tools) are not registered
    // and share the id 0.
    static constexpr int32_t Abstract = 0;
    static constexpr int32_t Scene = 1;
    static constexpr int32_t View = 2;
    static constexpr int32_t LightEffect = 3;
    static constexpr int32_t ParticleEmitter = 4;
    static constexpr int32_t Skybox = 5;
    static constexpr int32_t WaterRippleEmitter = 6;
    static constexpr int32_t Accessory = 7;
    static constexpr int32_t Actor = 8;
    static constexpr int32_t BuildingLight = 9;
    static constexpr int32_t Building = 10;
    static constexpr int32_t Deck = 11;
    static constexpr int32_t DeckStairs = 12;
    static constexpr int32_t Dimension = 13;
    static constexpr int32_t Door = 14;
    static constexpr int32_t Edging = 15;
    static constexpr int32_t Fence = 16;
    static constexpr int32_t Fountain = 17;
    static constexpr int32_t Group = 18;
    static constexpr int32_t HeightGrid = 19;
    static constexpr int32_t HeightMap = 20;
    static constexpr int32_t JumpingJet = 21;
    static constexpr int32_t Light = 22;
    static constexpr int32_t LotBoundary = 23;
    static constexpr int32_t Path = 24;
    static constexpr int32_t Picture = 25;
    static constexpr int32_t Plant = 26;
    static constexpr int32_t Pond = 27;
    static constexpr int32_t RealtimeCamera = 28;
    static constexpr int32_t Region = 29;
    static constexpr int32_t RetWall = 30;
    static constexpr int32_t Rock = 31;
    static constexpr int32_t RockBorder = 32;
    static constexpr int32_t Slope = 33;
    static constexpr int32_t Stream = 34;
    static constexpr int32_t Terrain = 35;
    // Stands out of alphabetical order between Terrain and Text; sorting the list would change
    // stored numbers.
    static constexpr int32_t RenderTerrainLMap = 36;
    static constexpr int32_t Text = 37;
    static constexpr int32_t Tree = 38;
    static constexpr int32_t TreeEditor = 39;
    static constexpr int32_t Waterfall = 40;
    static constexpr int32_t Window = 41;
    // The Add tools start here. Their order does not follow the objects' order, so a tool's id
    // cannot be computed from its object's: Accessory 7 and tool 42 differ by 35, BuildingLight 9
    // and tool 43 by 34.
    static constexpr int32_t AddAccessoryTool = 42;
    static constexpr int32_t AddBuildingLightTool = 43;
    static constexpr int32_t AddBuildingTool = 44;
    static constexpr int32_t AddDeckStairsTool = 45;
    static constexpr int32_t AddDeckTool = 46;
    static constexpr int32_t AddDimensionTool = 47;
    static constexpr int32_t AddDoorTool = 48;
    static constexpr int32_t AddEdgingTool = 49;
    static constexpr int32_t AddFenceTool = 50;
    static constexpr int32_t AddFountainTool = 51;
    static constexpr int32_t AddHeightGridTool = 52;
    static constexpr int32_t AddHeightMapTool = 53;
    static constexpr int32_t AddJumpingJetTool = 54;
    static constexpr int32_t AddLightTool = 55;
    static constexpr int32_t AddLotBoundaryTool = 56;
    static constexpr int32_t AddPathTool = 57;
    static constexpr int32_t AddPictureTool = 58;
    static constexpr int32_t AddPlantTool = 59;
    static constexpr int32_t AddPondTool = 60;
    static constexpr int32_t AddRealtimeCameraTool = 61;
    static constexpr int32_t AddRegionTool = 62;
    static constexpr int32_t AddRetWallTool = 63;
    static constexpr int32_t AddRockBorderTool = 64;
    static constexpr int32_t AddRockTool = 65;
    static constexpr int32_t AddSlopeTool = 66;
    static constexpr int32_t AddStreamTool = 67;
    static constexpr int32_t AddTextTool = 68;
    static constexpr int32_t AddTreeEditorTool = 69;
    static constexpr int32_t AddTreeTool = 70;
    static constexpr int32_t AddWaterfallTool = 71;
    static constexpr int32_t AddWindowTool = 72;
    static constexpr int32_t MoveTool = 73;
    static constexpr int32_t OrbitTool = 74;
    static constexpr int32_t PanTool = 75;
    static constexpr int32_t RealtimeTool = 76;
    static constexpr int32_t RotateTool = 77;
    static constexpr int32_t ScaleTool = 78;
    static constexpr int32_t SelectTool = 79;
    static constexpr int32_t SubMoveTool = 80;
    static constexpr int32_t SubRotateTool = 81;
    static constexpr int32_t SubScaleTool = 82;
    static constexpr int32_t SubSelectTool = 83;
    static constexpr int32_t ZoomTool = 84;
    // From here on ids were appended after the tools, so a test for a range of ids does not find
    // every class of one kind.
    static constexpr int32_t SoundEffect = 85;
    static constexpr int32_t Bird = 86;
    static constexpr int32_t Butterfly = 87;
    static constexpr int32_t Fish = 88;
    static constexpr int32_t FishFood = 89;

    // Equal to the highest id, since numbering starts at 1 and has no gaps. A loop over the
    // registered ids runs from 1 through Count inclusive, and a table indexed directly by id needs
    // Count + 1 = 90 entries. Raise it together with each class added.
    static constexpr int32_t Count = 89;
};
