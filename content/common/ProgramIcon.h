// The program's icon: a drop of water over a lawn, in a rounded square. The window icons are small and
// flat; the desktop's icons are large enough for the look of the skin's frames (a darker rim, light from
// the upper left) and for a pond under the drop with ripples spreading on it.
#pragma once

#include "common/Picture.h"

namespace Content {

enum class IconDetail { Flat, Shaded };

// A size x size picture on a transparent background, the lawn in the ground colour.
Picture ProgramIcon(int size, const Rgba& ground, IconDetail detail = IconDetail::Flat);

// The colour of the lawn in the design program's icon.
constexpr Rgba ProgramIconGround = Rgb8(90, 160, 80);

// Lays a picture over another with its top left corner at (x, y); what falls outside is dropped.
void DrawPicture(Picture& target, const Picture& source, int x, int y);

} // namespace Content
