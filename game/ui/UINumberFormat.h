// Number texts of the screens. General: the shortest text that reads back as the same float,
// whole values without decimals ("125", "2.5", "1E+15" for huge ones). Fixed0: rounded to the
// nearest whole number, halves away from zero ("17"). Whole: cut toward zero ("16" for 16.9).
#pragma once

#include <string>

class UINumberFormat {
 public:
  static std::string General(float value);
  static std::string Fixed0(float value);
  static std::string Whole(float value);
};
