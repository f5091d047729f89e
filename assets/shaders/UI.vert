#version 330 core
// The 2D overlay: pixel positions (origin bottom left) with texture coordinates and colours.
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Color;

uniform mat4 u_ViewProjection;

out vec2 v_Uv;
out vec4 v_Color;

void main() {
  v_Uv = a_Uv;
  v_Color = a_Color;
  gl_Position = u_ViewProjection * vec4(a_Position, 0.0, 1.0);
}
