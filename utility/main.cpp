#include <cstring>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "console/platform_error.h"
#include "startup/command_line.h"
#include "startup/launch.h"
#include "utility/reindex.h"
#include "utility/utility_screen.h"

namespace {

// kornix-utility reindex [--drive X=DIR]...: rebuilds the indexes without a screen.
int reindexCommand(const std::vector<std::string>& arguments) {
  using namespace kornix;
  startup::CommandLine commandLine;
  try {
    commandLine = startup::parseCommandLine(arguments);
  } catch (const std::invalid_argument& error) {
    std::cerr << "kornix-utility reindex: " << error.what() << '\n';
    return 2;
  }
  console::DriveMap drives;
  for (const auto& [letter, directory] : commandLine.drives) drives.map(letter, directory);
  try {
    const utility::ReindexResult result = utility::reindexCatalog(drives);
    for (const utility::RebuiltIndex& index : result.indexes) {
      if (!index.fileName.empty() && result.status == 0) {
        std::cout << index.fileName << ": " << index.keys << " keys\n";
      }
    }
    if (result.status != 0) {
      std::cerr << "kornix-utility reindex: " << result.message << '\n';
      return 1;
    }
  } catch (const console::PlatformError& error) {
    std::cerr << "kornix-utility reindex: " << error.what() << " (error " << error.code() << ")\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "reindex") == 0) {
    return reindexCommand(std::vector<std::string>(argv + 2, argv + argc));
  }
  return kornix::startup::launch("kornix-utility", argc, argv, kornix::utility::runUtilityScreen);
}
