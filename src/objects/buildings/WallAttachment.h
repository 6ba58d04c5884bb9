// The link of a child object to one edge of its parent's closed outline: the parent's handle, the id of the
// outline point where the edge starts (it runs to the next point) and the position along the edge's line, 0
// at its start and 1 at its end, not limited to that range. Doors, windows and house lights hang on a
// house's walls by it, deck stairs on a deck's edges.
#pragma once

#include "core/Forward.h"
#include "core/Handle.h"

#include <cstdint>

struct WallAttachment {
    Handle parent = NullHandle;
    int32_t id = 0;
    float dist = 0.0f;
};

// The four keys "Index", "Magic", "ID" and "Dist".
void WriteWallAttachment(const WallAttachment& attachment, Persist& writer);
// Reads the four keys (each missing one as 0). The handle becomes that of the object the document read under
// the stored one, or the null handle when it has read none yet: a child read before its parent comes back
// unattached.
void ReadWallAttachment(WallAttachment& attachment, Persist& reader);
