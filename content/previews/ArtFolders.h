// Which shipped files are art that the user chooses by its picture, and so get a stored preview: the
// models and images in every folder below data/ but the program's own (the fallbacks, the interface, the
// sky, the environment maps, shaders, resources, sounds, effects, test files) and the folders that only
// hold what models wear or what the ground is detailed with ("textures", "detail") or the previews
// themselves ("preview"). A new family of art needs nothing here: its folder is found by itself.
#pragma once

#include <string>
#include <vector>

namespace Previews {

// One art file and the preview that belongs to it, both as host paths.
struct ArtFile {
    std::string art;
    std::string preview;
    bool isModel = false;
    bool isStyle = false;
};

// Whether a folder below data/ (relative, '/'-separated, without "data/") holds art.
bool IsArtFolder(const std::string& relative);
// Every art file below the data folder (a host path), in name order, with its preview's path. An image
// named as a model in the same folder is left out: the model wears it, and the preview is the model's.
std::vector<ArtFile> FindArtFiles(const std::string& dataFolder);
// The program's data path of a host path below the install folder ("data\\plant\\daylily.qvm").
std::string DataPathOf(const std::string& installFolder, const std::string& hostPath);

} // namespace Previews
