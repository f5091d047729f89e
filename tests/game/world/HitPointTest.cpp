// Hit zones: what a hit does with and without an owner, on a live and a dead one; announced hits;
// the zone's collider, layer and registers; a prop owning its zones.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/data/Resources.h"
#include "game/world/HitPoint.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

// Hits are delivered by calling OnHit and PreHit directly, without a physics contact, and the
// outcome is read from the zone's public fields, the captured log and an owner that records what
// reaches it. Zone wakes a zone with its type already set, and Owner supplies a recording pawn
// whose death is a plain flag, so each case picks its combination freely. The last test puts a
// real prop in the recorder's place and steps frames between its actions, since the prop takes
// over its zones and breaks in the course of the frames that follow.
class OwnerLog : public Pawn {
 public:
  int hits = 0;
  engine::Behaviour* lastWho = nullptr;
  Vector3 lastVelocity{0, 0, 0};
  bool dead = false;
  void Hit(engine::Behaviour* who, const Vector3& velocity) override {
    ++hits;
    lastWho = who;
    lastVelocity = velocity;
  }
  bool IsDead() override { return dead; }
};

class HitPointTest : public WorldFixture {
 protected:
  HitPoint* Zone(const std::string& name, HitPoint::EHitPointType type, const Vector3& at = Vector3(0)) {
    SceneObject* o = runtime().CreateObject(name);
    o->SetActive(false);  // its fields are set before it wakes, as data sets them
    o->transform().SetPosition(at);
    auto* zone = o->AddComponent<HitPoint>();
    zone->hitPointType = type;
    o->SetActive(true);
    return zone;
  }
  OwnerLog* Owner(bool dead) {
    auto* owner = runtime().CreateObject("Owner")->AddComponent<OwnerLog>();
    owner->dead = dead;
    return owner;
  }
};

struct OwnerCase {
  const char* name;
  HitPoint::EHitPointType type;
  int owner;  // 0 none, 1 alive, 2 dead
  bool ownerCalled;
};

class OnHitRule : public HitPointTest, public ::testing::WithParamInterface<OwnerCase> {};

// The zone itself reacts to each hit in the table, whoever owns it; the owner's state decides only
// whether Hit is passed on. A dead owner and a missing one therefore differ only in the log and
// the error count.
TEST_P(OnHitRule, SoundCounterAndEventAlwaysTheOwnerOnlyWhileAlive) {
  const OwnerCase& c = GetParam();
  HitPoint* zone = Zone("Skull", c.type, {1, 2, 3});
  auto hits = db_->Load<ConfiguredAudioClips>("audio/sets/Hits.asset.json");
  ASSERT_TRUE(hits);
  zone->onHit = *hits;
  int events = 0;
  zone->onHitEvent.AddListener([&] { ++events; });
  OwnerLog* owner = c.owner ? Owner(c.owner == 2) : nullptr;
  if (owner) zone->m_hitableOwner = static_cast<IHitable*>(owner);

  zone->OnHit(Vector3(0, 0, 7));
  const std::string name = std::string(HitPoint::KindName(c.type)) + "Skull";
  EXPECT_EQ(zone->name(), name);
  EXPECT_TRUE(Logged("Hit point: " + name));
  EXPECT_TRUE(Logged("SOUND play Hit"));
  // The counter runs down, one per hit: it reads 0 after this first hit and -1 after the second
  // one below, so it has no floor at zero.
  EXPECT_EQ(zone->hitsCount, 0);
  EXPECT_TRUE(zone->hit);
  EXPECT_EQ(events, 1);
  // Comparing two booleans checks both ways: the line must appear without an owner and must be
  // absent with one. A dead owner is still an owner, so those rows expect no such line.
  EXPECT_EQ(Logged(name + " hitable owner is null"), c.owner == 0);
  if (owner) {
    EXPECT_EQ(owner->hits, c.ownerCalled ? 1 : 0);
    if (c.ownerCalled) {
      EXPECT_EQ(owner->lastWho, zone);
      EXPECT_EQ(owner->lastVelocity, Vector3(0, 0, 7));
    }
  }
  const bool head = c.type == HitPoint::EHitPointType::Head;
  EXPECT_EQ(Logged("Load heaadhshot"), head);
  if (head) {
    // The test holds with or without the headshot template among the resources. With it, the one
    // error allowed is that of the missing owner; without it, the zone has to report the template
    // by name.
    if (engine::Resources::Load<engine::ObjectTemplate>("headshot"))
      EXPECT_EQ(errorCount(), c.owner == 0 ? 1 : 0);
    else
      EXPECT_TRUE(Logged("HitPoint: the headshot message template \"headshot\" is missing from the resource folder"));
  }
  zone->OnHit(Vector3(0));
  EXPECT_EQ(zone->hitsCount, -1) << "hits are never refused";
}

