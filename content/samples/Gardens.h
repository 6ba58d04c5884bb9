// The sample water gardens: each a complete design built around a different water feature, laid out
// here with the program's own object classes on a stage (SampleStage.h) and saved with the document's own
// writer into the install tree's "Sample Water Gardens" folder.
#pragma once

#include "geometry/Vector.h"

#include <string>
#include <vector>

namespace Samples {

class SampleStage;

// Where the samples lie below the install folder, and what they are saved as.
constexpr const char* SampleFolder = "Sample Water Gardens";
constexpr const char* SampleExtension = ".qmd";

struct SampleGarden {
    // The file name without its extension, as the open dialog lists it.
    const char* name;
    // Lays the garden out on a new document of the stage.
    void (*build)(SampleStage& stage);
    // The eye and the target of its best view in perspective, which the document keeps.
    Vec3 eye;
    Vec3 target;
};

const std::vector<SampleGarden>& GetSampleGardens();

} // namespace Samples
