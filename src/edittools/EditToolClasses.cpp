#include "edittools/EditToolClasses.h"

#include "edittools/ViewTools.h"

void RegisterEditToolClasses() {
    (void)PanTool::GetClassInfo();
    (void)ZoomTool::GetClassInfo();
    (void)OrbitTool::GetClassInfo();
}
