#include "edittools/EditToolClasses.h"

#include "edittools/SelectTool.h"
#include "edittools/TransformTools.h"
#include "edittools/ViewTools.h"

void RegisterEditToolClasses() {
    (void)PanTool::GetClassInfo();
    (void)ZoomTool::GetClassInfo();
    (void)OrbitTool::GetClassInfo();
    (void)SelectTool::GetClassInfo();
    (void)MoveTool::GetClassInfo();
    (void)RotateTool::GetClassInfo();
    (void)ScaleTool::GetClassInfo();
}
