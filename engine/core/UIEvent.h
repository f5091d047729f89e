// A UI event: a list of parameterless callbacks, bound in the level data (a panel's OnShow, a
// button's click) or added in code. It always exists; raising an empty one does nothing. A
// binding whose target object is gone is skipped.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class UIEvent {
 public:
  struct Binding {
    std::string description;  // "Canvas/WinPanel UIWinPanel.UpdatePanel" for logs and tests
    std::function<void()> call;
  };

  void AddBinding(Binding b) { bindings_.push_back(std::move(b)); }
  void AddListener(std::function<void()> f) { bindings_.push_back({"listener", std::move(f)}); }
  void RemoveAllListeners() { bindings_.clear(); }
  void Invoke() const {
    auto snapshot = bindings_;
    for (auto& b : snapshot)
      if (b.call) b.call();
  }
  size_t Count() const { return bindings_.size(); }
  const std::vector<Binding>& bindings() const { return bindings_; }

 private:
  std::vector<Binding> bindings_;
};

}  // namespace engine
