// The program's art thumbnails, one per art file (and per set of part choices for a model), loaded once in
// a run and shared by every picture that shows the file through counted handles. A thumbnail comes from
// the preview stored beside the art, or is made on the spot (an image scaled down, a model rendered on the
// render device) and stored for the next run. A file whose thumbnail could not be made is remembered
// without one, and not tried again, until a purge frees it; a purge frees only what no handle holds.
//
// The cache is the App's preview library: start-up hands it to the App, whose three preview getters
// forward here.
#pragma once

#include "core/PreviewLibrary.h"
#include "render/Forward.h"
#include "ui/ArtPreviews.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PreviewCache : public PreviewLibrary {
public:
    PreviewCache();
    ~PreviewCache() override;

    std::unique_ptr<PreviewHandle> GetPreview(const std::string& path) override;
    std::unique_ptr<PreviewHandle> GetObjectPreview(const std::string& path, PartOverrides* overrides) override;
    std::unique_ptr<PreviewHandle> GetImagePreview(const std::string& path) override;
    void RemakeObjectPreview(const std::string& path) override;
    void Purge() override;

    void AddRef(int32_t position) override;
    void Release(int32_t position) override;
    const Platform::Bitmap* GetBitmap(int32_t position) const override;
    const std::string& GetName(int32_t position) const override;

    // The entry of (name, key), or -1.
    int32_t FindEntry(const std::string& name, uint32_t key) const;
    // Puts an entry into the first free position (the bitmap may be null) and indexes it under (name,
    // key), replacing an older index record of the same pair. Returns the position.
    int32_t AddEntry(const std::string& name, std::unique_ptr<Platform::Bitmap> bitmap, uint32_t key);
    int32_t GetRefCount(int32_t position) const;
    // Positions that hold an entry.
    size_t GetEntryCount() const;
    size_t GetPositionCount() const { return entries.size(); }

    // How thumbnails are made: an image's (stored, else scaled and stored) and a model's (stored for key
    // 0, else rendered and, for key 0, stored).
    std::unique_ptr<Platform::Bitmap> LoadImagePreview(const std::string& path);
    std::unique_ptr<Platform::Bitmap> LoadModelPreview(const std::string& path, PartOverrides* overrides, uint32_t key);

    // What the cache works with, replaceable for tests and for the build's preview step: the render device
    // (the current one by default) and the view that gives the field of view and clip range. New previews
    // are stored in the per-user data folder.
    using DeviceSource = std::function<Device*()>;
    using PreviewStore = std::function<bool(const std::string& artPath, const Platform::Bitmap& bitmap)>;
    void SetDeviceSource(DeviceSource source);
    void SetView(PreviewView* view);

    // The fixed instance text of the model copy every preview of one model file renders: one copy serves
    // them all.
    static constexpr const char* ModelInstance = "preview";

private:
    struct Entry {
        std::string name;
        uint32_t key = 0;
        std::unique_ptr<Platform::Bitmap> bitmap;
        int32_t refCount = 0;
    };
    struct KeyLess {
        bool operator()(const std::pair<std::string, uint32_t>& a, const std::pair<std::string, uint32_t>& b) const;
    };
    std::unique_ptr<PreviewHandle> HandleOf(int32_t position);
    // Renders the model's picture and, for key 0, stores it as the preview of the path.
    std::unique_ptr<Platform::Bitmap> DrawModel(Model& model, PartOverrides* overrides, uint32_t key,
                                                const std::string& path, Device& device);
    Entry* At(int32_t position) const;

    std::vector<std::unique_ptr<Entry>> entries;
    std::map<std::pair<std::string, uint32_t>, int32_t, KeyLess> index;
    DeviceSource deviceSource;
    PreviewView* view = nullptr;
    PreviewStore store;
};
