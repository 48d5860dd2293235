/*
 * Runs BD_Operation and CorrectDef over a small engine database and checks which tables are
 * visited, which boxes appear, what is returned and what lies on disk afterwards. Boxes stands in
 * for the message box and Calls::Proc for the work on a table; both keep their records in static
 * members, because static functions fill them. Their constructors clear those records, so a test
 * builds them before the run they are to record. The last fixture works on a started station
 * instead, to watch the engine's mode from inside the procedure.
 */
#include "dblayer/startup/bd_operation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "dblayer/startup/table_files.h"
#include "platform/os/codepage.h"
#include "dblayer/startup/ks_init.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// Every box shown (text, flags) and the answers to give in turn (OK when
// none is left).
struct Boxes {
  static inline std::vector<std::pair<std::string, int>> shown;
  static inline std::vector<int> answers;
  // Answers are used up from the front, one for each box: {Yes, No} says yes to the first and no
  // to the second. The text is converted from OEM before it is kept, so that it compares with the
  // literals of the tests.
  static int Answer(const std::string& text, int flags) {
    shown.emplace_back(os::OemToAnsi(text), flags);
    if (answers.empty()) return kMbResultOk;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  explicit Boxes(std::vector<int> a = {}) {
    shown.clear();
    answers = std::move(a);
    fMessageBoxSt = &Answer;
  }
  // The hook is cleared, not set back to an earlier value, so only one Boxes may be alive at a
  // time.
  ~Boxes() { fMessageBoxSt = nullptr; }
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& [text, flags] : shown) out.push_back(text);
    return out;
  }
};

// The tables a procedure was called for; it fails for the names in `failing`.
struct Calls {
  static inline std::vector<std::string> tables;
  static inline std::vector<std::string> failing;
  static void Proc(bool ownFolder, const TSubSchema* table) {
    EXPECT_TRUE(ownFolder);
    // Recorded before the check for failure, so a table whose call throws still appears in
    // `tables`.
    tables.push_back(table->GetSubSchemaName());
    if (std::find(failing.begin(), failing.end(), table->GetSubSchemaName()) != failing.end())
      throw EError("сбой " + table->GetSubSchemaName());
  }
  Calls(std::vector<std::string> f = {}) {
    tables.clear();
    failing = std::move(f);
  }
};

// In schema order (by name).
const std::vector<std::string> kAll = {"CODES", "DCODES", "LCODES", "MAIN", "NODES", "OTHERS", "REFS", "SCANS", "WIDE"};

class BdOperationTest : public ::testing::Test {
 public:
  // Null `names` means the whole schema. kBdoKeepEngineMode is added to each run here; the switch
  // to exclusive mode is left to the StartedStation test.
  bool Run(const std::string& question, const std::string& excluded, uint16_t options,
           const std::vector<std::string>* names = nullptr) {
    return BD_Operation(e_.db, "Регламент", "Обработано", "Регламент |", &Calls::Proc, names, question, excluded,
                        options | kBdoKeepEngineMode);
  }
  TSubSchema* Table(const std::string& name) { return e_.db->Schema()->FindSubSchemaAddr(name); }
  dbtest::EngineDb e_;
};

TEST_F(BdOperationTest, QuestionDecidesWhetherAnythingRuns) {
  {
    Calls calls;
    // The No ends the run before the first table, and no closing message follows: the question
    // stays the only box.
    Boxes boxes({kMbResultNo});
    EXPECT_FALSE(Run("Выполнить?", "", 0));
    EXPECT_TRUE(Calls::tables.empty());
    EXPECT_EQ(Boxes::Texts(), std::vector<std::string>{"Выполнить?"});
  }
  Calls calls;
  Boxes boxes;
  EXPECT_TRUE(Run("", "", 0));
  EXPECT_EQ(Calls::tables, kAll);
  EXPECT_EQ(Boxes::Texts(), std::vector<std::string>{"Работа завершена."});
}

TEST_F(BdOperationTest, ExcludedNamesStandBetweenZeroCharacters) {
  Calls calls;
  Boxes boxes;
  // The length is given because a plain literal would end at its first zero: 6 + 8 + 6 = 20
  // characters. NODESX and ODES contain or resemble NODES without being equal to it, so NODES must
  // still be worked on.
  const std::string excluded = std::string("\0MAIN\0\0NODESX\0\0ODES\0", 20);
  const std::vector<std::string> names = {"MAIN", "NODES", "CODES"};
  EXPECT_TRUE(Run("", excluded, kBdoNoClosingMessage, &names));
  // The tables come in schema order, not in the order of `names`.
  EXPECT_EQ(Calls::tables, (std::vector<std::string>{"CODES", "NODES"}));
  EXPECT_TRUE(Boxes::shown.empty());
}

