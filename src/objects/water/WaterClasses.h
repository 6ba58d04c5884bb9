// The engine classes of the water features: the start-up calls RegisterWaterClasses once, before the
// registry runs the classes' one-time set-up, so that their code is linked in and takes their slots.
#pragma once

void RegisterWaterClasses();
