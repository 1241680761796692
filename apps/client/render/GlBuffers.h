// Buffers the renderer refills every frame, and the counts of what a frame asked of OpenGL.
#pragma once

#include <cstddef>

#include "apps/client/render/Gl.h"

namespace fizz::client {

// What one frame cost: the calls that draw, the uniform values and vertex arrays set, the bytes
// handed over, and the time spent preparing data on the CPU and then submitting it.
struct RenderStats {
    int drawCalls = 0;
    int uniformUploads = 0;
    int vertexArrayBinds = 0;
    size_t bytesUploaded = 0;
    double prepareSeconds = 0.0;
    double prepareCpuUs = 0.0;     // the thread's CPU clock over the prepare (wall time can hold a wait for a core)
    long long prepareAllocs = -1;  // heap allocations in the prepare; -1: the program does not count them
    double submitSeconds = 0.0;
};

// A vertex buffer refilled each frame. Each refill orphans the old storage, so the driver need not
// wait for the GPU to finish with the last frame's contents before taking the new ones.
class StreamBuffer {
public:
    StreamBuffer() { glGenBuffers(1, &id_); }
    ~StreamBuffer() { glDeleteBuffers(1, &id_); }
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    GLuint id() const { return id_; }
    // Binds it as the array buffer and replaces its contents.
    void Upload(const void* data, size_t bytes, RenderStats& stats);

private:
    GLuint id_ = 0;
    size_t capacity_ = 0;
};

}  // namespace fizz::client
