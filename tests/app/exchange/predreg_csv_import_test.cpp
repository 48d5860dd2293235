// The import of pre-registrations from CSV files over the demo's tables: a
// good file with its protocol and report, the state system's codes through
// the dictionary cache, the lines and files that give no pre-registration
// or only messages, the addresses a line finds or makes, and damaged bytes
// (cut lines, stray quotes, another encoding, an empty file) that end in
// the protocol's texts.
#include "app/exchange/predreg_csv_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app/exchange/predreg_csv_logger.h"
#include "app/exchange/predreg_csv_parser.h"
#include "app/exchange/territory_dictionary_cache.h"
#include "core/exceptions/exceptions.h"
#include "tests/app/exchange/predreg_import_fixture.h"
#include "uiframework/datasets/request_value_refused.h"
#include "uiframework/datasets/trigger_container.h"

namespace {

using predregtest::PredRegImportTest;
using testsupport::AddRow;

// A record line: the columns given (numbered from 1), every other empty,
// "1" in column 1 unless given.
std::string Line(std::map<int, std::string> Columns) {
  // The map is a copy, so filling in the mark does not change the caller's columns.
  if (Columns.count(1) == 0) Columns[1] = "1";
  std::string line;
  // The separator goes before each field but the first, so 95 fields give 94 semicolons; Line({})
  // is "1" followed by those.
  for (int n = 1; n <= kPredRegCSVFieldCount; ++n) {
    if (n > 1) line += ';';
    if (Columns.count(n) != 0) line += Columns[n];
  }
  return line;
}

// A guest with every kind of column filled.
std::map<int, std::string> Guest() {
  // Columns are mixed on purpose: a lower-case country code, surnames in two scripts, a house
  // number with its letter and one date with a time. Column 1 is left out, so Line sets the mark
  // to "1". With the dictionary rows of the fixture this guest is imported without a message.
  return {{3, "Мюллер"},      {4, "Mueller"},     {5, "Анна"},        {9, "F"},
          {10, "02.01.1980"}, {16, "aut"},        {17, "P"},          {18, "AB"},
          {19, "123456"},     {20, "01.02.2015"}, {23, "ВЕНА-5"},     {24, "Москва"},
          {26, "Москва"},     {29, "Тверская"},   {30, "12а"},        {32, "7"},
          {51, "30"},         {86, "101"},        {87, "15.03.2026"}, {88, "20.03.2026 12:00"},
          {92, "ИНЖЕНЕР"}};
}

std::map<int, std::string> WithSurname(const std::string& Surname) {
  std::map<int, std::string> guest = Guest();
  guest[3] = Surname;
  return guest;
}

// Gives each test an empty source folder and the dictionary rows Guest() refers to: "aut" leads to
// state 41, "P" to document kind 11 and "ИНЖЕНЕР" to profession 3. Registration address 2 stands
// for address 77.
class PredRegCSVImport : public PredRegImportTest {
 protected:
  void SetUp() override {
    PredRegImportTest::SetUp();
    std::filesystem::create_directories(dir_ / "CSV");
    AddRow(C(), "S_STATE", {{"КодГос-ва", 41}, {"Альфа3", "AUT"}});
    AddRow(C(), "S_DOCUM", {{"КодВидДок", 11}, {"КодППОТер", "P"}});
    AddRow(C(), "S_PROF", {{"КодПрофес", 3}, {"Профессия", "ИНЖЕНЕР"}});
    AddRow(C(), "ADDR_REG", {{"КодАдрРег", 2}, {"КодАдреса", 77}, {"КодАктуал", 1}});
  }
  TPredRegCSVImportParams Params(const Variant& AddrReg = Variant()) {
    // Both folders end in a slash, as the parameter dialog gives them.
    return {dir_ / "CSV/", dir_ / "SAVE/20260315_100000/", AddrReg};
  }
  void Csv(const std::string& Name, const std::string& Bytes) {
    // The bytes reach the file unchanged. The Cyrillic literals here take one byte a character, so
    // they form a single-byte file, not UTF-8.
    testsupport::WriteFile(dir_ / ("CSV/" + Name), Bytes);
  }
  void Import(const Variant& AddrReg = Variant()) {
    // The run is told it started at 06:00 on 15 March 2026, a quarter of a day after midnight. The
    // destination folder is fixed in Params and does not follow from this time.
    RunPredRegCSVImport(C(), Params(AddrReg), testsupport::Day(2026, 3, 15) + 0.25, nullptr);
  }
  // The value of Field in the pre-registration Key ("" when empty).
  std::string Of(const Variant& Key, const char* Field) {
    // Key must name an existing pre-registration, since the first row is read without a check.
    Owned<TDataSet> rows(SelectByCode(C(), "PREDREG", "КодПредРег", Key.ToString()));
    rows->First();
    TField* f = rows->FieldByName(Field);
    return f->IsNull() ? "" : f->AsString();
  }
};

TEST_F(PredRegCSVImport, GoodFileIsImportedWithItsProtocolAndReport) {
  // Mark 0 with no citizenship in column 16: such a guest gets state 172, as checked below.
  std::map<int, std::string> russian = {{1, "0"}, {3, "Петров"}, {5, "Пётр"}, {86, "7"}};
  // The heading does not begin with a mark, so it gives neither a pre-registration nor an error.
  Csv("guests.csv", "Признак;;Фамилия\r\n" + Line(Guest()) + "\r\n" + Line(russian) + "\r\n");
  Import(2);

  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column("PROT_IMP", "XML-файл"), std::vector<std::string>{"guests.csv"});
  const std::vector<std::string> keys = Column("PREDREG", "КодПредРег");
  ASSERT_EQ(keys.size(), 2u);
  // Each pre-registration is linked to the protocol by one row of IMP_REG.
  EXPECT_EQ(Sorted("IMP_REG", "КодПредРег"), (std::vector<std::string>{keys[0], keys[1]}));
  const Variant guest = keys[0];
  // Names are stored in upper case, so the later searches in the tables and in the log use
  // capitals.
  EXPECT_EQ(Of(guest, "Фамилия"), "МЮЛЛЕР");
  EXPECT_EQ(Of(guest, "ФамилияЛат"), "MUELLER");
  EXPECT_EQ(Of(guest, "КодПола"), "2");
  EXPECT_EQ(Of(guest, "КодГос-ва"), "41");
  EXPECT_EQ(Of(guest, "Вид ДУЛ"), "11");
  // "ВЕНА-5" is no code in S_FMS, so the issuer is kept as text and the key field beside it stays
  // empty. This is not reported as a message.
  EXPECT_EQ(Of(guest, "КемВыдан"), "ВЕНА-5");
  EXPECT_EQ(Of(guest, "КодОргФМС"), "");
  EXPECT_EQ(Of(guest, "ДатаРожден"), "02.01.1980");
  EXPECT_EQ(Of(guest, "ПСрок"), "30");
  EXPECT_EQ(Of(guest, "Комната"), "101");
  EXPECT_EQ(Of(guest, "КодПрофес"), "3");
  EXPECT_EQ(Of(guest, "КодРежВвод"), "2");
  // The import was given registration address 2; what is stored is the address behind it, 77.
  EXPECT_EQ(Of(guest, "Адрес М/П"), "77");
  EXPECT_EQ(Of(keys[1], "КодГос-ва"), "172");
  // The file is moved, not copied: it appears in the destination and is gone from the source.
  EXPECT_TRUE(Exists("SAVE/20260315_100000/guests.csv"));
  EXPECT_FALSE(Exists("CSV/guests.csv"));

