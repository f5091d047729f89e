/*
 * Simulates particles on the CPU, from birth through movement and collision to death, and reports
 * what they hit. Advance drives a step: it ages and moves the living, removes the dead, emits new
 * ones, refits the bounds and then sends collision messages. playing_ says the system is active,
 * while emitting_ says new particles are still due, so a stopped system can play out. Positions
 * are stored in the space main.simulationSpace names and go through ToWorld for ray casts and
 * bounds.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/render/ParticleCollisionWorld.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Vector3 ParticleSystem::gravity{0, -9.81f, 0};

ParticleSystem::~ParticleSystem() {
  if (registeredWith_) registeredWith_->Unregister(this);
}

void ParticleSystem::Awake() {
  if (main.playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) {
    rs->Register(this);
    registeredWith_ = rs;
  }
}

void ParticleSystem::OnDisable() {
  if (registeredWith_) registeredWith_->Unregister(this);
  registeredWith_ = nullptr;
}

// Seeded on the first draw, so randomSeed counts if set before then and has no effect later. A
// seed of zero is replaced by one made from the instance id, so that systems differ. Dropping the
// low 8 bits leaves integers that a float holds exactly, scaled to 0..1 with both ends included.
float ParticleSystem::Rand01() {
  if (!seeded_) {
    rng_.seed(randomSeed ? randomSeed : static_cast<uint32_t>(GetInstanceID()) * 2654435761u);
    seeded_ = true;
  }
  // The engine's generator is standard; the distributions are not, so map by hand.
  return static_cast<float>(rng_() >> 8) * (1.0f / 16777215.0f);
}

// On a paused system this only resumes, with clock and bursts where they were. If emission has
// stopped but particles remain, it restarts the cycle and keeps them.
void ParticleSystem::Play() {
  if (paused_) {
    paused_ = false;
    return;
  }
  if (playing_ && emitting_) return;
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  totalTime_ = 0;
  emitDebt_ = 0;
  burstFired_.assign(emission.bursts.size(), 0);
}

// Unless cleared, living particles play out, and playing_ stays set until Advance finds none left.
void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  paused_ = false;
  if (clear) Clear();
  if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Pause() {
  if (playing_) paused_ = true;
}

void ParticleSystem::Clear() {
  particles_.clear();
  bounds_ = Bounds{transform() ? transform()->position() : Vector3(0), Vector3(0)};
}

// Works without Play: emitting_ is left alone, so a stopped system shows these particles without
// resuming its regular emission.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn(0);
  if (count > 0) playing_ = true;
}

Vector3 ParticleSystem::ToWorld(const Vector3& p) const {
  return main.simulationSpace == ParticleSimulationSpace::World ? p : transform()->TransformPoint(p);
}

// preAge is how many seconds before the end of the step the particle was born; it is moved on by
// that much so that births within a long step do not bunch up. At maxParticles the request is
// dropped.
void ParticleSystem::Spawn(float preAge) {
  if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
  Particle p;
  Vector3 pos(0), dir(0, 0, 1);
  if (shape.enabled) {
    if (shape.shapeType == ParticleShapeType::Cone) {
      float phi = Rand01() * 6.2831853f;
      float rr = std::sqrt(Rand01());  // uniform over the base disc
      // The tilt grows from the axis to the rim: with an angle of 30 degrees, a particle halfway
      // out leans 15.
      float tilt = glm::radians(std::clamp(shape.angle, 0.0f, 90.0f)) * rr;
      pos = Vector3(std::cos(phi), std::sin(phi), 0) * (shape.radius * rr);
      dir = Vector3(std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi), std::cos(tilt));
    } else {
      // An even z and an even angle around it give directions spread evenly over the sphere.
      float z = Rand01() * 2 - 1, phi = Rand01() * 6.2831853f, s = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = Vector3(s * std::cos(phi), s * std::sin(phi), z);
      // The cube root fills the ball evenly: a draw of 0.125 lands at half the radius, which
      // encloses an eighth of the volume.
      pos = dir * (shape.radius * std::cbrt(Rand01()));
    }
  }
  float speed = Pick(main.startSpeed);
  if (main.simulationSpace == ParticleSimulationSpace::World) {
    // World-space particles take the transform once, at birth, and stay behind when the object
    // moves; local ones follow it.
    p.position = transform()->TransformPoint(pos);
    p.velocity = transform()->TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  // Kept above zero because UpdateLook divides by it.
  p.lifetime = std::max(1e-3f, Pick(main.startLifetime));
  p.startSize = Pick(main.startSize);
  p.startColor = main.startColor;
  p.age = 0;
  if (preAge > 0) {
    p.age = preAge;
    // Collision stays off here: its radius needs p.size, which UpdateLook sets afterwards.
    Integrate(p, preAge, false);
  }
  UpdateLook(p);
  // A particle whose life ended within the step is not stored.
  if (p.age < p.lifetime) particles_.push_back(p);
}

void ParticleSystem::UpdateLook(Particle& p) {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  p.size = p.startSize * (sizeOverLifetime.enabled ? sizeOverLifetime.size.Evaluate(t) : 1.0f);
  p.color = p.startColor;
  if (colorOverLifetime.enabled) {
    Color g = colorOverLifetime.color.Evaluate(t);
    // Multiplied per channel, so a white gradient leaves the start colour as it is.
    p.color = Color(p.color.r * g.r, p.color.g * g.g, p.color.b * g.b, p.color.a * g.a);
  }
}

void ParticleSystem::Integrate(Particle& p, float dt, bool collide) {
  Vector3 g = gravity * main.gravityModifier;
  // Gravity is given in world space; turning it into the object's space keeps particles falling
  // down when the object is rotated.
  if (main.simulationSpace == ParticleSimulationSpace::Local) g = transform()->InverseTransformDirection(g);
  Vector3 old = p.position;
  // Velocity changes before position: from rest, 0.1 s at -9.81 gives -0.981 m/s and a drop of
  // 0.0981 m.
  p.velocity += g * dt;
  Vector3 next = old + p.velocity * dt;
  // Without a registered system or a collision world, particles move on unhindered.
  ParticleCollisionWorld* world = collide && registeredWith_ ? registeredWith_->particleCollisionWorld() : nullptr;
  if (world) {
    Vector3 a = ToWorld(old), b = ToWorld(next);
    Vector3 d = b - a;
    float len = glm::length(d);
    float radius = 0.5f * p.size * collision.radiusScale;
    ParticleRayHit hit;
    // The ray reaches one radius past the step, so the particle's edge meets the surface and not
    // its centre. The length check comes first because the direction is divided by it.
    if (len > 1e-6f && world->Raycast(a, d / len, len + radius, collision.collidesWith, hit) && hit.object) {
      Vector3 vWorld = main.simulationSpace == ParticleSimulationSpace::World ? p.velocity
                                                                               : transform()->TransformDirection(p.velocity);
      events_.push_back({hit.point, hit.normal, vWorld, Ref<SceneObject>(hit.object)});
      // Splits off the part of the velocity along the normal, turns it round scaled by bounce,
      // then slows the whole by dampen. With (3, -4, 0) on a floor, bounce 0.5 and dampen 0.5, the
      // result is (1.5, 1, 0).
      Vector3 vn = glm::dot(vWorld, hit.normal) * hit.normal;
      Vector3 bounced = ((vWorld - vn) - vn * collision.bounce) * (1.0f - std::clamp(collision.dampen, 0.0f, 1.0f));
      // Set one radius off the surface; the rest of the step's travel is dropped.
      Vector3 rest = hit.point + hit.normal * radius;
      if (main.simulationSpace == ParticleSimulationSpace::World) {
        p.velocity = bounced;
        p.position = rest;
      } else {
        p.velocity = transform()->InverseTransformDirection(bounced);
        p.position = transform()->InverseTransformPoint(rest);
      }
      // Loss is a share of the full lifetime: 0.25 of 2 s adds 0.5 s of age, and 1 ends the
      // particle in this step, with its event still reported.
      p.age += std::max(0.0f, collision.lifetimeLoss) * p.lifetime;
      return;
    }
  }
  p.position = next;
}

void ParticleSystem::Advance(float dt) {
  if (paused_ || (!playing_ && particles_.empty())) return;
  dt *= main.simulationSpeed;
  // Written this way round so that NaN is turned away too. The previous step's events survive such
  // a call, since they are cleared after it.
  if (!(dt > 0)) return;
  events_.clear();

  const bool collide = collision.enabled;
  // The living move before emission, because new particles arrive already advanced to the end of
  // the step.
  for (Particle& p : particles_) {
    p.age += dt;
    if (p.age < p.lifetime) Integrate(p, dt, collide);
    UpdateLook(p);
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());

  if (playing_ && emitting_ && emission.enabled) {
    float duration = std::max(1e-3f, main.duration);
    float remaining = dt;
    float t0 = time_;
    // One cycle at a time, so bursts of every cycle a long step crosses still fire.
    while (remaining > 0 && emitting_) {
      float step = std::min(remaining, duration - t0);
      float t1 = t0 + step;
      float end = dt - (remaining - step);  // this slice ends `end` seconds into the step
      // The fraction of a particle is carried over: 10 per second in steps of 0.25 s gives 2.5, so
      // 2 are born now and, with the 0.5 left, 3 next time.
      emitDebt_ += std::max(0.0f, emission.rateOverTime) * step;
      int n = static_cast<int>(emitDebt_);
      emitDebt_ -= static_cast<float>(n);
      // Births sit in the middle of equal parts of the slice: 2 in a 0.25 s step get ages 0.1875
      // and 0.0625.
      for (int k = 0; k < n; ++k) Spawn((dt - end) + step * (static_cast<float>(n - k) - 0.5f) / static_cast<float>(n));
      burstFired_.resize(emission.bursts.size(), 0);
      for (size_t i = 0; i < emission.bursts.size(); ++i) {
        const ParticleBurst& b = emission.bursts[i];
        // Zero or fewer cycles repeat until the duration ends. In a 1 s cycle, time 0.5 and
        // interval 0.2 fire at 0.5, 0.7 and 0.9. The window includes t0 but not t1, so a burst on
        // the border between two slices fires once.
        while (b.cycles <= 0 || burstFired_[i] < b.cycles) {
          float at = b.time + static_cast<float>(burstFired_[i]) * std::max(1e-3f, b.interval);
          if (at >= t1 || at >= duration) break;
          if (at >= t0)
            for (int c = 0; c < b.count; ++c) Spawn((dt - end) + (t1 - at));
          ++burstFired_[i];
        }
      }
      remaining -= step;
      t0 = t1;
      // The tolerance absorbs rounding, which could otherwise leave a sliver of the cycle to step
      // through. Looping restarts the clock and the burst counts but keeps emitDebt_.
      if (t0 >= duration - 1e-6f) {
        if (main.loop) {
          t0 = 0;
          burstFired_.assign(emission.bursts.size(), 0);
        } else {
          emitting_ = false;
        }
      }
    }
    time_ = t0;
    totalTime_ += dt;
  }
  if (!emitting_ && particles_.empty()) playing_ = false;

  if (particles_.empty()) {
    bounds_ = Bounds{transform()->position(), Vector3(0)};
  } else {
    Vector3 lo(1e30f), hi(-1e30f);
    float maxSize = 0;
    for (const Particle& p : particles_) {
      Vector3 w = ToWorld(p.position);
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
      maxSize = std::max(maxSize, p.size);
    }
    bounds_.center = (lo + hi) * 0.5f;
    // The margin is half the largest particle on each axis, as the box so far covers centres.
    bounds_.extents = (hi - lo) * 0.5f + Vector3(maxSize * 0.5f);
  }
  // Comes last, so handlers see the finished particles and bounds.
  DispatchCollisions();
}

// Reads the events of the last step that advanced. The check on `other` keeps a null argument from
// matching events whose object is gone.
int ParticleSystem::GetCollisionEvents(SceneObject* other, std::vector<ParticleCollisionEvent>& out) const {
  out.clear();
  for (const ParticleCollisionEvent& e : events_)
    if (e.colliderObject.Get() == other && other) out.push_back(e);
  return static_cast<int>(out.size());
}

void ParticleSystem::DispatchCollisions() {
  if (events_.empty() || !collision.sendCollisionMessages) return;
  // Collects distinct objects, so ten particles hitting one wall send one message per behaviour.
  // References are held because a handler may destroy an object still waiting in the list.
  std::vector<Ref<SceneObject>> hitObjects;
  for (const ParticleCollisionEvent& e : events_)
    if (e.colliderObject && std::find(hitObjects.begin(), hitObjects.end(), e.colliderObject) == hitObjects.end())
      hitObjects.push_back(e.colliderObject);
  for (Ref<SceneObject>& other : hitObjects) {
    // Asked again for each object hit, since a handler may have destroyed this one.
    if (!gameObject() || !gameObject()->IsAlive()) return;
    for (Behaviour* b : gameObject()->GetComponents<Behaviour>()) {
      SceneObject* o = other.Get();
      if (!o) break;
      if (b->isActiveAndEnabled()) b->Guard("OnParticleCollision", [&] { b->OnParticleCollision(o); });
    }
  }
}

// A start value is a number or [min, max]; a burst is {"time", "count", "cycles", "interval"}.
template <>
struct FieldCodec<MinMax> {
  static void Read(const DataValue& v, MinMax& out, LoadContext&) {
    if (v.isNumber()) {
      out = MinMax(v.AsFloat());
      return;
    }
    float r[2];
    detail::ReadFloats(v, r, 2, 2, "a number or [min, max]");
    out = MinMax(r[0], r[1]);
  }
};
template <>
struct FieldCodec<ParticleBurst> {
  static void Read(const DataValue& v, ParticleBurst& out, LoadContext&) {
    if (!v.isObject()) v.Expected("a burst {time, count, cycles, interval}");
    // Starts from the defaults, so missing keys do not keep what `out` held before.
    out = ParticleBurst();
    if (v.Has("time")) out.time = v["time"].AsFloat();
    if (v.Has("count")) out.count = v["count"].AsInt();
    if (v.Has("cycles")) out.cycles = v["cycles"].AsInt();
    if (v.Has("interval")) out.interval = v["interval"].AsFloat();
  }
};

SERPENT_REGISTER(ParticleSystem) {
  RegisterEnum<ParticleShapeType>({{"Cone", 0}, {"Sphere", 1}});
  RegisterEnum<ParticleSimulationSpace>({{"Local", 0}, {"World", 1}});
  using PS = ParticleSystem;
// A member pointer cannot reach into a nested struct such as main, so these fields go through a
// setter lambda.
#define SERPENT_PS_FIELD(name, Type, member) \
  type.Property<Type>(name, [](PS& p, const Type& v) { p.member = v; })
  SERPENT_PS_FIELD("duration", float, main.duration);
  SERPENT_PS_FIELD("loop", bool, main.loop);
  SERPENT_PS_FIELD("startLifetime", MinMax, main.startLifetime);
  SERPENT_PS_FIELD("startSpeed", MinMax, main.startSpeed);
  SERPENT_PS_FIELD("startSize", MinMax, main.startSize);
  SERPENT_PS_FIELD("startColor", Color, main.startColor);
  SERPENT_PS_FIELD("gravityModifier", float, main.gravityModifier);
  SERPENT_PS_FIELD("maxParticles", int, main.maxParticles);
  SERPENT_PS_FIELD("simulationSpace", ParticleSimulationSpace, main.simulationSpace);
  SERPENT_PS_FIELD("playOnAwake", bool, main.playOnAwake);
  SERPENT_PS_FIELD("simulationSpeed", float, main.simulationSpeed);
  // The module's bare name switches it on or off; its settings are separate keys beside it, as
  // with "shape" and "collision".
  SERPENT_PS_FIELD("emission", bool, emission.enabled);
  SERPENT_PS_FIELD("rateOverTime", float, emission.rateOverTime);
  SERPENT_PS_FIELD("bursts", std::vector<ParticleBurst>, emission.bursts);
  SERPENT_PS_FIELD("shape", bool, shape.enabled);
  SERPENT_PS_FIELD("shapeType", ParticleShapeType, shape.shapeType);
  SERPENT_PS_FIELD("shapeAngle", float, shape.angle);
  SERPENT_PS_FIELD("shapeRadius", float, shape.radius);
  SERPENT_PS_FIELD("colorOverLifetime", bool, colorOverLifetime.enabled);
  SERPENT_PS_FIELD("sizeOverLifetime", bool, sizeOverLifetime.enabled);
  SERPENT_PS_FIELD("sizeOverLifetimeCurve", AnimationCurve, sizeOverLifetime.size);
  SERPENT_PS_FIELD("collision", bool, collision.enabled);
  SERPENT_PS_FIELD("collidesWith", int, collision.collidesWith);
  SERPENT_PS_FIELD("bounce", float, collision.bounce);
  SERPENT_PS_FIELD("dampen", float, collision.dampen);
  SERPENT_PS_FIELD("lifetimeLoss", float, collision.lifetimeLoss);
  SERPENT_PS_FIELD("radiusScale", float, collision.radiusScale);
  SERPENT_PS_FIELD("sendCollisionMessages", bool, collision.sendCollisionMessages);
  SERPENT_PS_FIELD("useUnscaledTime", bool, useUnscaledTime);
  SERPENT_PS_FIELD("randomSeed", int, randomSeed);
#undef SERPENT_PS_FIELD
  // Colours over life as keys spread evenly from birth to death.
  type.Property<std::vector<Color>>("colorOverLifetimeColors", [](PS& p, const std::vector<Color>& c) {
    std::vector<std::pair<float, Color>> keys;
    // Three colours get keys at 0, 0.5 and 1, a single one at 0. Setting them does not switch the
    // module on; "colorOverLifetime" does.
    for (size_t i = 0; i < c.size(); ++i) keys.emplace_back(c.size() > 1 ? static_cast<float>(i) / static_cast<float>(c.size() - 1) : 0.0f, c[i]);
    p.colorOverLifetime.color.SetKeys(keys);
  });
}

}  // namespace engine
