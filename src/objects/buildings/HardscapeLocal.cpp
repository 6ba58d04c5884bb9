/*
 * Small stateless helpers: queries of the terrain, the string table and the file system, and one
 * shared draw routine. Where the terrain, a text or the data file system is absent, they answer
 * false, the fallback or an empty string.
 */
#include "objects/buildings/HardscapeLocal.h"

#include "core/DataFileSystem.h"
#include "core/StringTable.h"
#include "document/ControlPointOutline.h"
#include "document/SceneQueries.h"
#include "objects/landscape/Terrain.h"
#include "render/Model.h"
#include "render/RenderContext.h"

#include <filesystem>

namespace Hardscape {

bool IsTerrainChanged() {
    const Terrain* terrain = Terrain::GetSceneTerrain();
    return terrain != nullptr && terrain->IsDirty();
}

std::string TableText(int id, const char* fallback) {
    const char* text = LoadString(id);
    // An empty entry counts as missing, so a caller's label goes blank only if its fallback is
    // blank.
    return text != nullptr && *text != 0 ? std::string(text) : std::string(fallback);
}

std::string UserDataFolderFor(const std::string& dataFolder) {
    DataFileSystem* files = DataFileSystem::Current();
    return files != nullptr ? files->MakeUserFolder(dataFolder) : std::string();
}

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    // Resolves the part of the path that exists and only normalises the rest, so a folder not made
    // yet can still be compared.
    const auto ca = std::filesystem::weakly_canonical(a, error);
    const auto cb = std::filesystem::weakly_canonical(b, error);
    return !error && ca == cb;
}

float GroundHeight(const Vec3& position, Vec3* normal) {
    return SurfaceHeightAt(position, nullptr, normal, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
}

void RenderOutlinedModel(RenderContext* context, const Object& object, Model* model, const ControlPointOutline* outline,
                         uint32_t outlineColor) {
    if (context == nullptr || model == nullptr) {
        return;
    }
    // A selected object passes this test, so what the user drags keeps its full model.
    if (IsDragDrawing() && !object.IsSelected()) {
        context->DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    model->Draw(*context);
    // Drawn after the model; a null outline leaves the model alone.
    if (outline != nullptr && ShowsSelection(object)) {
        outline->Render(*context, IsPointMode(), true, outlineColor);
    }
}

} // namespace Hardscape
