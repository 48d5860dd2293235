/*
 * Builds small SQLite description databases in a temporary folder, loads them with
 * LoadSchemaDefFromFile and checks the schema that comes out or the exception raised. MakeDbd
 * fills a database through Exec; a test then loads it as it is, or first opens it again and
 * damages one thing. For the good databases Equivalent builds the same schema by hand, and both
 * are written as .KST bytes and compared. A change to the rows in kRows therefore needs the
 * matching change in Equivalent.
 */
#include "descriptions/schema/dbd_schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// The schema tables as the description tool makes them; `dbd$indices` has
// both the kind (2.1 on) and the older uniqueness column.
constexpr const char* kTables = R"(
create table dbd$settings(key text primary key, value text);
create table dbd$view_domains(name, description, type_id, align, precision, scale, show_null,
  show_lead_nulls, thousands_separator, summable, case_sensitive, length, char_length, width,
  abstract_domain);
create table dbd$domains(id integer primary key, name);
create table dbd$tables(id integer primary key, name, description, can_add, can_edit, can_delete,
  ks_table_flags);
create table dbd$fields(id integer primary key, table_id, domain_id, name, russian_short_name,
  description, can_input, can_edit, show_in_grid, show_in_details, is_mean, autocalculated,
  required);
create table dbd$constraints(id integer primary key, reference, constraint_type,
  cascading_delete, has_value_edit);
create table dbd$constraint_details(constraint_id, field_id);
create table dbd$indices(id integer primary key, kind, uniqueness);
create table dbd$index_details(index_id, field_id);
)";

// Guests and their visits: record-identifier keys, a surname with a plain
// and a full-text index, a visit's guest that cascades deletes, a two-field
// index, and domains of every size rule.
constexpr const char* kRows = R"(
insert into dbd$view_domains values
  ('Код', 'Код записи', 'RECORDID', 'R', 16, 0, 0, 0, 0, 0, 0, 8, 0, 10, 0),
  ('Фамилия', '~Фамилия ~гостя', 'STRING', 'L', 0, 0, 0, 0, 0, 0, 1, 0, 200, 0, 0),
  ('Сумма', 'Сумма', 'FLOAT', 'R', 8, 2, 0, 0, 1, 1, 0, 0, 0, 12, 0),
  ('Итог', 'Итог', 'FLOAT', 'R', 15, 4, 1, 1, 0, 0, 0, 0, 0, 18, 1),
  ('Прибыл', 'Прибыл', 'DATE', 'C', 0, 0, 1, 0, 0, 0, 0, 0, 0, 10, 0),
  ('Заметка', 'Заметка', 'MEMO', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0),
  ('Вид', 'Вид', 'CODE', 'L', 3, 0, 1, 1, 1, 1, 0, 2, 0, 6, 0),
  ('Прочее', 'Прочее', 'float', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 7,
   NULL);
insert into dbd$domains values (1, 'Код'), (2, 'Фамилия'), (3, 'Сумма'), (4, 'Прибыл');
insert into dbd$tables(id, name, description, can_add, can_edit, can_delete, ks_table_flags)
  values (1, 'GUEST', '~Гости', 1, 1, 1, 'rw'), (2, 'VISIT', 'Визиты', 1, 0, 0, 'Rws');
insert into dbd$fields values
  (1, 1, 1, 'ID', 'Код', 'Код записи', 0, 0, 1, 1, 0, 1, 1),
  (2, 1, 2, 'SURNAME', 'Фамилия', 'Фамилия', 1, 1, 1, 1, 1, 0, 0),
  (3, 2, 1, 'ID', 'Код', 'Код записи', 0, 0, 0, 0, 0, 1, 1),
  (4, 2, 1, 'GUEST_ID', 'Гость', '~Гость', 1, 0, 1, 0, 0, 0, 1),
  (5, 2, 4, 'ARRIVED', 'Прибыл', 'Прибыл', 1, 1, 1, 1, 0, 0, 0),
  (6, 2, 3, 'SUM', 'Сумма', 'Сумма', 1, 1, 0, 1, 0, 0, 0);
insert into dbd$constraints values
  (1, NULL, 'P', NULL, 0), (2, 1, 'F', 1, 1), (3, NULL, 'P', NULL, 0);
insert into dbd$constraint_details values (1, 1), (2, 4), (3, 3);
insert into dbd$indices values (1, 'U', 1), (2, 'N', 0), (3, 'T', 0), (4, 'U', 1), (5, 'N', 0);
insert into dbd$index_details values (1, 1), (2, 2), (3, 2), (4, 3), (5, 4), (5, 5);
)";

// The SQL literals are in code page 1251 while SQLite takes UTF-8, hence the conversion. One call
// runs a whole script and stops at the first statement that fails. The message is allocated by
// SQLite and has to be released with sqlite3_free, which accepts the null left after success.
void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db, os::Cp1251ToUtf8(sql).c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "");
  sqlite3_free(error);
}

