// The configuration record's saved fields in a configuration file: every
// type round trip, conversions on reading, durable replacement, and the
// file dialogs behind the configuration right.
#include "uiframework/datasets/cnf_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/registry/bfreg_node.h"
#include "core/registry/reg_file_write.h"
#include "core/registry/reg_utils.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "dblayer/startup/net_cnf.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "platform/os/fault_fs.h"
#include "tests/core/registry/registry_test_util.h"
#include "tests/support/child_process.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/auth_test_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

using regtest::OpenRegistry;

struct FieldSpec {
  DataType type;
  uint16_t length;
  std::string name;
  bool saved = true;      // kSpecEdit
  bool notStored = false; // named in "NotStoredFields"
};

std::vector<FieldSpec> gFields;

void DefineFields(void*, TComEvent& event) {
  tConfigRecord* record = static_cast<TEvent_ConfigDefine*>(event.Data)->Record;
  std::string notStored;
  for (const FieldSpec& f : gFields) {
    record->AddField(f.type, f.length, f.name, f.name, "");
    const int16_t n = record->FieldNum();
    if (f.saved) record->SetSpecific(n, record->FieldSpecific(n) | kSpecEdit);
    if (f.notStored) notStored += ";" + f.name + ";";
  }
  if (!notStored.empty()) record->set_Attr(kNotStoredFieldsAttr, Variant(notStored));
}

int gBoxCount = 0;
int CountBox(const std::string&, int) {
  ++gBoxCount;
  return kMbResultOk;
}

class CnfFile : public ::testing::Test {
 protected:
  void SetUp() override {
    SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&DefineFields), true);
    previousBox_ = fMessageBoxSt;
    fMessageBoxSt = &CountBox;
    gBoxCount = 0;
  }
  void TearDown() override {
    DoneConfigure();
    SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&DefineFields), false);
    fMessageBoxSt = previousBox_;
    OpenSaveDialogProc = nullptr;
    UserAccessLevel = 0;
  }
  void Define(std::vector<FieldSpec> fields) {
    gFields = std::move(fields);
    InitConfigure();
  }
  std::string Image() const { return std::string(FConfigure->GetDataPtr(), FConfigure->RecordLen()); }
  int16_t F(const std::string& name) const { return FConfigure->FieldFromNameE(name); }

  TempDir dir_;
  std::string file_ = dir_ / "hotel.cnf";
  TMessageBoxProc previousBox_ = nullptr;
};

std::string Node(const std::string& name) { return "\\Options\\" + os::AnsiToOem(name); }

TEST_F(CnfFile, EverySavedTypeIsWrittenPackedAndReadBackEqual) {
  Define({{indASCII, 10, "Текст"},     {indBoolean, 17, "Флаг"},   {indChar, 1, "Буква"},
          {indDate, 10, "Дата"},       {indMemo, 20, "Памятка"},   {indStr, 10, "Строка"},
          {indTime, 8, "Время"},       {indShortInt, 4, "Малое"},  {indByte, 3, "Байт"},
          {indInteger, 6, "Целое"},    {indWord, 5, "Слово"},      {indLongInt, 11, "Длинное"},
          {indLargeInt, 20, "Большое"}, {indSingle, 10, "Одинарное"}, {indDouble, 20, "Двойное"},
          {indBinary, 4, "Двоичное"}});
  tConfigRecord* r = FConfigure;
  r->SetAsStringByNumber(F("Текст"), "Гость 12");
  r->SetAsBooleanByNumber(F("Флаг"), true);
  r->SetAsStringByNumber(F("Буква"), "Ж");
  r->SetAsDateByNumber(F("Дата"), 45000);
  char memo[21] = "две строки\r\nтекста";
  r->SetField(F("Памятка"), memo);
  r->SetAsStringByNumber(F("Строка"), "Номер 5");
  r->SetAsTimeByNumber(F("Время"), 13 * 3600 + 45 * 60 + 7);
  r->SetAsIntegerByNumber(F("Малое"), -100);
  r->SetAsIntegerByNumber(F("Байт"), 200);
  r->SetAsIntegerByNumber(F("Целое"), -30000);
  r->SetAsIntegerByNumber(F("Слово"), 60000);
  r->SetAsIntegerByNumber(F("Длинное"), -2000000000);
  r->SetAsIntegerByNumber(F("Большое"), int64_t{5000000000});  // above 2^32
  r->SetAsDoubleByNumber(F("Одинарное"), 1.5);
  r->SetAsDoubleByNumber(F("Двойное"), -1234.0625);
  const char binary[5] = {1, 0, '\xFF', 7, 0};
  r->SetField(F("Двоичное"), binary);
  const std::string written = Image();

  WriteParameters(file_);
  EXPECT_FALSE(SFileExistsE(RegistryWorkFileName(file_)));
  {
    OpenRegistry reg(file_);
    tRegNode* root = reg.root();
    root->OpenNode(Node("Большое"), false);
    EXPECT_EQ(ReadAscii(root, "Type"), "LargeInt");
    tRegItemDef def;
    ASSERT_TRUE(root->FindItemDef("Value", def, 0));
    EXPECT_EQ(def.TypeId, kRegTypeInteger);
    EXPECT_EQ(def.Size, 8);
    root->OpenNode(Node("Дата"), false);
    EXPECT_EQ(ReadAscii(root, "Type"), "Date");
    EXPECT_EQ(ReadAscii(root, "Value").size(), 10u);
    root->OpenNode(Node("Текст"), false);
    EXPECT_EQ(ReadAscii(root, "Value"), "Гость 12");
  }
  Pack(file_);
  std::memset(FConfigure->GetDataPtr(), 0, FConfigure->RecordLen());
  ASSERT_NE(Image(), written);
  ReadParameters(file_);
  EXPECT_EQ(Image(), written);
  EXPECT_EQ(FConfigure->GetAsIntegerByNumber(F("Большое")), int64_t{5000000000});
}

