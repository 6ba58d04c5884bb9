#include "objects/water/WaterClasses.h"

#include "objects/water/Skybox.h"

void RegisterWaterClasses() {
    (void)Skybox::GetClassInfo();
}