TEST_F(BdOperationTest, WithoutQuestionsTheFirstFailureEndsTheRun) {
  Calls calls({"MAIN", "REFS"});
  Boxes boxes;
  EXPECT_FALSE(Run("", "", kBdoNoQuestions));
  // MAIN fails and ends the run, so REFS, the second failing name, is never reached.
  EXPECT_EQ(Calls::tables, (std::vector<std::string>{"CODES", "DCODES", "LCODES", "MAIN"}));
  ASSERT_EQ(Boxes::shown.size(), 1u);
  EXPECT_EQ(Boxes::shown[0].first, "MAIN \r\nсбой MAIN");
  // The low four bits of the flags hold the kind of box; the mask drops the rest.
  EXPECT_EQ(Boxes::shown[0].second & 0xF, kMbKindError);
}

TEST_F(BdOperationTest, ErrorsAskWhetherToGoOn) {
  Calls calls({"REFS", "WIDE"});
  // Yes after REFS lets the run go on to SCANS and WIDE. No after WIDE stops nothing, as WIDE is
  // the last table, but it still makes the result false and leaves out the closing message.
  Boxes boxes({kMbResultYes, kMbResultNo});
  EXPECT_FALSE(Run("", "", 0));
  EXPECT_EQ(Calls::tables, kAll);
  EXPECT_EQ(Boxes::Texts(), (std::vector<std::string>{"REFS \r\nсбой REFS \r\nПродолжать работу?",
                                                       "WIDE \r\nсбой WIDE \r\nПродолжать работу?"}));
}

// A missing head file with the table's data files still there: they are set
// aside before a new table is made, and the question says so.
TEST_F(BdOperationTest, MissingHeadKeepsTheDataFiles) {
  dbtest::EngineDb::Add(e_.Table("OTHERS"), {{"OID", 1}, {"ID", 7}});
  // The table is closed before its files are read and removed behind the engine's back.
  CloseSubSchemaHandler(e_.db, Table("OTHERS"));
  const std::string full = SubSchFullName(true, Table("OTHERS"));
  ASSERT_TRUE(fs::exists(full + ".KDN"));
  const std::string journal = testsupport::ReadFile(full + ".KDN");
  fs::remove(full + ".KSB");
  Calls calls({"OTHERS"});
  Boxes boxes({kMbResultYes});
  EXPECT_TRUE(Run("", "", kBdoNoClosingMessage));
  ASSERT_EQ(Boxes::shown.size(), 1u);
  EXPECT_EQ(Boxes::shown[0].first, "Не найден файл " + full +
                                       ".KSB. Создать его? (Оставшиеся файлы таблицы будут сохранены с "
                                       "расширениями .OAS, .ODT, .ODN, .ODR.)");
  EXPECT_TRUE(ExistTable(true, Table("OTHERS")));
  // The old .KDN must be found byte for byte under .ODN, which shows it was renamed and not made
  // anew with the table.
  EXPECT_EQ(testsupport::ReadFile(full + ".ODN"), journal);
  EXPECT_EQ(Calls::tables, kAll);
}

class CorrectDefTest : public BdOperationTest {
 public:
  // OTHERS made anew with one more field than its description.
  void WidenOthers() {
    CloseSubSchemaHandler(e_.db, Table("OTHERS"));
    const std::string full = SubSchFullName(true, Table("OTHERS"));
    ASSERT_EQ(ksDropTable(full, "", ""), 0);
    tElementArray elements;
    // Starts from the fields of the schema's description, so that EXTRA is the only difference
    // CorrectDef can find.
    PSubToElements(Table("OTHERS"), elements);
    ELEMENT extra{};
    extra.Size = 10;
    extra.Type = FieldTypeConv(indASCII);
    std::strcpy(extra.Name, "EXTRA");
    elements.push_back(extra);
    tKsTable h{};
    ASSERT_EQ(ksTableCreate(full, elements, "", "", "", 0, h), 0);
    // Only the files are wanted; the handle must not stay open when CorrectDef looks at the table.
    ksTableClose(h);
  }
  // The initializer may use e_ because the base class is constructed first.
  std::string protocol_ = e_.Root() + "/defs.txt";
};

// The head expected in the protocol, with <date> where Masked puts it. The title line is 26
// blanks, 26 characters and 27 blanks, 79 in all, the same width that Masked expects of the date
// line.
std::string Head() {
  const std::string crlf = "\r\n";
  return std::string(26, ' ') + "Список некорректных таблиц" + std::string(27, ' ') + crlf + "<date>" + crlf +
         crlf + "Слева - описания подсхем по описателям Kestar;" + crlf +
         "справа - описания подсхем на основе описателя схемы." + crlf + "Символом * помечены различия." + crlf +
         "Формат описания поля таблицы:" + crlf + "<Имя поля> <Тип поля> <Тип ключа> <Длина поля>" + crlf + crlf;
}

