// Duplicate control over engine tables: the posts of a real table pass the
// connection's trigger container, which runs the search of every key.
#include "uiframework/input/compound_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/sys/message_box.h"
#include "core/text/strings.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/startup/trans_man.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_connection.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/input/compound_keys_cache.h"
#include "uiframework/input/compound_keys_crc.h"
#include "uiframework/input/compound_keys_errors.h"
#include "uiframework/requests/request_storage.h"

namespace {

constexpr char kReg[] = "REGISTRY";

// REGISTRY: ID (main, unique), "N регистр", "ДатаРегист", "Фамилия",
// "Имя", "КС" (a check sum); the dictionary tables with `dictionary`.
void Describe(TSchemaDef* d, bool dictionary) {
  // The text fields keep their length in characters as the third argument, so a test value for
  // "Фамилия" has 40 places and one for "Имя" has 20.
  auto field = dbtest::FieldAdder(d);
  TSubSchema* reg = dbtest::AddTable(d, kReg, "Регистрация", kSubKindEngine);
  // The code field is added to the schema whether or not the dictionary tables follow; it is held
  // in a variable because both of those tables use it.
  tpSchemaField* code = field("КодТаблицы", indLongInt, 11);
  tpSchemaField* name = field("Фамилия", indASCII, 40);
  dbtest::Use(reg, field("ID", indLongInt, 11), kSfMain | kSfUnique | kSfCanInput | kSfCanEdit);
  dbtest::Use(reg, field("N регистр", indLongInt, 11), kSfKey | kSfCanInput | kSfCanEdit);
  dbtest::Use(reg, field("ДатаРегист", indDate, 10), kSfData | kSfCanInput | kSfCanEdit);
  dbtest::Use(reg, name, kSfKey | kSfCanInput | kSfCanEdit);
  dbtest::Use(reg, field("Имя", indASCII, 20), kSfData | kSfCanInput | kSfCanEdit);
  dbtest::Use(reg, field("КС", indLongInt, 11), kSfKey | kSfCanInput | kSfCanEdit);
  if (!dictionary) return;
  TSubSchema* tables = dbtest::AddTable(d, "S_TABLES", "Таблицы", kSubKindEngine);
  dbtest::Use(tables, code, kSfMain | kSfUnique);
  dbtest::Use(tables, field("Таблица", indASCII, 20), kSfKey);
  dbtest::Use(tables, field("КонтрКлюч", indBoolean, 1), kSfData);
  TSubSchema* fields = dbtest::AddTable(d, "SLV_CLN", "Поля", kSubKindEngine);
  // Not unique here, unlike in S_TABLES: several field rows carry the code of one table, and
  // together they form its key.
  dbtest::Use(fields, code, kSfKey);
  dbtest::Use(fields, field("Поле", indASCII, 20), kSfData);
}

double Date(int d, int m, int y) { return SDateToDateTime(DMYtoDate(d, m, y)); }

using Messages = ShownMessages;

// The control is installed once for the suite, before the first fixture opens its connection,
// while each test has its own connection and dictionary cache. Rules added by one test therefore
// do not reach the next, and the tests can start their IDs from 1 again.
class CompoundKeys : public ::testing::Test {
 protected:
  CompoundKeys() : db_([](TSchemaDef* d) { Describe(d, true); }) {}

  static void SetUpTestSuite() { InstallDuplicatesControl(); }
  static void TearDownTestSuite() { RemoveDuplicatesControl(); }

