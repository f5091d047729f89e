// Read-only view of one value in a parsed data file, carrying the file name and its place in
// the file so every error can say exactly where it is. Keeps the JSON library out of headers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/data/DataError.h"

namespace engine {

class DataValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  // Parses text; throws DataError (file, place of the syntax error, reason) when it is not JSON.
  static DataValue Parse(const std::string& text, const std::string& file);
  DataValue();

  Kind kind() const;
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isInteger() const;
  bool isString() const { return kind() == Kind::String; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isObject() const { return kind() == Kind::Object; }
  static const char* KindName(Kind k);

  // Typed reads; each throws a DataError naming the place when the kind is wrong, and for
  // numbers also when the value is not finite.
  bool AsBool() const;
  double AsNumber() const;
  float AsFloat() const;
  int AsInt() const;
  std::string AsString() const;

  size_t size() const;  // arrays and objects
  DataValue operator[](size_t index) const;
  bool Has(const std::string& key) const;
  DataValue operator[](const std::string& key) const;  // null view when absent
  DataValue Required(const std::string& key) const;    // throws when absent
  std::vector<std::string> Keys() const;               // in file order

  const std::string& file() const { return file_; }
  const std::string& place() const { return place_; }
  [[noreturn]] void Fail(const std::string& what) const;
  // "a number", "an array of 3 numbers"...: throws "expected X, got Y".
  [[noreturn]] void Expected(const std::string& what) const;

  std::string Dump() const;  // compact JSON text of this value

 private:
  struct Doc;
  DataValue(std::shared_ptr<const Doc> doc, const void* node, std::string place);
  std::shared_ptr<const Doc> doc_;
  const void* node_ = nullptr;
  std::string file_;
  std::string place_;
};

}  // namespace engine
