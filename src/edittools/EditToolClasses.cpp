/*
 * Enters the editing tools' class-infos in the class registry in one pass. The array asks each
 * listed tool for its class-info, and the loop then registers them in the order listed. The tools
 * keep no other link to this function, so a new tool needs its header included and its own entry
 * in the array to be registered here.
 */
#include "edittools/EditToolClasses.h"

#include "core/ClassInfo.h"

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

// Holds no state of its own, so it can run again. The array stores addresses of the objects that
// GetClassInfo returns by reference, which is why the entries need no null check. For tools such
// as AddDoorTool that object is a function-local static, built on the first call and the same on
// later ones.
void RegisterEditToolClasses() {
    // A tool's class-info registers when it is first asked for; registering it again changes nothing, or
    // puts it back into a registry whose slots were restored since (a test program does between tests).
    ClassInfo* const infos[] = {
        &PanTool::GetClassInfo(),
        &ZoomTool::GetClassInfo(),
        &OrbitTool::GetClassInfo(),
        &SelectTool::GetClassInfo(),
        &MoveTool::GetClassInfo(),
        &RotateTool::GetClassInfo(),
        &ScaleTool::GetClassInfo(),
        &AddAccessoryTool::GetClassInfo(),
        &AddTreeTool::GetClassInfo(),
        &AddPlantTool::GetClassInfo(),
        &AddRockTool::GetClassInfo(),
        &AddLightTool::GetClassInfo(),
        &AddPictureTool::GetClassInfo(),
        &AddTextTool::GetClassInfo(),
        &AddTreeEditorTool::GetClassInfo(),
        &AddDimensionTool::GetClassInfo(),
        &AddLotBoundaryTool::GetClassInfo(),
        &AddRealtimeCameraTool::GetClassInfo(),
        &AddRegionTool::GetClassInfo(),
        &AddRockBorderTool::GetClassInfo(),
        &AddPathTool::GetClassInfo(),
        &AddBuildingTool::GetClassInfo(),
        &AddDoorTool::GetClassInfo(),
        &AddWindowTool::GetClassInfo(),
        &AddBuildingLightTool::GetClassInfo(),
        &AddRetWallTool::GetClassInfo(),
        &AddEdgingTool::GetClassInfo(),
        &AddFenceTool::GetClassInfo(),
        &AddDeckTool::GetClassInfo(),
        &AddDeckStairsTool::GetClassInfo(),
        &AddHeightGridTool::GetClassInfo(),
        &AddHeightMapTool::GetClassInfo(),
        &AddSlopeTool::GetClassInfo(),
        &AddFountainTool::GetClassInfo(),
        &AddWaterfallTool::GetClassInfo(),
        &AddJumpingJetTool::GetClassInfo(),
        &AddPondTool::GetClassInfo(),
        &AddStreamTool::GetClassInfo(),
        &SubSelectTool::GetClassInfo(),
        &SubMoveTool::GetClassInfo(),
        &SubRotateTool::GetClassInfo(),
        &SubScaleTool::GetClassInfo(),
        &RealtimeTool::GetClassInfo(),
    };
    // The registry is looked up at each step and gets the infos only after the whole array is
    // filled, so every class-info exists before the first explicit Register call.
    for (ClassInfo* info : infos) {
        ClassRegistry::Get().Register(info);
    }
}
