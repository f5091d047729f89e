/*
 * Gives each object an instance id and a shared handle pointing back at it. The handle can outlive
 * the object, so the destructor clears the pointer for whoever still holds it.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace engine {

namespace {
int g_nextInstanceId = 1;
}

Object::Object() : handle_(std::make_shared<ObjectHandle>()), instanceId_(g_nextInstanceId++) {
  handle_->object = this;
}

Object::~Object() { handle_->object = nullptr; }

// typeid on the dereferenced object yields its most derived type, so subclasses need no override.
std::string Object::TypeName() const { return ShortTypeName(typeid(*this)); }

std::string ShortTypeName(const std::type_info& info) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
  std::string full = (status == 0 && demangled) ? demangled : info.name();
  std::free(demangled);
  // Drop template arguments' namespaces only at the top level: "a::b::C" -> "C".
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    char c = full[i];
    if (c == '<') ++depth;
    else if (c == '>') --depth;
    else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') start = i + 2;
  }
  return full.substr(start);
}

}  // namespace engine
