// Builds JSON documents for output (the run report), keeping the JSON library out of headers.
#pragma once

#include <memory>
#include <string>

namespace engine {

class JsonOut {
 public:
  static JsonOut Object();
  static JsonOut Array();
  static JsonOut Null();
  JsonOut(double v);
  JsonOut(float v) : JsonOut(static_cast<double>(v)) {}
  JsonOut(int v);
  JsonOut(long v);
  JsonOut(bool v);
  JsonOut(const std::string& v);
  JsonOut(const char* v);

  JsonOut& Set(const std::string& key, const JsonOut& value);
  JsonOut& Push(const JsonOut& value);
  std::string Dump(int indent = 2) const;

 private:
  struct Impl;
  JsonOut();
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
