// The base of the walkthrough's running effects: lights, particle sprays, sounds and water ripples made
// from the effect library's definitions. An effect is an engine object kept in the Scene's effect list,
// and it carries the handle of the object it belongs to, so that the effects of one object stop together.
#pragma once

#include "core/ClassInfo.h"
#include "core/Control.h"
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

    // True once the effect has played out; the list deletes it after that frame's update.
    virtual bool IsFinished() const { return false; }
    // A lamp that starts a light effect gives it the lamp's colour (red, green and blue; the alpha is
    // not used). Effects that are not lights ignore it.
    virtual void SetLightColor(const Color& color) { (void)color; }
    // A light's record for the walkthrough's lightmap build, which copies it; null for effects that are
    // not lights.
    virtual const LightSource* GetLightSource() const { return nullptr; }

private:
    Handle owner;
};
