// Art previews as the core hands them out: 128 x 128 thumbnails of models, images and style files, shared
// through counted handles. The user interface supplies the library (its preview cache) at start-up; the
// App's three preview getters forward to it, and give no handle while the preview library is a plain one
// (a program part without the user interface).
#pragma once

#include "core/ResourceLibrary.h"
#include "platform/window/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

class Model;
class PreviewLibrary;

// The choices a user made for the parts of a model (their textures and colours), as a model preview
// takes them: their hash keys the preview, and they are applied to the model before it is drawn.
class PartOverrides {
public:
    virtual ~PartOverrides() = default;
    virtual uint32_t Hash() const = 0;
    // Applies the choices to the model; parts without a usable choice take neutral defaults.
    virtual void Apply(Model& model) = 0;
};

// A counted reference to one preview of the library: while a handle lives, its preview stays in the
// library; a purge frees only the previews that no handle holds.
class PreviewHandle {
public:
    PreviewHandle(PreviewLibrary& owner, int32_t entry);
    virtual ~PreviewHandle();
    PreviewHandle(const PreviewHandle&) = delete;
    PreviewHandle& operator=(const PreviewHandle&) = delete;

    // The thumbnail, or null when making it failed.
    const Platform::Bitmap* GetBitmap() const;
    // The art file's path as it was asked for.
    const std::string& GetName() const;
    int32_t GetPosition() const { return position; }

private:
    PreviewLibrary& library;
    int32_t position;
};

class PreviewLibrary : public ResourceLibrary {
public:
    // Each getter returns a new handle on the preview of (path, key), making the preview on the first
    // request; a preview made by one of them is found by the others under the same path and key.
    // The thumbnail of an image file: its stored preview, else the image itself scaled down.
    virtual std::unique_ptr<PreviewHandle> GetPreview(const std::string& path) = 0;
    // The thumbnail of a model file, keyed by the hash of the part choices (0 without them).
    virtual std::unique_ptr<PreviewHandle> GetObjectPreview(const std::string& path, PartOverrides* overrides) = 0;
    // The stored preview of any art file (a style file has no other).
    virtual std::unique_ptr<PreviewHandle> GetImagePreview(const std::string& path) = 0;
    // Makes the thumbnail of a model file again at once, from the file as it now is, stores it for the
    // next run and puts it in the place of the preview the library held of that path (handles to the old
    // one keep it until they let go). For a model file the program has just written.
    virtual void RemakeObjectPreview(const std::string& path) = 0;
    // Frees every preview that no handle holds.
    virtual void Purge() = 0;

    // What the handles use.
    virtual void AddRef(int32_t position) = 0;
    virtual void Release(int32_t position) = 0;
    virtual const Platform::Bitmap* GetBitmap(int32_t position) const = 0;
    virtual const std::string& GetName(int32_t position) const = 0;
};
