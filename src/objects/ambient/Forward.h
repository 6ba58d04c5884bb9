// The classes of objects/ambient/ that other headers name without needing their definition (by pointer, reference
// or as a declared type). A header that needs only the name includes this file rather than declaring the
// class itself, so that each class is declared in one place.
#pragma once

class ParticleEmitter;
class SoundEffect;
