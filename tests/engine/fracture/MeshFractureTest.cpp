// The fracture component on a prop in a running scene: the fragments are scene objects under one
// new container on the prop's pose, drawn like the prop, covering exactly the prop's volume in
// the world; bad props and bad data are refused with the object and the reason.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/fracture/MeshFracture.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// The prop is built by Wall() inside each test that needs it, so the refusal and data tests start
// from a scene without one.
class MeshFractureTest : public testsupport::EngineFixture {
 protected:
  // A 1 m box scaled to a 2 × 1 × 0.5 m wall, turned and placed away from the origin.
  SceneObject* Wall() {
    SceneObject* o = runtime().CreateObject("Wall");
    // The cutting test expects this same layer on every piece, so the number 3 here and there must
    // change together.
    o->SetLayer(3);
    o->transform().SetPosition({3, 1, 2});
    o->transform().SetEulerAngles({0, 30, 0});
    // The unequal scale gives the bounds check below something to catch: a piece cut from the
    // unscaled box would reach 0.5 along the wall's z axis, which is 0.5 / 0.5 = 1 in the wall's
    // own space, past the limit of 0.5.
    o->transform().SetLocalScale({2, 1, 0.5f});
    o->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Box());
    material = std::make_shared<Material>();
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    return o;
  }
  // Null until Wall() runs. Kept so that a test can compare pointers: the pieces must share this
  // very material, not a copy of it.
  std::shared_ptr<Material> material;
};

// Sums the signed tetrahedra between the world origin and each triangle. Vertices go through the
// piece's transform first, so a wrong position, turn or scale on the piece or its container counts
// too. The sum is the true volume only for a closed mesh whose faces point out.
double WorldVolume(SceneObject* piece) {
  const Mesh& m = *piece->GetComponent<MeshFilter>()->sharedMesh();
  const Transform& t = piece->transform();
  double v = 0;
  // Written as i + 2 < size rather than i < size - 2, because the size is unsigned and would wrap
  // around on an empty list.
  for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    glm::dvec3 a(t.TransformPoint(m.vertices[static_cast<size_t>(m.triangles[i])]));
    glm::dvec3 b(t.TransformPoint(m.vertices[static_cast<size_t>(m.triangles[i + 1])]));
    glm::dvec3 c(t.TransformPoint(m.vertices[static_cast<size_t>(m.triangles[i + 2])]));
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

TEST_F(MeshFractureTest, FragmentsAreObjectsUnderOneNewContainerOnThePropsPose) {
  SceneObject* wall = Wall();
  auto* fracture = wall->AddComponent<MeshFracture>();
  fracture->center = wall->transform().position();
  fracture->voronoiSettings.cellCount = 16;
  // A failed cut ends the test here, since the lines below index the first fragment.
  ASSERT_TRUE(fracture->Fragment());
  ASSERT_EQ(fracture->fragments().size(), 16u);

  // The container is reached through the first piece; the loop below then checks that every other
  // piece hangs on the same one.
  Transform* container = fracture->fragments()[0]->transform().parent();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->parent(), nullptr);
  EXPECT_EQ(container->childCount(), 16);
  EXPECT_NEAR(glm::length(container->position() - wall->transform().position()), 0, 1e-5f);
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 and
  // only its size is compared.
  EXPECT_NEAR(std::abs(glm::dot(container->rotation(), wall->transform().rotation())), 1, 1e-5f);
  // The container takes over position and rotation but not scale. The wall's 2 × 1 × 0.5 size must
  // therefore already be in the pieces below it.
  EXPECT_EQ(container->lossyScale(), Vector3(1));

  double volume = 0;
  for (const Ref<SceneObject>& piece : fracture->fragments()) {
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->transform().parent(), container);
    EXPECT_TRUE(piece->activeInHierarchy());
    EXPECT_EQ(piece->layer(), 3);
    EXPECT_EQ(piece->GetComponent<MeshRenderer>()->sharedMaterial(), material);
    // Every vertex inside the wall as the world sees it.
    const Mesh& m = *piece->GetComponent<MeshFilter>()->sharedMesh();
    for (const Vector3& v : m.vertices) {
      // From the piece to the world and back into the wall's space, which undoes the wall's scale.
      // There the wall is the unit box again: a vertex 1 m from the middle along its length comes
      // back as 1 / 2 = 0.5.
      Vector3 local = wall->transform().InverseTransformPoint(piece->transform().TransformPoint(v));
      EXPECT_LE(std::abs(local.x), 0.5f + 1e-4f);
      EXPECT_LE(std::abs(local.y), 0.5f + 1e-4f);
      EXPECT_LE(std::abs(local.z), 0.5f + 1e-4f);
    }
    volume += WorldVolume(piece.Get());
  }
  // With every vertex known to lie inside the wall, a total under 1 would mean missing material
  // and a total over 1 overlapping pieces.
  EXPECT_NEAR(volume, 2 * 1 * 0.5, 1e-4);
  // The prop is left as it was.
  EXPECT_TRUE(wall->GetComponent<MeshRenderer>()->enabled());
  // The container stands beside the prop in the scene, not below it, so hiding or removing the
  // prop need not touch the pieces.
  EXPECT_EQ(wall->transform().childCount(), 0);
}

