// The application procedure: the module call hook as a host drives it, the
// error routine, the error report with the module's file and line, the
// library's exported routines and the transaction a failed run leaves.
#include "dbui/proclang/app_proc_hook.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dblayer/startup/trans_man.h"
#include "dbui/proclang/app_proc.h"
#include "dbui/proclang/fun_lib.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/dbui/proclang/module_asm.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace proclang_test;

constexpr uint16_t kHalt = 119;
// No instruction, and no operands to skip.
constexpr uint16_t kUnknownWord = 0x0FFF;

// Main: copies the host's word at 200 to 100, then stops with `halt`
// (none: ends). The error routine writes 9 at 102, fails on an unknown
// instruction, then writes 5 at 104. Exported under key 5: writes 2 at 100.
// The debug information gives every instruction of main a line from 10 on.
struct Module {
  Image img;
  uint16_t haltAt = 0;
};
Module MakeModule(int halt, bool library = false) {
  Asm a;
  a.End();
  a.Label("main");
  std::vector<std::pair<uint16_t, uint16_t>> lines;
  uint16_t line = 10;
  lines.push_back({a.Here(), line++});
  a.Op(kLoad, 200, 2);
  lines.push_back({a.Here(), line++});
  a.Op(kStore, 100, 2);
  Module m;
  if (halt >= 0) {
    lines.push_back({a.Here(), line++});
    a.Word(static_cast<uint16_t>(halt));
    m.haltAt = a.Here();
    lines.push_back({a.Here(), line++});
    a.Call(kHalt);
  }
  a.End();
  a.Label("error").Word(9).Op(kStore, 102, 2).W(kUnknownWord).Word(5).Op(kStore, 104, 2).End();
  a.Label("other").Word(2).Op(kStore, 100, 2).End();
  m.img.Code = a.Bytes();
  m.img.Main = a.At("main");
  m.img.Error = a.At("error");
  if (library) {
    m.img.Signature = Ver6Stamp;
    m.img.Library = true;
    m.img.Entries = {TLibEntry{5, a.At("other")}};
  }
  DebugImage debug{{"REPORT.PAS"}, {{0, static_cast<uint16_t>(lines.size())}}, lines};
  const std::string d = debug.Bytes();
  m.img.Tail = VersionMark(1, static_cast<uint16_t>(d.size() + 5)) + d;
  return m;
}

uint16_t WordAt(const uint8_t* data, size_t offset) {
  uint16_t v;
  std::memcpy(&v, data + offset, 2);
  return v;
}

class AppProcHookTest : public ::testing::Test {
 protected:
  std::string Write(const Module& m, const std::string& name) {
    const std::string path = dir_.path() + "/" + name;
    testsupport::WriteFile(path, m.img.Bytes());
    return path;
  }
  TempDir dir_;
};

TEST_F(AppProcHookTest, TheHostsRoadThroughTheHook) {
  const std::string file = Write(MakeModule(-1), "r.MLM");
  void* machine = nullptr;
  int16_t arg = 3;
  ASSERT_EQ(AppProcCall2(1, 0, machine, &arg), 0);
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(static_cast<TAppProc*>(machine)->DataSize(), 1024);
  EXPECT_EQ(static_cast<TAppProc*>(machine)->StackSize(), 10240);
  uint16_t flags = 0;
  EXPECT_EQ(AppProcCall2(1, 2, machine, &flags), 0);
  EXPECT_EQ(flags & kPlCreatedByApp, kPlCreatedByApp);
  EXPECT_EQ(AppProcCall2(1, 4, machine, const_cast<std::string*>(&file)), 0);
  tModuleContext* context = nullptr;
  EXPECT_EQ(AppProcCall2(1, 6, machine, &context), 0);
  ASSERT_EQ(context, &static_cast<TAppProc*>(machine)->HostContext);
  int16_t key = 0;
  EXPECT_EQ(AppProcCall2(1, 5, machine, &key), 0);
  tProcLastError last;
  EXPECT_EQ(AppProcCall2(1, 10, machine, &last), 0);
  ASSERT_NE(last.ModuleName, nullptr);
  EXPECT_NE(last.ModuleName->find("R.MLM"), std::string::npos);
  EXPECT_EQ(AppProcCall2(1, 7, machine, nullptr), 0);
  EXPECT_EQ(AppProcCall2(1, 11, machine, nullptr), -2);
  EXPECT_EQ(AppProcCall2(1, 1, machine, nullptr), 0);
  EXPECT_EQ(machine, nullptr);
  // Without a machine.
  for (uint16_t index : {2, 3, 4, 5, 6, 7, 8, 9, 10}) {
    EXPECT_EQ(AppProcCall2(1, index, machine, &flags), kPeInit) << index;
  }
  // A load failure raises to the host.
  ASSERT_EQ(AppProcCall2(1, 0, machine, &arg), 0);
  const std::string missing = dir_.path() + "/missing.MLM";
  EXPECT_THROW(AppProcCall2(1, 4, machine, const_cast<std::string*>(&missing)), EProcException);
  AppProcCall2(1, 1, machine, nullptr);
}

