// Walking a model's nodes and meshes. An iterator keeps the model alive with a counted reference,
// loads it when needed and stamps its use, then hands out what it collected one at a time.
#pragma once

#include "core/Resource.h"
#include "render/Forward.h"

#include <cstddef>
#include <vector>

template <class Part> class ModelPartIterator {
public:
    // The next part, null at the end.
    Part* Next() { return position < parts.size() ? parts[position++] : nullptr; }

protected:
    explicit ModelPartIterator(Model* model);

    ResourceRef<Model> model;
    std::vector<Part*> parts;

private:
    size_t position = 0;
};

// Every node of the model's tree, a node before its children's subtrees, starting at the root.
class ModelNodeIterator : public ModelPartIterator<ModelNode> {
public:
    explicit ModelNodeIterator(Model* model);
};

// Every mesh of the model.
class ModelMeshIterator : public ModelPartIterator<Mesh> {
public:
    explicit ModelMeshIterator(Model* model);
};
