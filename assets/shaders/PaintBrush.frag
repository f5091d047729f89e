#version 330 core
// @ztest off
// @zwrite off
// @cull off
// _PrevImage with the brush laid over it in _B_COLOR at opacity _Alpha. The brush is read at
// uv x _Tile + _Offset, so its centre (0.5, 0.5) sits where the caller aimed; outside the
// brush's 0..1 square nothing is painted. The shape is the brush texture's alpha times a soft
// disc. The painter also hands the stamp offset over as _BrushTexture's texture offset; adding
// that as well would move the texture off the hit, so the texture's own transform is not used.
uniform sampler2D _PrevImage;     // default clear
uniform sampler2D _BrushTexture;  // default white
uniform vec4 _Offset = vec4(0.0);
uniform vec4 _Tile = vec4(1.0, 1.0, 0.0, 0.0);
uniform float _Alpha = 1.0;
uniform vec4 _B_COLOR = vec4(1.0, 1.0, 1.0, 1.0);

in vec2 v_Uv;
out vec4 o_Color;

void main() {
  vec4 prev = texture(_PrevImage, v_Uv);
  vec2 b = v_Uv * _Tile.xy + _Offset.xy;
  float inside = step(0.0, b.x) * step(b.x, 1.0) * step(0.0, b.y) * step(b.y, 1.0);
  float disc = 1.0 - smoothstep(0.3, 0.5, length(b - vec2(0.5)));
  float a = clamp(texture(_BrushTexture, b).a * disc * inside * _Alpha * _B_COLOR.a, 0.0, 1.0);
  float outA = a + prev.a * (1.0 - a);
  vec3 rgb = outA > 0.0 ? (_B_COLOR.rgb * a + prev.rgb * prev.a * (1.0 - a)) / outA : prev.rgb;
  o_Color = vec4(rgb, outA);
}