int16_t Answer42(uint16_t, uint16_t, void*&, void*) { return 42; }

TEST_F(AppProcHookTest, OtherKindsGoToThePreviousHook) {
  void* none = nullptr;
  // Before any installation the previous hook is the one without a body.
  EXPECT_EQ(AppProcCall2(2, 0, none, nullptr), -1);
  TProcCall2 hook = &Answer42;
  InstallProcApp(hook);
  EXPECT_EQ(hook, &AppProcCall2);
  EXPECT_EQ(hook(2, 7, none, nullptr), 42);
  EXPECT_EQ(hook(1, 11, none, nullptr), -2);
  RemoveProcApp(hook);
  EXPECT_EQ(hook, &Answer42);
  EXPECT_EQ(AppProcCall2(2, 0, none, nullptr), -1);
}

TEST_F(AppProcHookTest, AStopRunsTheErrorRoutine) {
  // A stop with 0 ends quietly after the routine, whose own error is
  // ignored.
  TAppProc zero;
  zero.LoadModule(Write(MakeModule(0), "z.MLM"));
  EXPECT_NO_THROW(zero.Execute(0));
  EXPECT_EQ(zero.ErrorCode(), 0);
  const uint8_t* data = zero.DataAt(0, 1024);
  EXPECT_EQ(WordAt(data, 102), 9);
  EXPECT_EQ(WordAt(data, 104), 5);
  // A stop with 3: the report names the module, the error, its offset and
  // the line that the debug information gives for it (the entry below the
  // offset: the push of the stop's code).
  const Module three = MakeModule(3);
  const std::string file = Write(three, "t.MLM");
  TAppProc proc;
  proc.LoadModule(file);
  std::string message;
  try {
    proc.Execute(0);
  } catch (const EError& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "Ошибка выполнения ведомости \"" + proc.ModuleName() +
                         "\"\r\rОшибка программы  3 по адресу " + std::to_string(three.haltAt) +
                         " \"\"\rФайл: \"REPORT.PAS\". Строка: 12.");
  EXPECT_EQ(proc.ErrorCode(), kPeFirstStop + 3);
  EXPECT_EQ(WordAt(proc.DataAt(0, 1024), 104), 5);
  // The stack is left as the failure left it; flag 0x0008 skips the routine.
  TAppProc quiet;
  quiet.LoadModule(file);
  quiet.SetFlags(quiet.Flags() | kPlNoErrorRoutine);
  EXPECT_THROW(quiet.Execute(0), EError);
  EXPECT_EQ(WordAt(quiet.DataAt(0, 1024), 102), 0);
}

TEST_F(AppProcHookTest, ALibraryRunsTheRoutineOfItsKey) {
  const std::string file = Write(MakeModule(-1, true), "l.MLL");
  struct Case {
    uint16_t key;
    uint16_t at100;
  } cases[] = {{5, 2}, {0, 77}, {6, 77}};  // unknown keys run the main entry
  for (const Case& c : cases) {
    TAppProc proc;
    proc.LoadModule(file);
    const uint16_t host = 77;
    std::memcpy(proc.DataAt(200, 2), &host, 2);
    proc.Execute(c.key);
    EXPECT_EQ(WordAt(proc.DataAt(0, 1024), 100), c.at100) << c.key;
  }
}

// A table T for the transactions.
void DescribeT(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* t = dbtest::AddTable(d, "T", "T", kSubKindEngine);
  dbtest::Use(t, field("ID", indLongInt, 11), kSfMain | kSfUnique);
}

TMeridDB_Connection* gConnection = nullptr;
void StartTransactionFun(TProcLang&) { gConnection->Transaction({"T"}); }

