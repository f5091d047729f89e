// Text from outside (a file, the command line) made safe to print on a terminal: valid UTF-8 is
// kept as written (Russian included), control characters and bytes that are not UTF-8 are shown
// as escapes (\n, \t, \xNN), so a bad file cannot drive the terminal.
#pragma once

#include <string>
#include <string_view>

class PrintableText {
 public:
  static std::string Of(std::string_view raw);
};