// A description database of `version` named after `tag`; `accessLevels`
// adds the optional column with GUEST at 5 and VISIT null.
std::string MakeDbd(const TempDir& dir, const std::string& version, bool accessLevels = false,
                    const std::string& tag = "") {
  // The name tells the databases of one test apart: version 2.0 gives dbd2.0.sqlite, and with
  // access levels dbd2.0a.sqlite. Two calls with the same arguments in one folder would open the
  // same file, and its create table statements would fail.
  const std::string name = dir / (tag + "dbd" + version + (accessLevels ? "a" : "") + ".sqlite");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  Exec(db, kTables);
  // The insert into dbd$tables lists its columns, so it still fits the wider table and leaves
  // access_level null. The update has to come after the rows.
  if (accessLevels) Exec(db, "alter table dbd$tables add column access_level;");
  Exec(db, kRows);
  if (accessLevels) Exec(db, "update dbd$tables set access_level = 5 where id = 1;");
  Exec(db, "insert into dbd$settings values ('dbd.version', '" + version +
               "'), ('dbd.fulltext.engine', 'Lucene');");
  sqlite3_close(db);
  return name;
}

// The same description built as a .KST holds it.
Owned<TSchemaDef> Equivalent(uint8_t guestAccess, uint8_t visitAccess) {
  using ksttest::demo::AddField;
  Owned<TSchemaDef> def = MakeOwned<TSchemaDef>();
  TSchemaDef* d = def.get();
  // A record identifier takes its size from the length column (8) and its characteristic from
  // precision (16); the width of 10 plays no part.
  auto* id = static_cast<TpSchemaSpecField*>(
      AddField(d, new TpSchemaSpecField(d), "Код", "Код записи", indRecordId, 8, kVisRight));
  id->PutCharacteristic(16);
  // In the title the first tilde of ~Фамилия ~гостя turns into the accelerator mark and the second
  // is dropped. The row has width 0 and 200 characters; the expected size is 80 while the
  // character length stays 200.
  auto* surname =
      AddField(d, new tpSchemaField(d), "Фамилия", "&Фамилия гостя", indASCII, 80, kVisLeft);
  surname->PutCharLength(200);
  surname->PutIsCaseSensitive(true);
  // FLOAT becomes a single or a double by its precision: 8 here gives indSingle, the 15 of Итог
  // below gives indDouble. The size is the width column and the decimals are the scale.
  auto* sum = static_cast<TpSchemaRealField*>(AddField(d, new TpSchemaRealField(d), "Сумма",
                                                       "Сумма", indSingle, 12,
                                                       kVisRight | kVisThousandSep | kVisSummable));
  sum->PutFieldDecimals(2);
  auto* total = static_cast<TpSchemaRealField*>(
      AddField(d, new TpSchemaRealField(d), "Итог", "Итог", indDouble, 18,
               kVisRight | kVisShowNull | kVisShowLeadingNull));
  total->PutFieldDecimals(4);
  total->PutIsVirtual(true);
  auto* arrived = AddField(d, new TpSchemaDiapField(d), "Прибыл", "Прибыл", indDate, 10,
                           kVisCenter | kVisShowNull);
  auto* memo = static_cast<TpSchemaDiapField*>(
      AddField(d, new TpSchemaDiapField(d), "Заметка", "Заметка", indMemo, 40, 0));
  memo->PutFieldLow("10");
  memo->PutFieldHigh("71");
  // A code field keeps the alignment and show_null but not show_lead_nulls, thousands_separator or
  // summable, although the row sets those three. Its size is the length 2, not the width 6.
  auto* kind = static_cast<TpSchemaSpecField*>(
      AddField(d, new TpSchemaSpecField(d), "Вид", "Вид", indCode, 2, kVisLeft | kVisShowNull));
  kind->PutCharacteristic(3);
  // Type names are matched by case: the row says float, not FLOAT, and the field ends up with
  // indNone. Null columns count as 0, so just the width 7 remains.
  AddField(d, new tpSchemaField(d), "Прочее", "Прочее", indNone, 7, 0);

  TSubSchema* guest = ksttest::demo::AddTable(d, "GUEST", "&Гости", kSubKindEngine);
  // kSubCascadeTarget comes from the constraints, not from the table's own row: VISIT's foreign
  // key refers to the primary key of GUEST and has cascading_delete set.
  guest->PutSubFlag(kSubCanAdd | kSubCanEdit | kSubCanDelete | kSubCascadeTarget);
  guest->PutSubSchemaAccessLevel(guestAccess);
  guest->PutModeOpen(3);
  TSubSchema* visit = ksttest::demo::AddTable(d, "VISIT", "Визиты", kSubKindEngine);
  visit->PutSubFlag(kSubCanAdd);
  visit->PutSubSchemaAccessLevel(visitAccess);
  visit->PutModeOpen(6);

  const auto use = [](TSubSchema* t, tpSchemaField* f, uint32_t flags, const std::string& latin,
                      const std::string& alias = "", const std::string& aliasTitle = "") {
    ksttest::demo::Use(t, f, flags, alias, aliasTitle);
    // The field just added is the last one of the table, so the Latin name has to be set before
    // another is added.
    t->get_SubSchemaField(t->get_SubSchemaFieldCount() - 1)->PutLatinName(latin);
  };
  const uint32_t idFlags = kSfPrimaryKey | kSfNoValueEdit | kSfAutoAssign | kSfNotNull;
  use(guest, id, idFlags | kSfShowInGrid | kSfShowInDetails, "ID");
  // SURNAME counts as a key because it has an index of its own. The alias is empty since the short
  // name equals the domain's name; the title is given since it differs from the domain's title.
  use(guest, surname,
      kSfKey | kSfNoValueEdit | kSfCanInput | kSfCanEdit | kSfShowInGrid | kSfShowInDetails |
          kSfIsMean,
      "SURNAME", "", "Фамилия");
  use(visit, id, idFlags, "ID");
  // The two-field index over GUEST_ID and ARRIVED makes neither of them a key, so both carry
  // kSfData. The foreign key row sets has_value_edit, so kSfNoValueEdit is missing here, unlike in
  // the other fields.
  use(visit, id, kSfData | kSfCanInput | kSfShowInGrid | kSfNotNull | kSfCascadeDelete, "GUEST_ID",
      "Гость", "&Гость");
  use(visit, arrived,
      kSfData | kSfNoValueEdit | kSfCanInput | kSfCanEdit | kSfShowInGrid | kSfShowInDetails,
      "ARRIVED");
  use(visit, sum, kSfData | kSfNoValueEdit | kSfCanInput | kSfCanEdit | kSfShowInDetails, "SUM");
  return def;
}

