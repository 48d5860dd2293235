#include "core/sys/exec.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "platform/os/process.h"
#include "tests/support/temp_dir.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = StartDirectory;
    StartDirectory = dir_.path();  // the local TEMP folder goes here
  }
  void TearDown() override { StartDirectory = saved_; }
  TempDir dir_;
  std::string saved_;
};

TEST_F(ExecTest, OutputFileGetsOutputAndErrorsOfLiteralArguments) {
  const std::string out = dir_ / "out.txt";
  { std::ofstream(out) << "stale content that is longer than the output"; }
  // No shell: ";" and "$(...)" are characters of the arguments.
  EXPECT_TRUE(ExecProgram("printf \"%s|%s\\n\" \"a;b\" '$(echo no)'", out, true, true));
  EXPECT_EQ(ReadText(out), "a;b|$(echo no)\n");
  EXPECT_TRUE(ExecProgram("sh -c \"echo out; echo err >&2; read x; echo [$x]\"", out, true, true));
  EXPECT_EQ(ReadText(out), "out\nerr\n[]\n");  // standard input is an empty file
  EXPECT_FALSE(ExecProgram("sh -c \"exit 4\"", out, true, true));
  // The temporary input files are gone.
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "TEMP", ec));
}

TEST_F(ExecTest, ProgramsThatCannotStartRaise) {
  for (const char* line : {"/nonexistent/program", "", "echo \"unclosed"}) {
    try {
      ExecProgram(line, "", true, true);
      FAIL() << line;
    } catch (const EError& e) {
      EXPECT_EQ(e.Message(), std::string("Невозможно выполнить команду\r\n\"") + line + "\".");
    }
  }
}

TEST_F(ExecTest, ExecProgramExPassesHandlesAndFolder) {
  os::FileHandle out = os::kInvalidHandle;
  ASSERT_EQ(os::OpenWithMode(dir_ / "pwd.txt", 0x100, &out), 0);
  TProcessInformation info;
  ExecProgramEx("pwd", dir_.path(), os::kInvalidHandle, info, false, out, out);
  int code = -1;
  ASSERT_EQ(os::WaitProcess(info.ProcessId, &code), 0);
  EXPECT_EQ(code, 0);
  os::CloseFileHandle(out);
  EXPECT_EQ(ReadText(dir_ / "pwd.txt"), dir_.path() + "\n");
}

}  // namespace
