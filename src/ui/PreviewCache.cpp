// The preview cache: entries by (name, key), counted handles, purging and the making of thumbnails.
#include "ui/PreviewCache.h"

#include "core/App.h"
#include "core/TextFormat.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"

// Serves art thumbnails by position in a table of entries, with an index from file name and key to
// position. A getter looks the pair up first and, on a miss, loads or draws the picture and adds
// an entry even when that gave none, so a failure is found again like a success. Key 0 stands for
// a file without part choices, and only such pictures go to or come from the preview store.
// Callers hold handles on positions, so a position stays put until its count is zero and Purge
// frees it. Two entries may carry the same pair after a remake; the index knows the newer.
PreviewCache::PreviewCache()
    : deviceSource([] { return Device::GetCurrent(); }), view(&GetScenePreviewView()), store(StoreUserPreview) {}

PreviewCache::~PreviewCache() = default;

// Orders by name without regard to letter case, then by key, so "Oak" and "oak" with key 0 share
// one record while "Oak" with keys 0 and 7 has two.
bool PreviewCache::KeyLess::operator()(const std::pair<std::string, uint32_t>& a,
                                       const std::pair<std::string, uint32_t>& b) const {
    const int names = CompareNoCase(a.first, b.first);
    return names != 0 ? names < 0 : a.second < b.second;
}

void PreviewCache::SetDeviceSource(DeviceSource source) {
    // An empty source brings back the default, since calling an empty std::function throws. The
    // default asks for the current device at each use and so follows a change of device.
    deviceSource = source ? std::move(source) : [] { return Device::GetCurrent(); };
}

void PreviewCache::SetView(PreviewView* previewView) {
    view = previewView != nullptr ? previewView : &GetScenePreviewView();
}

// Every access by position goes through here: a negative position (FindEntry's -1), one past the
// end and a purged slot all give null.
PreviewCache::Entry* PreviewCache::At(int32_t position) const {
    return position >= 0 && size_t(position) < entries.size() ? entries[size_t(position)].get() : nullptr;
}

int32_t PreviewCache::FindEntry(const std::string& name, uint32_t key) const {
    const auto found = index.find({name, key});
    return found != index.end() ? found->second : -1;
}

int32_t PreviewCache::AddEntry(const std::string& name, std::unique_ptr<Platform::Bitmap> bitmap, uint32_t key) {
    size_t position = 0;
    // Freed slots are reused before the table grows: with 0 and 2 taken and 1 purged, the new
    // entry goes to 1. The table is never compacted, because handles refer to entries by position.
    while (position < entries.size() && entries[position] != nullptr) {
        ++position;
    }
    if (position == entries.size()) {
        entries.emplace_back();
    }
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->key = key;
    entry->bitmap = std::move(bitmap);
    entries[position] = std::move(entry);
    // An older entry of the same pair keeps its slot and its bitmap for the handles still on it,
    // but new lookups now reach this one.
    index[{name, key}] = int32_t(position);
    return int32_t(position);
}

void PreviewCache::AddRef(int32_t position) {
    if (Entry* entry = At(position)) {
        ++entry->refCount;
    }
}

void PreviewCache::Release(int32_t position) {
    // The count stops at zero, and reaching zero frees nothing; the entry stays ready for the next
    // request until Purge.
    if (Entry* entry = At(position); entry != nullptr && entry->refCount > 0) {
        --entry->refCount;
    }
}

int32_t PreviewCache::GetRefCount(int32_t position) const {
    const Entry* entry = At(position);
    return entry != nullptr ? entry->refCount : 0;
}

size_t PreviewCache::GetEntryCount() const {
    size_t count = 0;
    for (const auto& entry : entries) {
        count += entry != nullptr ? 1 : 0;
    }
    return count;
}

const Platform::Bitmap* PreviewCache::GetBitmap(int32_t position) const {
    const Entry* entry = At(position);
    return entry != nullptr ? entry->bitmap.get() : nullptr;
}

const std::string& PreviewCache::GetName(int32_t position) const {
    // The function returns a reference, so an empty slot needs a string that outlives the call.
    static const std::string s_none;
    const Entry* entry = At(position);
    return entry != nullptr ? entry->name : s_none;
}

void PreviewCache::Purge() {
    for (size_t position = 0; position < entries.size(); ++position) {
        const Entry* entry = entries[position].get();
        if (entry == nullptr || entry->refCount != 0) {
            continue;
        }
        const auto found = index.find({entry->name, entry->key});
        // The record is dropped only if it still points here. If a remake put the path's new entry
        // at 5, purging the old one at 2 must leave the record for 5 alone.
        if (found != index.end() && found->second == int32_t(position)) {
            index.erase(found);
        }
        entries[position].reset();
    }
}

