#version 330 core
// The paint stamp: drawn as a blit from the previous paint layer into a fresh target.
#include "Skinning.glsl"

out vec2 v_Uv;

void main() {
  v_Uv = a_Uv0;
  gl_Position = u_ViewProjection * u_ObjectToWorld * vec4(a_Position, 1.0);
}
