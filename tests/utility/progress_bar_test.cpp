/*
 * Checks the text a progress bar renders for given amounts of work, and that a stream which is no
 * terminal stays empty.
 */
#include "utility/menu/progress_bar.h"

#include <gtest/gtest.h>

namespace kornix::utility {
namespace {

TEST(ProgressBar, FillsItsFortyCellsByTheShareDone) {
  EXPECT_EQ(ProgressBar::render("Rebuilding", 0, 8), "Rebuilding [" + std::string(40, ' ') + "]   0%");
  // 2 of 8 is a quarter, so 10 of the 40 cells.
  EXPECT_EQ(ProgressBar::render("Rebuilding", 2, 8), "Rebuilding [" + std::string(10, '#') + std::string(30, ' ') + "]  25%");
  EXPECT_EQ(ProgressBar::render("Rebuilding", 9, 8), "Rebuilding [" + std::string(40, '#') + "] 100%") << "never past the end";
  EXPECT_EQ(ProgressBar::render("Rebuilding", 0, 0), "Rebuilding [" + std::string(40, '#') + "] 100%") << "no work is done work";
}

TEST(ProgressBar, IsNotDrawnWhenStandardErrorIsNoTerminal) {
  std::FILE* file = std::tmpfile();
  {
    // The block ends the bar before the position is read, so a write on destruction would show
    // too.
    ProgressBar bar("Rebuilding", 0, file);
    bar.show(1, 2);
  }
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

}  // namespace
}  // namespace kornix::utility