  TDictionaryCache* Cache() { return GetDictionaryCache(db_.Connection()->DBLink()); }
  // The registration key: the number within the year of its date.
  TCompoundKey* YearKey() {
    // The flag true on the date reduces it to its year: 7 on 1 March 2025 and 7 on 31 December
    // 2025 give the same key, 7 on 10 May 2024 gives another. The result is a bare pointer, so a
    // caller either hands it to the cache or keeps it in an Owned.
    return new TCompoundKey(
        {new TCompoundFieldSpec("N регистр", false), new TCompoundFieldSpec("ДатаРегист", true)},
        kReg);
  }
  Owned<TMeridDB_Table> Open(const std::string& table = kReg) {
    return Owned<TMeridDB_Table>(db_.Connection()->OpenDataSet(table, true));
  }
  // Appends a registration; the error of the post passes.
  void Add(TMeridDB_Table* t, int id, int number, double date, const std::string& name = "Иванов",
           const std::string& first = "") {
    // Post is what runs the search. When it throws, the new record stays pending in the table, so
    // the caller has to cancel it, which Refusal does.
    t->Append();
    t->FieldByName("ID")->SetAsInteger(id);
    t->FieldByName("N регистр")->SetAsInteger(number);
    t->FieldByName("ДатаРегист")->SetAsDateTime(date);
    t->FieldByName("Фамилия")->SetAsString(name);
    t->FieldByName("Имя")->SetAsString(first);
    t->Post();
  }
  // The message of the refused post; empty when it was stored.
  std::string Refusal(const std::function<void()>& post, TMeridDB_Table* t) {
    // Catches the duplicate error alone; another exception passes through and fails the test
    // instead of looking like a refusal. A refusal with an empty message could not be told from a
    // stored record.
    try {
      post();
      return "";
    } catch (const ECompoundError& e) {
      // Drops the refused input, so that the next Append or Locate starts from a table that is not
      // being edited.
      t->Cancel();
      return e.Message();
    }
  }
  // Opens the table anew, so the number is that of the stored records and takes nothing from a
  // pending record of the test's own table object.
  int Count(const std::string& table = kReg) { return Open(table)->RecordCount(); }

