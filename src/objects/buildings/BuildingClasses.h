// The engine classes of the building objects: the start-up calls RegisterBuildingClasses once, before the
// registry runs the classes' one-time set-up, so that their code is linked in and documents that name them
// find them.
#pragma once

void RegisterBuildingClasses();
