#include "ndx/node_page.h"

#include <gtest/gtest.h>

#include <string>

#include "ndx/geometry.h"
#include "ndx/page_file.h"

namespace kornix::ndx {
namespace {

// A leaf filled by appending holds the bytes of one filled by inserting each entry at its end, with keys that
// fill their entries and keys that leave padding.
TEST(NodePage, AppendingToALeafGivesTheBytesOfInsertingAtItsEnd) {
  {
    const NodeFormat format = NodeFormat::Dbase3;
    for (const int keyLength : {40, 10, 7}) {
      const int group = groupLengthFor(keyLength);
      const Geometry geometry{keyLength, group, keysPerPageFor(group), 0, format};
      Page inserted{};
      Page appended{};
      NodeWriter byInsert(inserted.data(), geometry);
      NodeWriter byAppend(appended.data(), geometry);
      for (int i = 0; i < geometry.keysPerPage; ++i) {
        const std::string key = std::string(static_cast<std::size_t>(keyLength), static_cast<char>('A' + i % 26));
        byInsert.insert(i, 0, 1000 + i, key);
        byAppend.appendToLeaf(1000 + i, key);
      }
      EXPECT_EQ(appended, inserted) << keyLength << "-byte keys";
      EXPECT_EQ(byAppend.count(), geometry.keysPerPage);
      EXPECT_TRUE(byAppend.isLeaf());
    }
  }
}

}  // namespace
}  // namespace kornix::ndx
