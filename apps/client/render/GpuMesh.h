// A triangle list uploaded to the GPU: positions and normals, drawn in one call.
#pragma once

#include <vector>

#include "apps/client/render/Gl.h"
#include "apps/client/render/Shapes.h"

namespace fizz::client {

class GpuMesh {
public:
    explicit GpuMesh(const std::vector<Vertex>& vertices);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Draw() const;

private:
    GLuint vao_ = 0, vbo_ = 0;
    GLsizei count_ = 0;
};

}  // namespace fizz::client
