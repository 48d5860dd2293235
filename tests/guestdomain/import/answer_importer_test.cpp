#include "guestdomain/import/answer_importer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/import/answer_records.h"
#include "guestdomain/import/import_errors.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/text_compare.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/settings_schema.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/sconnection.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr int32_t kRegType = 1;  // the export (and answer) type of the sends below
constexpr int32_t kOtherType = 2;

// The sends' protocol tables as the export writes them, and the answers'.
void DescribeTables(TSchemaDef* d) {
  using ksttest::demo::AddDemoTable;
  constexpr uint32_t kAutoKey = kSfPrimaryKey | kSfAutoAssign;
  constexpr uint32_t kLink = kSfKey | kSfCanInput | kSfCanEdit;
  constexpr uint32_t kData = kSfData | kSfCanInput | kSfCanEdit;
  DescribeSettingsTable(d);
  AddDemoTable(
      d, "PROTOCOL", "Протокол выгрузок",
      {{"КодПроток", "", indLongInt, 11, kAutoKey}, {"ТипВыгруз", "", indLongInt, 11, kLink}});
  AddDemoTable(d, "REG_PROT", "Протокол регистраций",
               {{"КодЗаписи", "", indLongInt, 11, kAutoKey},
                {"КодПроток", "", indLongInt, 11, kLink},
                {"КодРегистр", "", indLongInt, 11, kLink},
                {"ДатаОбраб", "", indDate, 10, kData},
                {"ВремяОбраб", "", indTime, 8, kData}});
  ksttest::AddAnswerDemoTables(d);
}

TExportTerritoryDBConst RegConst() {
  TExportTerritoryDBConst c;
  c.AnswerTable = "REG_ANSW";
  c.AnswerErrorTable = "ERR_ANSW";
  c.ProtocolTable = "REG_PROT";
  c.ProtocolKeyField = "КодЗаписи";
  c.AnswerKeyField = "КодОтвета";
  c.ObjectKeyField = "КодРегистр";
  return c;
}

// A database with two sends (types 1 and 2) and protocol rows 1 .. 4 of
// registration 10 (rows 1, 2 and 4 sent as type 1, row 3 as type 2), row 5
// of registration 11.
class AnswerDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    SetupKeyWithIdHandlers(true);
    C()->Close();
    C()->ConnectParams()->SetValue(kDBFeaturesParam, kFeatureKeyWithId);
    C()->Open();
    WriteStringSettingToDB(C(), kOwnerIdKey, "7707701234");
    Add("PROTOCOL", {{"ТипВыгруз", kRegType}});
    Add("PROTOCOL", {{"ТипВыгруз", kOtherType}});
    for (auto [send, registration] : {std::pair{1, 10}, {1, 10}, {2, 10}, {1, 10}, {1, 11}})
      Add("REG_PROT", {{"КодПроток", send}, {"КодРегистр", registration}});
    savedStart_ = StartDirectory;
    StartDirectory = dir_.path();
  }
  void TearDown() override {
    StartDirectory = savedStart_;
    SetupKeyWithIdHandlers(false);
  }

  TMeridDB_Connection* C() const { return db_.Connection(); }
  void Add(const char* table, std::initializer_list<std::pair<const char*, Variant>> values) {
    testsupport::AddRow(C(), table, values);
  }
  // Field of each row of the table, in key order, as text ("" for null).
  std::vector<std::string> Column(const char* table, const char* field) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet(table, true));
    std::vector<std::string> values;
    for (t->First(); !t->Eof(); t->Next())
      values.push_back(t->FieldByName(field)->IsNull() ? "" : t->FieldByName(field)->AsString());
    return values;
  }

  EngineConnection db_{DescribeTables};
  TempDir dir_;
  std::string savedStart_;
};