TEST(DbdSchema, VersionsTwoReadIntoTheEquivalentKst) {
  TempDir dir;
  const struct {
    std::string version;
    bool accessLevels;
    uint8_t guestAccess;
    bool fulltext;
  } cases[] = {
      {"2.0", false, 254, false}, {"2.0", true, 5, false},  {"2.1", true, 5, true},
      {"2.5", false, 254, true},  {"2", false, 254, false},
  };
  // Version 2 is read like 2.0. Index 3 has kind T, which counts from 2.1 on, so in the 2.0
  // databases the surname has no full-text index. An access level of 254 stands for a missing
  // column as well as for the null of VISIT.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Owned<TSchemaDef> read(LoadSchemaDefFromFile(MakeDbd(dir, c.version, c.accessLevels)));
    Owned<TSchemaDef> expected = Equivalent(c.guestAccess, 254);
    const std::string kst = ksttest::Written(expected.get());
    // The same bytes are expected with and without a full-text index, so the .KST does not carry
    // that flag and it is checked on its own below.
    EXPECT_EQ(ksttest::Written(read.get()), kst);
    EXPECT_EQ(ksttest::Written(ksttest::Read(kst).get()), kst);

    EXPECT_EQ(read->GetFullTextEngine(), fteLucene);
    TSubSchema* guest = read->FindSubSchemaAddr("GUEST");
    EXPECT_EQ(guest->get_SubSchemaField(1)->FieldSpec()->GetHasFulltextIndex(), c.fulltext);
    EXPECT_FALSE(guest->get_SubSchemaField(0)->FieldSpec()->GetHasFulltextIndex());
    ASSERT_TRUE(guest->GetPrimaryKey());
    EXPECT_EQ(guest->GetPrimaryKey()->GetFieldName(), "Код");
  }
}

TEST(DbdSchema, OtherVersionsAreRefused) {
  TempDir dir;
  // The version is compared as a number: 20 is not 2.0 and is refused by the version check, while
  // an empty text or 2.x cannot be converted and raises EConvertError.
  for (const char* version : {"1.9", "3.0", "", "20"}) {
    try {
      Owned<TSchemaDef> read(LoadSchemaDefFromFile(MakeDbd(dir, version)));
      ADD_FAILURE() << version;
    } catch (const ENonValidVersionException& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("Данная версия приложения не предназначена для работы с описателем "
                            "версии ") +
                    version +
                    ".\r\nОжидалась версия описателя 2.0 или совместимая с ней. Обратитесь к "
                    "администратору.");
    } catch (const EConvertError&) {
      EXPECT_STREQ(version, "");
    }
  }
  EXPECT_THROW(LoadSchemaDefFromFile(MakeDbd(dir, "2.x")), EConvertError);
}

