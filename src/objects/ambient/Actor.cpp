// Actors: the model, its animationPlayer and the keys they leave out of documents.
#include "objects/ambient/Actor.h"

#include "core/App.h"
#include "core/Settings.h"
#include "render/Animation.h"
#include "render/Model.h"
#include "render/RenderContext.h"

namespace {
ClassInfoOf<Actor> s_actorClass;
} // namespace

ClassInfo& Actor::GetClassInfo() { return s_actorClass; }

Actor::Actor(int32_t index, uint32_t magic) : Object(index, magic) {
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster | ObjectFlags::Saved);
}

Actor::~Actor() {
    // The animationPlayer borrows the model: it goes first.
    animationPlayer.reset();
    model.Release();
}

void Actor::SetModel(Model* instance) {
    animationPlayer.reset();
    model = instance;
    if (instance != nullptr) {
        // An animal moves every frame: it is never part of the walkthrough's captured still scene, which
        // would leave it out of every frame drawn over the capture.
        instance->SetDynamic(true, true);
        animationPlayer = std::make_unique<AnimationPlayer>(instance);
    }
}

void Actor::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && (settings->viewFlags & ViewFlagInteractiveDrag) != 0) {
        return;
    }
    model->Draw(*context);
}

void Actor::Update() {
    if (animationPlayer) {
        animationPlayer->Update();
    }
}

BoundingBox Actor::GetBounds() {
    if (!model) {
        return BoundingBox();
    }
    return model->GetBounds();
}

Matrix Actor::GetTransform() {
    if (!model) {
        return Matrix::Identity();
    }
    model->Touch();
    return model->GetRoot().GetMatrix();
}

void Actor::ApplyTransform(const Matrix& matrix) {
    if (!model) {
        return;
    }
    model->GetRoot().SetMatrix(matrix);
}
