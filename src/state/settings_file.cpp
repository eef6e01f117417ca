/*
 * Translates between the settings file's two records and the values the program uses. Each getter
 * reads its record from the file again, and each setter goes through `rewrite`, so nothing is
 * cached here. The free functions correct stored values for use and leave the file as it is.
 */
#include "state/settings_file.h"

#include <string_view>

namespace kornix::state {

namespace {
constexpr std::uint32_t ColourRecord = 1;
constexpr std::uint32_t SwitchRecord = 2;
// The colours are two-byte integers at 0 and 2, and the name fills bytes 4 to 17 of the 22.
constexpr std::size_t ForegroundOffset = 0;
constexpr std::size_t BackgroundOffset = 2;
constexpr std::size_t NameOffset = 4;
constexpr std::size_t IndexSwitchOffset = 0;
constexpr std::size_t LaunchMarkerOffset = 18;
}  // namespace

std::string dataFileNameInUse(const std::string& stored) {
  // A blank (32) sorts below "0" (48), so an all-blank name gives the default; the cast keeps
  // codes above 127 from counting as negative.
  if (stored.empty() || static_cast<unsigned char>(stored[0]) < '0') return "VIDEOS.DAT";
  // Other writers of the settings file pad the name with zero bytes instead of blanks.
  constexpr std::string_view Padding(" \0", 2);
  // The first character is not padding at this point, so the search finds a position: "FILMS.DAT"
  // and five blanks give 9 characters.
  return stored.substr(0, stored.find_last_not_of(Padding) + 1);
}

SettingsFile::Colours coloursInUse(SettingsFile::Colours stored) {
  // For example, 31 on -1 comes out as 7 on 0.
  SettingsFile::Colours colours = stored;
  if (colours.foreground > 30 || colours.foreground < 1 || colours.foreground == stored.background) {
    colours.foreground = 7;
  }
  if (colours.background > 30 || colours.background < 0) colours.background = 0;
  return colours;
}

SettingsFile SettingsFile::open(const std::string& path) {
  return SettingsFile(platform::RecordFile::open(path, RecordLength, {.name = "settings file"}));
}

template <typename Change>
void SettingsFile::rewrite(std::uint32_t record, Change change) {
  file_.update(record, change);
  file_.sync();
}

SettingsFile::Colours SettingsFile::colours() {
  const platform::Record record = file_.read(ColourRecord);
  return {record.integer(ForegroundOffset), record.integer(BackgroundOffset)};
}

// Both colours go into one change, so a power cut cannot leave the new foreground with the old
// background.
void SettingsFile::setColours(Colours colours) {
  rewrite(ColourRecord, [&](platform::Record& record) {
    record.setInteger(ForegroundOffset, static_cast<std::int16_t>(colours.foreground));
    record.setInteger(BackgroundOffset, static_cast<std::int16_t>(colours.background));
  });
}

// Still padded: pass it through `dataFileNameInUse` before opening anything by it.
std::string SettingsFile::dataFileName() { return file_.read(ColourRecord).text(NameOffset, DataFileNameWidth); }

void SettingsFile::setDataFileName(const std::string& name) {
  rewrite(ColourRecord, [&](platform::Record& record) { record.setText(NameOffset, DataFileNameWidth, name); });
}

int SettingsFile::indexSwitch() { return file_.read(SwitchRecord).integer(IndexSwitchOffset); }

void SettingsFile::setIndexSwitch(int value) {
  rewrite(SwitchRecord,
         [&](platform::Record& record) { record.setInteger(IndexSwitchOffset, static_cast<std::int16_t>(value)); });
}

int SettingsFile::launchMarker() { return file_.read(SwitchRecord).integer(LaunchMarkerOffset); }

void SettingsFile::setLaunchMarker(std::int16_t value) {
  rewrite(SwitchRecord, [&](platform::Record& record) { record.setInteger(LaunchMarkerOffset, value); });
}

}  // namespace kornix::state