TEST_F(CnfFile, ReadingConvertsIntoTheFieldsOwnTypes) {
  Define({{indBoolean, 17, "Да1"},
          {indBoolean, 17, "Нет1"},
          {indLongInt, 11, "Целое"},
          {indDouble, 20, "Дробное"},
          {indExtended, 20, "Расш"},
          {indPeriod, 20, "Период"},
          {indLongInt, 11, "Скрытое", true, true},
          {indLongInt, 11, "Позже скрытое"},
          {indLongInt, 11, "Не сохраняемое", false},
          {indLongInt, 11, "Лишнее"}});
  tConfigRecord* r = FConfigure;
  r->SetAsBooleanByNumber(F("Да1"), true);
  r->SetAsIntegerByNumber(F("Целое"), 123456);
  r->SetAsDoubleByNumber(F("Дробное"), 2.5);
  r->SetAsIntegerByNumber(F("Скрытое"), 5);
  r->SetAsIntegerByNumber(F("Позже скрытое"), 6);
  r->SetAsIntegerByNumber(F("Не сохраняемое"), 7);
  r->SetAsIntegerByNumber(F("Лишнее"), 8);
  WriteParameters(file_);
  {
    OpenRegistry reg(file_);
    tRegNode* root = reg.root();
    for (const char* name : {"Расш", "Период"}) {
      ASSERT_TRUE(root->TryOpenNode(Node(name))) << name;
      EXPECT_EQ(ReadAscii(root, "Type"), name == std::string("Расш") ? "Extended" : "Period");
      tRegItemDef def;
      EXPECT_FALSE(root->FindItemDef("Value", def, 0)) << name;
    }
    EXPECT_FALSE(root->TryOpenNode(Node("Скрытое")));
    EXPECT_FALSE(root->TryOpenNode(Node("Не сохраняемое")));
    // The older form of a LargeInt: four bytes.
    root->OpenNode(Node("Старое"), true);
    WriteAscii(root, "Type", "LargeInt");
    WriteInteger(root, "Value", -5);
    reg.Close();
  }

  // Another program version: the same names with other types; "Лишнее" gone.
  Define({{indASCII, 5, "Да1"},
          {indStr, 5, "Нет1"},
          {indDouble, 20, "Целое"},
          {indLongInt, 11, "Дробное"},
          {indExtended, 20, "Расш"},
          {indPeriod, 20, "Период"},
          {indLongInt, 11, "Позже скрытое", true, true},
          {indLargeInt, 20, "Старое"}});
  r = FConfigure;
  const std::string extended(FConfigure->FieldLen(F("Расш")), '\x5A');
  r->SetField(F("Расш"), extended.data());
  const std::string period(FConfigure->FieldLen(F("Период")), '\x3C');
  r->SetField(F("Период"), period.data());
  r->SetAsIntegerByNumber(F("Позже скрытое"), 77);
  ReadParameters(file_);
  EXPECT_EQ(r->GetAsStringByNumber(F("Да1")), os::AnsiToOem("Да"));
  EXPECT_EQ(r->GetAsStringByNumber(F("Нет1")), os::AnsiToOem("Нет"));
  EXPECT_EQ(r->GetAsDoubleByNumber(F("Целое")), 123456.0);
  EXPECT_EQ(r->GetAsIntegerByNumber(F("Дробное")), 3);
  EXPECT_EQ(std::string(r->GetFieldAddr(F("Расш")), extended.size()), extended);
  EXPECT_EQ(std::string(r->GetFieldAddr(F("Период")), period.size()), period);
  EXPECT_EQ(r->GetAsIntegerByNumber(F("Позже скрытое")), 77);
  EXPECT_EQ(r->GetAsIntegerByNumber(F("Старое")), -5);

  // Writing keeps the nodes of fields this record does not have.
  WriteParameters(file_);
  OpenRegistry reg(file_);
  ASSERT_TRUE(reg.root()->TryOpenNode(Node("Лишнее")));
  EXPECT_EQ(ReadInteger(reg.root(), "Value"), 8);
}

