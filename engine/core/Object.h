// Base of everything the game can hold a weak reference to: scene objects, components, assets.
// An object owns a small shared handle; when the object is destroyed the handle is cleared, so
// every Ref to it reads as empty from then on ("a reference to a destroyed object is unset").
#pragma once

#include <memory>
#include <string>

namespace engine {

class Object;

struct ObjectHandle {
  Object* object = nullptr;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string n) { name_ = std::move(n); }

  // Unique for the process, never reused.
  int GetInstanceID() const { return instanceId_; }

  // False once destruction has been requested (the object may still exist until the end of the
  // frame) or carried out.
  bool IsAlive() const { return !destroyRequested_ && handle_->object != nullptr; }
  bool IsDestroyRequested() const { return destroyRequested_; }

  const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }

  // Short type name for logs and the data registry ("SnakeController").
  virtual std::string TypeName() const;

 protected:
  void MarkDestroyRequested() { destroyRequested_ = true; }
  // Clears every Ref to this object. Called once, when the object really goes.
  void ReleaseHandle() { handle_->object = nullptr; }
  friend class Runtime;

 private:
  std::string name_;
  std::shared_ptr<ObjectHandle> handle_;
  int instanceId_;
  bool destroyRequested_ = false;
};

// Demangled, namespace-free name of a C++ type ("engine::Camera" -> "Camera").
std::string ShortTypeName(const std::type_info& info);

}  // namespace engine
