/*
 * Walks a data folder on disk, keeps the model, style and image files whose folder passes the name
 * tests, and pairs each with the path of its preview. Folder names and extensions are compared in
 * lower case, while the returned paths keep the case found on disk. The walk fills one list, which
 * is then sorted and thinned by comparing preview paths. Nothing is written here, and a preview
 * path may name a file that does not exist yet.
 */
#include "ArtFolders.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace Previews {

namespace {

// The program's own folders directly below data/.
constexpr std::array<std::string_view, 9> ProgramFolders{"default",   "ui",    "skybox", "envmap", "shader",
                                                         "resources", "sound", "effect", "test"};
// Folders at any depth that hold no art of their own.
constexpr std::array<std::string_view, 3> SupportFolders{"textures", "detail", "preview"};

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Only the name is lowered, so the entries of the list must be lower case to match.
bool IsOneOf(const std::string& name, const auto& names) {
    return std::find(names.begin(), names.end(), Lower(name)) != names.end();
}

bool IsImage(const std::string& extension) {
    return extension == ".tga" || extension == ".bmp" || extension == ".jpg" || extension == ".png" ||
           extension == ".dib" || extension == ".dds";
}

} // namespace

// Tests the path one component at a time: "ui/plant" is refused at its first component, "plant/ui"
// passes, and "plant/textures" is refused at its second.
bool IsArtFolder(const std::string& relative) {
    size_t start = 0;
    bool first = true;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        const std::string name = relative.substr(start, end - start);
        if (!name.empty() && ((first && IsOneOf(name, ProgramFolders)) || IsOneOf(name, SupportFolders))) {
            return false;
        }
        // Empty components from leading slashes do not use up the first place.
        first = first && name.empty();
        start = end + 1;
    }
    return !relative.empty();
}

std::vector<ArtFile> FindArtFiles(const std::string& dataFolder) {
    std::vector<ArtFile> found;
    std::error_code error;
    // With the error code, a folder that cannot be opened ends the loop instead of throwing, so a
    // missing data folder gives an empty list.
    for (auto it = fs::recursive_directory_iterator(dataFolder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file()) {
            continue;
        }
        const fs::path path = it->path();
        const std::string folder = fs::relative(path.parent_path(), dataFolder).generic_string();
        if (!IsArtFolder(folder)) {
            continue;
        }
        const std::string extension = Lower(path.extension().string());
        ArtFile art;
        art.isModel = extension == ".qvm";
        art.isStyle = extension == ".sty";
        if (!art.isModel && !art.isStyle && !IsImage(extension)) {
            continue;
        }
        art.art = path.string();
        // The stem drops the extension, so door.qvm and door.tga in one folder both get
        // preview/preview_door.bmp; the filter below relies on that match.
        art.preview = (path.parent_path() / "preview" / ("preview_" + path.stem().string() + ".bmp")).string();
        found.push_back(std::move(art));
    }
    std::sort(found.begin(), found.end(), [](const ArtFile& a, const ArtFile& b) { return a.art < b.art; });
    // An image named as a model beside it is what the model wears (a door's or a window's texture): the
    // one preview of that name is the model's.
    std::vector<std::string> modelPreviews;
    for (const ArtFile& file : found) {
        if (file.isModel) {
            modelPreviews.push_back(Lower(file.preview));
        }
    }
    // The binary search below needs this order.
    std::sort(modelPreviews.begin(), modelPreviews.end());
    std::erase_if(found, [&](const ArtFile& file) {
        return !file.isModel && std::binary_search(modelPreviews.begin(), modelPreviews.end(), Lower(file.preview));
    });
    return found;
}

std::string DataPathOf(const std::string& installFolder, const std::string& hostPath) {
    std::string relative = fs::relative(hostPath, installFolder).generic_string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
}

} // namespace Previews