// The file with its date line (the second of each head) replaced.
std::string Masked(std::string text) {
  for (size_t at = text.find("Дата: "); at != std::string::npos; at = text.find("Дата: ", at)) {
    // The line starts just after the line break before the match, so the date line must not be the
    // first of the file.
    const size_t begin = text.rfind("\r\n", at) + 2;
    const size_t end = text.find("\r\n", at);
    EXPECT_EQ(end - begin, 79u);
    EXPECT_NE(text.find(", Время: ", at), std::string::npos);
    text.replace(begin, end - begin, "<date>");
    // Goes on behind the six characters of <date>, so that the heads of later runs are masked too.
    at = begin + 6;
  }
  return text;
}

TEST_F(CorrectDefTest, ProtocolOfADifferingTable) {
  WidenOthers();
  // The result is the number of differing tables. EXTRA stands on the left only, as the table has
  // it and the description does not, and the star marks that line.
  EXPECT_EQ(CorrectDef(e_.db, protocol_, false, nullptr), 1);
  const std::string block =
      "\r\n"
      "Таблица OTHERS (  ) \r\n"
      "\r\n"
      "OID          Long   U   4      OID          Long   U   4    \r\n"
      "ID           Long   K   4      ID           Long   K   4    \r\n"
      "EXTRA        Asc    D   10   * \r\n";
  EXPECT_EQ(Masked(testsupport::ReadFile(protocol_)), Head() + block);

  // A second run keeps the first protocol and appends its own, head included, after a line of 79
  // dashes.
  EXPECT_EQ(CorrectDef(e_.db, protocol_, false, nullptr), 1);
  EXPECT_EQ(Masked(testsupport::ReadFile(protocol_)),
            Head() + block + "\r\n" + std::string(79, '-') + "\r\n" + Head() + block);
}

// An empty protocol name turns off the writing, not the comparison: the count still goes from 0 to
// 1 once OTHERS is widened.
TEST_F(CorrectDefTest, WithoutAProtocolNothingIsWritten) {
  EXPECT_EQ(CorrectDef(e_.db, "", false, nullptr), 0);
  WidenOthers();
  EXPECT_EQ(CorrectDef(e_.db, "", false, nullptr), 1);
  EXPECT_FALSE(fs::exists(protocol_));
}

}  // namespace

namespace {

// The main database of a started station: a memory database over the
// station's description.
class StartedStation : public ::testing::Test {
 public:
  static void Answer(void* db, TComEvent& event) {
    static_cast<tEvent_GetMainSubd*>(event.Data)->Subd = static_cast<tASubd*>(db);
  }
  // PDBApp exists by now because station_, a member, has started the data layer in its
  // constructor. The description passes to db_, and the handler that names db_ as the main
  // database is in place before the engine is installed.
  void SetUp() override {
    dbtest::Schema s = dbtest::MakeSchema();
    s.def->PutDataBasePath(station_.Db());
    db_ = new dbtest::tMemSubd(s.def.release());
    PDBApp->Insert(db_);
    InstallAppEventHandler(kEvGetMainSubd, ProcToEventHandler(db_, &Answer));
    ksInstall(station_.Kst());
  }
  void TearDown() override { RemoveAppEventHandler(kEvGetMainSubd, ProcToEventHandler(db_, &Answer)); }

  static inline std::vector<bool> exclusive;
  static void Note(bool, const TSubSchema*) { exclusive.push_back(IsKsExclusiveInstalled()); }
  static void Fail(bool, const TSubSchema*) {
    exclusive.push_back(IsKsExclusiveInstalled());
    throw EError("сбой");
  }
  // Throws without noting the mode, so `exclusive` stays empty in this case alone.
  static void Abort(bool, const TSubSchema*) { throw EAbort(""); }

  TempDir dir_;
  // Declared after dir_, whose path it needs; it is also destroyed first, while the folder still
  // exists.
  dbtest::EngineStation station_{dir_.path(), "ST1"};
  tASubd* db_ = nullptr;
};

// The tables are worked on in exclusive mode, and the engine is back in
// shared mode however the run ends.
TEST_F(StartedStation, EngineIsSharedAgainOnEveryWayOut) {
  const struct {
    TReglamProc proc;
    uint16_t options;
    bool result;
    bool raises;
  } cases[] = {
      {&Note, kBdoNoClosingMessage, true, false},
      {&Fail, kBdoNoQuestions, false, false},
      {&Abort, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    exclusive.clear();
    Boxes boxes;
    if (c.raises) {
      // EAbort passes through BD_Operation to the caller, while the EError of Fail ends as a box
      // and a false result.
      EXPECT_THROW(BD_Operation(db_, "Р", "", "", c.proc, nullptr, "", "", c.options), EAbort);
    } else {
      EXPECT_EQ(BD_Operation(db_, "Р", "", "", c.proc, nullptr, "", "", c.options), c.result);
    }
    // Guards the loop below, which would pass without a single check if the procedure had never
    // been called.
    EXPECT_EQ(exclusive.empty(), c.raises);
    for (bool e : exclusive) EXPECT_TRUE(e);
    EXPECT_TRUE(IsKsInstalled());
    EXPECT_FALSE(IsKsExclusiveInstalled());
  }
}

}  // namespace
