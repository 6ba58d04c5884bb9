// The App's resource libraries: the library list, aging once a second and the device passes.
#include "core/App.h"

#include "core/PreviewLibrary.h"

// Keeps one library per ResourceKind in a vector whose index is the kind's value, so GetLibrary is
// a bounds-checked lookup. Before CreateLibraries and after DeleteLibraries the vector is empty,
// so GetLibrary and the preview getters return null. Frame drives the aging, and device loss and
// reset run through one shared pass.
void App::CreateLibraries(std::unique_ptr<ResourceLibrary> previewCache) {
    libraries.clear();
    for (int kind = 0; kind < ResourceKindCount; ++kind) {
        // Without a preview cache a plain library fills the slot, so later kinds keep their
        // indexes.
        if (static_cast<ResourceKind>(kind) == ResourceKind::Preview && previewCache != nullptr) {
            libraries.push_back(std::move(previewCache));
        } else {
            libraries.push_back(std::make_unique<ResourceLibrary>());
        }
    }
    // Shaders compile once at start-up and stay; reloading one would stall a frame.
    GetLibrary(ResourceKind::Shader)->SetAging(false);
}

void App::DeleteLibraries() { libraries.clear(); }

ResourceLibrary* App::GetLibrary(ResourceKind kind) const {
    size_t index = static_cast<size_t>(kind);
    return index < libraries.size() ? libraries[index].get() : nullptr;
}

PreviewLibrary* App::GetPreviewLibrary() const {
    // The cast gives null both for an empty list and for a plain library in the Preview slot.
    return dynamic_cast<PreviewLibrary*>(GetLibrary(ResourceKind::Preview));
}

std::unique_ptr<PreviewHandle> App::GetPreview(const std::string& path) {
    PreviewLibrary* previews = GetPreviewLibrary();
    return previews != nullptr ? previews->GetPreview(path) : nullptr;
}

std::unique_ptr<PreviewHandle> App::GetObjectPreview(const std::string& path, PartOverrides* overrides) {
    PreviewLibrary* previews = GetPreviewLibrary();
    return previews != nullptr ? previews->GetObjectPreview(path, overrides) : nullptr;
}

std::unique_ptr<PreviewHandle> App::GetImagePreview(const std::string& path) {
    PreviewLibrary* previews = GetPreviewLibrary();
    return previews != nullptr ? previews->GetImagePreview(path) : nullptr;
}

void App::AgeResources() {
    uint32_t now = currentTime;
    // The times are unsigned, so a smaller value would wrap in the subtraction; at 5000 the
    // libraries get 4000.
    if (now > 1000) {
        for (auto& library : libraries) {
            if (library->IsAging()) {
                library->Age(now - 1000);
            }
        }
    }
    // Stored even when no library was aged, so Frame waits a full interval again.
    lastAgingTime = now;
}

namespace {

// Device passes reach the libraries first, in list order, then the active controls front to back.
void RunDevicePass(const std::vector<std::unique_ptr<ResourceLibrary>>& libraries,
                   const std::vector<Control*>& controls, void (ResourceLibrary::*libraryPass)(),
                   void (Control::*controlPass)()) {
    for (auto& library : libraries) {
        (library.get()->*libraryPass)();
    }
    // A control's pass must not add or remove active controls, since that would invalidate this
    // loop's iterators.
    for (Control* control : controls) {
        if (control != nullptr) {
            (control->*controlPass)();
        }
    }
}

} // namespace

void App::OnDeviceLost() {
    RunDevicePass(libraries, activeControls, &ResourceLibrary::OnDeviceLost, &Control::OnDeviceLost);
}

void App::OnDeviceReset() {
    RunDevicePass(libraries, activeControls, &ResourceLibrary::OnDeviceReset, &Control::OnDeviceReset);
}
