#include "engine/data/JsonOut.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

struct JsonOut::Impl {
  nlohmann::ordered_json j;
};

JsonOut::JsonOut() : impl_(std::make_shared<Impl>()) {}
JsonOut JsonOut::Object() {
  JsonOut o;
  o.impl_->j = nlohmann::ordered_json::object();
  return o;
}
JsonOut JsonOut::Array() {
  JsonOut o;
  o.impl_->j = nlohmann::ordered_json::array();
  return o;
}
JsonOut JsonOut::Null() { return JsonOut(); }
// Non-finite numbers have no JSON form: they are written as null.
JsonOut::JsonOut(double v) : JsonOut() {
  if (std::isfinite(v)) impl_->j = v;
}
JsonOut::JsonOut(int v) : JsonOut() { impl_->j = v; }
JsonOut::JsonOut(long v) : JsonOut() { impl_->j = v; }
JsonOut::JsonOut(bool v) : JsonOut() { impl_->j = v; }
JsonOut::JsonOut(const std::string& v) : JsonOut() { impl_->j = v; }
JsonOut::JsonOut(const char* v) : JsonOut() { impl_->j = std::string(v); }

JsonOut& JsonOut::Set(const std::string& key, const JsonOut& value) {
  impl_->j[key] = value.impl_->j;
  return *this;
}
JsonOut& JsonOut::Push(const JsonOut& value) {
  impl_->j.push_back(value.impl_->j);
  return *this;
}
std::string JsonOut::Dump(int indent) const {
  // Invalid UTF-8 in a log line must not make the report unwritable.
  return impl_->j.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine
