// The device-side copies of vertex and index buffers.
#include "render/gl/GlBufferCache.h"

#include "render/gl/GlLocal.h"

GlBufferCache::~GlBufferCache() {
    // The device released every OpenGL buffer before its context went; whatever is left has no context.
}

void GlBufferCache::Adopt(const GpuBuffer* buffer) { entries[buffer] = Entry{}; }

void GlBufferCache::Forget(const GpuBuffer* buffer) {
    const auto it = entries.find(buffer);
    if (it == entries.end()) {
        return;
    }
    // Name 0 means no OpenGL buffer was made since the buffer was adopted or last released, so
    // nothing is left to delete.
    if (it->second.name != 0) {
        orphans.push_back(it->second.name);
    }
    entries.erase(it);
}

uint32_t GlBufferCache::Bind(uint32_t target, const GpuBuffer& buffer) {
    DeleteOrphans();
    const auto it = entries.find(&buffer);
    if (it == entries.end()) {
        return 0;
    }
    Entry& entry = it->second;
    const bool fresh = entry.name == 0;
    if (fresh) {
        glGenBuffers(1, &entry.name);
    }
    glBindBuffer(GLenum(target), entry.name);
    // A fresh name has no storage, and its entry's revision of 0 may equal the buffer's own, so
    // the revision alone would not force the first copy.
    if (fresh || entry.revision != buffer.GetRevision()) {
        const GLenum usage = (buffer.GetUsage() & UsageDynamic) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        // Replaces the whole storage of the buffer bound just above, however few bytes changed.
        glBufferData(GLenum(target), GLsizeiptr(buffer.GetLength()), buffer.GetData(), usage);
        entry.revision = buffer.GetRevision();
        ++uploads;
    }
    return entry.name;
}

void GlBufferCache::Release() {
    DeleteOrphans();
    for (auto& [buffer, entry] : entries) {
        if (entry.name != 0) {
            glDeleteBuffers(1, &entry.name);
        }
        // Back to name 0, so the next Bind makes and fills a new buffer.
        entry = Entry{};
    }
}

void GlBufferCache::DeleteOrphans() {
    if (!orphans.empty()) {
        glDeleteBuffers(GLsizei(orphans.size()), orphans.data());
        // OpenGL may hand out a deleted name again, so a name kept here could later delete a live
        // buffer.
        orphans.clear();
    }
}
