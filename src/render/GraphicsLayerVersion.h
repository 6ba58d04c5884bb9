// The version check of the graphics layer the render devices stand on, run once when the render device
// is made. The log shows the version in the form it has always had ("DirectX version 9.0C (ok)").
#pragma once

#include <cstdint>

// The version of the graphics layer, as major, minor and letter. Every output that is not null is
// written. True when all three were read.
bool ReadGraphicsLayerVersion(uint32_t* major, uint32_t* minor, char* letter);
// Whether a version passes: 9.0c or later (a lower-case letter counts as its capital).
bool IsGraphicsLayerVersionSupported(uint32_t major, uint32_t minor, char letter);
// Reads and judges the version and logs both: true when a render device may be made.
bool CheckGraphicsLayerVersion();
