// A sound of the sound library: one WAV file, shared by name like every resource, made positional
// when the sound is heard from a place in the garden. While the program runs silent the buffer loads
// empty, so that callers play nothing and lose nothing.
#pragma once

#include "core/Resource.h"

#include <string>

class WaveBuffer : public Resource {
public:
    WaveBuffer(const std::string& fileName, bool positional);

    // Without a sound device it logs "Unable to load %s: sound is disabled" and loads empty.
    void Load() override;
    void Unload() override;

    // Whether the load gave it a playable buffer.
    bool HasBuffer() const { return hasBuffer; }
    bool IsPositional() const { return positional; }

private:
    bool positional;
    bool hasBuffer = false;
};

// The sound of that file from the App's sound library: found, or made with the positional flag,
// loaded and added. Null only while the libraries do not exist.
WaveBuffer* GetSound(const std::string& name, bool positional);
