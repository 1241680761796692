// The primitive shapes models are built from, as triangle lists of unit size centred on the origin.
#include "apps/client/render/Shapes.h"

#include <cmath>

namespace fizz::client {
namespace {

// Generates the vertices of each primitive as plain triangle lists without indices, so corners are
// repeated wherever triangles meet. BuildShape picks the builder for a Shape and uses the default
// segment counts. Every triangle runs counter-clockwise seen from outside, a rule that new shapes
// must keep if back faces are to be culled.
constexpr float kPi = 3.14159265358979f;

// Splits a, b, c, d along the diagonal a-c. The corners must go counter-clockwise as seen from the
// side n points to; n is stored as given, not derived from them.
void Quad(std::vector<Vertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    out.insert(out.end(), {{a, n}, {b, n}, {c, n}, {a, n}, {c, n}, {d, n}});
}

}  // namespace

std::vector<Vertex> BuildBox() {
    std::vector<Vertex> v;
    const float h = 0.5f;
    Quad(v, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    Quad(v, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    Quad(v, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    Quad(v, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    Quad(v, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    Quad(v, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    return v;
}

// Each segment adds 12 vertices: six for the side and three for each cap, so the default 20
// segments give 240. A count of zero or less gives an empty list.
std::vector<Vertex> BuildCylinder(int segments) {
    std::vector<Vertex> v;
    const float r = 0.5f, h = 0.5f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const glm::vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        const glm::vec3 p0 = d0 * r, p1 = d1 * r;
        // Side: two triangles with smooth normals.
        v.insert(v.end(), {{p0 + glm::vec3(0, -h, 0), d0}, {p1 + glm::vec3(0, h, 0), d1}, {p1 + glm::vec3(0, -h, 0), d1},
                           {p0 + glm::vec3(0, -h, 0), d0}, {p0 + glm::vec3(0, h, 0), d0}, {p1 + glm::vec3(0, h, 0), d1}});
        // The caps repeat the rim points with straight up or down normals, which keeps the edge
        // sharp. Top and bottom take p0 and p1 in opposite order so that both face outwards.
        v.insert(v.end(), {{{0, h, 0}, {0, 1, 0}}, {p1 + glm::vec3(0, h, 0), {0, 1, 0}}, {p0 + glm::vec3(0, h, 0), {0, 1, 0}}});
        v.insert(v.end(), {{{0, -h, 0}, {0, -1, 0}}, {p0 + glm::vec3(0, -h, 0), {0, -1, 0}}, {p1 + glm::vec3(0, -h, 0), {0, -1, 0}}});
    }
    return v;
}

// Rings run from the top pole (theta 0) to the bottom one (theta pi), segments round the y axis.
// The defaults give 10 * 16 * 6 = 960 vertices.
std::vector<Vertex> BuildSphere(int rings, int segments) {
    std::vector<Vertex> v;
    auto point = [&](int ring, int seg) {
        const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2 * kPi * static_cast<float>(seg) / static_cast<float>(segments);
        const glm::vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        return Vertex{n * 0.5f, n};
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const Vertex a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
            // In the first ring a and d meet at the pole, so the second triangle has no area; in
            // the last ring b and c do, and the first one collapses.
            v.insert(v.end(), {a, c, b, a, d, c});
        }
    }
    return v;
}

std::vector<Vertex> BuildSquare() {
    const glm::vec3 n{0, 1, 0};
    const float h = 0.5f;
    return {{{-h, 0, -h}, n}, {{h, 0, h}, n}, {{h, 0, -h}, n}, {{-h, 0, -h}, n}, {{-h, 0, h}, n}, {{h, 0, h}, n}};
}

std::vector<Vertex> BuildShape(Shape shape) {
    switch (shape) {
        case Shape::Box: return BuildBox();
        case Shape::Cylinder: return BuildCylinder();
        case Shape::Sphere: return BuildSphere();
        case Shape::Square: return BuildSquare();
    }
    return {};
}

}  // namespace fizz::client
