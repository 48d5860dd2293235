// The help file's copy is renewed by its companions: equal companions copy
// nothing even when the help files differ, a missing target companion (or
// target) copies both, and a missing source fails without touching the
// target's companion.
#include "app/workspace/help_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/exceptions/exceptions.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ReadFile;

void WriteFile(const std::string& Path, const std::string& Bytes) {
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
  testsupport::WriteFile(Path, Bytes);
}

struct HelpCase {
  const char* name;
  const char* targetHelp;  // nullptr: missing
  const char* targetSum;   // nullptr: missing
  bool copied;
};

TEST(RefreshHelpFile, TheCompanionsDecideWhetherToCopy) {
  const HelpCase cases[] = {
      {"equal companions", "old help", "sum-2", false},
      {"other companion", "old help", "sum-1", true},
      {"no target companion", "old help", nullptr, true},
      {"no target", nullptr, "sum-2", true},
  };
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir / "program/help_kalo.chm";
    const std::string target = dir / "data/APPDATA/help_kalo.chm";
    WriteFile(source, "new help");
    WriteFile(source + ".md5", "sum-2");
    if (c.targetHelp != nullptr) WriteFile(target, c.targetHelp);
    if (c.targetSum != nullptr) WriteFile(target + ".md5", c.targetSum);
    RefreshHelpFile(source, target);
    EXPECT_EQ(ReadFile(target), c.copied ? "new help" : c.targetHelp);
    EXPECT_EQ(ReadFile(target + ".md5"), "sum-2");
  }
}

TEST(RefreshHelpFile, AMissingSourceFailsAndTheNextStartTriesAgain) {
  TempDir dir;
  const std::string target = dir / "APPDATA/help_kalo.chm";
  WriteFile(target, "old help");
  WriteFile(target + ".md5", "sum-1");
  EXPECT_THROW(RefreshHelpFile(dir / "none/help_kalo.chm", target), Exception);
  EXPECT_EQ(ReadFile(target + ".md5"), "sum-1");
}

}  // namespace
