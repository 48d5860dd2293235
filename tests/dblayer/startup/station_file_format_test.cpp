#include "dblayer/startup/station_file_format.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/damaged_copies.h"

namespace {

TEST(StationFileFormat, HeadAndSlotNameBytesFollowTheLayout) {
  tStationFileHead head;
  head.ProjectId = 0x1234;
  head.Path = "/db/TRANS";
  head.UtcBias = -180;
  std::string expected("\x00\x00\x00\x00\x34\x12\x00\x00", 8);
  expected += "\x09/db/TRANS";
  expected.append(246, '\0');
  expected += std::string("\x4C\xFF\xFF\xFF", 4);
  ASSERT_EQ(EncodeStationHead(head), expected);
  ASSERT_EQ(expected.size(), kStationHeadSize);

  tStationFileHead back;
  ASSERT_TRUE(DecodeStationHead(expected, &back));
  EXPECT_EQ(back.CodePageFlag, 0);
  EXPECT_EQ(back.ProjectId, 0x1234);
  EXPECT_EQ(back.Path, "/db/TRANS");
  EXPECT_EQ(back.UtcBias, -180);
  EXPECT_FALSE(DecodeStationHead(expected.substr(0, kStationHeadSize - 1), &back));

  EXPECT_EQ(EncodeStationSlotName("ALPHA"), std::string("\x05"
                                                        "ALPHA\0\0\0\0\0\0\0",
                                                        13));
  EXPECT_EQ(EncodeStationSlotName("FOURTEENCHARSX"),
            "\x0C"
            "FOURTEENCHAR");
  EXPECT_EQ(StationSlotOffset(1), 282u);
}

TEST(StationFileFormat, DamagedFieldsStayWithinTheirBytes) {
  std::string name;
  EXPECT_TRUE(
      DecodeStationSlotName("\xFF"
                            "ABCDEFGHIJKL",
                            &name));
  EXPECT_EQ(name, "ABCDEFGHIJKL");
  EXPECT_FALSE(
      DecodeStationSlotName("\x05"
                            "ABCDEFGHIJK",
                            &name));
  EXPECT_FALSE(DecodeStationSlotName("", &name));

  // Every cut and flipped copy of a head and a name reads within bounds:
  // whole fields decode, short ones are refused.
  tStationFileHead good;
  good.Path = "/db/TRANS";
  ForEachDamagedCopy(EncodeStationHead(good), {0x01, 0x80, 0xFF}, [](const std::string& bytes) {
    tStationFileHead head;
    EXPECT_EQ(DecodeStationHead(bytes, &head), bytes.size() == kStationHeadSize);
  });
  ForEachDamagedCopy(
      EncodeStationSlotName("ALPHA"), {0x01, 0x80, 0xFF}, [](const std::string& bytes) {
        std::string slotName;
        EXPECT_EQ(DecodeStationSlotName(bytes, &slotName), bytes.size() == kStationSlotNameSize);
        EXPECT_LE(slotName.size(), kStationSlotNameLength);
      });

  tStationFileHead head;
  head.Path = std::string(300, 'P');  // keeps its first 255 characters
  std::string bytes = EncodeStationHead(head);
  ASSERT_EQ(bytes.size(), kStationHeadSize);
  ASSERT_TRUE(DecodeStationHead(bytes, &head));
  EXPECT_EQ(head.Path, std::string(255, 'P'));
}

}  // namespace
