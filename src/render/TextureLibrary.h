// The getters of the App's texture and cube-texture libraries: every texture of one file is one shared
// resource, found by name without regard to case.
#pragma once

#include "core/Resource.h"
#include "render/Forward.h"
#include "render/PixelFormat.h"

#include <string>
#include <vector>

class CubeTexture;

// The texture of that file. With hasAlpha a new texture loads with magenta keyed out, and a texture
// already in the library gets its magenta texels made transparent unless it has alpha already. Loads
// a new texture at once; an existing one is returned as it is when hasAlpha is not asked.
Texture* GetTexture(const std::string& name, bool hasAlpha);
// The cube texture of that file, loaded when new.
CubeTexture* GetCubeTexture(const std::string& name);
// A texture that its owner fills: made with Create and added. A name that the library already holds
// ends the program ("Texture %s already exists").
Texture* CreateTexture(const std::string& name, int32_t width, int32_t height, int32_t levels, PixelFormat format);
// A name for a texture the program makes: the format with the App's next name number in place of its one
// "%d", taken again while a texture has the name (a document may name a texture as these are named).
std::string NewTextureName(const char* format);
// The texture of that name in the library, or null; neither loads nor stamps it.
Texture* FindTexture(const std::string& name);
// The frames of an animated texture. A name with "%02d" is numbered 00, 01, 02, ... up to 99, and the
// sequence ends before the first number whose file is not there or does not load; the file after the
// last frame is only looked for, so the normal end logs nothing. When not even 00 loads (which is
// logged), the list holds the texture "default.tga" alone. A name without "%02d" is one texture. The
// list is emptied first.
void LoadTextureSequence(const std::string& pattern, std::vector<ResourceRef<Texture>>& textures);