TEST(DbdSchema, BrokenDatabasesFailWithoutLeaks) {
  TempDir dir;
  // Not a database, a missing file, and databases without the tables read.
  testsupport::WriteFile(dir / "junk", std::string(4096, 'x'));
  EXPECT_THROW(LoadSchemaDefFromFile(dir / "junk"), EError);
  EXPECT_THROW(LoadSchemaDefFromFile(dir / "missing"), EError);
  const struct {
    const char* name;
    const char* damage;
  } cases[] = {
      {"no fields", "drop table dbd$fields;"},
      {"duplicate domain", "insert into dbd$view_domains(name, type_id) values ('Код', 'DATE');"},
      {"duplicate table", "insert into dbd$tables(id, name) values (3, 'guest');"},
      {"missing domain", "update dbd$domains set name = 'Нет' where id = 4;"},
      {"text not in 1251", "update dbd$tables set description = char(20013) where id = 1;"},
  };
  // Table guest clashes with GUEST because names are compared without case, domain 4 is the one
  // ARRIVED uses, and character 20013 has no place in code page 1251. The case name goes into the
  // file name, so the databases stay separate.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = MakeDbd(dir, "2.1", false, c.name);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(name.c_str(), &db), SQLITE_OK);
    Exec(db, c.damage);
    sqlite3_close(db);
    EXPECT_THROW(LoadSchemaDefFromFile(name), Exception);
  }
}

// A table name becomes a file name: the table list refuses what is no plain
// name, as a .KST reader does.
TEST(DbdSchema, TableNamesMustBePlainNames) {
  TempDir dir;
  struct Case {
    const char* what;
    const char* name;   // SQL
    const char* shown;  // in the error; nullptr: read
  } cases[] = {
      {"eight characters", "'GUESTS12'", nullptr},
      {"the system's own", "'$AAAAAAA'", nullptr},
      {"climbing out", "'../../x'", "../../x"},
      {"empty", "''", ""},
      {"no name", "NULL", ""},
      {"nine characters", "'GUESTS123'", "GUESTS123"},
      {"a folder", "'A/B'", "A/B"},
      {"a folder the other way", "'A\\B'", "A\\B"},
      {"the parent", "'..'", ".."},
      {"a control character", "'A' || char(9)", "A?"},
  };
  // The name is put in as an SQL expression, which lets a case give NULL or append char(9). Eight
  // characters are still read and nine are not; NULL is treated as empty, and the control
  // character appears as ? in the message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = MakeDbd(dir, "2.1", false, c.what);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(name.c_str(), &db), SQLITE_OK);
    Exec(db, std::string("update dbd$tables set name = ") + c.name + " where id = 2;");
    sqlite3_close(db);
    try {
      Owned<TSchemaDef> read(LoadSchemaDefFromFile(name));
      EXPECT_EQ(c.shown, nullptr);
    } catch (const EDBException& e) {
      ASSERT_NE(c.shown, nullptr);
      EXPECT_EQ(std::string(e.what()), DBErrorText(kDbeBadTableName, c.shown));
    }
  }
}

// Cut and flipped copies of a good file: each reads or fails with an
// exception, never more.
TEST(DbdSchema, DamagedFilesReadOrFail) {
  TempDir dir;
  const std::string good = testsupport::ReadFile(MakeDbd(dir, "2.1"));
  ASSERT_GT(good.size(), 4096u);
  const std::string name = dir / "damaged.sqlite";
  const auto tryLoad = [&](const std::string& bytes) {
    testsupport::WriteFile(name, bytes);
    try {
      Owned<TSchemaDef> read(LoadSchemaDefFromFile(name));
    } catch (const Exception&) {
    }
  };
  // The steps 509 and 97 are odd, so cuts and flips land at changing offsets within SQLite's pages
  // instead of at the same place in each.
  for (size_t n = 0; n < good.size(); n += 509) tryLoad(good.substr(0, n));
  for (size_t i = 0; i < good.size(); i += 97) {
    std::string bad = good;
    // XOR with a non-zero value changes the byte whatever it holds: the leading S of the SQLite
    // header, 0x53, becomes 0x09.
    bad[i] = static_cast<char>(bad[i] ^ 0x5A);
    tryLoad(bad);
  }
}

TEST(DbdSchema, FileIsOpenedReadOnly) {
  TempDir dir;
  Owned<TSQLiteConnection> connection = ConnectToSQlite(MakeDbd(dir, "2.1"), true);
  TSQLiteQuery insert(*connection, "insert into dbd$settings values (:k, 'x')");
  insert.BindText(":k", "other");
  // Preparing and binding the insert succeed; SQLite refuses the write when the statement is
  // stepped.
  EXPECT_THROW(insert.Next(), EError);
  EXPECT_THROW(ConnectToSQlite(dir / "absent.sqlite", true), EError);
}

}  // namespace
