// The style preview makers of the families that ship style files: a fence of the style, ten feet long on
// flat ground, seen from its side.
#include "StylePreviews.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/Fence.h"
#include "render/Model.h"

namespace {

ResourceRef<Model> SampleFence(const std::string& stylePath) {
    auto* fence = static_cast<Fence*>(App::Get().CreateControl(ClassIds::Fence));
    if (fence == nullptr) {
        return {};
    }
    fence->Create({Vec3(-60.0f, 0.0f, 0.0f), Vec3(60.0f, 0.0f, 0.0f)}, "", stylePath, 0.0f, false, false);
    ResourceRef<Model> model = fence->GetModel();
    App::Get().DestroyControl(fence);
    return model;
}

} // namespace

std::vector<StylePreviewMaker> GetStylePreviewMakers() {
    RegisterBuildingClasses();
    return {
        {Fence::StyleFolder, SampleFence},
    };
}
