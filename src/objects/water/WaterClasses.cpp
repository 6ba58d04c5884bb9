#include "objects/water/WaterClasses.h"

#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/Waterfall.h"
#include "objects/water/WaterRippleEmitter.h"

void RegisterWaterClasses() {
    (void)WaterRippleEmitter::GetClassInfo();
    (void)Pond::GetClassInfo();
    (void)Stream::GetClassInfo();
    (void)Waterfall::GetClassInfo();
    (void)Fountain::GetClassInfo();
    (void)JumpingJet::GetClassInfo();
}
