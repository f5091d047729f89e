#version 330 core
// Particles, trails and lines: camera-facing quads built on the CPU in world space.
#include "Skinning.glsl"

out vec2 v_Uv;
out vec4 v_Color;

void main() {
  vec3 wp, wn;
  SkinnedWorld(wp, wn);
  v_Uv = a_Uv0;
  v_Color = a_Color;
  gl_Position = u_ViewProjection * vec4(wp, 1.0);
}
