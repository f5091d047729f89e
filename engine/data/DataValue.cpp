/*
 * Parses JSON text once into a shared tree and hands out read-only views of its nodes. Parse
 * checks the nesting depth, runs the parser and turns its exceptions into DataError; from the root
 * view it returns, operator[] and Required lead to child views. A view holds the shared document,
 * a pointer into it and a path that grows by one step per lookup. Typed reads check the kind
 * before converting and report through Fail or Expected, which add the file and the path.
 */
#include "engine/data/DataValue.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// Shared by the views made from one Parse call. Their node pointers point into root, so root must
// not change once the first view exists, and a view's shared_ptr keeps the tree alive after the
// root view is gone.
struct DataValue::Doc {
  Json root;
  std::string file;
};

namespace {
const Json& J(const void* p) { return *static_cast<const Json*>(p); }
const Json& NullJson() {
  static const Json n;
  return n;
}
// Escapes a key for a JSON pointer, where '/' separates steps and '~' starts an escape: the key
// "a/b~c" becomes "a~1b~0c", so it still reads as one step.
std::string Escape(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

// "line L, column C" of a byte offset: that is where an author looks.
std::string LineColumn(const std::string& text, size_t byte) {
  // An error at the end of the text may give an offset past the last byte; it is clamped to the
  // position just after it.
  byte = std::min(byte, text.size());
  int line = 1, col = 1;
  for (size_t i = 0; i < byte; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Deeper than any file we write, shallow enough that nothing that walks a tree (the parser,
// the destructor, the loaders) can run out of stack. Checked on the text before parsing.
constexpr int kMaxDepth = 512;

// Brackets inside strings do not count, hence the string tracking. Mismatched brackets are not
// judged here; the parser reports them afterwards.
void CheckDepth(const std::string& text, const std::string& file) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth)
        throw DataError(file, LineColumn(text, i),
                        "arrays and objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}
}  // namespace

// A view without a document: it reads as null, with an empty file name and place, and needs no
// null check on node_.
DataValue::DataValue() : node_(&NullJson()) {}

// file_ is read from the member doc_, since the parameter has already been moved from. This relies
// on doc_ being declared before file_.
DataValue::DataValue(std::shared_ptr<const Doc> doc, const void* node, std::string place)
    : doc_(std::move(doc)), node_(node), file_(doc_ ? doc_->file : ""), place_(std::move(place)) {}

DataValue DataValue::Parse(const std::string& text, const std::string& file) {
  CheckDepth(text, file);
  auto doc = std::make_shared<Doc>();
  doc->file = file;
  try {
    doc->root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // nlohmann counts bytes from 1: the offending byte is e.byte - 1.
    std::string msg = e.what();
    auto pos = msg.find("syntax error");
    throw DataError(file, LineColumn(text, e.byte > 0 ? static_cast<size_t>(e.byte) - 1 : 0),
                    "not valid JSON (" + (pos == std::string::npos ? msg : msg.substr(pos)) + ")");
  } catch (const Json::exception& e) {
    // Numbers out of range and the like: the parser gives no position.
    std::string msg = e.what();
    auto pos = msg.find("] ");
    throw DataError(file, "", "not valid data (" + (pos == std::string::npos ? msg : msg.substr(pos + 2)) + ")");
  }
  // Taken before the move: the arguments below may be evaluated in any order, so doc could already
  // be empty when the root's address is needed.
  const Doc* d = doc.get();
  return DataValue(std::move(doc), &d->root, "");
}

DataValue::Kind DataValue::kind() const {
  const Json& j = J(node_);
  switch (j.type()) {
    case Json::value_t::null: return Kind::Null;
    case Json::value_t::boolean: return Kind::Bool;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return Kind::Number;
    case Json::value_t::string: return Kind::String;
    case Json::value_t::array: return Kind::Array;
    case Json::value_t::object: return Kind::Object;
    default: return Kind::Null;
  }
}

// Tells how the number was written: 3 is an integer here, 3.0 is not, although AsInt accepts both.
bool DataValue::isInteger() const { return J(node_).is_number_integer(); }

const char* DataValue::KindName(Kind k) {
  switch (k) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Number: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
  }
  return "?";
}

void DataValue::Fail(const std::string& what) const { throw DataError(file_, place_, what); }

void DataValue::Expected(const std::string& what) const {
  std::string got = KindName(kind());
  if (isNumber() && !std::isfinite(J(node_).get<double>())) got = "a number that is not finite";
  Fail("expected " + what + ", got " + got);
}

bool DataValue::AsBool() const {
  if (!isBool()) Expected("a boolean");
  return J(node_).get<bool>();
}

double DataValue::AsNumber() const {
  if (!isNumber()) Expected("a number");
  double v = J(node_).get<double>();
  if (!std::isfinite(v)) Fail("expected a finite number");
  return v;
}

float DataValue::AsFloat() const {
  double v = AsNumber();
  // Checked before the cast, because converting a double outside float's range is undefined. The
  // limit lies just under the largest float.
  if (std::fabs(v) > 3.4e38) Fail("expected a number in float range");
  return static_cast<float>(v);
}

int DataValue::AsInt() const {
  double v = AsNumber();
  if (v != std::floor(v)) Fail("expected a whole number, got " + Dump());
  // The same order as in AsFloat: range first, then the cast. 2147483647 passes, 2147483648 fails.
  if (v < -2147483648.0 || v > 2147483647.0) Fail("expected a 32-bit whole number, got " + Dump());
  return static_cast<int>(v);
}

std::string DataValue::AsString() const {
  if (!isString()) Expected("a string");
  return J(node_).get<std::string>();
}

size_t DataValue::size() const {
  const Json& j = J(node_);
  return (j.is_array() || j.is_object()) ? j.size() : 0;
}

DataValue DataValue::operator[](size_t index) const {
  const Json& j = J(node_);
  if (!j.is_array()) Expected("an array");
  if (index >= j.size()) Fail("index " + std::to_string(index) + " is out of range");
  return DataValue(doc_, &j[index], place_ + "/" + std::to_string(index));
}

bool DataValue::Has(const std::string& key) const {
  const Json& j = J(node_);
  return j.is_object() && j.contains(key);
}

DataValue DataValue::operator[](const std::string& key) const {
  const Json& j = J(node_);
  std::string p = place_ + "/" + Escape(key);
  if (!j.is_object() || !j.contains(key)) {
    // An absent key, or a parent that is not an object, gives a null view that still knows its
    // path. Lookups can therefore be chained, and a later typed read fails at the exact place,
    // such as /a/b.
    DataValue v(doc_, &NullJson(), p);
    return v;
  }
  return DataValue(doc_, &j.at(key), p);
}

DataValue DataValue::Required(const std::string& key) const {
  if (!isObject()) Expected("an object");
  if (!Has(key)) Fail("missing \"" + key + "\"");
  return (*this)[key];
}

std::vector<std::string> DataValue::Keys() const {
  std::vector<std::string> out;
  const Json& j = J(node_);
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
  return out;
}

std::string DataValue::Dump() const {
  std::string s = J(node_).dump();
  // Keeps error messages short: longer text is cut to 57 characters plus the three dots, 60 in
  // all.
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

}  // namespace engine
