#version 330 core
// @ztest off
// @zwrite off
// @cull off
uniform sampler2D _MainTex;  // default white

in vec2 v_Uv;
out vec4 o_Color;

void main() { o_Color = texture(_MainTex, v_Uv); }
