// Names on disk that no name of the program can hold: listed apart, shown
// in a safe form and moved by their disk bytes.
#include "platform/os/foreign_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"

namespace {

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(ForeignNames, SafeFormKeepsWhat1251HoldsAndEscapesTheRestByteByByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"Kov\xC3\xA1"
       "cs_\xC3\x96"
       "d\xC3\xB6n_\xC5\x91.xml",
       "Kov%C3%A1cs_%C3%96d%C3%B6n_%C5%91.xml"},
      // 1251 and 866 bytes are not UTF-8.
      {"\xC8\xE2.zip", "%C8%E2.zip"},
      {"\x88\xA2.xml", "%88%A2.xml"},
      {"100%.xml", "100%25.xml"},
      {os::Cp1251ToUtf8("Иванов\x01.xml"), "Иванов\x01.xml"},
      {"\xE2\x80", "%E2%80"},
      {"", ""}};
  for (const auto& [disk, safe] : cases) EXPECT_EQ(os::SafeFileName(disk), safe) << disk;
}

TEST(ForeignNames, ListedApartFromListDirAndMovedByTheirDiskBytes) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub\xC3\xB6");
  const std::string foreign[] = {
      "Kov\xC3\xA1"
      "cs.xml",
      "\x88\xA2.xml"};
  for (const std::string& name : foreign) Touch(dir / name);
  Touch(dir / os::Cp1251ToUtf8("Иванов.xml"));
  os::FileSystem& fs = *os::DefaultFileSystem();

  std::vector<os::DirEntry> entries;
  ASSERT_EQ(fs.ListDir(dir.path(), &entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "Иванов.xml");
  std::vector<std::string> names;
  ASSERT_EQ(os::ListForeignFiles(dir.path(), &names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Kov\xC3\xA1"
                                             "cs.xml",
                                             "\x88\xA2.xml"}));

  std::filesystem::create_directory(dir / "ERROR");
  const std::string target = dir.path() + "/ERROR/" + os::SafeFileName(names[0]);
  EXPECT_EQ(os::MoveForeignFile(dir.path(), names[0], target), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "ERROR/Kov%C3%A1cs.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir / names[0]));
  // Never over an existing file, never out of the folder.
  EXPECT_EQ(os::MoveForeignFile(dir.path(), names[1], target), EEXIST);
  EXPECT_EQ(os::MoveForeignFile(dir.path(), "../x", target), EINVAL);
  EXPECT_EQ(os::MoveForeignFile(dir.path(), "..", target), EINVAL);
  EXPECT_TRUE(std::filesystem::exists(dir / names[1]));
}

}  // namespace
