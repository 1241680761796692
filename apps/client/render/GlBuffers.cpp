// Refilling a stream buffer: grow geometrically, orphan, copy.
#include "apps/client/render/GlBuffers.h"

#include <algorithm>

namespace fizz::client {

void StreamBuffer::Upload(const void* data, size_t bytes, RenderStats& stats) {
    glBindBuffer(GL_ARRAY_BUFFER, id_);
    // Growth at least doubles: with 4096 held, 5000 bytes give 8192 and 20000 give 20000.
    if (bytes > capacity_) capacity_ = std::max({bytes, capacity_ * 2, size_t{4096}});
    // The null data asks for new storage of the full capacity; the next call fills its front.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    stats.bytesUploaded += bytes;
}

}  // namespace fizz::client
