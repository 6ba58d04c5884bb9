// The pond and house styles that the wizards offer: each a small group of objects laid out here with the
// program's own object classes on a stage, written as a style document (a "FileVersion" of 102 and a
// "[SceneObjects]" block in world coordinates) with the document's own writer, and pictured by a view of
// the group on the stage as its stored preview.
#pragma once

#include "geometry/Vector.h"

#include <string>
#include <vector>

class Object;

namespace Samples {

class SampleStage;

struct StyleLayout {
    // The style file's data path ("data\\pond\\pond1.sty").
    const char* path;
    // Lays the style's objects out on a new document of the stage.
    void (*build)(SampleStage& stage);
    // The eye and the target of its preview.
    Vec3 eye;
    Vec3 target;
};

// The folders the styles lie in; the styles' step keeps nothing else there.
constexpr const char* PondStyleFolder = "data\\pond\\";
constexpr const char* HouseStyleFolder = "data\\building\\style\\";

// The six ponds of the pond folder and the six houses of the house folder, each folder's default first.
const std::vector<StyleLayout>& GetStyleLayouts();

// The style document of the objects: the file version, then their "[SceneObjects]" block.
std::string WriteStyleText(const std::vector<Object*>& objects);

// The side of the picture a style's preview is scaled down from, so that its edges are smooth.
constexpr int StylePictureSize = 384;

} // namespace Samples
