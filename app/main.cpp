// serpent: the game's executable. See --help.
#include <iostream>
#include <stdexcept>

#include "app/CommandLine.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
  AppOptions options;
  try {
    options = CommandLine::Parse(argc, argv);
  } catch (const std::invalid_argument& e) {
    std::cerr << "serpent: " << e.what() << "\n";
    // Status 2 marks refused arguments; exceptions of other types are not caught here.
    return 2;
  }
  // Help wins when both help and version are set, and neither starts the game.
  if (options.help) {
    std::cout << CommandLine::HelpText();
    return 0;
  }
  if (options.version) {
    std::cout << CommandLine::VersionText();
    return 0;
  }
  return GameApp(options).Run();
}
