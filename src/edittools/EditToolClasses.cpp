#include "edittools/EditToolClasses.h"

#include "edittools/BuildingTools.h"
#include "edittools/HardscapeTools.h"
#include "edittools/PlaceTools.h"
#include "edittools/PointTools.h"
#include "edittools/RealtimeTool.h"
#include "edittools/SelectTool.h"
#include "edittools/ShapeTools.h"
#include "edittools/TerrainTools.h"
#include "edittools/TransformTools.h"
#include "edittools/ViewTools.h"
#include "edittools/WaterTools.h"

void RegisterEditToolClasses() {
    (void)PanTool::GetClassInfo();
    (void)ZoomTool::GetClassInfo();
    (void)OrbitTool::GetClassInfo();
    (void)SelectTool::GetClassInfo();
    (void)MoveTool::GetClassInfo();
    (void)RotateTool::GetClassInfo();
    (void)ScaleTool::GetClassInfo();
    (void)AddAccessoryTool::GetClassInfo();
    (void)AddTreeTool::GetClassInfo();
    (void)AddPlantTool::GetClassInfo();
    (void)AddRockTool::GetClassInfo();
    (void)AddLightTool::GetClassInfo();
    (void)AddPictureTool::GetClassInfo();
    (void)AddTextTool::GetClassInfo();
    (void)AddTreeEditorTool::GetClassInfo();
    (void)AddDimensionTool::GetClassInfo();
    (void)AddLotBoundaryTool::GetClassInfo();
    (void)AddRealtimeCameraTool::GetClassInfo();
    (void)AddRegionTool::GetClassInfo();
    (void)AddRockBorderTool::GetClassInfo();
    (void)AddPathTool::GetClassInfo();
    (void)AddBuildingTool::GetClassInfo();
    (void)AddDoorTool::GetClassInfo();
    (void)AddWindowTool::GetClassInfo();
    (void)AddBuildingLightTool::GetClassInfo();
    (void)AddRetWallTool::GetClassInfo();
    (void)AddEdgingTool::GetClassInfo();
    (void)AddFenceTool::GetClassInfo();
    (void)AddDeckTool::GetClassInfo();
    (void)AddDeckStairsTool::GetClassInfo();
    (void)AddHeightGridTool::GetClassInfo();
    (void)AddHeightMapTool::GetClassInfo();
    (void)AddSlopeTool::GetClassInfo();
    (void)AddFountainTool::GetClassInfo();
    (void)AddWaterfallTool::GetClassInfo();
    (void)AddJumpingJetTool::GetClassInfo();
    (void)AddPondTool::GetClassInfo();
    (void)AddStreamTool::GetClassInfo();
    (void)SubSelectTool::GetClassInfo();
    (void)SubMoveTool::GetClassInfo();
    (void)SubRotateTool::GetClassInfo();
    (void)SubScaleTool::GetClassInfo();
    (void)RealtimeTool::GetClassInfo();
}
