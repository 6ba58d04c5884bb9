#include "document/EffectList.h"

#include "core/App.h"
#include "document/Effect.h"

#include <algorithm>

namespace {

// Takes out and deletes every listed effect the test picks.
template <typename Test> void DeleteWhere(std::vector<Effect*>& effects, Test test) {
    std::erase_if(effects, [&test](Effect* effect) {
        if (!test(*effect)) {
            return false;
        }
        App::Get().DeleteControl(effect);
        return true;
    });
}

} // namespace

EffectList::~EffectList() { DeleteAll(); }

void EffectList::Add(Effect* effect) {
    if (effect != nullptr) {
        effects.push_back(effect);
    }
}

void EffectList::UpdateAll() {
    // An update may start other effects, so index rather than iterate.
    for (size_t i = 0; i < effects.size(); ++i) {
        effects[i]->Update();
    }
    DeleteWhere(effects, [](const Effect& effect) { return effect.IsFinished(); });
}

void EffectList::RenderAll(RenderContext* context) {
    for (Effect* effect : effects) {
        effect->Render(context);
    }
}

void EffectList::DeleteAll() {
    DeleteWhere(effects, [](const Effect&) { return true; });
}

void EffectList::DeleteOwnedBy(Handle owner) {
    DeleteWhere(effects, [owner](const Effect& effect) { return effect.GetOwner() == owner; });
}

bool EffectList::Remove(Effect* effect) {
    const auto found = std::find(effects.begin(), effects.end(), effect);
    if (found == effects.end()) {
        return false;
    }
    effects.erase(found);
    App::Get().DeleteControl(effect);
    return true;
}
