// Loading module and library files: one table of assembled images with the
// outcome of each, the debug information that comes with them, and damaged
// images that must end in an error, never a crash.
#include "dbui/proclang/app_proc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/sys/trusted_code.h"
#include "dbui/proclang/debug_info.h"
#include "lib/objects/stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "tests/dbui/proclang/module_asm.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace proclang_test;

namespace {
// A machine that stops a module after a bounded number of instructions, so
// that damaged code that loops for ever still ends.
class BudgetProc : public TAppProc {
 public:
  BudgetProc() : TAppProc(0, 4096) { UseInterruptHooks(); }
  void NMInterrupt() override {
    if (++steps_ > 100000) SetError(11, "");
  }

 private:
  int steps_ = 0;
};

Asm SmallProgram() {
  Asm a;
  a.Word(7).Op(kStore, 600, 2).Str("AB").Str("C").Op(kFun, 6, kVtString).Call(6).End();
  return a;
}

std::string ModuleWithDebugInfo() {
  Image img;
  img.Code = SmallProgram().Bytes();
  DebugImage debug{{"MAIN.PAS"}, {{0, 2}}, {{0, 3}, {4, 5}}};
  std::string d = debug.Bytes();
  img.Tail = VersionMark(1, static_cast<uint16_t>(d.size() + 5)) + d;
  return img.Bytes();
}
}  // namespace

