// File functions: streams in handles, byte and line transfer between
// streams and variables or buffers of a known size, and running programs
// without a shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include "dbui/proclang/fun_sys.h"
#include "tests/dbui/proclang/module_asm.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace proclang_test;

namespace {
enum Fn : uint16_t {
  kOpen = 168,
  kSize = 169,
  kPos = 170,
  kSeek = 171,
  kWrite = 172,
  kRead = 173,
  kExec = 178,
  kExists = 180,
  kStrWrite = 181,
  kPasStr = 89
};
constexpr uint16_t kStream = 600;
constexpr uint16_t kWord = 610;
constexpr uint16_t kText = 620;
constexpr uint16_t kBuffer = 900;
// Read and write, others may read and write.
constexpr uint16_t kOpenReadWrite = 0x42;

Asm& Stream(Asm& a) { return a.Op(kLoad, kStream, 4); }
}  // namespace

TEST(FunSysFilesTest, WriteSeekAndReadBack) {
  TempDir dir;
  std::string path = dir.path() + "/sub/f.bin";
  TestMachine m;
  m.SetVarStr(kText, "LINE");
  Asm a;
  a.Str(path).Word(0x3C00).Call(kOpen).Op(kStore, kStream, 4);  // creates the folder too
  a.Word(0x4241).Op(kStore, kWord, 2);
  Stream(a).Word(2).Var(kWord, kVtWord).Call(kWrite);
  Stream(a).Word(0).Var(kText, kVtString).Call(kWrite);
  Stream(a).Str("tail").Call(kStrWrite);
  Stream(a).Call(kSize);
  Stream(a).Call(kPos);
  Stream(a).Long(2).Call(kSeek);
  Stream(a).Word(0).Var(kText + 300, kVtString).Call(kRead);
  Stream(a).Long(0).Call(kSeek);
  Stream(a).Word(1).Var(kWord + 4, kVtByte).Call(kRead);
  a.Str(path).Call(kExists).Str(path + "x").Call(kExists).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(testsupport::ReadFile(path), "ABLINE\r\ntail");
  EXPECT_EQ(m.VarStr(kText + 300), "LINE");
  EXPECT_EQ(*m.DataAt(kWord + 4, 1), 'A');
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.PeekRaw(10)), 10),
            std::string("\x0C\0\0\0\x0C\0\0\0\x01\0", 10));

  // Size 0 on another type cuts the stream at its position; an empty stream
  // reference does nothing.
  Asm cut;
  Stream(cut).Long(3).Call(kSeek);
  Stream(cut).Word(0).Var(kWord, kVtWord).Call(kWrite);
  cut.Long(0).Word(2).Var(kWord, kVtWord).Call(kWrite).Long(0).Call(kSize).End();
  m.Restore();
  ASSERT_EQ(m.RunCode(cut), 0);
  EXPECT_EQ(testsupport::ReadFile(path), "ABL");
  EXPECT_EQ(m.Top<int32_t>(), 0);
}

// Byte transfer through an object variable reaches only a buffer of known
// size, never the memory a number might point to.
TEST(FunSysFilesTest, ObjectVariablesOnlyReachBuffers) {
  TempDir dir;
  std::string path = dir.path() + "/f.bin";
  testsupport::WriteFile(path, std::string(300, 'r'));
  struct Case {
    const char* name;
    uint16_t size;
    bool buffer;  // the variable names a buffer, else the stream itself
    uint16_t error;
  } cases[] = {
      {"within the buffer", 4, true, 0},
      {"beyond the buffer", 5, true, 24},
      {"an object that is no buffer", 4, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine m;
    m.SetVarStr(kText, "abc");
    Asm a;
    a.Str(path).Word(kOpenReadWrite).Call(kOpen).Op(kStore, kStream, 4);
    if (c.buffer) {
      a.Var(kText, kVtString).Call(kPasStr).Op(kStore, kBuffer, 4);
    } else {
      a.Op(kLoad, kStream, 4).Op(kStore, kBuffer, 4);
    }
    Stream(a).Word(c.size).Var(kBuffer, kVtFirstObject).Call(kRead).End();
    EXPECT_EQ(m.RunCode(a), c.error);
    EXPECT_EQ(m.VarStr(kText), "abc");
  }
}

TEST(FunSysFilesTest, ProgramsRunWithoutAShell) {
  TempDir dir;
  TestMachine m;
  Asm a;
  // A shell would run a second command after the ";": here it is a
  // character of the first argument.
  a.Str("touch " + dir.path() + "/a;touch " + dir.path() + "/b").Call(kExec);
  a.Str(dir.path() + "/no-such-program").Call(kExec).Str("false").Call(kExec).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.PeekRaw(3)), 3), std::string("\x01\x00\x00", 3));
  EXPECT_EQ(access((dir.path() + "/a;touch").c_str(), F_OK), 0);
  EXPECT_EQ(access((dir.path() + "/a").c_str(), F_OK), -1);
  EXPECT_EQ(access((dir.path() + "/b").c_str(), F_OK), 0);
}

TEST(FunSysFilesTest, NewFileNameIsUnusedInItsFolder) {
  TempDir dir;
  TestMachine m;
  Asm a;
  a.Str(dir.path() + "/").Str("txt").Call(179).End();
  ASSERT_EQ(m.RunCode(a), 0);
  std::string name = m.TopStr();
  EXPECT_EQ(name.rfind(dir.path() + "/", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".txt");
  EXPECT_EQ(access(name.c_str(), F_OK), -1);
}
