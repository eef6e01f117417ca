// The data file name dialog in a real terminal: what start-up would replace is refused with its reason, and
// Enter alone goes back to the menu with the catalogue as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/tmux_session.h"

namespace kornix::e2e {
namespace {

const std::string Kornix = KORNIX_BINARY_DIR "/kornix";
const std::string Prompt = "Enter drive and file name to use:";

TEST(FileNameDialogInATerminal, RefusesWhatStartUpWouldReplaceAndEnterAloneKeepsTheName) {
  TmuxSession session{{Kornix}};
  ASSERT_TRUE(session.waitForText(" <5> File Name [ VIDEOS     ] ")) << session.capture().screenText();
  session.type("5");
  ASSERT_TRUE(session.waitForText(Prompt)) << session.capture().screenText();

  struct Refusal {
    const char* typed;
    const char* reason;
  };
  for (const Refusal& refusal : {Refusal{"#TAPES", "A first character below \"0\" (such as - or #) opens VIDEOS.DAT"},
                                 Refusal{"ÉTÉ", "A character above code 128 (such as É) opens VIDEO.DAT instead."},
                                 Refusal{"FILMS7", "No digit 1 to 9"}}) {
    session.type(refusal.typed);
    session.sendKeys({"Enter"});
    EXPECT_TRUE(session.waitForText(refusal.reason)) << refusal.typed << "\n" << session.capture().screenText();
  }
  session.sendKeys({"Enter"});
  EXPECT_TRUE(session.waitForText(" <5> File Name [ VIDEOS     ] ")) << session.capture().screenText();

  std::ifstream in(session.directory() / "KORNIX.KXF", std::ios::binary);
  const std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(settings.size(), 18u);
  EXPECT_EQ(settings[4], '\0') << "no name stored";
  for (const char* name : {"#TAPES.DAT", "VIDEO.DAT", "FILMS7.DAT"}) {
    EXPECT_FALSE(std::filesystem::exists(session.directory() / name)) << name;
  }
}

}  // namespace
}  // namespace kornix::e2e
