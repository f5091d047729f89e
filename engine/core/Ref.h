// Weak handle to an Object (or an interface an Object implements). Reads as empty once the
// object is destroyed. Every reference kept across frames is a Ref; raw pointers only live for
// the call that got them.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  template <class U>
  Ref(U* p) {
    Assign(p);
  }
  template <class U>
  Ref(const Ref<U>& other) {
    Assign(other.Get());
  }

  template <class U>
  Ref& operator=(U* p) {
    Assign(p);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    handle_.reset();
    ptr_ = nullptr;
    return *this;
  }

  T* Get() const { return handle_ && handle_->object ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsSet() const { return Get() != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  template <class U>
  void Assign(U* p) {
    if (!p) {
      handle_.reset();
      ptr_ = nullptr;
      return;
    }
    const Object* obj = dynamic_cast<const Object*>(p);
    handle_ = obj ? obj->Handle() : nullptr;
    ptr_ = obj ? static_cast<T*>(p) : nullptr;
  }

  std::shared_ptr<ObjectHandle> handle_;
  T* ptr_ = nullptr;
};

}  // namespace engine