INSTANTIATE_TEST_SUITE_P(
    Owners, OnHitRule,
    ::testing::Values(OwnerCase{"noOwner", HitPoint::EHitPointType::Tors, 0, false},
                      OwnerCase{"liveOwner", HitPoint::EHitPointType::Legs, 1, true},
                      OwnerCase{"deadOwner", HitPoint::EHitPointType::Tors, 2, false},
                      OwnerCase{"headOfDeadOwner", HitPoint::EHitPointType::Head, 2, false},
                      OwnerCase{"headWithoutOwner", HitPoint::EHitPointType::Head, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Armour is the first gate in PreHit: the armoured row has a dead owner too, yet gains no mark and
// keeps its collider. Without armour the mark is counted in both rows, and only the dead owner's
// zone has its collider switched off.
TEST_F(HitPointTest, AnnouncedHitsCountOnUnarmouredZonesAndADeadOwnersZoneLosesItsCollider) {
  struct Case {
    bool armoured;
    bool ownerDead;
    int marks;
    bool colliderOn;
  } cases[] = {{true, true, 0, true}, {false, false, 1, true}, {false, true, 1, false}};
  for (const Case& c : cases) {
    HitPoint* zone = Zone("Zone", HitPoint::EHitPointType::Tors);
    zone->isArmored = c.armoured;
    zone->m_hitableOwner = static_cast<IHitable*>(Owner(c.ownerDead));
    zone->PreHit();
    EXPECT_EQ(zone->marksCount, c.marks);
    EXPECT_EQ(zone->m_collider->enabled(), c.colliderOn);
    EXPECT_EQ(zone->IsPointDead(), c.ownerDead);
  }
  HitPoint* orphan = Zone("Orphan", HitPoint::EHitPointType::Tors);
  EXPECT_FALSE(orphan->IsPointDead()) << "no owner, not dead";
}

TEST_F(HitPointTest, AZoneMakesItsSphereJoinsItsLayerAndTheRegisters) {
  // The registers are static and shared by all zones, so the test measures growth from the sizes
  // found here instead of expecting fixed totals.
  size_t all = HitPoint::allhitPoints.size(), custom = HitPoint::customHitPoints.size();
  HitPoint* head = Zone("Head", HitPoint::EHitPointType::Head);
  HitPoint* special = Zone("Special", HitPoint::EHitPointType::Custom);
  ASSERT_TRUE(head->m_collider);
  EXPECT_FLOAT_EQ(head->m_collider->radius(), 0.1f);
  EXPECT_EQ(head->gameObject()->layer(), engine::Layers::NameToLayer("HitPoint"));
  EXPECT_EQ(HitPoint::allhitPoints.size(), all + 2);
  EXPECT_EQ(HitPoint::customHitPoints.size(), custom + 1);
  // Destroyed immediately because the sizes are read on the next lines with no frame in between.
  // The custom zone was in both registers and must leave both, which leaves the head as the single
  // addition.
  engine::DestroyImmediate(special->gameObject());
  EXPECT_EQ(HitPoint::allhitPoints.size(), all + 1);
  EXPECT_EQ(HitPoint::customHitPoints.size(), custom);
}

TEST_F(HitPointTest, APropOwnsItsZonesAndBreaksWhenOneIsHitUntilItIsDead) {
  Destructionobject* prop = Prop("Vase", {0, 0.5f, 0}, {0.6f, 1, 0.6f}, 6);
  HitPoint* zone = Zone("Neck", HitPoint::EHitPointType::Tors, {0, 1, 0});
  prop->m_points.push_back(zone);
  // The zone is added to a prop that already exists, so the prop gets a few frames to make itself
  // the owner.
  StepFrames(3);
  EXPECT_EQ(zone->m_hitableOwner.Get(), static_cast<IHitable*>(prop));
  zone->OnHit(Vector3(0, 0, 5));
  StepFrames(10);
  EXPECT_TRUE(prop->isDead);
  EXPECT_TRUE(zone->IsPointDead());
  // A broken prop counts as a dead owner, so announcing another hit takes the zone's collider
  // away, as in the unarmoured dead row above.
  zone->PreHit();
  EXPECT_FALSE(zone->m_collider->enabled());
}

}  // namespace
}  // namespace worldtest
