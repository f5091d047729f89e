#version 330 core
// A full-target quad for blits: the renderer draws it with identity matrices.
#include "Skinning.glsl"

out vec2 v_Uv;

void main() {
  v_Uv = a_Uv0;
  gl_Position = u_ViewProjection * u_ObjectToWorld * vec4(a_Position, 1.0);
}
