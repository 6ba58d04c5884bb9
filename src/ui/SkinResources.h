// Where the skin's bitmaps come from: one lookup of a bitmap resource by its number. The skin and the
// skinned controls ask only this function, so the source of the pictures can change in one place.
#pragma once

#include "platform/window/Bitmap.h"

#include <string>

// The data path of a skin bitmap file: "data\ui\skin\<id>.bmp".
std::string SkinResourcePath(int resourceId);

// Reads the bitmap resource with that number into out. A missing or unreadable picture is logged
// ("Warning: Error reading <path>") and leaves out empty; the caller draws without it.
bool LoadSkinResource(int resourceId, Platform::Bitmap& out);
