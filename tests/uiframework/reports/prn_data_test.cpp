// The data of a report field: a long text moves into a temporary file at
// kPrnDataMemoryLimit characters and is cut into parts the same way there.
#include "uiframework/reports/prn_data.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "tests/support/temp_dir.h"

namespace {

class PrnDataTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallAppEventHandler(kEvGetLocalDirName, local_); }
  void TearDown() override { RemoveAppEventHandler(kEvGetLocalDirName, local_); }

  TempDir dir_;
  TComEventHandler local_ = ProcToEventHandler(&dir_, [](void* d, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<TempDir*>(d)->path() + "/" + data->DirName;
    event.Handled = true;
  });
};

TEST_F(PrnDataTest, ALongTextMovesToAFileAndIsStillCut) {
  // Lines of 9 characters and a CR LF, then trailing spaces.
  std::string text;
  while (text.size() < kPrnDataMemoryLimit - 20) text += "abcdefghi\r\n";
  for (const size_t size : {kPrnDataMemoryLimit - 1, kPrnDataMemoryLimit}) {
    tPrnData data;
    data.Write(text);
    data.Write(std::string(size - text.size(), ' '));
    EXPECT_EQ(data.InStream(), size >= kPrnDataMemoryLimit) << size;
    data.Write("tail");  // after the move, into the file
    EXPECT_EQ(data.Size(), static_cast<int64_t>(size + 4));
    EXPECT_EQ(data.TakePart(10), "abcdefghi");  // the CR LF ends the part
    EXPECT_EQ(data.TakePart(4), "abcd");
    EXPECT_EQ(data.TakePart(5), "efghi");  // a CR LF right after the width
    EXPECT_EQ(data.TakePart(20), "abcdefghi");
    std::string rest = data.TakeRest();
    EXPECT_EQ(rest.size(), size + 4 - 33) << size;  // 11 + 4 + 7 + 11 taken
    EXPECT_EQ(rest.substr(rest.size() - 6), "  tail");
    EXPECT_FALSE(data.HasData());
    EXPECT_TRUE(data.Empty());
  }
}

TEST_F(PrnDataTest, OnlySpacesAfterThePositionIsEmpty) {
  tPrnData data;
  data.Assign("ab   ");
  EXPECT_FALSE(data.Empty());
  EXPECT_EQ(data.TakePart(2), "ab");
  EXPECT_TRUE(data.HasData());
  EXPECT_TRUE(data.Empty());
  data.Clear();
  EXPECT_FALSE(data.HasData());
  EXPECT_EQ(data.TakePart(5), "");
}

}  // namespace
