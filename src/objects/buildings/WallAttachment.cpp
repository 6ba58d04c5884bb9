/*
 * Saves and loads a child's link to its parent's wall; on reading, the stored handle is mapped to
 * the loaded parent only after the other keys are read.
 */
#include "objects/buildings/WallAttachment.h"

#include "core/Persist.h"
#include "document/Object.h"

void WriteWallAttachment(const WallAttachment& attachment, Persist& writer) {
    attachment.parent.Write(writer);
    writer.WriteInt("ID", attachment.id);
    writer.WriteFloat("Dist", attachment.dist);
}

void ReadWallAttachment(WallAttachment& attachment, Persist& reader) {
    Handle stored;
    stored.Read(reader);
    reader.ReadInt("ID", attachment.id, 0);
    reader.ReadFloat("Dist", attachment.dist, 0.0f);
    attachment.parent = RemapHandle(reader, stored);
}
