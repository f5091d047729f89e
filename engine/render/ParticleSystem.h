// A CPU particle system: emission over time and in bursts from a cone or a sphere, a start
// lifetime, speed, size and colour, gravity, colour and size over each particle's life, and
// collision with the physics world. A ParticleSystemRenderer on the same object draws it.
// The renderer advances every enabled system once a frame, in the render step, by the frame's
// game time (or real time with useUnscaledTime).
//
// Collision: each particle's path over a frame is ray cast against the world given to the
// RenderSystem (see ParticleCollisionWorld). A hit bounces the particle and records an event;
// after the frame's step every behaviour on this system's object gets OnParticleCollision(other)
// once per object hit, and reads the events with GetCollisionEvents(other, ...).
// Units: metres, seconds, degrees; positions in world space unless the simulation space is local.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Gradient.h"
#include "engine/render/Mesh.h"

namespace engine {

class RenderSystem;

enum class ParticleShapeType { Cone, Sphere };
enum class ParticleSimulationSpace { Local, World };

struct ParticleBurst {
  float time = 0;  // seconds into each cycle of the system
  int count = 10;
  int cycles = 1;  // 0: every interval, for ever
  float interval = 0.01f;
};

struct ParticleCollisionEvent {
  Vector3 intersection{0, 0, 0};  // world
  Vector3 normal{0, 1, 0};        // world, out of the surface hit
  Vector3 velocity{0, 0, 0};      // the particle's, just before the hit (m/s)
  Ref<SceneObject> colliderObject;
};

struct Particle {
  Vector3 position{0, 0, 0};  // simulation space
  Vector3 velocity{0, 0, 0};  // simulation space, m/s
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  Color startColor{1, 1, 1, 1};
  float size = 1;             // current, after size over lifetime
  Color color{1, 1, 1, 1};    // current, after colour over lifetime
};

// A value picked uniformly between min and max for each particle (equal: a constant).
struct MinMax {
  float min = 1, max = 1;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}
  MinMax(float a, float b) : min(a), max(b) {}
};

class ParticleSystem : public Component {
 public:
  ~ParticleSystem() override;

  struct MainModule {
    float duration = 5;  // seconds of one cycle
    bool loop = true;
    MinMax startLifetime{5};
    MinMax startSpeed{5};
    MinMax startSize{1};
    Color startColor{1, 1, 1, 1};
    float gravityModifier = 0;  // times the gravity below
    int maxParticles = 1000;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    bool playOnAwake = true;
    float simulationSpeed = 1;
  } main;
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;  // particles a second
    std::vector<ParticleBurst> bursts;
  } emission;
  struct ShapeModule {
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float angle = 25;  // cone half-angle, degrees; particles leave along local +z
    float radius = 1;  // cone base or sphere radius, metres
  } shape;
  struct ColorOverLifetimeModule {
    bool enabled = false;
    Gradient color;  // multiplies the start colour
  } colorOverLifetime;
  struct SizeOverLifetimeModule {
    bool enabled = false;
    AnimationCurve size = AnimationCurve::Constant(0, 1, 1);  // multiplier over life 0..1
  } sizeOverLifetime;
  struct CollisionModule {
    bool enabled = false;
    int collidesWith = -1;     // layer mask
    float bounce = 0.5f;       // share of the normal speed kept
    float dampen = 0;          // share of the speed lost on each hit
    float lifetimeLoss = 0;    // share of the start lifetime lost on each hit (1: dies)
    float radiusScale = 1;     // collision radius = half the size × this
    bool sendCollisionMessages = true;
  } collision;

  bool useUnscaledTime = false;
  uint32_t randomSeed = 0;  // 0: seeded from the instance id

  // World gravity for gravityModifier (m/s²); the physics settings set it.
  static Vector3 gravity;

  void Play();
  void Stop(bool clear = false);  // stops emitting; live particles run out unless cleared
  void Pause();
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const { return playing_ && emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }  // seconds into the current cycle
  const std::vector<Particle>& particles() const { return particles_; }

  // Steps the simulation by dt seconds (scaled by simulationSpeed). The renderer calls it once a
  // frame; tests and tools may call it directly.
  void Advance(float dt);
  // Collision events of the last step with `other`, written into `out` (cleared first).
  int GetCollisionEvents(SceneObject* other, std::vector<ParticleCollisionEvent>& out) const;
  // Every collision event of the last step.
  const std::vector<ParticleCollisionEvent>& collisionEvents() const { return events_; }

  // World-space box around the live particles.
  const Bounds& worldBounds() const { return bounds_; }
  // Particle position in world space.
  Vector3 ToWorld(const Vector3& p) const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  float Rand01();
  float Pick(const MinMax& m) { return m.min + (m.max - m.min) * Rand01(); }
  void Spawn(float preAge);
  void Integrate(Particle& p, float dt, bool collide);
  void UpdateLook(Particle& p);
  void DispatchCollisions();

  std::vector<Particle> particles_;
  std::vector<ParticleCollisionEvent> events_;
  Bounds bounds_;
  std::mt19937 rng_;
  bool seeded_ = false;
  bool playing_ = false, paused_ = false, emitting_ = false;
  float time_ = 0;        // into the cycle
  float totalTime_ = 0;   // since Play
  float emitDebt_ = 0;    // fractional particles owed by the rate
  std::vector<int> burstFired_;  // cycles fired per burst in the current cycle
  RenderSystem* registeredWith_ = nullptr;
};

}  // namespace engine
