// The makers of style files' previews. A style file has no picture of its own: the object family that
// ships styles gives a maker that builds a sample object from the style as a model, which the preview step
// then frames and draws like a model file.
#pragma once

#include "core/Resource.h"

#include <functional>
#include <string>
#include <vector>

class Model;

struct StylePreviewMaker {
    // The data folder whose style files the maker knows ("data\\deck_fence\\fence_style\\"), compared
    // without regard to case.
    std::string folder;
    // The sample model of one style file (a data path), held for the caller; null when the style cannot
    // be built.
    std::function<ResourceRef<Model>(const std::string& stylePath)> make;
};

// Every maker the program's object families give. A family that ships style files adds its maker here.
std::vector<StylePreviewMaker> GetStylePreviewMakers();
