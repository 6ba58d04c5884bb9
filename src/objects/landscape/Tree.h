// A tree or shrub: a placed model from the tree folder with the plants' detail texture, which sways in the
// walkthrough's wind and casts shadows. It cannot align itself to the terrain.
#pragma once

#include "objects/landscape/Accessory.h"

class Tree : public PropertyClass<Tree, Accessory> {
    ENGINE_CLASS(Tree, Accessory)

public:
    static constexpr const char* Label = "Tree/Shrub";
    static constexpr const char* DefaultModel = "data\\tree\\Leucothoe1.qvm";
    static constexpr const char* ModelFolder = "data\\tree\\";

    Tree(int32_t index, uint32_t magic) : PropertyClass(index, magic) {}

    static ClassInfo& GetClassInfo();

    // As a plant's: the model at its natural size, unturned, with aspect kept.
    void Create(const std::string& path, const Vec3& position, float newElevation);

    void SetModel(const std::string& path) override;
    void RefreshModel() override;

    static const PropertyTable<Accessory>& GetPropertyTable();
    static PanelTitle GetTitle();
};
