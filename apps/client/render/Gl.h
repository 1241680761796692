// The OpenGL entry points the renderer uses: OpenGL 3.3 core on the desktop, OpenGL ES 3 on the
// web. The renderer keeps to what both have, so this header is the only place that differs.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define FIZZ_GLSL_HEADER "#version 300 es\nprecision mediump float;\n"
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#define FIZZ_GLSL_HEADER "#version 330 core\n"
#endif
