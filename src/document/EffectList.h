// The Scene's running effects. The list owns them: the effects are engine objects, and whatever leaves
// the list is deleted through the App's table (and freed in the next frame).
#pragma once

#include "core/Handle.h"

#include <cstddef>
#include <vector>

class Effect;
class RenderContext;

class EffectList {
public:
    EffectList() = default;
    // Deletes the effects still listed.
    ~EffectList();
    EffectList(const EffectList&) = delete;
    EffectList& operator=(const EffectList&) = delete;

    // Appends the effect; null is ignored.
    void Add(Effect* effect);
    // Updates every effect once and deletes those that report they have finished.
    void UpdateAll();
    void RenderAll(RenderContext* context);
    void DeleteAll();
    // Deletes the effects that belong to that owner.
    void DeleteOwnedBy(Handle owner);
    // Deletes the effect when it is listed; false when it is not.
    bool Remove(Effect* effect);
    // Forgets every effect without deleting it: at shutdown the App's table deletes them itself.
    void ReleaseAll() { effects.clear(); }

    size_t GetCount() const { return effects.size(); }
    const std::vector<Effect*>& GetEffects() const { return effects; }

private:
    std::vector<Effect*> effects;
};
