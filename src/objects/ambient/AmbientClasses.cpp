/*
 * Asks each class of the walkthrough's surroundings for its class record and discards the answer;
 * the reference is what counts.
 */
#include "objects/ambient/AmbientClasses.h"

#include "objects/ambient/Actor.h"
#include "objects/ambient/Bird.h"
#include "objects/ambient/Butterfly.h"
#include "objects/ambient/Fish.h"
#include "objects/ambient/FishFood.h"
#include "objects/ambient/LightEffect.h"
#include "objects/ambient/ParticleEmitter.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/ambient/Skybox.h"
#include "objects/ambient/SoundEffect.h"

// A class whose file nothing else refers to needs a line here, or the linker may leave it out.
void RegisterAmbientClasses() {
    (void)Skybox::GetClassInfo();
    (void)LightEffect::GetClassInfo();
    (void)ParticleEmitter::GetClassInfo();
    (void)SoundEffect::GetClassInfo();
    (void)RealtimeCamera::GetClassInfo();
    (void)Butterfly::GetClassInfo();
    (void)Fish::GetClassInfo();
    (void)FishFood::GetClassInfo();
    (void)Actor::GetClassInfo();
    (void)Bird::GetClassInfo();
}
