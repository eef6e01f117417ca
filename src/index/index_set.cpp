#include "index/index_set.h"

#include "console/console.h"
#include "console/dos_path.h"
#include "console/platform_error.h"

namespace kornix::index {

namespace {

void showIndexOff(console::Screen& screen) {
  screen.locate(25, 1);
  screen.write(" THE INDEX IS OFF... ");
}

void showUnusableIndexes(console::Console& console) {
  console::Screen& screen = console.screen();
  screen.clear();
  screen.locate(22, 1);
  screen.writeLines({"CAN'T USE and/or FIND THE INDEXES", "", "GO TO THE UTILITIES AND EITHER TURN ON", "",
                     "THE INDEX FEATURE OR REBUILD YOUR INDEXES.", "", ""});
  screen.write("Push any key to continue... ");
  console.waitKey();
}

void showNumberInName(console::Console& console, const std::string& dataFileName) {
  console::Screen& screen = console.screen();
  screen.clear();
  screen.locate(5, 1);
  screen.writeLine("You are using filename: " + dataFileName);
  screen.writeLines({"", "Numbers may not be used in a filename.", ""});
  screen.write("Push any key for menu... ");
  console.waitKey();
}

}  // namespace

namespace {

ndx::PathResolver resolverFor(const console::DriveMap& drives) {
  return [&drives](const std::string& name, std::string& path) {
    try {
      path = drives.resolve(name);
      return ndx::status::Ok;
    } catch (const console::PlatformError& error) {
      return error.code() == console::errorcode::BadFileName ? ndx::status::BadName : ndx::status::PathNotFound;
    }
  };
}

}  // namespace

IndexSet::IndexSet(const console::DriveMap& drives) : engine_(resolverFor(drives)) {}

void IndexSet::close() {
  for (Member& member : members_) {
    engine_.close(member.handle);
    member.handle = 0;
  }
}

IndexSet::Outcome IndexSet::reopen(console::Console& console, const std::string& dataFileName, int& indexSwitch) {
  close();
  const IndexNames names = indexNamesFor(dataFileName);
  if (names.numberInName) {
    showNumberInName(console, dataFileName);
    return Outcome::NumberInName;
  }
  for (int k = 0; k < Members; ++k) {
    Member& member = members_[static_cast<std::size_t>(k)];
    member.fileName = names.names[static_cast<std::size_t>(k)];
    indexStatus = engine_.open(member.fileName, member.handle);
    if (indexStatus == ndx::status::Ok) continue;
    if (indexStatus == ndx::status::FileNotFound) {
      showIndexOff(console.screen());
      indexSwitch = 0;
      return Outcome::Off;
    }
    showUnusableIndexes(console);
    return Outcome::Unusable;
  }
  return Outcome::Opened;
}

}  // namespace kornix::index
