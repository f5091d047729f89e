// Multicast event. Handlers are identified by (target, member function) so a subscriber can
// remove exactly what it added. A raise runs over a snapshot of the list: handlers may add or
// remove handlers (of this event too) while it runs, and that only affects later raises.
#pragma once

#include <cstring>
#include <functional>
#include <typeindex>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  template <class T>
  void Add(T* target, void (T::*method)(Args...)) {
    entries_.push_back(MakeEntry(target, method));
  }
  template <class T>
  void Remove(T* target, void (T::*method)(Args...)) {
    Entry probe = MakeEntry(target, method);
    // The last matching entry goes, as a multicast delegate removes it.
    for (size_t i = entries_.size(); i-- > 0;) {
      if (entries_[i].SameAs(probe)) {
        entries_.erase(entries_.begin() + static_cast<long>(i));
        return;
      }
    }
  }
  // Free function handlers, identified by the function pointer.
  void Add(void (*fn)(Args...)) { entries_.push_back(MakeEntry(fn)); }
  void Remove(void (*fn)(Args...)) {
    Entry probe = MakeEntry(fn);
    for (size_t i = entries_.size(); i-- > 0;) {
      if (entries_[i].SameAs(probe)) {
        entries_.erase(entries_.begin() + static_cast<long>(i));
        return;
      }
    }
  }

  void Raise(Args... args) const {
    if (entries_.empty()) return;
    std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) e.call(args...);
  }
  void operator()(Args... args) const { Raise(args...); }

  size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    const void* target = nullptr;
    std::type_index type = typeid(void);
    unsigned char method[2 * sizeof(void*)] = {};
    size_t methodSize = 0;
    std::function<void(Args...)> call;
    bool SameAs(const Entry& o) const {
      return target == o.target && type == o.type && methodSize == o.methodSize &&
             std::memcmp(method, o.method, methodSize) == 0;
    }
  };

  template <class T>
  static Entry MakeEntry(T* target, void (T::*method)(Args...)) {
    static_assert(sizeof(method) <= 2 * sizeof(void*), "member pointer too large");
    Entry e;
    e.target = target;
    e.type = typeid(T);
    std::memcpy(e.method, &method, sizeof(method));
    e.methodSize = sizeof(method);
    e.call = [target, method](Args... a) { (target->*method)(a...); };
    return e;
  }
  static Entry MakeEntry(void (*fn)(Args...)) {
    Entry e;
    e.type = typeid(void (*)(Args...));
    std::memcpy(e.method, &fn, sizeof(fn));
    e.methodSize = sizeof(fn);
    e.call = fn;
    return e;
  }

  std::vector<Entry> entries_;
};

}  // namespace engine