TEST_F(AnswerDatabase, ProcessingTimeOfProtocolRows) {
  TDateTime first = 0, second = 0, time = 0;
  ASSERT_TRUE(TryEncodeDate(2026, 12, 18, first) && TryEncodeDate(2026, 12, 19, second) &&
              TryEncodeTime(11, 30, 0, 0, time));
  second += time;
  SetRegProtProcessDateTime(C(), 1, kRegType, first, false, RegConst());
  const std::vector<std::string> afterFirst = Column("REG_PROT", "ДатаОбраб");
  ASSERT_NE(afterFirst[0], "");
  EXPECT_EQ(afterFirst[1], "");
  // Already processed, the flag unset: nothing changes.
  SetRegProtProcessDateTime(C(), 1, kRegType, second, false, RegConst());
  EXPECT_EQ(Column("REG_PROT", "ДатаОбраб"), afterFirst);
  const std::vector<std::string> firstTimes = Column("REG_PROT", "ВремяОбраб");
  // With the flag: the other unprocessed rows of registration 10 sent as
  // type 1 (rows 2 and 4); row 3 (type 2) and row 5 (registration 11) not.
  SetRegProtProcessDateTime(C(), 1, kRegType, second, true, RegConst());
  const std::vector<std::string> dates = Column("REG_PROT", "ДатаОбраб");
  EXPECT_EQ(dates[0], afterFirst[0]);
  EXPECT_NE(dates[1], "");
  EXPECT_NE(dates[1], dates[0]);
  EXPECT_EQ(dates[2], "");
  EXPECT_EQ(dates[3], dates[1]);
  EXPECT_EQ(dates[4], "");
  EXPECT_EQ(Column("REG_PROT", "ВремяОбраб")[0], firstTimes[0]);
  try {
    SetRegProtProcessDateTime(C(), 99, kRegType, second, true, RegConst());
    FAIL();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(),
              "SetRegProtProcessDateTime: Не удаётся найти запись в REG_PROT c КодЗаписи = 99.");
  }
}

// A small importer of the fixtures' answers: "RIG_<yyyymmddhhmmss>_<protocol
// row>_<send>_<owner>.xml"; the answer rows and their errors go through the
// database routines.
class TestAnswerImporter : public TBaseAnswerImporter {
 public:
  using TBaseAnswerImporter::TBaseAnswerImporter;
  static Owned<TBaseAnswerImporter> Make(TObject* c, const std::string& log, const std::string& in,
                                         const std::string& save, const std::string& error) {
    return MakeOwned<TestAnswerImporter>(c, log, in, save, error);
  }

