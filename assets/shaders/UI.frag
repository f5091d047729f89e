#version 330 core
// @queue overlay
// @blend alpha
// @zwrite off
// @ztest off
// @cull off
uniform sampler2D _MainTex;  // default white

in vec2 v_Uv;
in vec4 v_Color;
out vec4 o_Color;

void main() { o_Color = texture(_MainTex, v_Uv) * v_Color; }
