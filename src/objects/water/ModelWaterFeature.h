// What the fountain, the waterfall and the jumping jet share: a placed model whose marker parts it turns
// into water (and, in the walkthrough, into effects and perches). The water is built again when the model
// moves, when the terrain changes, when an edit of the feature ends and when the document asks; when an
// edit begins or the feature goes, the effects it started stop, and when it goes the perches it gave are
// withdrawn.
#pragma once

#include "objects/landscape/Accessory.h"

class ModelWaterFeature : public Accessory {
    ENGINE_ABSTRACT_CLASS(ModelWaterFeature, Accessory)

public:
    using Accessory::Accessory;

    // ---- Accessory ----
    void UpdatePlacement() override;

    // ---- Object ----
    void Update() override;
    void OnAdded() override { needsBuild = true; }
    void OnRemoved() override;
    void RebuildNow() override;
    void MarkForRebuild() override { needsBuild = true; }
    void BeginEdit(EditKind kind) override;
    void EndEdit() override;

    // Whether a build is due.
    bool NeedsBuild() const { return needsBuild; }

protected:
    // Reloads the model and builds the water from its markers; clears needsBuild.
    virtual void BuildWater() = 0;
    // Whether a build that falls due during an edit waits for its end; otherwise the next frame builds.
    virtual bool BuildsAfterEdits() const { return false; }
    // Stops the effects the feature started.
    void StopOwnEffects();

    bool needsBuild = true;
};
