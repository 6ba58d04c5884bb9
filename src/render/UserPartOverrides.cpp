/*
 * Keeps the look of a model's user parts as a list and puts it back on the meshes. Build reads one
 * entry from each matching node and remembers the model's name with the list. Apply compares that
 * name with the model it is given, and either builds the list anew or writes each entry to the
 * node's materials through ApplyEntry. Hash folds the same entries, in list order, into one
 * number.
 */
#include "render/UserPartOverrides.h"

#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"

#include <strings.h>

void UserPartOverrides::Build(Model* model) {
    // Cleared before the null check, so a null model leaves an empty list instead of the previous
    // model's.
    entries.clear();
    modelName.clear();
    if (model == nullptr) {
        return;
    }
    modelName = model->GetName();
    std::vector<NodeMatch> parts;
    model->FindNodesByPrefix(PartPrefix, parts);
    for (const NodeMatch& part : parts) {
        std::vector<Mesh*> meshes;
        part.node->CollectMeshes(meshes);
        if (meshes.empty()) {
            continue;
        }
        // The first mesh speaks for the whole part, while Apply writes the entry to all of the
        // node's meshes.
        const Material& material = meshes.front()->material;
        const Texture* base = material.baseTexture.Get();
        entries.push_back({part.node->GetName(),
                           base != nullptr ? UserPartOverride::Textured : UserPartOverride::SolidColor,
                           material.color.ToArgb(), base != nullptr ? base->GetName() : std::string()});
    }
}

void UserPartOverrides::Apply(Model* model, bool neutralDefaults) {
    if (model == nullptr) {
        return;
    }
    if (strcasecmp(modelName.c_str(), model->GetName().c_str()) != 0) {
        Build(model);
        return;
    }
    for (const UserPartOverride& entry : entries) {
        ModelNode* node = model->FindNode(entry.partName);
        // An entry whose node is missing is skipped but stays in the list, so it still counts in
        // Hash.
        if (node == nullptr) {
            continue;
        }
        std::vector<Mesh*> meshes;
        node->CollectMeshes(meshes);
        for (Mesh* mesh : meshes) {
            ApplyEntry(entry, mesh->material, neutralDefaults);
        }
    }
}

void UserPartOverrides::ApplyEntry(const UserPartOverride& entry, Material& material, bool neutralDefaults) {
    if (neutralDefaults) {
        // A textured entry with no name turns grey even when it carries a colour such as
        // 0xFFFF0000.
        const bool usable = entry.mode != UserPartOverride::NoChoice &&
                            !(entry.mode == UserPartOverride::SolidColor && entry.color == 0) &&
                            !(entry.mode == UserPartOverride::Textured && entry.textureName.empty());
        if (!usable) {
            material.baseTexture = nullptr;
            material.color = Color::FromArgb(NeutralGrey);
            material.SetSolidColor(true);
            return;
        }
        material.baseTexture = entry.textureName.empty() ? nullptr : GetTexture(entry.textureName, false);
        material.color = Color::FromArgb(entry.color);
        material.SetSolidColor(entry.mode > 0);
        return;
    }
    // Here each field acts alone and an unset one leaves the material as it was: solid mode with
    // colour 0 only switches solid colour on.
    if (!entry.textureName.empty()) {
        material.baseTexture = GetTexture(entry.textureName, false);
    }
    if (entry.color != 0) {
        material.color = Color::FromArgb(entry.color);
    }
    if (entry.mode != UserPartOverride::NoChoice) {
        material.SetSolidColor(entry.mode > 0);
    }
}

uint32_t UserPartOverrides::Hash() const {
    // Unsigned arithmetic throughout: the sum wraps and a shifted term never overflows a signed type.
    uint32_t sum = 0;
    uint32_t shift = 0;
    // The shift runs on across fields and entries, so order counts: "ab" at the start adds 113 +
    // (114 << 1) = 341, "ba" adds 114 + (113 << 1) = 340.
    auto add = [&](uint32_t term) {
        sum += term << shift;
        shift = (shift + 1) % 16;
    };
    for (const UserPartOverride& entry : entries) {
        for (const std::string* text : {&entry.partName, &entry.textureName}) {
            for (char c : *text) {
                add(uint32_t(int32_t(static_cast<signed char>(c)) + 16));
            }
        }
        add(uint32_t(entry.mode + 1));
        add(entry.color);
    }
    return sum;
}
