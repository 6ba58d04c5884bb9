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

class Building;

namespace house {

// Footprints clockwise seen from above (z up the page).
const std::vector<Vec3>& Rectangle(); // 480 by 240
const std::vector<Vec3>& Square();    // 300
const std::vector<Vec3>& Ell();       // a 200-wide wing and a 150-wide wing
const std::vector<Vec3>& Triangle();

class HouseTest : public placed::PlacedTest {
protected:
    void SetUp() override;

    // A house of the footprint in the scene, 120 high at pitch 45, with the gable walls given.
    Building* MakeHouse(const std::vector<Vec3>& points, const std::set<int>& gables = {});
    // A model file of one node "body" whose box mesh wears the texture (an empty name for a solid colour),
    // in the test's data folder; returns its data path ("data\test\NAME.qvm").
    std::string WriteTexturedModel(const std::string& name, const BoundingBox& box, const std::string& texture);
    // A door-like model facing -Z: its origin at its bottom centre on the wall, all of it at z <= -0.2.
    std::string WriteOpening(const std::string& name, float width, float height, const std::string& texture = "");
    // A lamp: a body, a "glass" node and a "light_lamp" marker.
    std::string WriteLamp(const std::string& name);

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
