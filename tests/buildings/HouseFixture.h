// The houses' test environment: the placed objects' scene, terrain and data folder with the building classes
// registered, and helpers that make footprints and read the generated model back.
#pragma once

#include "landscape/PlacedFixture.h"

#include "document/ControlPointOutline.h"
#include "geometry/BoundingBox.h"
#include "render/Mesh.h"
#include "render/Model.h"

#include <set>
#include <string>
#include <vector>

namespace house {

// Footprints clockwise seen from above (z up the page).
const std::vector<Vec3>& Rectangle(); // 480 by 240
const std::vector<Vec3>& Square();    // 300
const std::vector<Vec3>& Ell();       // a 200-wide wing and a 150-wide wing
const std::vector<Vec3>& Triangle();

class HouseTest : public placed::PlacedTest {
protected:
    void SetUp() override;

    // A closed outline of sharp corners on flat ground at height 0, with the gable flag of each wall (the edge
    // from point i) in channel 0.
    static void MakeOutline(ControlPointOutline& outline, const std::vector<Vec3>& points,
                            const std::set<int>& gables = {});
    // The world positions of a mesh's vertices under a matrix.
    static std::vector<Vec3> PositionsOf(const Mesh& mesh, const Matrix& matrix = Matrix::Identity());
    // The child of the model's root with that name, or null.
    static ModelNode* Child(Model& model, const std::string& name);
    static size_t MeshCount(Model& model, const std::string& name);
};

} // namespace house
