#include "objects/ambient/EffectLibrary.h"

#include "geometry/Vector.h"

bool EffectLibrary::Load() {
    Clear();
    return true;
}

void EffectLibrary::Clear() {}

Effect* EffectLibrary::CreateEffect(const char* name, const Vec3& position, const Vec3& direction) {
    (void)name;
    (void)position;
    (void)direction;
    return nullptr;
}
