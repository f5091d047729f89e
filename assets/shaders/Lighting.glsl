// Fragment-side lighting shared by the lit shaders: one directional light with a shadow map
// (5-tap filtered compare), ambient light and fog.
uniform vec3 u_CameraPosition;
uniform vec3 u_LightDirection;  // the way the light travels
uniform vec3 u_LightColor;      // colour x intensity; black when there is no light
uniform vec3 u_Ambient;
uniform int u_ShadowsOn;
uniform int u_ReceiveShadows;
uniform mat4 u_ShadowMatrix;    // world to shadow-map texture space (0..1)
uniform sampler2DShadow u_ShadowMap;
uniform float u_ShadowStrength;
uniform float u_ShadowBias;     // depth units of the map
uniform float u_ShadowNormalBias;  // metres
uniform vec2 u_ShadowTexel;
uniform int u_FogMode;          // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 u_FogColor;
uniform vec3 u_FogParams;       // start, end, density

float ShadowFactor(vec3 worldPos, vec3 normal) {
  if (u_ShadowsOn == 0 || u_ReceiveShadows == 0) return 1.0;
  vec4 p = u_ShadowMatrix * vec4(worldPos + normal * u_ShadowNormalBias, 1.0);
  vec3 c = p.xyz / p.w;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  float z = c.z - u_ShadowBias;
  float lit = texture(u_ShadowMap, vec3(c.xy, z)) * 0.4;
  lit += texture(u_ShadowMap, vec3(c.xy + vec2(u_ShadowTexel.x, 0.0), z)) * 0.15;
  lit += texture(u_ShadowMap, vec3(c.xy - vec2(u_ShadowTexel.x, 0.0), z)) * 0.15;
  lit += texture(u_ShadowMap, vec3(c.xy + vec2(0.0, u_ShadowTexel.y), z)) * 0.15;
  lit += texture(u_ShadowMap, vec3(c.xy - vec2(0.0, u_ShadowTexel.y), z)) * 0.15;
  return mix(1.0, lit, u_ShadowStrength);
}

vec3 DirectLight(vec3 albedo, vec3 worldPos, vec3 normal) {
  float ndl = max(dot(normal, -u_LightDirection), 0.0);
  float shadow = ndl > 0.0 ? ShadowFactor(worldPos, normal) : 1.0;
  return albedo * (u_Ambient + u_LightColor * ndl * shadow);
}

vec3 ApplyFog(vec3 color, vec3 worldPos) {
  if (u_FogMode == 0) return color;
  float d = length(worldPos - u_CameraPosition);
  float f;
  if (u_FogMode == 1) f = clamp((u_FogParams.y - d) / max(u_FogParams.y - u_FogParams.x, 1e-4), 0.0, 1.0);
  else if (u_FogMode == 2) f = exp(-u_FogParams.z * d);
  else f = exp(-(u_FogParams.z * d) * (u_FogParams.z * d));
  return mix(u_FogColor, color, f);
}
