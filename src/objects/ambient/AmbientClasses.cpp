#include "objects/ambient/AmbientClasses.h"

#include "objects/ambient/Skybox.h"

void RegisterAmbientClasses() { (void)Skybox::GetClassInfo(); }
