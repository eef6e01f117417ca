#pragma once

#include <cstdint>
#include <string>

#include "platform/record_file.h"

namespace kornix::state {

// The data file name to use for a stored one: "VIDEOS.DAT" when the stored name begins with a code below
// that of "0", otherwise the stored name without its trailing blanks and zero bytes.
std::string dataFileNameInUse(const std::string& stored);

// KORNIX.KXF, the installation's settings, shared with the utilities program: 22-byte records. Record 1 holds
// the colours and the data file name, record 2 the index switch and the launch marker. Every change reads the
// record, changes its fields and writes the same record back, so the other bytes are carried over, and makes it
// durable before it returns. A change is one write of one record within the file's first sector, in place, so a
// power cut keeps it whole or not at all, never a part of it; the file is not written anew and renamed over,
// which would give a file shared by the users of an installation (and its links) another owner and inode.
class SettingsFile {
 public:
  struct Colours {
    int foreground = 0;
    int background = 0;
  };

  static constexpr const char* FileName = "KORNIX.KXF";
  static constexpr std::size_t RecordLength = 22;
  static constexpr std::size_t DataFileNameWidth = 14;
  // The launch marker's value while control passes from the main menu to the utilities program.
  static constexpr std::int16_t LaunchedFromMenu = 0x4B58;

  static SettingsFile open(const std::string& path);
  // False for a file that is no settings file (not whole records): it is read, never written.
  bool isOfItsKind() const { return file_.isOfItsKind(); }
  const std::string& kindRefusal() const { return file_.kindRefusal(); }

  Colours colours();
  void setColours(Colours colours);
  // The stored 14 characters, trailing blanks included.
  std::string dataFileName();
  void setDataFileName(const std::string& name);

  int indexSwitch();
  void setIndexSwitch(int value);
  int launchMarker();
  void setLaunchMarker(std::int16_t value);

 private:
  explicit SettingsFile(platform::RecordFile file) : file_(std::move(file)) {}
  // Reads the record, lets `change` change its fields, writes it back and makes it durable.
  template <typename Change>
  void rewrite(std::uint32_t record, Change change);

  platform::RecordFile file_;
};

// The colours to show for stored ones (the stored record keeps them): a foreground above 30, below 1 or equal
// to the stored background becomes 7; then a background above 30 or below 0 becomes 0.
SettingsFile::Colours coloursInUse(SettingsFile::Colours stored);

}  // namespace kornix::state
