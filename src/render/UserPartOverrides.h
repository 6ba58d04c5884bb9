// The choices a user made for the parts of a model whose node names begin with "user_": a texture or a
// solid colour per part. The list is built from a model, applied to its meshes after every change of the
// model, and hashed into the key of the art browser's preview of that look.
#pragma once

#include "render/Forward.h"

#include <cstdint>
#include <string>
#include <vector>

struct UserPartOverride {
    // What the part shows.
    static constexpr int32_t Textured = 0;
    static constexpr int32_t SolidColor = 1;
    static constexpr int32_t NoChoice = -1;

    std::string partName;
    int32_t mode = NoChoice;
    // 0xAARRGGBB; 0 means no colour was chosen.
    uint32_t color = 0;
    // Empty means no texture was chosen.
    std::string textureName;
};

class UserPartOverrides {
public:
    static constexpr const char* PartPrefix = "user_";
    // The neutral grey of a part without a usable choice in a preview.
    static constexpr uint32_t NeutralGrey = 0xFF7F7F7F;

    // One entry per "user_" node (any letter case) that has a mesh in its subtree, from the first such
    // mesh's material: textured when it has a base texture, else its solid colour.
    void Build(Model* model);
    // The entries on the meshes of their nodes. A list made from another model (its name differs
    // without regard to case) is built again from this one and nothing is applied. With neutral
    // defaults (a preview) a part without a usable choice turns plain grey.
    void Apply(Model* model, bool neutralDefaults);
    static void ApplyEntry(const UserPartOverride& entry, Material& material, bool neutralDefaults);

    // A 32-bit sum over every entry's name and texture characters (signed bytes + 16), its mode + 1 and
    // its colour, each term shifted left by 0, 1, ..., 15, 0, ... in turn; 0 for no entries.
    uint32_t Hash() const;

    std::vector<UserPartOverride> entries;
    std::string modelName;
};