 protected:
  bool IsAnswerAccepted() override { return CurrentFileInfo.Prefix == "RIG"; }
  void ParseFileName(const std::string& FileName, TCurrentXMLFileInfo& Info) override {
    CheckXMLFileExt(FileName);
    const std::string name = fs::path(FileName).stem().string();
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
      const size_t end = name.find('_', start);
      parts.push_back(name.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (parts.size() != 5) throw EImportXMLInvalidFileNameStructure();
    Info.FileName = FileName;
    Info.Prefix = parts[0];
    Info.FileDateTime = ParseDateTimeStringE(parts[1]);
    Info.RecordCode = std::stoi(parts[2]);
    Info.SendNumber = std::stoi(parts[3]);
    Info.OwnerCode = parts[4];
  }
  void CheckAnswer() override {
    if (AreOwnerCodesDifferent(CurrentFileInfo.OwnerCode, OwnerId))
      throw EImportXMLInvalidFileNameData("Ответ предназначен другой организации.");
    CurrentFileInfo.ProtocolCode = CurrentFileInfo.RecordCode;
    CurrentFileInfo.AnswerType = kRegType;
    CurrentFileInfo.DBConst = RegConst();
  }
  void ProcessSuccessAnswer(const std::string&, const std::string&, const std::string&,
                            const std::string&) override {
    Answer(1, {}, true);
  }
  void ProcessErrorAnswer(const std::string&, const std::string&,
                          const std::vector<std::string>& Messages) override {
    Answer(2, Messages, false);
  }
  void ProcessErrorFileAnswer(const std::vector<std::string>& Messages) override {
    Answer(2, Messages, false);
  }
  void WriteResultsToLog() override {
    for (const TImportInfo& i : SuccessList)
      Log->WriteItem("Принят ответ " + fs::path(i.FileName).filename().string());
    for (const TImportInfo& i : ErrorList)
      Log->WriteItem("Отказ " + fs::path(i.FileName).filename().string() + ": " + i.ErrorText);
  }

 private:
  void Answer(int32_t Result, const std::vector<std::string>& Messages, bool Others) {
    auto* c = dynamic_cast<TMeridDB_Connection*>(Connection);
    const TCurrentXMLFileInfo& f = CurrentFileInfo;
    const int32_t key =
        AddTerAnswRecord(c, f.ProtocolCode, Result, f.AnswerType, StartTime, f.FileName, f.DBConst);
    for (const std::string& m : Messages) AddTerrErrRecord(c, key, m, f.DBConst);
    SetRegProtProcessDateTime(c, f.ProtocolCode, f.AnswerType, StartTime, Others, f.DBConst);
  }
};

// The program's handler: it names its importer when none is given.
void ChooseImporter(void*, TComEvent& Event) {
  auto* data = static_cast<TImportAnswersData*>(Event.Data);
  if (data->ImporterClass == nullptr) data->ImporterClass = &TestAnswerImporter::Make;
}

struct ShownLog {
  std::string name;
  int64_t position = -1;
};
ShownLog shownLog;
void RememberShownLog(const std::string& Name, int64_t Position) { shownLog = {Name, Position}; }

class AnswerImport : public AnswerDatabase {
 protected:
  void SetUp() override {
    AnswerDatabase::SetUp();
    SetupAppEventHandler(kEvImportAnswers, ProcToEventHandler(&ChooseImporter), true);
    global_OpenImportLogOnPosition = &RememberShownLog;
    fs::create_directories(dir_ / "MAIL");
  }
  void TearDown() override {
    global_OpenImportLogOnPosition = nullptr;
    SetupAppEventHandler(kEvImportAnswers, ProcToEventHandler(&ChooseImporter), false);
    AnswerDatabase::TearDown();
  }
  void Mail(const std::string& name, const std::string& text) {
    WriteFile(dir_ / ("MAIL/" + name), text);
  }
  // The log from Position, its time stamp line replaced by "<time stamp>".
  std::string Log(int64_t Position) {
    std::string text = ReadFile(dir_ / kImportAnswersLogName).substr(static_cast<size_t>(Position));
    const size_t at = text.find("Дата: ");
    const size_t lineStart = text.rfind("\r\n", at) + 2;
    text.replace(lineStart, text.find("\r\n", at) - lineStart, "<time stamp>");
    return text;
  }
};

const char kNote[] =
    "Примечание:\r\nВ случае неуспешной загрузки необходимо исправить ошибки, указанные в "
    "протоколе.\r\nЕсли не удаётся исправить ошибки самостоятельно - обратитесь к "
    "разработчику.\r\n";
const char kHeader[] =
    " \r\n<time stamp>\r\n"
    "                   ПРОТОКОЛ ПРИЁМА ОТВЕТА ИЗ ППО \"ТЕРРИТОРИЯ\"\r\n";

TEST_F(AnswerImport, EmptyMailWritesNoData) {
  WriteFile(dir_ / kImportAnswersLogName, "earlier run\r\n");
  RunImportAnswers(C(), nullptr);
  EXPECT_EQ(shownLog.name, dir_ / kImportAnswersLogName);
  EXPECT_EQ(shownLog.position, 13);
  EXPECT_EQ(Log(13), std::string(kHeader) + "Нет данных для импорта.\r\n" + kNote);
}

TEST_F(AnswerImport, OneSuccessAndOneError) {
  Mail("RIG_20261218100000_1_1_7701234.xml",
       "<response><success><notificationNumber>N-1</notificationNumber><externalSystemId>E"
       "</externalSystemId><externalCaseId>C</externalCaseId><ummsId>U</ummsId></success>"
       "</response>");
  Mail("RIG_20261218100500_5_1_7707701234.xml",
       "<?xml version=\"1.0\" encoding=\"windows-1251\"?><response><error><errorMsg>Неверная "
       "дата</errorMsg><errorMsg>Нет адреса</errorMsg>"
       "</error></response>");
  RunImportAnswers(C(), nullptr);
  EXPECT_EQ(Log(0), std::string(kHeader) +
                        " - Принят ответ RIG_20261218100000_1_1_7701234.xml\r\n"
                        " - Отказ RIG_20261218100500_5_1_7707701234.xml: Неверная дата;\r\n"
                        "Нет адреса\r\n" +
                        kNote);
  EXPECT_TRUE(fs::exists(dir_ / "SAVE/RIG_20261218100000_1_1_7701234.xml"));
  EXPECT_TRUE(fs::exists(dir_ / "SAVE/RIG_20261218100500_5_1_7707701234.xml"));
  // Rows in the order the files were taken, which the file system decides.
  std::set<std::string> answers;
  std::string errorAnswerKey;
  const auto protocolRows = Column("REG_ANSW", "КодЗаписи");
  for (size_t i = 0; i < protocolRows.size(); ++i) {
    answers.insert(protocolRows[i] + " " + Column("REG_ANSW", "КодЗагруз")[i] + " " +
                   Column("REG_ANSW", "ИмяФайла")[i]);
    if (protocolRows[i] == "5") errorAnswerKey = Column("REG_ANSW", "КодОтвета")[i];
  }
  EXPECT_EQ(answers, (std::set<std::string>{"1 1 RIG_20261218100000_1_1_7701234.xml",
                                            "5 2 RIG_20261218100500_5_1_7707701234.xml"}));
  EXPECT_EQ(Column("ERR_ANSW", "Text"), (std::vector<std::string>{"Неверная дата", "Нет адреса"}));
  EXPECT_EQ(Column("ERR_ANSW", "КодОтвета"),
            (std::vector<std::string>{errorAnswerKey, errorAnswerKey}));
  const std::vector<std::string> dates = Column("REG_PROT", "ДатаОбраб");
  // Each answer gives its own protocol row its first processing time.
  EXPECT_EQ(dates, (std::vector<std::string>{dates[0], "", "", "", dates[0]}));
  EXPECT_NE(dates[0], "");
}

// Refusals: each file ends in ERROR with its protocol message; answers of
// other importers are refused silently.
TEST_F(AnswerImport, RefusedAnswersAndTheirMessages) {
  const std::string ids =
      "<externalSystemId>E</externalSystemId><externalCaseId>C</externalCaseId><ummsId>U"
      "</ummsId>";
  Mail("RIG_20261218100000_1_1_7701234.xml",
       "<response><success>" + ids + "</success><error><errorMsg>x</errorMsg></error></response>");
  Mail("RIG_20261218100000_2_1_7701234.xml", "<response><other>1</other></response>");
  Mail("RIG_20261218100000_3_1_7701235.xml", "<response><success>" + ids + "</success></response>");
  Mail("RIG_2026_4_1_7701234.xml", "<response/>");
  Mail("OTHER_20261218100000_4_1_7701234.xml",
       "<response><success>" + ids + "</success></response>");
  Mail("RIG_20261218100000_4_1_7701234.xml", "<response><success>" + ids);
  RunImportAnswers(C(), nullptr);
  std::set<std::string> refused;
  for (const auto& entry : fs::directory_iterator(dir_ / "ERROR"))
    refused.insert(entry.path().filename().string());
  EXPECT_EQ(refused.size(), 6u);
  EXPECT_FALSE(fs::exists(dir_ / "SAVE") && !fs::is_empty(dir_ / "SAVE"));
  // Items are wrapped at blanks; the test reads them unwrapped.
  std::string log = Log(0);
  for (size_t at; (at = log.find(" \r\n")) != std::string::npos;) log.erase(at + 1, 2);
  for (const char* line :
       {" - Ошибка чтения принимаемого файла \"RIG_20261218100000_1_1_7701234.xml\".",
        " - Ответ предназначен другой организации.",
        " - Неправильный формат имени принимаемого файла \"RIG_2026_4_1_7701234.xml\".",
        " - Ошибка чтения принимаемого файла \"RIG_20261218100000_4_1_7701234.xml\"."})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_NE(log.find("не содержит данных о результате приёма."), std::string::npos);
  EXPECT_EQ(log.find("OTHER_"), std::string::npos);
  EXPECT_TRUE(Column("REG_ANSW", "КодЗаписи").empty());
}

TEST(AnswerLookups, OwnerCodesAndAnswerTypes) {
  struct Case {
    const char* code;
    const char* other;
    bool different;
  };
  for (const Case& c : {Case{"7701234", "7707701234", false}, Case{"770123", "7770123", true},
                        Case{"7707701234", "7701234", true}, Case{"abc", "abc", false},
                        Case{"7701234", "7701235", true}})
    EXPECT_EQ(AreOwnerCodesDifferent(c.code, c.other), c.different) << c.code << " " << c.other;

  const std::vector<TAnswerTypeRec> types = {{1, "Registration", "Регистрация", "RIG"},
                                             {2, "Company", "Организация", "ORG"},
                                             {3, "Registration", "Повтор", "RIG2"}};
  EXPECT_EQ(Answer_GetRussianName(types, 2, 2), "Организация");
  EXPECT_EQ(Answer_GetRussianName(types, 0, 2), "");
  EXPECT_EQ(Answer_GetId(types, 2, "registration"), 1);
  EXPECT_EQ(Answer_GetIdByXMLPrefix(types, 2, "rig2"), 3);
  EXPECT_THROW(Answer_GetIdByXMLPrefix(types, 1, "RIG2"), EError);
  EXPECT_THROW(Answer_GetId(types, 2, "none"), EError);
}

}  // namespace
