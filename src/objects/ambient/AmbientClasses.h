// The engine classes of the walkthrough's surroundings: the start-up calls
// RegisterAmbientClasses once, before the registry runs the classes' one-time set-up, so that their code
// is linked in and takes the slots of the scene's stand-ins.
#pragma once

void RegisterAmbientClasses();
