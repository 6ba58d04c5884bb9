// What the OpenGL files of the hardware device share: the OpenGL declarations and small helpers. Only the
// .cpp files of this folder include it.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "render/gl/GlContext.h"

#include <string>

// Fills the limits from the current context.
void ReadGlLimits(GlLimits& limits);