  const std::string log = Log();
  EXPECT_NE(log.find("Импорт регистраций в формате CSV"), std::string::npos) << log;
  // "/" binds tighter than "+", so the path is joined first and the text put in front of it.
  EXPECT_NE(log.find("Импорт " + dir_ / "CSV/guests.csv"), std::string::npos) << log;
  EXPECT_NE(log.find("Принято успешно: 2"), std::string::npos) << log;
  // The entry describes the guest and ends with the key of the new pre-registration.
  EXPECT_NE(log.find("ФИО: МЮЛЛЕР АННА, дата рождения: 02.01.1980, дата регистрации: "
                     "15.03.2026, дата убытия: 20.03.2026 12:00: " +
                     keys[0]),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Ошибки приёма: 0"), std::string::npos) << log;
  EXPECT_NE(log.find("Обработанный файл \"" + dir_ / "CSV/guests.csv" +
                     "\" перемещён в каталог \"" + dir_ / "SAVE/20260315_100000/" + "\"."),
            std::string::npos)
      << log;
}

TEST(TerritoryDictionaryCache, TranslatesTheStateSystemsCodesOfVisibleRecords) {
  TempDir root;
  EngineConnection db{root.path(), predregtest::DescribeTables, "ST1"};
  TMeridDB_Connection* c = db.Connection();
  // Two visible rows share "AUT": the look-up must give the first, 40. The rows of "DEU" and "FRA"
  // each carry a flag that takes them out of the look-up, so their codes give 0.
  AddRow(c, "S_STATE", {{"КодГос-ва", 40}, {"Альфа3", "AUT"}});
  AddRow(c, "S_STATE", {{"КодГос-ва", 41}, {"Альфа3", "AUT"}});
  AddRow(c, "S_STATE", {{"КодГос-ва", 50}, {"Альфа3", "DEU"}, {"АльтНазв.", true}});
  AddRow(c, "S_STATE", {{"КодГос-ва", 60}, {"Альфа3", "FRA"}, {"НеПоказыв.", true}});
  AddRow(c, "S_DOCUM", {{"КодВидДок", 12}, {"КодППОТер", "P"}});
  // A document kind marked as not to be chosen is left out as well, so "V" gives 0.
  AddRow(c, "S_DOCUM", {{"КодВидДок", 13}, {"КодППОТер", "V"}, {"НеВыбирать", true}});
  AddRow(c, "S_FMS", {{"КодОргФМС", 900}, {"КодППОТер", "770-001"}});
  AddRow(c, "VIS_CATG", {{"Категория", 4}, {"КодППОТер", "ОБЫКН"}});
  AddRow(c, "S_PURPOS", {{"КодЦели", 8}, {"КодППОТер", "ТУРИЗМ"}});
  // Made after the rows are in place, so that it does not matter when the cache reads the tables.
  TTerritoryDictionaryCache cache(c);
  // Key 0 means that the code was not found. Each sex code is tried as a Latin and as a Cyrillic
  // letter; "M" and "М" look the same but are different bytes.
  struct Case {
    const char* table;
    const char* code;
    int32_t key;
  } const cases[] = {
      {"S_SEX", "M", 1},
      {"S_SEX", "М", 1},
      {"S_SEX", "F", 2},
      {"S_SEX", "Ж", 2},
      {"S_SEX", "X", 0},
      {"S_STATE", "AUT", 40},
      {"S_STATE", "DEU", 0},
      {"S_STATE", "FRA", 0},
      // Codes are compared without regard to letter case.
      {"S_STATE", "aut", 40},
      {"S_PURPOS", "туризм", 8},
      {"S_SEX", "ж", 2},
      {"S_DOCUM", "P", 12},
      {"S_DOCUM", "V", 0},
      {"S_FMS", "770-001", 900},
      {"VIS_CATG", "ОБЫКН", 4},
      {"S_PURPOS", "ТУРИЗМ", 8},
      {"S_KPP", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cache.Lookup(c.table, c.code), c.key) << c.table << " " << c.code;
  // A table the cache does not know is an error of the caller and throws, unlike an unknown code,
  // which gives 0.
  EXPECT_THROW(cache.Lookup("S_BLOK", "1"), std::exception);
}

// Runs one line per case through a complete import and checks three levels: whether the line
// counts as a record, whether it makes a pre-registration, and which messages and field values
// result. A value that cannot be read leaves its field empty with a message, and the
// pre-registration is still made.
TEST_F(PredRegCSVImport, EachLineGivesItsPreRegistrationOrItsMessages) {
  struct Case {
    const char* name;
    std::string line;
    bool record;   // an "IMP_REG" row at all
    bool created;  // a pre-registration
    std::string messages;
    std::map<std::string, std::string> fields;
  };
  std::map<int, std::string> wide = Guest();
  // Columns is a copy, so calls can be nested to change two columns while "wide" stays as it is.
  const auto with = [](std::map<int, std::string> Columns, int N, const std::string& Value) {
    Columns[N] = Value;
    return Columns;
  };
  std::string many = Line(Guest());
  // Five fields beyond the 95th; they are ignored without a message.
  for (int i = 0; i < 5; ++i) many += ";ЛИШНЕЕ";
  // Cuts the line at a long run of empty columns, well before column 86, so the room is missing
  // and must come out empty. The spaces make the line longer without adding a field.
  std::string few = Line(Guest()).substr(0, Line(Guest()).find(";;;;;;;;;;;;;;;;;;;;;;;;;"));
  few += std::string(30, ' ');
  // Citizenship decides whether a line with mark 1 gives a pre-registration: without it the line
  // is linked to the protocol but creates nothing. With mark 0 an unknown code is reported and
  // state 172 is used all the same.
  const Case cases[] = {
      {"short line of 95 fields", Line({}), false, false, "", {}},
      {"mark 2", "2" + Line(Guest()).substr(1), false, false, "", {}},
      {"more than 95 fields", many, true, true, "", {{"Комната", "101"}}},
      {"fewer fields", few, true, true, "", {{"Фамилия", "МЮЛЛЕР"}, {"Комната", ""}}},
      {"unknown sex",
       Line(with(wide, 9, "X")),
       true,
       true,
       " - Не удаётся найти значение \"X\" в справочнике S_SEX.",
       {{"КодПола", ""}}},
      {"impossible date",
       Line(with(wide, 10, "31.02.2019")),
       true,
       true,
       " - Не удаётся распознать поле 10 как дату (\"31.02.2019\").",
       {{"ДатаРожден", ""}}},
      {"date with slashes",
       Line(with(wide, 87, "15/03/2026")),
       true,
       true,
       " - Не удаётся распознать поле 87 как дату (\"15/03/2026\").",
       {{"ДатаРегист", ""}}},
      {"stay that is no number",
       Line(with(wide, 51, "30Д")),
       true,
       true,
       " - Не удаётся распознать поле 51 как число (\"30Д\").",
       {{"ПСрок", ""}}},
      {"two messages",
       Line(with(with(wide, 9, "X"), 48, "Z")),
       true,
       true,
       " - Не удаётся найти значение \"X\" в справочнике S_SEX.;\r\n"
       " - Не удаётся найти значение \"Z\" в справочнике VIS_CATG.",
       {}},
      {"unknown profession",
       Line(with(wide, 92, "ЖОНГЛЁР")),
       true,
       true,
       " - Не удаётся сопоставить значение \"ЖОНГЛЁР\" со справочником S_PROF.",
       {{"КодПрофес", ""}}},
      {"no citizenship with mark 1",
       Line(with(with(wide, 16, ""), 9, "X")),
       true,
       false,
       " - Не удаётся найти значение \"X\" в справочнике S_SEX.",
       {}},
      {"unknown citizenship with mark 0",
       Line(with(with(wide, 16, "XXX"), 1, "0")),
       true,
       true,
       " - Не удаётся найти значение \"XXX\" в справочнике S_STATE.",
       {{"КодГос-ва", "172"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so rows pile up; each case is judged by how many it adds.
    const size_t before = Column("IMP_REG", "ПротПриема").size();
    const std::vector<std::string> earlier = Column("PREDREG", "КодПредРег");
    Csv("line.csv", c.line + "\r\n");
    Import();
    const std::vector<std::string> links = Column("IMP_REG", "КодПредРег");
    ASSERT_EQ(links.size() - before, c.record ? 1u : 0u);
    const std::vector<std::string> now = Column("PREDREG", "КодПредРег");
    ASSERT_EQ(now.size() - earlier.size(), c.created ? 1u : 0u);
    const std::string log = Log();
    // The log grows with each import and the file name is the same each time, so the last heading
    // starts this case's report.
    const std::string report = log.substr(log.rfind("Импорт " + dir_ / "CSV/line.csv"));
    // A line that is no record counts neither as accepted nor as an error: both totals stay 0.
    if (!c.record) {
      EXPECT_NE(report.find("Принято успешно: 0\r\nОшибки приёма: 0\r\n"), std::string::npos)
          << report;
      continue;
    }
    if (c.created) {
      EXPECT_EQ(links.back(), now.back());
      EXPECT_NE(report.find("Принято успешно: 1"), std::string::npos) << report;
      // Messages follow on the lines after the entry, so the key is followed by a line break and
      // then the first message. Two messages are joined by ";" and a line break.
      EXPECT_NE(
          report.find(": " + now.back() + (c.messages.empty() ? "\r\n" : "\r\n" + c.messages)),
          std::string::npos)
          << report;
      for (const auto& [field, value] : c.fields) EXPECT_EQ(Of(now.back(), field.c_str()), value);
    } else {
      EXPECT_EQ(links.back(), "");
      EXPECT_NE(report.find("Ошибки приёма: 1\r\nФИО: МЮЛЛЕР АННА"), std::string::npos) << report;
      EXPECT_NE(report.find(c.messages), std::string::npos) << report;
      // The single line of the file gave no pre-registration, so the file gets state 2, whereas
      // one accepted line is enough for 1.
      EXPECT_EQ(Column("PROT_IMP", "КодЗагруз").back(), "2");
    }
  }
}

TEST_F(PredRegCSVImport, FilesWithoutRecordsAndFilesOfOtherKinds) {
  // Zero bytes and a file without a record line are both protocolled with state 2 and moved. The
  // extension is matched without regard to case, so "header.CSV" is taken, while "notes.txt" stays
  // although it holds a good line.
  Csv("empty.csv", "");
  Csv("header.CSV", "Фамилия;Имя\r\n\r\n");
  Csv("notes.txt", Line(Guest()));
  Import();
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), (std::vector<std::string>{"2", "2"}));
  EXPECT_TRUE(Column("IMP_REG", "ПротПриема").empty());
  EXPECT_TRUE(Exists("SAVE/20260315_100000/empty.csv"));
  EXPECT_TRUE(Exists("SAVE/20260315_100000/header.CSV"));
  EXPECT_TRUE(Exists("CSV/notes.txt"));
  // Each file's report holds only its own entries.
  const std::string log = Log();
  for (const char* name : {"empty.csv", "header.CSV"}) {
    const size_t at = log.find("Импорт " + dir_ / "CSV/" + name);
    ASSERT_NE(at, std::string::npos) << log;
    // The totals must begin right after the heading's line break, which leaves no room for entries
    // of the other file.
    EXPECT_EQ(log.find("Принято успешно: 0\r\nОшибки приёма: 0\r\nОбраб", at),
              log.find('\n', at) + 1)
        << log.substr(at);
  }
}

TEST_F(PredRegCSVImport, TwoFilesReportOnlyTheirOwnLines) {
  Csv("a.csv", Line(Guest()) + "\r\n");
  // The second line has mark 1 and no citizenship, so it is refused, and its date "1" gives the
  // message searched for below. It has no line break at the end and is still read.
  Csv("b.csv", Line(WithSurname("Шмидт")) + "\r\n" + Line({{3, "Лопес"}, {86, "1"}, {87, "1"}}));
  Import();
  const std::string log = Log();
  const size_t a = log.find("Импорт " + dir_ / "CSV/a.csv");
  const size_t b = log.find("Импорт " + dir_ / "CSV/b.csv");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // The files may be taken in either order, so each report runs from its heading to the other
  // heading or to the end of the log.
  const std::string first = a < b ? log.substr(a, b - a) : log.substr(a);
  const std::string second = b < a ? log.substr(b, a - b) : log.substr(b);
  EXPECT_NE(first.find("Принято успешно: 1"), std::string::npos) << first;
  EXPECT_EQ(first.find("ШМИДТ"), std::string::npos) << first;
  EXPECT_NE(second.find("Принято успешно: 1"), std::string::npos) << second;
  EXPECT_NE(second.find("Ошибки приёма: 1"), std::string::npos) << second;
  EXPECT_NE(second.find(" - Не удаётся распознать поле 87 как дату (\"1\")."), std::string::npos)
      << second;
  EXPECT_EQ(second.find("МЮЛЛЕР"), std::string::npos) << second;
}

// The nine address columns from column 24 on: region, district, city,
// settlement, modifier 1, street, house, modifier 3, apartment.
std::map<int, std::string> Address(std::vector<std::string> Parts) {
  std::map<int, std::string> guest = Guest();
  // Parts must hold nine texts; index 0 goes to column 24 and index 8 to column 32.
  for (int i = 0; i < 9; ++i) guest[24 + i] = Parts[i];
  return guest;
}

// The house field is split only when it begins with a number: "12а" gives 12 and the letter "А".
// "А12" gives number 0 with the whole text as the letter, and then the apartment is 0 too,
// although column 32 says "7". An apartment that is no plain number, such as "7б", also becomes 0.
TEST_F(PredRegCSVImport, AddressesAreFoundOrMadeWithTheirHouseParts) {
  struct Case {
    const char* name;
    std::vector<std::string> parts;
    int32_t house;
    std::string letter;
    int32_t apartment;
  } const cases[] = {
      {"number with letter", {"", "", "Москва", "", "", "Тверская", "12а", "", "7"}, 12, "А", 7},
      {"letter first", {"", "", "Москва", "", "", "Тверская", "А12", "", "7"}, 0, "А12", 0},
      {"apartment no number", {"", "", "Москва", "", "", "Тверская", "5", "", "7б"}, 5, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two lines with the same columns share the address they make.
    Csv("address.csv", Line(Address(c.parts)) + "\r\n" + Line(Address(c.parts)) + "\r\n");
    Import();
    const std::vector<std::string> keys = Column("PREDREG", "КодПредРег");
    // Earlier cases leave their pre-registrations behind, so the last two keys are those of this
    // case.
    ASSERT_GE(keys.size(), 2u);
    const std::string address = Of(keys.back(), "КодАдреса");
    EXPECT_EQ(Of(keys[keys.size() - 2], "КодАдреса"), address);
    Owned<TDataSet> row(SelectByCode(C(), "ADDRESS", "КодАдреса", address));
    ASSERT_EQ(row->RecordCount(), 1);
    row->First();
    EXPECT_EQ(row->FieldByName("ТипАдреса")->AsInteger(), 2);
    EXPECT_EQ(row->FieldByName("НомерДома")->AsInteger(), c.house);
    EXPECT_EQ(row->FieldByName("ЛитераДома")->AsString(), c.letter);
    EXPECT_EQ(row->FieldByName("Квартира")->AsInteger(), c.apartment);
    // The names of city and street lie in a table of their own, with one row for the address, in
    // upper case.
    Owned<TDataSet> texts(SelectByCode(C(), "A_N_FIAS", "КодАдреса", address));
    ASSERT_EQ(texts->RecordCount(), 1);
    texts->First();
    EXPECT_EQ(texts->FieldByName("Город")->AsString(), "МОСКВА");
    EXPECT_EQ(texts->FieldByName("Улица")->AsString(), "ТВЕРСКАЯ");
  }
  // The previous-registration address is empty in every line: one empty
  // address made once and shared.
  const std::vector<std::string> previous = Column("PREDREG", "АдрПрежРег");
  // A set drops duplicates, so size 1 means that the six pre-registrations of the three imports
  // point to the same address.
  EXPECT_EQ(std::set<std::string>(previous.begin(), previous.end()).size(), 1u);
}

TEST_F(PredRegCSVImport, ModifiersTellAddressesApart) {
  const std::vector<std::string> plain = {"", "", "Москва", "", "", "Тверская", "12", "", "7"};
  std::vector<std::string> building = plain;
  // Index 4 is modifier 1 in column 28, index 7 is modifier 3 in column 31.
  building[4] = "корп. 2";
  building[7] = "стр. 1";
  std::vector<std::string> block = plain;
  block[4] = "корп. 2";
  Csv("a.csv", Line(Address(building)) + "\r\n" + Line(Address(block)) + "\r\n" +
                   Line(Address(plain)) + "\r\n" + Line(Address(building)) + "\r\n");
  Import();
  const std::vector<std::string> keys = Column("PREDREG", "КодПредРег");
  ASSERT_EQ(keys.size(), 4u);
  std::vector<std::string> addresses;
  for (const std::string& key : keys) addresses.push_back(Of(key, "КодАдреса"));
  EXPECT_EQ(addresses[0], addresses[3]);
  EXPECT_EQ(std::set<std::string>(addresses.begin(), addresses.end()).size(), 3u);
  // Written in the order type 3, type 1.
  Owned<TDataSet> modifiers(SelectByCode(C(), "MDF_ADDR", "КодАдреса", addresses[0]));
  std::vector<std::string> written;
  for (modifiers->First(); !modifiers->Eof(); modifiers->Next()) {
    // Joins order, type and text, so that one comparison covers all three: "1:3:СТР. 1" is the
    // first modifier written, of type 3.
    written.push_back(modifiers->FieldByName("Порядок")->AsString() + ":" +
                      modifiers->FieldByName("ТипМодфДом")->AsString() + ":" +
                      modifiers->FieldByName("Модификат")->AsString());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"1:3:СТР. 1", "2:1:КОРП. 2"}));
  Owned<TDataSet> none(SelectByCode(C(), "MDF_ADDR", "КодАдреса", addresses[2]));
  EXPECT_TRUE(none->IsEmpty());
}

// Damaged bytes: every cut of a good file, stray quotes, a line in UTF-8,
// NUL bytes and lone CRs. Each file is protocolled, moved and reported.
TEST_F(PredRegCSVImport, DamagedBytesEndInTheProtocolsTexts) {
  const std::string good = Line(Guest()) + "\r\n" + Line(WithSurname("Шмидт")) + "\r\n";
  std::vector<std::string> files;
  // Starts with a cut at 0, an empty file, and goes on in steps of 23 bytes, so that the cuts fall
  // in the middle of fields as well as between them.
  for (size_t cut = 0; cut < good.size(); cut += 23) files.push_back(good.substr(0, cut));
  // A quote that is opened and never closed, then a quoted field with a separator inside it.
  files.push_back(Line(WithSurname("\"Мюллер")) + "\r\n" + "\"1;\";" + Line(Guest()));
  // The surname is "МЮ" and the sex code "Ж", two bytes a letter. The tail of Line({}) and four
  // more separators bring the line past the full number of fields.
  const std::string utf8 = "0;;\xD0\x9C\xD0\xAE;;;;;;\xD0\x96;" + Line({}).substr(10) + ";;;;";
  files.push_back(utf8 + "\n" + Line(Guest()) + "\r");
  // The lengths are given because a plain literal would end at its first NUL byte.
  files.push_back(std::string("1;\0;", 4) + Line(Guest()).substr(2) + std::string("\r\r\n\0", 4));
  files.push_back(Line(WithSurname(std::string(300, 'Я'))));
  // A line of 100,000 characters, and bytes of every value.
  files.push_back(Line(WithSurname(std::string(100000, 'Ж'))));
  std::string binary = "1;";
  // 131 is odd, so the formula takes each of the 256 byte values once before it repeats: 7, 138,
  // 13 and so on. 4096 bytes are 16 such rounds, with NULs, quotes, separators and line breaks
  // among them.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + 7) % 256);
  files.push_back(binary);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    // The name is used again each time, which works only because the previous file was moved away.
    // The destination already holds a file of that name from the second round on, and the move
    // must cope with it.
    Csv("damaged.csv", files[i]);
    const size_t before = Column("PROT_IMP", "КодЗагруз").size();
    Import();
    // Exactly one protocol row per file, however little of it could be read.
    EXPECT_EQ(Column("PROT_IMP", "КодЗагруз").size(), before + 1);
    EXPECT_FALSE(Exists("CSV/damaged.csv"));
    const std::string log = Log();
    const std::string report = log.substr(log.rfind("Импорт " + dir_ / "CSV/damaged.csv"));
    EXPECT_NE(report.find("Принято успешно: "), std::string::npos) << report;
    EXPECT_NE(report.find("Ошибки приёма: "), std::string::npos) << report;
    EXPECT_NE(report.find("Обработанный файл"), std::string::npos) << report;
  }
  // The line in UTF-8: its sex code is no code of the dictionary, and its
  // surname holds a character the database cannot store.
  const std::string log = Log();
  // The code is quoted as it was read, with both bytes unchanged.
  EXPECT_NE(log.find(" - Не удаётся найти значение \"\xD0\x96\" в справочнике S_SEX."),
            std::string::npos);
  // The surname is quoted in upper case: byte 9C is a small letter in code page 1251 and has
  // become its capital, 8C.
  EXPECT_NE(log.find(" - Не удаётся сохранить поле 3 (\"\xD0\x8C\xD0\xAE\"): "), std::string::npos)
      << log;
}

// A profession looked up by its name that no look-up can take refuses its
// own line with the reason; the good line after it is imported.
TEST_F(PredRegCSVImport, AValueThatCannotBeLookedUpRefusesOnlyItsLine) {
  std::map<int, std::string> dash = WithSurname("Тире");
  // The long dash has no place in the DOS code page of the database. It is the fourth character,
  // which is the position named in the message.
  dash[92] = "ИНЖ–ЕНЕР";
  std::map<int, std::string> nul = WithSurname("Ноль");
  // Eight bytes including the NUL; without the length the name would end after "ИНЖ".
  nul[92] = std::string("ИНЖ\0ЕНЕР", 8);
  std::map<int, std::string> control = WithSurname("Знак");
  // A hex escape runs on as long as hex digits follow; the Cyrillic letter after it is none, so
  // the byte is 01.
  control[92] = "ИНЖ\x01ЕНЕР";
  Csv("a.csv",
      Line(dash) + "\r\n" + Line(nul) + "\r\n" + Line(control) + "\r\n" + Line(Guest()) + "\r\n");
  Import();
  // The control byte is a name like any other: not in the dictionary.
  EXPECT_EQ(Column("PREDREG", "Фамилия"), (std::vector<std::string>{"ЗНАК", "МЮЛЛЕР"}));
  // Two refused lines do not spoil the file: it counts as loaded because others were accepted.
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), std::vector<std::string>{"1"});
  EXPECT_TRUE(Exists("SAVE/20260315_100000/a.csv"));
  const std::string log = Log();
  EXPECT_NE(log.find("Принято успешно: 2"), std::string::npos) << log;
  EXPECT_NE(log.find("Ошибки приёма: 2"), std::string::npos) << log;
  EXPECT_NE(log.find(" - Значение \"ИНЖ–ЕНЕР\" нельзя искать в базе данных: Символ \"–\" "
                     "(позиция 4) нельзя сохранить в кодировке DOS."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(std::string(" - ") + _SNulInRequestText), std::string::npos) << log;
  EXPECT_NE(log.find("Не удаётся сопоставить значение \"ИНЖ\x01ЕНЕР\""), std::string::npos) << log;
}

