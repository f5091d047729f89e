#version 330 core
// @queue transparent
// @blend alpha
// @zwrite off
// @cull off
// @shadows off
// _Color x _MainTex x the particle's colour; with _Round set (the default) the quad is cut to a
// soft disc, so a material without a texture still shows round particles.
uniform vec4 _Color = vec4(1.0, 1.0, 1.0, 1.0);
uniform sampler2D _MainTex;  // default white
uniform float _Round = 1.0;

in vec2 v_Uv;
in vec4 v_Color;
out vec4 o_Color;

void main() {
  vec4 c = texture(_MainTex, v_Uv) * _Color * v_Color;
  if (_Round > 0.5) c.a *= 1.0 - smoothstep(0.35, 0.5, length(v_Uv - vec2(0.5)));
  o_Color = c;
}
