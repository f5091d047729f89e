// The lit surface: skinned or rigid meshes, base colour and texture, paint layer, light,
// shadows, fog.
#include "Skinning.glsl"

uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_Uv;
out vec2 v_MeshUv;
out vec4 v_Color;

void main() {
  vec3 wp, wn;
  SkinnedWorld(wp, wn);
  v_WorldPos = wp;
  v_Normal = wn;
  v_Uv = a_Uv0 * _MainTex_ST.xy + _MainTex_ST.zw;
  v_MeshUv = a_Uv0;
  v_Color = a_Color;
  gl_Position = u_ViewProjection * vec4(wp, 1.0);
}
