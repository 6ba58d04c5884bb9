// The base of the walkthrough's animals: a scene object with an animated model of its own. Actors live
// only while the walkthrough runs (the Scene deletes every one when it stops), are never lightmapped and
// never written to a document. The model's root matrix places the actor; the player poses its bones.
#pragma once

#include "core/Resource.h"
#include "document/Object.h"
#include "render/Forward.h"

#include <memory>

class Actor : public Object {
    ENGINE_CLASS(Actor, Object)

public:
    Actor(int32_t index, uint32_t magic);
    ~Actor() override;
    static ClassInfo& GetClassInfo();

    // Takes the model instance (the actor's own copy) and makes a player for it; null drops both.
    void SetModel(Model* instance);
    Model* GetModel() const { return model.Get(); }
    AnimationPlayer* GetPlayer() const { return animationPlayer.get(); }

    // Draws the model, except while the software device draws a drag frame.
    void Render(RenderContext* context) override;
    // Advances the player, which poses the model.
    void Update() override;
    // Nothing of an actor is kept in a document.
    void Load(Persist* reader) override { (void)reader; }
    void Save(Persist* writer) override { (void)writer; }
    BoundingBox GetBounds() override;
    Matrix GetTransform() override;
    void ApplyTransform(const Matrix& matrix) override;

private:
    ResourceRef<Model> model;
    std::unique_ptr<AnimationPlayer> animationPlayer;
};
