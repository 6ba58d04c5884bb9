/*
 * Runs, draws and retires the effects held as raw pointers in one vector. Wherever an effect is
 * taken out here, it is also handed to App's DeleteControl, whether its own update ended it, its
 * owner was named or a caller removed it; the two steps must stay paired. Destruction goes through
 * App as well, so App::Get must still work then.
 */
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

int32_t EffectList::Add(Effect* effect) {
    if (effect == nullptr) {
        return -1;
    }
    effects.push_back(effect);
    return static_cast<int32_t>(effects.size()) - 1;
}

void EffectList::UpdateAll() {
    // An update may start other effects (growing the list), so index rather than iterate.
    size_t i = 0;
    while (i < effects.size()) {
        // The pointer is copied out because an update that adds effects may reallocate the vector.
        Effect* effect = effects[i];
        if (effect->UpdateEffect()) {
            ++i;
            continue;
        }
        App::Get().DeleteControl(effect);
        effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void EffectList::RenderAll(RenderContext* context) {
    // Unlike the update pass this iterates directly, so no Render may add or remove effects.
    for (Effect* effect : effects) {
        effect->Render(context);
    }
}

void EffectList::DeleteAll() {
    if (App::Get().IsShuttingDown()) {
        return;
    }
    DeleteWhere(effects, [](const Effect&) { return true; });
    effects.shrink_to_fit();
}

void EffectList::DeleteOwnedBy(Handle owner) {
    // The null handle as owner picks the effects that belong to nobody.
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
