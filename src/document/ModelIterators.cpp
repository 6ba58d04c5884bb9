// The model node and mesh iterators.
#include "document/ModelIterators.h"

#include "render/Model.h"

namespace {

// Depth first: a root A with children B and C, and D under B, gives A, B, D, C.
void CollectNodes(ModelNode& node, std::vector<ModelNode*>& nodes) {
    nodes.push_back(&node);
    for (const auto& child : node.GetChildren()) {
        CollectNodes(*child, nodes);
    }
}

} // namespace

template <class Part> ModelPartIterator<Part>::ModelPartIterator(Model* source) : model(source) {
    if (source != nullptr) {
        source->Touch();
    }
}

// The constructor is defined here and not in the header, so both kinds must be instantiated here.
template class ModelPartIterator<ModelNode>;
template class ModelPartIterator<Mesh>;

ModelNodeIterator::ModelNodeIterator(Model* source) : ModelPartIterator(source) {
    if (source != nullptr) {
        // The base constructor has already touched the model by now.
        CollectNodes(source->GetRoot(), parts);
    }
}

ModelMeshIterator::ModelMeshIterator(Model* source) : ModelPartIterator(source) {
    if (source != nullptr) {
        source->CollectMeshes(parts);
    }
}
