// Which files may be run as code: real folders and files under /tmp, their
// modes changed the way another user's account would need them.
#include "core/sys/trusted_code.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(TrustedCode, OnlyAFileNoOtherUserCanChangeOrReplaceMayRun) {
  struct Case {
    const char* what;
    mode_t folderMode, fileMode;
    bool linkOnTheWay;
    const char* reason;  // "" when the file may run; %s is the entry at fault
    bool reasonNamesFolder;
  } cases[] = {
      {"private folder", 0700, 0600, false, "", false},
      {"folder others read", 0755, 0644, false, "", false},
      {"folder made group-writable", 0775, 0644, false, _SCodeWritableByOthers, true},
      {"folder writable by all", 0777, 0644, false, _SCodeWritableByOthers, true},
      {"sticky folder writable by all", 01777, 0644, false, "", false},
      {"file writable by the group", 0755, 0664, false, _SCodeWritableByOthers, false},
      {"a link to the folder on the way", 0755, 0644, true, _SCodeLink, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string folder = dir / "WRW";
    std::filesystem::create_directory(folder);
    const std::string file = folder + "/R.RWF";
    testsupport::WriteFile(file, "code");
    ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    std::string asked = file;
    if (c.linkOnTheWay) {
      std::filesystem::create_directory_symlink(folder, dir / "LINK");
      asked = dir / "LINK/R.RWF";
    }
    const std::string why = UntrustedCodeReason(asked);
    if (*c.reason == '\0') {
      EXPECT_EQ(why, "");
      EXPECT_NO_THROW(CheckTrustedCodeFile(asked));
      continue;
    }
    const std::string atFault =
        c.linkOnTheWay ? dir / "LINK" : (c.reasonNamesFolder ? folder : file);
    EXPECT_EQ(why, Format(c.reason, atFault.c_str()));
    try {
      CheckTrustedCodeFile(asked);
      ADD_FAILURE() << "ran";
    } catch (const EError& e) {
      EXPECT_EQ(e.Message(), Format(_SCodeFileRefused, asked.c_str(), why.c_str()));
    }
  }
}

TEST(TrustedCode, TheFileItselfMustBeARegularFileThatExistsAndAFolderAboveCounts) {
  TempDir dir;
  EXPECT_EQ(UntrustedCodeReason(dir / "none.MLM"), _SCodeMissing);
  EXPECT_EQ(UntrustedCodeReason(dir.path()), _SCodeNotAFile);
  EXPECT_EQ(UntrustedCodeReason(""), _SCodeMissing);
  // A file linked to a trusted one is refused: the link may be changed.
  testsupport::WriteFile(dir / "real.MLM", "code");
  std::filesystem::create_symlink(dir / "real.MLM", dir / "link.MLM");
  EXPECT_EQ(UntrustedCodeReason(dir / "link.MLM"), Format(_SCodeLink, (dir / "link.MLM").c_str()));
  // A folder two levels above that others may write lets them replace the
  // one below, so it refuses the file as well.
  std::filesystem::create_directories(dir / "a/b");
  testsupport::WriteFile(dir / "a/b/M.MLM", "code");
  ASSERT_EQ(chmod((dir / "a").c_str(), 0777), 0);
  EXPECT_EQ(UntrustedCodeReason(dir / "a/b/M.MLM"),
            Format(_SCodeWritableByOthers, (dir / "a").c_str()));
  // A relative name is judged from the current folder.
  ASSERT_EQ(chmod((dir / "a").c_str(), 0755), 0);
  const std::string here = std::filesystem::current_path();
  ASSERT_EQ(chdir((dir / "a").c_str()), 0);
  EXPECT_EQ(UntrustedCodeReason("b/M.MLM"), "");
  ASSERT_EQ(chmod((dir / "a/b").c_str(), 0770), 0);
  EXPECT_EQ(UntrustedCodeReason("b/M.MLM"), Format(_SCodeWritableByOthers, (dir / "a/b").c_str()));
  ASSERT_EQ(chdir(here.c_str()), 0);
}

}  // namespace
