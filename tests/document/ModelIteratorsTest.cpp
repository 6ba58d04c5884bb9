// Walking a model's nodes and meshes.
#include "document/ModelIterators.h"

#include "render/Mesh.h"
#include "render/Model.h"

#include <gtest/gtest.h>

TEST(ModelIterators, WalkNodesBeforeTheirChildrenAndHoldTheModel) {
    Model model("tree.qvm");
    model.InitEmpty();
    ModelNode& root = model.GetRoot();
    auto trunk = std::make_unique<ModelNode>("trunk", &model);
    trunk->AddChild(std::make_unique<ModelNode>("branch", &model));
    trunk->AddMesh(std::make_unique<Mesh>());
    // The trunk gets its child and mesh first, because the pointer is empty once moved into the
    // root.
    root.AddChild(std::move(trunk));
    root.AddChild(std::make_unique<ModelNode>("leaves", &model));
    root.AddMesh(std::make_unique<Mesh>());
    // Taken before any iterator exists, so the checks don't depend on the model's starting count.
    const int held = model.GetRefCount();
    {
        ModelNodeIterator nodes(&model);
        EXPECT_EQ(model.GetRefCount(), held + 1);
        std::vector<std::string> names;
        while (ModelNode* node = nodes.Next()) {
            names.push_back(node->GetName());
        }
        // Depth first: "branch" comes before "leaves", its parent's sibling.
        EXPECT_EQ(names, (std::vector<std::string>{root.GetName(), "trunk", "branch", "leaves"}));
        // A finished iterator keeps returning null and doesn't start over.
        EXPECT_EQ(nodes.Next(), nullptr);

        ModelMeshIterator meshes(&model);
        int count = 0;
        while (meshes.Next() != nullptr) {
            ++count;
        }
        // One mesh is on the root and one on the trunk, so the walk must go below the root.
        EXPECT_EQ(count, 2);
    }
    // Leaving the block destroyed both iterators, which gave back their references.
    EXPECT_EQ(model.GetRefCount(), held);
}