TEST(AppProcLoadTest, ImagesAsOneTable) {
  TempDir dir;
  Image module;
  module.Code = SmallProgram().Bytes();
  module.Main = 2;
  module.Error = 5;
  Image library = module;
  library.Signature = Ver6Stamp;
  library.Library = true;
  library.Entries = {{100, 0}, {200, 3}};
  Image badLength = module;
  badLength.Signature[0] = static_cast<char>(Ver3Stamp.size());  // one more than the text
  Image noData = module;
  noData.DataSize = 0;
  Image tooBig = module;
  tooBig.CodeSize = 0xFFF8;  // leaves no room for the slack in a 16-bit size
  Image version2 = module;
  version2.Tail = VersionMark(2, 5) + "garbage";

  struct Case {
    const char* name;
    std::string bytes;
    int code;  // -1: loads
    const char* text;
  } cases[] = {
      {"m.MLM", module.Bytes(), -1, ""},
      {"m.mlm", module.Bytes(), -1, ""},
      {"l.MLL", library.Bytes(), -1, ""},
      {"l.MLM", library.Bytes(), 10, "Неверная версия файла"},
      {"m.mll", module.Bytes(), 10, "Неверная версия файла"},
      {"b.MLM", badLength.Bytes() + "x", 10, "Неверная версия файла"},
      {"d.MLM", noData.Bytes(), 22, ""},
      {"c.MLM", tooBig.Bytes(), 24, ""},
      {"v.MLM", version2.Bytes(), -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.path() + "/" + c.name;
    testsupport::WriteFile(path, c.bytes);
    TAppProc proc(16, 1024);
    if (c.code < 0) {
      proc.LoadModule(path);
      EXPECT_EQ(proc.ErrorCode(), 0);
      EXPECT_EQ(proc.DebugInfo(), nullptr);
      EXPECT_EQ(proc.DataSize(), 1024);
      EXPECT_EQ(proc.MainEntry(), 2);
      EXPECT_EQ(proc.ErrorEntry(), 5);
      bool lib = std::string(c.name).find(".MLL") != std::string::npos;
      EXPECT_EQ((proc.Flags() & kPlLibrary) != 0, lib);
      if (lib) {
        ASSERT_EQ(proc.Entries().size(), 2u);
        EXPECT_EQ(proc.Entries()[1].Key, 200);
        EXPECT_EQ(proc.Entries()[1].Offset, 3);
      }
      proc.Run(0);
      EXPECT_EQ(proc.StackDepth(), 1u);
      EXPECT_EQ(*proc.DataAt(600, 1), 7);
      continue;
    }
    try {
      proc.LoadModule(path);
      ADD_FAILURE() << "loaded";
    } catch (const EProcException& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_EQ(proc.ErrorCode(), c.code);
      EXPECT_NE(e.Message().find(c.text), std::string::npos) << e.Message();
    }
  }
}

TEST(AppProcLoadTest, MissingFileAndEarlyEnd) {
  TempDir dir;
  TAppProc proc(16, 1024);
  try {
    proc.LoadModule(dir.path() + "/none.mlm");
    ADD_FAILURE();
  } catch (const EProcException& e) {
    EXPECT_EQ(e.Code(), 10);
    // The module name is the upper-case file name.
    EXPECT_NE(e.Message().find("Файл не найден \"" + os::UpperCase1251(dir.path()) + "/NONE.MLM\""),
              std::string::npos)
        << e.Message();
  }
  // A file cut inside its code: the file stream's read error.
  Image module;
  module.Code = SmallProgram().Bytes();
  std::string bytes = module.Bytes();
  testsupport::WriteFile(dir.path() + "/cut.MLM", bytes.substr(0, bytes.size() - 3));
  try {
    proc.LoadModule(dir.path() + "/cut.MLM");
    ADD_FAILURE();
  } catch (const objlib::EStreamException& e) {
    EXPECT_EQ(e.Status, objlib::kStReadError);
  }
}

// A module is code: from a folder its group may write it is not loaded.
TEST(AppProcLoadTest, AModuleInAFolderOthersMayWriteIsRefused) {
  TempDir dir;
  Image module;
  module.Code = SmallProgram().Bytes();
  const std::string path = dir.path() + "/m.MLM";
  testsupport::WriteFile(path, module.Bytes());
  ASSERT_EQ(chmod(dir.path().c_str(), 0770), 0);
  TAppProc proc(16, 1024);
  try {
    proc.LoadModule(path);
    ADD_FAILURE() << "loaded";
  } catch (const EProcException& e) {
    EXPECT_EQ(e.Code(), 10);
    EXPECT_NE(e.Message().find(Format(_SCodeFileRefused, path.c_str(),
                                      Format(_SCodeWritableByOthers, dir.path().c_str()).c_str())),
              std::string::npos)
        << e.Message();
  }
  ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
  EXPECT_NO_THROW(proc.LoadModule(path));
}

TEST(AppProcLoadTest, VersionOneCarriesDebugInformation) {
  TempDir dir;
  testsupport::WriteFile(dir.path() + "/d.MLM", ModuleWithDebugInfo());
  TAppProc proc(16, 1024);
  proc.LoadModule(dir.path() + "/d.MLM");
  ASSERT_NE(proc.DebugInfo(), nullptr);
  std::string name;
  uint16_t line = 0;
  proc.GetDebugInfo(6, name, line);
  EXPECT_EQ(name, "MAIN.PAS");
  EXPECT_EQ(line, 5);
  // Loading again without a mark drops it: reports carry no file or line.
  Image plain;
  plain.Code = SmallProgram().Bytes();
  testsupport::WriteFile(dir.path() + "/p.MLM", plain.Bytes());
  proc.LoadModule(dir.path() + "/p.MLM");
  EXPECT_EQ(proc.DebugInfo(), nullptr);
  proc.GetDebugInfo(6, name, line);
  EXPECT_EQ(name, "");
  EXPECT_EQ(line, 0);
}

TEST(AppProcLoadTest, DamagedImagesEndInErrorsNeverCrash) {
  TempDir dir;
  std::string path = dir.path() + "/x.MLM";
  int ran = 0;
  ForEachDamagedCopy(ModuleWithDebugInfo(), {0x01, 0x10, 0x80, 0xFF},
                     [&](const std::string& bytes) {
                       testsupport::WriteFile(path, bytes);
                       BudgetProc proc;
                       try {
                         proc.LoadModule(path);
                         proc.Run(proc.MainEntry());
                         ++ran;
                       } catch (const Exception&) {
                       }
                     });
  EXPECT_GT(ran, 0);
}

// A failing module names the file and line of the failing instruction.
TEST(AppProcLoadTest, FailureResolvesToItsSourceLine) {
  TempDir dir;
  Image img;
  Asm a;
  a.JumpTo(kJump, "main").Label("sub").Byte(1).W(0x7777).End();
  a.Label("main").Op(kRunSub, a.At("sub")).End();
  img.Code = a.Bytes();
  img.Main = a.At("main");
  DebugImage debug{{"LIB.PAS", "MAIN.PAS"}, {{1, 1}, {0, 2}}, {{0, 10}, {2, 20}, {3, 21}}};
  std::string d = debug.Bytes();
  img.Tail = VersionMark(1, static_cast<uint16_t>(d.size() + 5)) + d;
  testsupport::WriteFile(dir.path() + "/f.MLM", img.Bytes());
  TAppProc proc(16, 1024);
  proc.LoadModule(dir.path() + "/f.MLM");
  try {
    proc.Run(proc.MainEntry());
    ADD_FAILURE();
  } catch (const EProcException& e) {
    EXPECT_EQ(e.Offset(), 4);  // inside the routine, not at the call
  }
  EXPECT_EQ(proc.ErrorOffset(), 4);
  EXPECT_EQ(proc.InstructionOffset(), 0u);  // the outer run's pointer is restored
  std::string name;
  uint16_t line = 0;
  proc.GetDebugInfo(proc.ErrorOffset(), name, line);
  EXPECT_EQ(name, "LIB.PAS");
  EXPECT_EQ(line, 21);
}
