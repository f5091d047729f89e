// The lit surface's fragment stage, shared by the opaque Lit shader and its see-through twin
// LitFade; each says its own queue and blending.
// Base colour x _MainTex x vertex colour, with the paint layer _RT_PAINT laid over it: in the
// mesh's texture space (its range brought onto the layer by _RT_PAINT's scale and offset), or,
// when _W_SIZE is set, over world X and Z from the corner -_W_OFFSET.xz across _W_SIZE.xy metres. _EmissionColor adds light only with the _EMISSION keyword.
// _Rim (0..1) draws the silhouette in _RimColor, over emission too, so that a body stays outlined
// against a ground of its own colour and while it flashes.
#include "Lighting.glsl"

uniform vec4 _BaseColor = vec4(1.0, 1.0, 1.0, 1.0);
uniform vec4 _EmissionColor = vec4(0.0, 0.0, 0.0, 1.0);
uniform sampler2D _MainTex;   // default white
uniform sampler2D _RT_PAINT;  // default clear
uniform vec4 _RT_PAINT_ST = vec4(1.0, 1.0, 0.0, 0.0);  // the mesh's texture range onto the layer
uniform vec4 _W_OFFSET = vec4(0.0);
uniform vec4 _W_SIZE = vec4(0.0);
uniform float _Rim = 0.0;
uniform vec4 _RimColor = vec4(0.04, 0.05, 0.09, 1.0);

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec2 v_MeshUv;
in vec4 v_Color;
out vec4 o_Color;

void main() {
  vec4 albedo = texture(_MainTex, v_Uv) * _BaseColor * v_Color;
  vec2 paintUv = _W_SIZE.x > 0.0 && _W_SIZE.y > 0.0
                     ? vec2((v_WorldPos.x + _W_OFFSET.x) / _W_SIZE.x, (v_WorldPos.z + _W_OFFSET.z) / _W_SIZE.y)
                     : v_MeshUv * _RT_PAINT_ST.xy + _RT_PAINT_ST.zw;
  vec4 paint = texture(_RT_PAINT, paintUv);
  albedo.rgb = mix(albedo.rgb, paint.rgb, clamp(paint.a, 0.0, 1.0));
  vec3 n = normalize(gl_FrontFacing ? v_Normal : -v_Normal);
  vec3 color = DirectLight(albedo.rgb, v_WorldPos, n);
#ifdef _EMISSION
  color += _EmissionColor.rgb;
#endif
  if (_Rim > 0.0) {
    float facing = clamp(dot(n, normalize(u_CameraPosition - v_WorldPos)), 0.0, 1.0);
    color = mix(color, _RimColor.rgb, _Rim * (1.0 - smoothstep(0.25, 0.55, facing)));
  }
  o_Color = vec4(ApplyFog(color, v_WorldPos), albedo.a);
}