TEST_F(CnfFile, DamagedFilesRaiseOrReadWhatTheyHold) {
  Define({{indASCII, 6, "Т"}, {indLargeInt, 20, "Б"}, {indDouble, 20, "Д"}, {indBinary, 3, "Дв"}});
  FConfigure->SetAsStringByNumber(1, "абв");
  FConfigure->SetAsIntegerByNumber(2, -7);
  FConfigure->SetAsDoubleByNumber(3, 0.25);
  WriteParameters(file_);
  const std::string good = testsupport::ReadFile(file_);
  int raised = 0;
  ForEachDamagedCopy(good, {0xFF}, [&](const std::string& bad) {
    testsupport::WriteFile(file_, bad);
    try {
      ReadParameters(file_);
    } catch (const std::exception&) {
      ++raised;
    }
  });
  EXPECT_GT(raised, 0);
}

TEST_F(CnfFile, AWriterKilledAtAnyStepLeavesTheOldOrTheNewFile) {
  Define({{indLongInt, 11, "Значение"}, {indASCII, 40, "Текст"}});
  auto write = [&](int64_t value, const std::string& file) {
    FConfigure->SetAsIntegerByNumber(1, value);
    FConfigure->SetAsStringByNumber(2, "значение " + std::to_string(value));
    WriteParameters(file);
  };
  uint64_t changes = 0;
  {
    TempDir other;
    os::FaultFileSystem counter;
    os::ScopedFileSystem scoped(&counter);
    write(1, other / "c.cnf");
    const uint64_t first = counter.ChangeCount();
    write(2, other / "c.cnf");
    changes = counter.ChangeCount() - first;
  }
  ASSERT_GT(changes, 3u);
  constexpr int kKilled = 42;
  for (uint64_t n = 1; n <= changes + 1; ++n) {
    write(100, file_);
    ChildProcess writer([&] {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      faults.BeforeChange(n, [] { _exit(kKilled); });
      write(200, file_);
    });
    const int status = writer.Join();
    ASSERT_TRUE(status == kKilled || status == 0) << n;
    FConfigure->SetAsIntegerByNumber(1, 0);
    ReadParameters(file_);
    const int64_t value = FConfigure->GetAsIntegerByNumber(1);
    EXPECT_TRUE(value == 100 || value == 200) << n << " " << value;
    EXPECT_EQ(FConfigure->GetAsStringByNumber(2), "значение " + std::to_string(value)) << n;
    if (status == 0) {
      EXPECT_EQ(value, 200);
    }
  }
}

class TRightsAuthorization : public TAuthorization {
  KALO_CLASS(TRightsAuthorization, TAuthorization)
 public:
  bool grants = false;
  bool GetAlgorithmRight(const std::string& Code) override { return grants && Code == kConfigureRight; }
};

std::vector<TOpenSaveDialog> gDialogs;
std::string gPick;
bool AnswerDialog(TOpenSaveDialog& dialog) {
  gDialogs.push_back(dialog);
  dialog.FileName = gPick;
  return !gPick.empty();
}

