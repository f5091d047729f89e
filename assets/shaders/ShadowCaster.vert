#version 330 core
// Depth of shadow casters as the light sees them.
#include "Skinning.glsl"

void main() {
  vec3 wp, wn;
  SkinnedWorld(wp, wn);
  gl_Position = u_ViewProjection * vec4(wp, 1.0);
}
