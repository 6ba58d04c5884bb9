// The Scene's running effects, in the order they were added, which is the order of their updates and
// their drawing. The list owns them: the effects are engine objects, and whatever leaves the list is
// deleted through the App's table (its handle stops resolving at once, the object goes in the next
// frame).
#pragma once

#include "core/Handle.h"
#include "document/Forward.h"
#include "render/Forward.h"

#include <cstddef>
#include <vector>

class EffectList {
public:
    EffectList() = default;
    // Deletes the effects still listed.
    ~EffectList();
    EffectList(const EffectList&) = delete;
    EffectList& operator=(const EffectList&) = delete;

    // Appends the effect and returns its index; null is ignored (-1).
    int32_t Add(Effect* effect);
    // Updates every effect once, in order. An effect whose update answers false is deleted and taken out
    // in the same pass, and the walk goes on with the effect that moved into its place; effects that an
    // update adds are updated in the same pass too.
    void UpdateAll();
    void RenderAll(RenderContext* context);
    // Deletes every effect and empties the list; while the App shuts down it does nothing, since the
    // App's table deletes every control itself then.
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
