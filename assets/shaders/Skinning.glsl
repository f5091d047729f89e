// Vertex inputs every mesh shader takes, and the skinning the renderer relies on: a skinned draw
// (u_Skinned != 0) carries the world-space skin matrices of its bones in u_Bones, and its vertex
// lands at the weighted sum of its bones' matrices applied to it; a rigid draw uses
// u_ObjectToWorld.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv0;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in vec4 a_BoneIndices;
layout(location = 5) in vec4 a_BoneWeights;
layout(location = 6) in vec2 a_Uv1;

uniform mat4 u_ObjectToWorld;
uniform mat3 u_NormalMatrix;
uniform mat4 u_ViewProjection;
uniform int u_Skinned;
uniform int u_SkinBones;  // weights used per vertex: 1, 2 or 4
uniform int u_BoneCount;
uniform mat4 u_Bones[64];

mat4 BoneMatrix(float index) { return u_Bones[clamp(int(index + 0.5), 0, max(u_BoneCount - 1, 0))]; }

// World position and normal of this vertex.
void SkinnedWorld(out vec3 worldPos, out vec3 worldNormal) {
  vec4 w = a_BoneWeights;
  if (u_SkinBones < 4) w.zw = vec2(0.0);
  if (u_SkinBones < 2) w.y = 0.0;
  float total = w.x + w.y + w.z + w.w;
  if (u_Skinned != 0 && total > 0.0) {
    mat4 skin = (BoneMatrix(a_BoneIndices.x) * w.x + BoneMatrix(a_BoneIndices.y) * w.y +
                 BoneMatrix(a_BoneIndices.z) * w.z + BoneMatrix(a_BoneIndices.w) * w.w) / total;
    worldPos = (skin * vec4(a_Position, 1.0)).xyz;
    worldNormal = normalize(mat3(skin) * a_Normal);
  } else {
    worldPos = (u_ObjectToWorld * vec4(a_Position, 1.0)).xyz;
    worldNormal = normalize(u_NormalMatrix * a_Normal);
  }
}