// A file whose name the program cannot reach is moved to the destination
// under its safe name and reported, never skipped unseen.
TEST_F(PredRegCSVImport, AFileWithAForeignNameIsMovedAndReported) {
  // Bytes C3 and A4 make up one letter that the program's single-byte text lacks. The safe name
  // writes each of them as a percent sign with two hex digits, "%C3%A4", and keeps the other
  // characters.
  Csv("g\xC3\xA4ste.csv", Line(Guest()) + "\r\n");
  Csv("guests.csv", Line(Guest()) + "\r\n");
  Import();
  // The one pre-registration comes from "guests.csv"; the file with the foreign name is moved
  // without being imported, although its line is good.
  EXPECT_EQ(Column("PREDREG", "Фамилия").size(), 1u);
  EXPECT_TRUE(Exists("SAVE/20260315_100000/g%C3%A4ste.csv"));
  EXPECT_FALSE(Exists("CSV/g\xC3\xA4ste.csv"));
  const std::string log = Log();
  EXPECT_NE(log.find("Файл \"g%C3%A4ste.csv\" не принят: его имя не в кодировке UTF-8"),
            std::string::npos)
      << log;
}

// A pre-registration the database refuses ends the run: the lines before
// it stay with their protocol rows, the refused line leaves nothing (not
// even the address it made), the file is "not loaded", moved and reported
// with the line where the run stopped, and the error reaches the caller.
TEST_F(PredRegCSVImport, ARefusedPostEndsTheRunAndLeavesNoRowOfItsLine) {
  ComPtr<ITriggerContainer> triggers;
  ASSERT_TRUE(Supports(C(), ITriggerContainer::IID, triggers));
  // The trigger stands in for a database that refuses a record: it throws for one surname and lets
  // the rest pass. It compares with capitals because the import has already converted the name.
  triggers->RegisterTableTrigger("PREDREG", ProcToEventHandler([](void*, TComEvent& Event) {
                                   auto* data = static_cast<TEvent_DataChange*>(Event.Data);
                                   if (data->DataSet->FieldByName("Фамилия")->AsString() == "ОТКАЗ")
                                     throw EError("Запись отклонена");
                                 }));
  // The refused guest lives in a street that no other line names, so a leftover address would be
  // noticed.
  std::map<int, std::string> refused = Address({"", "", "Тверь", "", "", "Отказная", "3", "", "1"});
  refused[3] = "Отказ";
  Csv("a.csv", Line(Guest()) + "\r\n" + Line(WithSurname("Вагнер")) + "\r\n" + Line(refused) +
                   "\r\n" + Line(WithSurname("Шмидт")) + "\r\n" + Line(WithSurname("Фишер")));
  EXPECT_THROW(Import(), EError);
  EXPECT_EQ(Column("PREDREG", "КодПредРег").size(), 2u);
  // Both accepted lines keep their links and there is no third one, so the refused line's protocol
  // row is gone too.
  EXPECT_EQ(Column("IMP_REG", "КодПредРег"), Column("PREDREG", "КодПредРег"));
  const std::vector<std::string> streets = Column("A_N_FIAS", "Улица");
  // The address is made before the pre-registration is posted, so it has to be taken back together
  // with it.
  EXPECT_EQ(std::count(streets.begin(), streets.end(), "ОТКАЗНАЯ"), 0);
  // State 2 in spite of two accepted lines: a run that was broken off does not count as loaded.
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), std::vector<std::string>{"2"});
  EXPECT_TRUE(Exists("SAVE/20260315_100000/a.csv"));
  const std::string log = Log();
  EXPECT_NE(log.find("Принято успешно: 2\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Строка 3: Запись отклонена"), std::string::npos) << log;
  EXPECT_NE(log.find("Строки с 3 по 5 не импортированы."), std::string::npos) << log;
  EXPECT_EQ(log.find("ШМИДТ"), std::string::npos) << log;
  EXPECT_NE(log.find("Обработанный файл"), std::string::npos) << log;
}

}  // namespace