TEST_F(MeshFractureTest, CuttingAgainMakesANewSetAndTheSameSeedTheSamePieces) {
  SceneObject* wall = Wall();
  auto* fracture = wall->AddComponent<MeshFracture>();
  fracture->voronoiSettings.cellCount = 8;
  fracture->seed = 42;
  ASSERT_TRUE(fracture->Fragment());
  // Copied, because the second cut replaces the component's list while the first set of objects
  // must still be reachable.
  std::vector<Ref<SceneObject>> first = fracture->fragments();
  ASSERT_TRUE(fracture->Fragment());
  ASSERT_EQ(fracture->fragments().size(), first.size());
  // A different parent shows that the second cut made its own container instead of adding to the
  // first.
  EXPECT_NE(fracture->fragments()[0]->transform().parent(), first[0]->transform().parent());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_TRUE(first[i]) << "the first set stays";
    // Compared index by index, so the same seed must also give the pieces in the same order.
    EXPECT_NEAR(glm::length(fracture->fragments()[i]->transform().position() - first[i]->transform().position()), 0, 1e-6f);
  }
}

TEST_F(MeshFractureTest, APropWithoutAMeshIsRefusedByName) {
  SceneObject* empty = runtime().CreateObject("Crate");
  auto* fracture = empty->AddComponent<MeshFracture>();
  EXPECT_FALSE(fracture->Fragment());
  EXPECT_TRUE(fracture->fragments().empty());
  EXPECT_TRUE(Logged("Fracture of 'Crate' failed: no mesh to cut (it needs a MeshFilter with a mesh)"));
  // Only the crate itself is left: a refused cut must not leave an empty container in the scene.
  EXPECT_EQ(runtime().Objects().size(), 1u);
}

TEST_F(MeshFractureTest, SettingsComeFromDataAndBadOnesAreRefusedWithThePlace) {
  AssetDatabase db(saveDir());
  AssetDatabase::SetCurrent(&db);
  // The stream is a temporary, destroyed at the end of the statement, which flushes and closes the
  // file before the database reads it.
  auto write = [&](const char* file, const char* text) { std::ofstream(saveDir() / file) << text; };
  write("good.template.json",
        R"({"name": "Pillar", "components": [{"type": "MeshFracture", "center": [0, 1, 0], "seed": 9,
            "voronoiSettings": {"cellCount": 12, "centerBias": 0.5}}]})");
  write("bad.template.json",
        R"({"name": "Pillar", "components": [{"type": "MeshFracture", "voronoiSettings": {"cellCount": 0}}]})");
  write("typo.template.json",
        R"({"name": "Pillar", "components": [{"type": "MeshFracture", "voronoiSettings": {"cells": 3}}]})");

  SceneObject* pillar = Instantiate(db.Load<ObjectTemplate>("good.template.json"));
  ASSERT_NE(pillar, nullptr);
  auto* f = pillar->GetComponent<MeshFracture>();
  EXPECT_EQ(f->voronoiSettings.cellCount, 12);
  EXPECT_FLOAT_EQ(f->voronoiSettings.centerBias, 0.5f);
  EXPECT_EQ(f->seed, 9u);
  EXPECT_EQ(f->center, Vector3(0, 1, 0));

  // One below the smallest allowed count. The whole template is refused at load, before any object
  // could be made from it.
  EXPECT_EQ(db.Load("bad.template.json"), nullptr);
  EXPECT_NE(db.ErrorFor("bad.template.json").find("cellCount must be at least 1"), std::string::npos)
      << db.ErrorFor("bad.template.json");
  // An unknown field is an error and not skipped, so a misspelt setting cannot quietly leave the
  // default in force.
  EXPECT_EQ(db.Load("typo.template.json"), nullptr);
  EXPECT_NE(db.ErrorFor("typo.template.json").find("no field \"cells\""), std::string::npos)
      << db.ErrorFor("typo.template.json");
  AssetDatabase::SetCurrent(nullptr);
}

}  // namespace