TEST_F(CnfFile, LoadAndSaveGoThroughTheDialogAndNeedTheConfigurationRight) {
  Define({{indLongInt, 11, "Значение"}});
  OpenSaveDialogProc = &AnswerDialog;
  gDialogs.clear();
  auto connection = MakeOwned<TAuthConnection>();
  auto authorization = MakeOwned<TRightsAuthorization>();
  connection->authorization = authorization.get();
  gPick = file_;

  // Refused: a user level above 0, or an authorization without the right.
  for (int level : {3, 0}) {
    UserAccessLevel = level;
    gBoxCount = 0;
    EXPECT_FALSE(SaveCnfFile(connection.get())) << level;
    EXPECT_FALSE(LoadCnfFile(connection.get())) << level;
    EXPECT_EQ(gBoxCount, 2) << level;
  }
  EXPECT_TRUE(gDialogs.empty());
  EXPECT_FALSE(SFileExistsE(file_));

  authorization->grants = true;
  FConfigure->SetAsIntegerByNumber(1, 41);
  ASSERT_TRUE(SaveCnfFile(connection.get()));
  FConfigure->SetAsIntegerByNumber(1, 0);
  ASSERT_TRUE(LoadCnfFile(connection.get()));
  EXPECT_EQ(FConfigure->GetAsIntegerByNumber(1), 41);
  ASSERT_EQ(gDialogs.size(), 2u);
  EXPECT_TRUE(gDialogs[0].Save);
  EXPECT_FALSE(gDialogs[1].Save);
  for (const TOpenSaveDialog& d : gDialogs) {
    EXPECT_EQ(d.DefaultExt, ".cnf");
    EXPECT_EQ(d.Filter, "Проектная конфигурация|*.cnf");
    EXPECT_EQ(d.InitialDir, StartDirectory);
  }
  // A cancelled dialog reads nothing.
  gPick.clear();
  FConfigure->SetAsIntegerByNumber(1, 9);
  EXPECT_FALSE(LoadCnfFile(connection.get()));
  EXPECT_EQ(FConfigure->GetAsIntegerByNumber(1), 9);
}

TEST_F(CnfFile, StartupCreatesTheRecordAndReadsTheNetworkConfiguration) {
  static std::string netFile;
  netFile = file_;
  const TComEventHandler name = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<tEvent_GetNetCnfFilename*>(event.Data)->FileName = netFile;
    event.Handled = true;
  });
  static int updated = 0;
  const TComEventHandler onUpdated = ProcToEventHandler([](void*, TComEvent&) { ++updated; });
  SetupAppEventHandler(kEvGetNetCnfFilename, name, true);
  SetupAppEventHandler(kEvPrjConfigUpdated, onUpdated, true);
  gFields = {{indLongInt, 11, "Значение"}};
  InitializeConfigAndReadParameters();  // no file yet
  ASSERT_NE(FConfigure, nullptr);
  EXPECT_EQ(updated, 0);
  FConfigure->SetAsIntegerByNumber(1, 12);
  WriteParameters(file_);
  DoneConfigure();
  InitializeConfigAndReadParameters();
  EXPECT_EQ(FConfigure->GetAsIntegerByNumber(1), 12);
  EXPECT_EQ(updated, 1);
  SetupAppEventHandler(kEvPrjConfigUpdated, onUpdated, false);
  SetupAppEventHandler(kEvGetNetCnfFilename, name, false);
}

TEST(OpenSaveDialogSetup, TakesTheThreeOptions) {
  TOpenSaveDialog d;
  d.Filter = "kept";
  SetupOpenSaveDialog(d, "--ext=\".cnf\" --dir=\"/home/a b\"");
  EXPECT_EQ(d.DefaultExt, ".cnf");
  EXPECT_EQ(d.InitialDir, "/home/a b");
  EXPECT_EQ(d.Filter, "kept");
  SetupOpenSaveDialog(d, "--filter=Все|*.* --ext=.txt");
  EXPECT_EQ(d.Filter, "Все|*.*");
  EXPECT_EQ(d.DefaultExt, ".txt");
  EXPECT_FALSE(ExecuteOpenSaveDialog(d));  // no visual layer: cancelled
}

}  // namespace
