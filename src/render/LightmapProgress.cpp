/*
 * Backs the progress interface's one non-pure method with the platform tick count.
 */
#include "render/LightmapProgress.h"

#include "platform/system/Clock.h"

// Subtract readings unsigned to survive the wrap: 5 - 0xFFFFFFFB gives 10.
uint32_t LightmapProgress::GetMilliseconds() const { return Platform::TickCountMs(); }
