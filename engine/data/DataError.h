// An error in a data file: which file, where inside it (a JSON pointer such as
// /children/2/components/0/moveForce) and what was expected there.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class DataError : public std::runtime_error {
 public:
  DataError(std::string file, std::string place, std::string what)
      : std::runtime_error(Format(file, place, what)), file_(std::move(file)), place_(std::move(place)),
        what_(std::move(what)) {}
  const std::string& file() const { return file_; }
  const std::string& place() const { return place_; }
  const std::string& problem() const { return what_; }

  static std::string Format(const std::string& file, const std::string& place, const std::string& what) {
    return file + ": " + (place.empty() ? "/" : place) + ": " + what;
  }

 private:
  std::string file_, place_, what_;
};

}  // namespace engine
