/*
 * Looks names up in the App's libraries and, on a miss, builds the resource and hands its
 * unique_ptr to the library, returning the plain pointer that Add gives back. Each lookup reaches
 * its library through one helper, and a missing library comes back to callers as null. The
 * sequence loader and the name generator are built on these same lookups.
 */
#include "render/TextureLibrary.h"

#include "core/App.h"
#include "render/Texture.h"

#include <cstdio>

namespace {

// The function name serves only the log line; callers must still test the result for null.
ResourceLibrary* Library(App::ResourceKind kind, const char* function) {
    ResourceLibrary* library = App::Get().GetLibrary(kind);
    if (library == nullptr) {
        App::Get().Log("%s: the resource libraries do not exist", function);
    }
    return library;
}

} // namespace

Texture* FindTexture(const std::string& name) {
    ResourceLibrary* library = Library(App::ResourceKind::Texture, "FindTexture");
    // The cast is unchecked, so it relies on the Texture library holding nothing but Texture
    // objects.
    return library != nullptr ? static_cast<Texture*>(library->Find(name)) : nullptr;
}

Texture* GetTexture(const std::string& name, bool hasAlpha) {
    ResourceLibrary* library = Library(App::ResourceKind::Texture, "GetTexture");
    if (library == nullptr) {
        return nullptr;
    }
    if (auto* found = static_cast<Texture*>(library->Find(name))) {
        if (hasAlpha) {
            found->Touch();
            if (!found->HasAlpha()) {
                found->SetAlpha(0, ColorKeyMagenta, true);
            }
        }
        return found;
    }
    auto texture = std::make_unique<Texture>(name);
    // The alpha flag must be set before Touch, because Touch loads the new texture and the flag
    // decides whether magenta is keyed out.
    texture->SetHasAlpha(hasAlpha);
    texture->Touch();
    return static_cast<Texture*>(library->Add(std::move(texture)));
}

CubeTexture* GetCubeTexture(const std::string& name) {
    ResourceLibrary* library = Library(App::ResourceKind::CubeTexture, "GetCubeTexture");
    if (library == nullptr) {
        return nullptr;
    }
    if (auto* found = static_cast<CubeTexture*>(library->Find(name))) {
        return found;
    }
    auto cube = std::make_unique<CubeTexture>(name);
    cube->Touch();
    return static_cast<CubeTexture*>(library->Add(std::move(cube)));
}

Texture* CreateTexture(const std::string& name, int32_t width, int32_t height, int32_t levels, PixelFormat format) {
    ResourceLibrary* library = Library(App::ResourceKind::Texture, "CreateTexture");
    if (library == nullptr) {
        return nullptr;
    }
    if (library->Find(name) != nullptr) {
        App::Get().FatalError("Texture %s already exists", name.c_str());
        return nullptr;
    }
    auto texture = std::make_unique<Texture>(name);
    // Unlike GetTexture there is no Touch here, as the texels come from the owner and not from a
    // file.
    texture->MarkMadeInMemory();
    texture->Create(width, height, levels, format);
    return static_cast<Texture*>(library->Add(std::move(texture)));
}

// The buffer keeps 95 characters, so the number must fall within them: it alone makes the next try
// differ.
std::string NewTextureName(const char* format) {
    char name[96];
    do {
        std::snprintf(name, sizeof name, format, App::Get().NextNameNumber());
    } while (FindTexture(name) != nullptr);
    return name;
}

void LoadTextureSequence(const std::string& pattern, std::vector<ResourceRef<Texture>>& textures) {
    textures.clear();
    // The number is put in place of the marker by hand, so that a name can never act as a format.
    const size_t marker = pattern.find("%02d");
    if (marker == std::string::npos) {
        textures.emplace_back(GetTexture(pattern, false));
        return;
    }
    TextureFileReader* reader = GetTextureFileReader();
    // Two digits number at most a hundred frames.
    for (int number = 0; number < 100; ++number) {
        std::string name = pattern;
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%02d", number);
        // Replaces the marker's four characters with the digits: "walk%02d.tga" with number 7
        // gives "walk07.tga". Each pass starts from a fresh copy of the pattern, so the marker's
        // position stays right.
        name.replace(marker, 4, digits);
        // The first number past the last frame ends the sequence: it is looked for, not loaded, so that
        // the normal end is not logged as a missing texture. A missing first frame still is.
        if (number > 0 && FindTexture(name) == nullptr && (reader == nullptr || !reader->Exists(name))) {
            break;
        }
        Texture* texture = GetTexture(name, false);
        if (texture == nullptr) {
            break;
        }
        // GetTexture returns an existing texture untouched when alpha is not asked, so it is
        // touched here before its image is judged.
        texture->Touch();
        if (!texture->IsOwnImage()) {
            break;
        }
        textures.emplace_back(texture);
    }
    // Guarantees at least one entry on return.
    if (textures.empty()) {
        textures.emplace_back(GetTexture("default.tga", false));
    }
}