  EngineConnection db_;
};

TEST_F(CompoundKeys, AYearKeyRefusesTheSameNumberInTheSameYearOnly) {
  // The rule is registered in lower case while the table is REGISTRY, so the refusal below also
  // shows that the lookup ignores case.
  Cache()->AddStaticRule("registry", YearKey());
  auto t = Open();
  Add(t.get(), 1, 7, Date(1, 3, 2025));
  EXPECT_EQ(Refusal([&] { Add(t.get(), 2, 7, Date(10, 5, 2024)); }, t.get()), "") << "another year";
  EXPECT_EQ(Refusal([&] { Add(t.get(), 3, 8, Date(10, 5, 2025)); }, t.get()), "")
      << "another number";
  // Number 7 of 2025 is already held by ID 1; the different day and month do not help.
  EXPECT_EQ(Refusal([&] { Add(t.get(), 4, 7, Date(31, 12, 2025)); }, t.get()),
            "Обнаружено нарушение уникальности составного ключа.\r\nПоля, входящие в составной "
            "ключ: N регистр, ДатаРегист.");
  EXPECT_EQ(Count(), 3) << "the refused record is not stored";

  // A change that keeps the key is searched and does not find itself; one
  // that moves the key onto another record is refused.
  ASSERT_TRUE(t->Locate("ID", {Variant(1)}, 0));
  t->Edit();
  t->FieldByName("Имя")->SetAsString("Пётр");
  EXPECT_EQ(Refusal([&] { t->Post(); }, t.get()), "");
  // ID 2 holds number 7 of 2024. Dated 1 January 2025 it becomes number 7 of 2025, the key of ID
  // 1.
  ASSERT_TRUE(t->Locate("ID", {Variant(2)}, 0));
  t->Edit();
  t->FieldByName("ДатаРегист")->SetAsDateTime(Date(1, 1, 2025));
  EXPECT_NE(Refusal([&] { t->Post(); }, t.get()), "");
}

// A guest of the same surname and first name, searched by a request kept in
// a request file's form: its parameters "$1" and "$2" name the fields of the
// posted record that they take.
TEST_F(CompoundKeys, AKeyOverAStoredRequestRefusesADuplicate) {
  TCustomConnection* connection = db_.Connection();
  TObject* table = mdbapi::GetTableDescr(GetIConnection(connection)->GetDBSchemaSpecObject(), kReg);
  Owned<tRootReq> built(NewRootReq(table, rqAnd));
  // A request needs its parameter record allocated after the fields are added, since the fields
  // determine its layout.
  auto* params = new tMemRecord(0, "Параметры", "PARAMS");
  params->AddField(indASCII, 40, "$1", "Фамилия", "");
  params->AddField(indASCII, 20, "$2", "Имя", "");
  params->AllocateRecord();
  built->SetParamRec(params);
  // The conditions are added in the opposite order to the parameters, first name before surname,
  // so the request is right only if every limit finds its parameter by name and not by position.
  for (auto [field, param] : {std::pair{"Имя", "$2"}, std::pair{"Фамилия", "$1"}}) {
    NewRequest(built.get(), slEqual, nullptr, static_cast<int16_t>(mdbapi::FieldNum(table, field)),
               new tParamLimit(0, param), nullptr);
  }
  built->SetUp();
  TMemoryStream stored;
  SaveRequestToXML(built.get(), stored);
  // Saving leaves the stream at its end; without the rewind the loader would find nothing to read.
  stored.SetPosition(0);
  // The key is built from the loaded request and not from the one in memory, so the test also
  // covers the round trip through XML. The pointer is kept because the key is looked at again
  // after the cache has it.
  auto* key = new TCompoundKey(LoadRequestFromXMLStream(connection, stored));
  // The table name is taken from the request. The list of compound fields stays empty, as the
  // search is described by the conditions alone.
  EXPECT_EQ(key->TableName, kReg);
  EXPECT_EQ(key->GetCount(), 0);
  key->ErrorMessage = "Гость уже зарегистрирован";
  Cache()->AddStaticRule(kReg, key);

  auto t = Open();
  Add(t.get(), 1, 1, Date(1, 1, 2025), "Петров", "Иван");
  // ID 2 shares only the surname with ID 1 and ID 3 only the first name, so both are stored. ID 4
  // repeats both and is refused, although its number and date differ.
  EXPECT_EQ(Refusal([&] { Add(t.get(), 2, 2, Date(1, 1, 2025), "Петров", "Пётр"); }, t.get()), "");
  EXPECT_EQ(Refusal([&] { Add(t.get(), 3, 3, Date(1, 1, 2025), "Сидоров", "Иван"); }, t.get()), "");
  EXPECT_EQ(Refusal([&] { Add(t.get(), 4, 4, Date(2, 2, 2024), "Петров", "Иван"); }, t.get()),
            "Гость уже зарегистрирован");
  EXPECT_EQ(Count(), 3);
  // Stored records: the one edited is not its own duplicate, another is.
  ASSERT_TRUE(t->Locate("ID", {Variant(1)}, 0));
  t->Edit();
  t->FieldByName("N регистр")->SetAsInteger(10);
  EXPECT_EQ(Refusal([&] { t->Post(); }, t.get()), "");
  // ID 2 is Петров Пётр; renamed to Иван it repeats ID 1.
  ASSERT_TRUE(t->Locate("ID", {Variant(2)}, 0));
  t->Edit();
  t->FieldByName("Имя")->SetAsString("Иван");
  EXPECT_EQ(Refusal([&] { t->Post(); }, t.get()), "Гость уже зарегистрирован");
  // The key's own request keeps its empty parameters.
  EXPECT_EQ(TrimRightSp(key->Request()->ParamRec()->FieldToStr(1)), "");
}

TEST_F(CompoundKeys, ValuesWithQuotesAndMarkupFindTheirDuplicateExactly) {
  Cache()->AddStaticRule(kReg, new TCompoundKey({new TCompoundFieldSpec("Фамилия", false)}, kReg));
  // Both kinds of quotes and a piece that reads as a closing tag: pasted unescaped into the text
  // of a request, the value would end the literal or the element early. At 28 characters it fits
  // the field, so nothing is cut off before the comparison.
  const std::string tricky = "O'Hara \"x\" </Limit><a b='1'>";
  auto t = Open();
  Add(t.get(), 1, 1, Date(1, 1, 2025), tricky);
  // This is the first 10 characters of the stored value. It is accepted, so the search compares
  // whole values and not beginnings.
  EXPECT_EQ(Refusal([&] { Add(t.get(), 2, 2, Date(1, 1, 2025), "O'Hara \"x\""); }, t.get()), "");
  EXPECT_NE(Refusal([&] { Add(t.get(), 3, 3, Date(1, 1, 2025), tricky); }, t.get()), "");
}

TEST_F(CompoundKeys, UncheckedPostsAndDeletes) {
  Cache()->AddStaticRule(kReg, YearKey());
  auto t = Open();
  Add(t.get(), 1, 7, Date(1, 3, 2025));
  // The attribute belongs to this table object and holds until it is deleted, so the second number
  // 7 of 2025 is stored.
  t->set_Attr(kNoDuplicateControlAttr, Variant(true));
  EXPECT_EQ(Refusal([&] { Add(t.get(), 2, 7, Date(1, 3, 2025)); }, t.get()), "");
  // Removed before the delete, so that the control is on again when the delete runs. Two records
  // with one key are stored at this point and one remains.
  t->DeleteAttr(kNoDuplicateControlAttr);
  t->First();
  t->Delete();
  EXPECT_EQ(Count(), 1) << "a delete is never checked";

  // Force false in browse state sends nothing.
  struct Sent {
    static void Count(void* n, TComEvent& event) {
      ++*static_cast<int*>(n);
      event.Handled = true;
    }
  };
  // The handler marks the event as handled, so the count shows whether a search was requested
  // without one taking place.
  int sent = 0;
  // This key is not given to the cache, so the test owns it, and the calls below pass it directly.
  Owned<TCompoundKey> key(YearKey());
  InstallEventHandler(key.get(), kEvCheckCompoundKey, ProcToEventHandler(&sent, &Sent::Count));
  CheckKeyDuplicates(t.get(), key.get(), false);
  EXPECT_EQ(sent, 0);
  // Forced, the request goes out although no record is being edited.
  CheckKeyDuplicates(t.get(), key.get(), true);
  EXPECT_EQ(sent, 1);
}

TEST_F(CompoundKeys, AUniqueFieldOfTheSchemaIsChecked) {
  // No rule is added to the cache: the refusal comes from the unique flag that Describe gives
  // "ID". The numbers 1 and 2 differ, so nothing but the ID repeats.
  auto t = Open();
  Add(t.get(), 1, 1, Date(1, 1, 2025));
  // The message names the table by its title, "Регистрация", and not by REGISTRY.
  EXPECT_EQ(Refusal([&] { Add(t.get(), 1, 2, Date(1, 1, 2025)); }, t.get()),
            "Значение поля \"ID\" не может повторяться в таблице \"Регистрация\".");
}

TEST_F(CompoundKeys, DictionaryRowsFormOneKeyAndFollowTheSetting) {
  auto tables = Open("S_TABLES");
  tables->Append();
  tables->FieldByName("КодТаблицы")->SetAsInteger(1);
  tables->FieldByName("Таблица")->SetAsString(kReg);
  // This flag asks for the control of the table whose code is 1. The two rows of SLV_CLN below
  // carry the same code and so name the fields of its key.
  tables->FieldByName("КонтрКлюч")->SetAsBoolean(true);
  tables->Post();
  auto fields = Open("SLV_CLN");
  for (const char* name : {"Фамилия", "Имя"}) {
    fields->Append();
    fields->FieldByName("КодТаблицы")->SetAsInteger(1);
    fields->FieldByName("Поле")->SetAsString(name);
    fields->Post();
  }
  // The configuration has to be installed and initialised before the setting can be switched. The
  // end of the test undoes both in reverse order, as neither call is tied to the fixture's
  // connection.
  InstallCnfDef(true);
  InitConfigure();
  TDictionaryCache* cache = Cache();
  uint8_t on = 0;
  // The setting is passed by address as one byte, and the cache follows the change at once,
  // without a new connection.
  SetDefaults(kDuplicateControlSetting, &on);
  EXPECT_FALSE(cache->Enabled);
  auto t = Open();
  Add(t.get(), 1, 1, Date(1, 1, 2025), "Петров", "Иван");
  // Leaves two equal records, Петров Иван, in the table; switching the control on later does not
  // remove them.
  EXPECT_EQ(Refusal([&] { Add(t.get(), 2, 2, Date(1, 1, 2025), "Петров", "Иван"); }, t.get()), "")
      << "setting off: no DB rules";
  on = 1;
  SetDefaults(kDuplicateControlSetting, &on);
  EXPECT_TRUE(cache->Enabled);
  // Two separate keys would refuse this record, because the surname Петров is already stored; one
  // key over both fields lets it pass.
  EXPECT_EQ(Refusal([&] { Add(t.get(), 3, 3, Date(1, 1, 2025), "Петров", "Пётр"); }, t.get()), "")
      << "one key of both fields, not one per field";
  EXPECT_EQ(Refusal([&] { Add(t.get(), 4, 4, Date(1, 1, 2025), "Петров", "Иван"); }, t.get()),
            "Обнаружено нарушение уникальности составного ключа.\r\nПоля, входящие в составной "
            "ключ: Фамилия, Имя.");
  TCompoundKeyDynArray keys;
  // No row of S_TABLES names this table, so the search for its keys must leave the array empty.
  cache->FindTableKeys("Guests", keys);
  EXPECT_TRUE(keys.empty()) << "a table without rows has no DB rules";
  DoneConfigure();
  InstallCnfDef(false);
}

TEST_F(CompoundKeys, TheCheckSumSearchesTheFullKeyOnlyOnACollision) {
  // Fixes the sum for a known input. Sums are stored in the records, so a change of the algorithm
  // would make new sums miss those already in a database.
  TDBCRCCounter counter;
  counter.Count(std::string("abc"));
  EXPECT_EQ(counter.Value, 0xCADBBE3Du);

  TCompoundKey* key = YearKey();
  // With a check sum field named, the post stores the key's sum in it and looks for that sum
  // first. The search by the fields themselves follows when some record has the same sum, since
  // different keys can share one.
  key->CRCFieldName = "КС";
  Cache()->AddStaticRule(kReg, key);
  struct Full {
    // Leaves the event unhandled, so the real search still follows the count; without it the third
    // record could not be refused.
    static void Count(void* n, TComEvent&) { ++*static_cast<int*>(n); }
  };
  int full = 0;
  InstallEventHandler(key, kEvCheckCompoundKey, ProcToEventHandler(&full, &Full::Count));
  auto t = Open();
  Add(t.get(), 1, 7, Date(1, 3, 2025));
  Add(t.get(), 2, 8, Date(1, 3, 2025));
  EXPECT_EQ(full, 0) << "no record with the same sum";
  // Number 7 of 2025 gives the sum of ID 1, whatever the day. That match leads to the one full
  // search, which confirms the duplicate.
  EXPECT_NE(Refusal([&] { Add(t.get(), 3, 7, Date(9, 9, 2025)); }, t.get()), "");
  EXPECT_EQ(full, 1);
  // The stored sum: the number's four bytes, then the year's two.
  TDBCRCCounter expected;
  // The widths matter because the sum runs over bytes: the same 7 or 2025 in another integer type
  // would add a different number of bytes and give another sum.
  const int32_t number = 7;
  const int16_t year = 2025;
  expected.Count(&number, 4);
  expected.Count(year);
  t->First();
  // The field is a signed integer, so a sum with its top bit set reads back negative: 0xCADBBE3D
  // would come back as -891568579. The cast restores the unsigned value.
  EXPECT_EQ(static_cast<uint32_t>(t->FieldByName("КС")->AsInteger()), expected.Value);
}

// The user's decision after a wrapped post.
int gDecision = kCompoundContinue;
// Answers in place of the dialog. A test sets the decision before the wrapped post that is to
// receive it.
int Decide(const ECompoundError&) { return gDecision; }

TEST_F(CompoundKeys, TheDecisionAfterAWrappedPost) {
  // The dialog is a global setting, so it is put back to null at the end of the test.
  SetCompoundErrorDialog(&Decide);
  Cache()->AddStaticRule(kReg, YearKey());
  auto t = Open();
  Add(t.get(), 1, 7, Date(1, 3, 2025));
  // Fills a duplicate of ID 1, number 7 of 2025, but does not post it, so that the wrapped post
  // does.
  auto second = [&] {
    t->Append();
    t->FieldByName("ID")->SetAsInteger(2);
    t->FieldByName("N регистр")->SetAsInteger(7);
    t->FieldByName("ДатаРегист")->SetAsDateTime(Date(2, 3, 2025));
  };
  second();
  gDecision = kCompoundContinue;
  EXPECT_THROW(WrappedPost(t.get()), EAbort);
  EXPECT_EQ(t->State(), dsInsert) << "the card keeps the input";
  gDecision = kCompoundDuplicate;
  // Posts the same pending record again; the first attempt left it in insert state, so its fields
  // need no refilling.
  WrappedPost(t.get());
  EXPECT_EQ(Count(), 2) << "stored anyway";
  // The permission to store a duplicate lasts for one post. Left on the table, it would let the
  // next duplicate through unseen.
  EXPECT_TRUE(t->get_Attr(kDuplicateAttr).IsNull());
  t->Append();
  t->FieldByName("ID")->SetAsInteger(3);
  t->FieldByName("N регистр")->SetAsInteger(7);
  t->FieldByName("ДатаРегист")->SetAsDateTime(Date(2, 3, 2025));
  gDecision = kCompoundContinue;
  EXPECT_THROW(WrappedPost(t.get()), EAbort) << "the next post is checked again";
  t->Cancel();

  // Without the form only the message remains.
  Messages messages;
  // Number 9 is free in 2025, so the year key passes and this second rule decides: Иванов is the
  // default surname Add gave to ID 1.
  TCompoundKey* quiet = new TCompoundKey({new TCompoundFieldSpec("Фамилия", false)}, kReg);
  quiet->ShowDuplicates = false;
  quiet->ErrorMessage = "Такой гость уже есть";
  Cache()->AddStaticRule(kReg, quiet);
  t->Append();
  t->FieldByName("ID")->SetAsInteger(4);
  t->FieldByName("N регистр")->SetAsInteger(9);
  t->FieldByName("ДатаРегист")->SetAsDateTime(Date(2, 3, 2025));
  t->FieldByName("Фамилия")->SetAsString("Иванов");
  // If the dialog were asked, this decision would store the record. The abort therefore shows that
  // it was not consulted.
  gDecision = kCompoundDuplicate;
  EXPECT_THROW(WrappedPost(t.get()), EAbort);
  EXPECT_EQ(Messages::texts, std::vector<std::string>{"Такой гость уже есть"});
  t->Cancel();
  SetCompoundErrorDialog(nullptr);
}

TEST(CompoundKeysPreparation, MissingDictionaryTablesAreToldAndControlGoesOn) {
  // Installed before the connection is made, because the dictionary tables are looked for while it
  // opens. The inner block closes the connection before the control is removed.
  InstallDuplicatesControl();
  Messages messages;
  EngineConnection::CheckDictionary = true;
  {
    EngineConnection db([](TSchemaDef* d) { Describe(d, false); });
    // The flag is static and would affect later connections too, so it is reset as soon as this
    // one is open.
    EngineConnection::CheckDictionary = false;
    EXPECT_EQ(Messages::texts,
              std::vector<std::string>{"В структуре БД не обнаружены таблицы S_TABLES, SLV_CLN.\r\n"
                                       "Обратитесь к разработчику."});
    TDictionaryCache* cache = nullptr;
    // The cache exists in spite of the message, so rules added in code can still be used.
    EXPECT_TRUE(FindDictionaryCache(db.Connection()->DBLink(), cache));
  }
  RemoveDuplicatesControl();
}

// Two stations post the same registration numbers at the same moment, each
// waiting for the other's transaction: every post is stored or refused as a
// duplicate, and each number is stored once.
TEST(CompoundKeysStations, TwoStationsPostingTheSameKeysAtOnce) {
  constexpr int kNumbers = 20;
  TempDir dir;
  const std::string root = dir.path();
  auto describe = [](TSchemaDef* d) { Describe(d, false); };
  auto station = [&](ChildProcess& self, const char* name, int firstId) {
    // Nothing is opened before the release, so both stations start on a database that the parent
    // has already made.
    self.AwaitRelease();
    InstallDuplicatesControl();
    EngineConnection db(root, describe, name);
    // The station waits for the other one's transaction as long as it takes.
    TraStartWaitProc = [](bool, const std::string&, int32_t) { return true; };
    // The rule covers the number alone, since these posts set no date.
    GetDictionaryCache(db.Connection()->DBLink())
        ->AddStaticRule(kReg, new TCompoundKey({new TCompoundFieldSpec("N регистр", false)}, kReg));
    Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet(kReg, true));
    int failed = 0;
    for (int n = 1; n <= kNumbers; ++n) {
      t->Append();
      // The stations use IDs 1001 to 1020 and 2001 to 2020. The unique ID thus never repeats, and
      // a refusal can come only from the number.
      t->FieldByName("ID")->SetAsInteger(firstId + n);
      t->FieldByName("N регистр")->SetAsInteger(n);
      try {
        t->Post();
      } catch (const ECompoundError&) {
        t->Cancel();
      } catch (const Exception& e) {
        std::printf("%s: %s\n", name, os::Cp1251ToUtf8(e.Message()).c_str());
        t->Cancel();
        ++failed;
      }
    }
    return failed;
  };
  // Both processes are created before the parent opens its connection, so they inherit no open
  // database from it.
  ChildProcess second([&](ChildProcess& self) { return station(self, "ST2", 1000); });
  ChildProcess third([&](ChildProcess& self) { return station(self, "ST3", 2000); });
  EngineConnection db(root, describe, "ST1");
  second.Release();
  third.Release();
  ASSERT_EQ(second.Join(), 0);
  ASSERT_EQ(third.Join(), 0);

  Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet(kReg, true));
  std::map<int, int> stored;
  // A number missing from the table reads as 0 from the map below and one stored twice as 2, so
  // the comparison with 1 catches both.
  for (t->First(); !t->Eof(); t->Next()) ++stored[t->FieldByName("N регистр")->AsInteger()];
  // The check's transaction holds the table until the record is stored, so
  // the later station's search finds the earlier one's record.
  for (int n = 1; n <= kNumbers; ++n) EXPECT_EQ(stored[n], 1) << n;
}

}  // namespace
