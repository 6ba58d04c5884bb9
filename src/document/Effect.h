// The base of the walkthrough's running effects: lights, particle sprays, sounds and water ripples made
// from the effect library's definitions or by the water objects. An effect is an engine object kept in
// the Scene's effect list, never saved, picked or listed with the objects; it carries the handle of the
// object it belongs to, so that the effects of one object stop together.
#pragma once

#include "core/Control.h"
#include "document/EngineClass.h"
#include "geometry/Color.h"
#include "render/LightSource.h"

#include <cstdint>

class Effect : public Control {
    ENGINE_ABSTRACT_CLASS(Effect, Control)

public:
    Effect(int32_t index, uint32_t magic) : Control(index, magic) {}

    // The scene object the effect belongs to; the null handle for an effect of nobody's.
    void SetOwner(Handle handle) { owner = handle; }
    Handle GetOwner() const { return owner; }

    // ---- What the effect list calls, once per walkthrough frame, in list order ----

    // Draws the effect (or queues it on the far-to-near list).
    void Render(RenderContext* context) override = 0;
    // One frame of the effect's life: true while it lives. The list deletes an effect in the pass in
    // which this answers false. (Control's Update, which takes no part in an effect's life, stays empty.)
    virtual bool UpdateEffect() = 0;
    // An inactive emitter makes nothing new (no particles, no drops) and keeps living.
    virtual void SetActive(bool on) { active = on; }
    bool IsActive() const { return active; }

    // A lamp that starts a light effect gives it the lamp's colour (red, green and blue; the alpha is
    // not used). Effects that are not lights ignore it.
    virtual void SetLightColor(const Color& color) { (void)color; }
    // A light's record for the walkthrough's lightmap build, which copies it; null for effects that are
    // not lights.
    virtual const LightSource* GetLightSource() const { return nullptr; }

private:
    Handle owner;
    bool active = true;
};
