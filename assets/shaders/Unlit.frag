#version 330 core
// @queue opaque
#include "Lighting.glsl"

uniform vec4 _BaseColor = vec4(1.0, 1.0, 1.0, 1.0);
uniform sampler2D _MainTex;  // default white

in vec3 v_WorldPos;
in vec2 v_Uv;
in vec4 v_Color;
out vec4 o_Color;

void main() {
  vec4 c = texture(_MainTex, v_Uv) * _BaseColor * v_Color;
  o_Color = vec4(ApplyFog(c.rgb, v_WorldPos), c.a);
}
