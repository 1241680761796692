// A compiled and linked GLSL program with its uniform locations looked up by name.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <unordered_map>

#include "apps/client/render/Gl.h"

namespace fizz::client {

class ShaderProgram {
public:
    // Sources without a #version line: the right header for the platform is put in front.
    // Throws std::runtime_error with the compiler's log when a stage does not compile or link.
    ShaderProgram(const char* vertexSource, const char* fragmentSource);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void Use() const { glUseProgram(program_); }
    void Set(const char* name, const glm::mat4& value);
    void Set(const char* name, const glm::mat3& value);
    void Set(const char* name, const glm::vec4& value);
    void Set(const char* name, const glm::vec3& value);
    void Set(const char* name, const glm::vec2& value);
    void Set(const char* name, float value);
    void Set(const char* name, int value);
    // How many uniform values were set since the last call.
    int TakeUploads() {
        const int n = uploads_;
        uploads_ = 0;
        return n;
    }

private:
    GLint Location(const char* name);

    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> locations_;
    int uploads_ = 0;
};

}  // namespace fizz::client
