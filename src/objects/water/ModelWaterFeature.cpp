/*
 * Moves and finished edits only raise a flag that the next Update acts on, so several changes
 * between two updates cost one build, while RebuildNow builds at once.
 */
#include "objects/water/ModelWaterFeature.h"

#include "objects/water/WaterLocal.h"

void ModelWaterFeature::UpdatePlacement() {
    Accessory::UpdatePlacement();
    needsBuild = true;
}

void ModelWaterFeature::Update() {
    Accessory::Update();
    // A terrain change builds even during an edit and with the flag down.
    if (Water::IsTerrainChanged() || (needsBuild && !(BuildsAfterEdits() && IsEditing()))) {
        BuildWater();
    }
}

void ModelWaterFeature::RebuildNow() {
    needsBuild = true;
    BuildWater();
}

void ModelWaterFeature::OnRemoved() {
    StopOwnEffects();
    Water::WithdrawPerchesOf(this);
}

void ModelWaterFeature::BeginEdit(EditKind kind) {
    Object::BeginEdit(kind);
    StopOwnEffects();
}

void ModelWaterFeature::EndEdit() {
    Object::EndEdit();
    needsBuild = true;
}

void ModelWaterFeature::StopOwnEffects() { Water::StopEffectsOf(this); }