TEST_F(AppProcHookTest, AFailedRunRollsBackOnlyTheTransactionItOpened) {
  EngineConnection db(DescribeT);
  gConnection = db.Connection();
  TFunLib rom = *GetFunLibPtr();
  rom[92] = &StartTransactionFun;
  Asm a;
  a.End().Label("main").Call(92).W(kUnknownWord).End();
  Module m;
  m.img.Code = a.Bytes();
  m.img.Main = a.At("main");
  const std::string file = Write(m, "tr.MLM");
  // Opened by the module: rolled back with the error.
  {
    TAppProc proc;
    proc.LoadModule(file);
    proc.SetRom(&rom);
    EXPECT_THROW(proc.Execute(0), EError);
    EXPECT_TRUE(proc.OwnsTransaction());
    EXPECT_FALSE(IsTransaction());
  }
  // Opened before the run: left to its owner.
  {
    const int16_t outer = db.Connection()->Transaction({"T"});
    TAppProc proc;
    // Function 92 has no body here: the run fails at once.
    proc.LoadModule(file);
    EXPECT_THROW(proc.Execute(0), EError);
    EXPECT_FALSE(proc.OwnsTransaction());
    EXPECT_TRUE(IsTransaction());
    db.Connection()->RollBack(outer);
  }
  gConnection = nullptr;
}

// The launcher's road: what it puts into the context record reaches the
// module through the host slots and the text area, the module's result comes
// back, and the host's handles do not outlive the run.
TEST_F(AppProcHookTest, TheHostContextReachesTheModuleAndTheResultComesBack) {
  EngineConnection db(DescribeT);
  Asm a;
  a.End().Label("main");
  a.Byte(32).Call(13).Op(kStore, 408, 4);                        // the connection's handle
  a.Op(kLoad, 408, 4).Str("T").Call(53).Call(60).Op(kStore, 400, 4);  // its table T: 0 records
  a.Byte(35).Call(13).Op(kStore, 404, 4);                        // the current record
  a.Op(kLoad, 768, 256).Op(kStore, 500, 256);                    // the parameter text
  a.Str("OUT.TXT").Op(kStore, 768, 256).Byte(36).Long(1).Call(14).End();
  Module m;
  m.img.Code = a.Bytes();
  m.img.Main = a.At("main");
  m.img.DataSize = 1024;
  std::string file = Write(m, "ctx.MLM");

  void* instance = nullptr;
  int16_t arg = 3;
  ASSERT_EQ(AppProcCall2(1, 0, instance, &arg), 0);
  ASSERT_EQ(AppProcCall2(1, 4, instance, &file), 0);
  tModuleContext* context = nullptr;
  ASSERT_EQ(AppProcCall2(1, 6, instance, &context), 0);
  const std::string params = "Период=2026";
  context->Connection = db.Connection();
  context->Params = params.c_str();
  context->CurrentRecord = 4321;
  int16_t key = 0;
  ASSERT_EQ(AppProcCall2(1, 5, instance, &key), 0);

  auto* machine = static_cast<TAppProc*>(instance);
  const uint8_t* data = machine->DataAt(0, 1024);
  uint32_t count = 1, record = 0, connection = 0;
  std::memcpy(&count, data + 400, 4);
  std::memcpy(&record, data + 404, 4);
  std::memcpy(&connection, data + 408, 4);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(record, 4321u);
  EXPECT_EQ(machine->VarStr(500), os::AnsiToOem(params));
  EXPECT_TRUE(context->ResultProduced);
  EXPECT_EQ(context->ResultFile, "OUT.TXT");
  for (int slot = 32; slot <= 36; ++slot) EXPECT_EQ(machine->Slot(slot), 0u) << slot;
  EXPECT_THROW(machine->ObjectOf(connection), EProcException) << "retired with the run";
  machine->SetErrorCode(0);

  // A run that reports nothing leaves no result from the run before.
  Asm quiet;
  quiet.End().Label("main").End();
  m.img.Code = quiet.Bytes();
  m.img.Main = quiet.At("main");
  file = Write(m, "quiet.MLM");
  ASSERT_EQ(AppProcCall2(1, 4, instance, &file), 0);
  ASSERT_EQ(AppProcCall2(1, 5, instance, &key), 0);
  EXPECT_FALSE(context->ResultProduced);
  EXPECT_EQ(context->ResultFile, "");
  AppProcCall2(1, 1, instance, nullptr);
}

}  // namespace
