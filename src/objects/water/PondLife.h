// The animals of a pond (its fish and the food thrown to them), which the walkthrough gives the ponds it
// stocks. A pond only updates and draws what it holds, in its ground pass, and deletes it with its water.
#pragma once

class RenderContext;

class PondLife {
public:
    virtual ~PondLife() = default;
    virtual void Update() = 0;
    virtual void Render(RenderContext& context) = 0;
};