std::unique_ptr<PreviewHandle> PreviewCache::HandleOf(int32_t position) {
    return std::make_unique<PreviewHandle>(*this, position);
}

std::unique_ptr<PreviewHandle> PreviewCache::GetPreview(const std::string& path) {
    int32_t position = FindEntry(path, 0);
    if (position < 0) {
        position = AddEntry(path, LoadImagePreview(path), 0);
    }
    return HandleOf(position);
}

std::unique_ptr<PreviewHandle> PreviewCache::GetObjectPreview(const std::string& path, PartOverrides* overrides) {
    // The hash of the part choices tells apart the pictures of one model; null choices give key 0.
    const uint32_t key = overrides != nullptr ? overrides->Hash() : 0;
    int32_t position = FindEntry(path, key);
    if (position < 0) {
        position = AddEntry(path, LoadModelPreview(path, overrides, key), key);
    }
    return HandleOf(position);
}

void PreviewCache::RemakeObjectPreview(const std::string& path) {
    // The model library may still hold the file as it was before it was written, so the picture is drawn
    // from a model read afresh from the file; the new entry takes over the path's index record.
    Device* device = deviceSource();
    std::unique_ptr<Platform::Bitmap> bitmap;
    if (device != nullptr && !path.empty()) {
        // This model is a local one, loaded outside the library and gone at the end of the block.
        Model written(path);
        written.Load();
        // Without this flag the model does not come from the file itself, and its picture must not
        // be stored under the path.
        if (written.GetFlags() & ModelFlags::FromOwnFile) {
            bitmap = DrawModel(written, nullptr, 0, path, *device);
        }
    }
    // Added even without a bitmap, so that the path no longer leads to the picture of the file's
    // former state. Handles taken earlier keep showing their old entry.
    AddEntry(path, std::move(bitmap), 0);
}

// Takes only what is already stored: unlike GetPreview, it makes no picture when there is none.
std::unique_ptr<PreviewHandle> PreviewCache::GetImagePreview(const std::string& path) {
    int32_t position = FindEntry(path, 0);
    if (position < 0) {
        position = AddEntry(path, LoadPreviewBitmap(path), 0);
    }
    return HandleOf(position);
}

std::unique_ptr<Platform::Bitmap> PreviewCache::LoadImagePreview(const std::string& path) {
    if (std::unique_ptr<Platform::Bitmap> stored = LoadPreviewBitmap(path)) {
        return stored;
    }
    std::unique_ptr<Platform::Bitmap> made = MakeImagePreview(path);
    if (made == nullptr) {
        App::Get().Log("Warning: Error reading %s", path.c_str());
        return nullptr;
    }
    // A preview that cannot be stored is still shown.
    store(path, *made);
    return made;
}

std::unique_ptr<Platform::Bitmap> PreviewCache::LoadModelPreview(const std::string& path, PartOverrides* overrides,
                                                                 uint32_t key) {
    // A stored preview is found by path alone, so it can only stand for the model without part
    // choices; any other key is rendered.
    if (key == 0) {
        if (std::unique_ptr<Platform::Bitmap> stored = LoadPreviewBitmap(path)) {
            return stored;
        }
    }
    Device* device = deviceSource();
    // With no device the result is null, and the getter remembers that until a purge.
    if (device == nullptr || path.empty()) {
        return nullptr;
    }
    // Every preview of the file draws the one copy, held while it is drawn; the model library has told
    // the log already when the file did not load (and the default model stood in, which is no picture of
    // this file).
    ResourceRef<Model> copy = GetModelInstance(path, ModelInstance);
    if (!copy || !(copy->GetFlags() & ModelFlags::FromOwnFile)) {
        return nullptr;
    }
    copy->Touch();
    return DrawModel(*copy.Get(), overrides, key, path, *device);
}

std::unique_ptr<Platform::Bitmap> PreviewCache::DrawModel(Model& model, PartOverrides* overrides, uint32_t key,
                                                          const std::string& path, Device& device) {
    Platform::Image image = RenderModelPreview(model, overrides, device, *view);
    if (image.IsEmpty()) {
        return nullptr;
    }
    auto bitmap = std::make_unique<Platform::Bitmap>(std::move(image));
    // Storing a picture with part choices would overwrite the plain one, as the store is given no
    // key.
    if (key == 0) {
        store(path, *bitmap);
    }
    return bitmap;
}
