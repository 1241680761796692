// The primitive shapes models are built from, as triangle lists of unit size centred on the origin:
// a box of side 1, a cylinder and a sphere of diameter 1 (the cylinder stands along y, height 1),
// and a square of side 1 lying flat and facing up (what a box of no height shows).
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace fizz::client {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
};

enum class Shape { Box, Cylinder, Sphere, Square };
inline constexpr size_t kShapeCount = 4;

std::vector<Vertex> BuildBox();
std::vector<Vertex> BuildCylinder(int segments = 20);
std::vector<Vertex> BuildSphere(int rings = 10, int segments = 16);
std::vector<Vertex> BuildSquare();
std::vector<Vertex> BuildShape(Shape shape);

}  // namespace fizz::client
