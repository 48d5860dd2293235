// The dump of the dictionaries named in "dicts/list.txt" of the start
// directory, over an engine database.
#include "guestdomain/tools/export_dicts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <utility>
#include <vector>

#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

void Dictionaries(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* states = dbtest::AddTable(d, "S_STATE", "Государства", kSubKindEngine);
  dbtest::Use(states, field("КодГос-ва", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(states, field("Название", indASCII, 40), kSfData);
  TSubSchema* answers = dbtest::AddTable(d, "ANS_TYPE", "Типы ответов", kSubKindEngine);
  dbtest::Use(answers, field("ТипОтвета", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(answers, d->FindFieldAddr("Название"), kSfData);
  TSubSchema* other = dbtest::AddTable(d, "S_DOCUM", "Документы", kSubKindEngine);
  dbtest::Use(other, field("КодДокум", indLongInt, 11), kSfMain | kSfUnique);
  TSubSchema* organs = dbtest::AddTable(d, "S_FMS", "Органы", kSubKindEngine);
  dbtest::Use(organs, field("КодОргана", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(organs, d->FindFieldAddr("Название"), kSfData);
  dbtest::Use(organs, field("Отдел", indASCII, 10), kSfData);
}

void Add(TMeridDB_Connection* Connection, const char* Table, const char* Key,
         const std::vector<std::pair<int, const char*>>& Rows) {
  Owned<TMeridDB_Table> dataset(Connection->OpenDataSet(Table, true));
  for (const auto& [key, name] : Rows) {
    dataset->Append();
    dataset->FieldByName(Key)->SetAsInteger(key);
    dataset->FieldByName("Название")->SetAsString(name);
    dataset->Post();
  }
}

std::vector<std::string> gBoxes;
int RecordBox(const std::string& Text, int) {
  gBoxes.push_back(os::OemToAnsi(Text));
  return kMbResultOk;
}

class ExportDicts : public ::testing::Test {
 protected:
  ExportDicts() : db_(Dictionaries) {}
  void SetUp() override {
    savedStart_ = StartDirectory;
    StartDirectory = start_.path();
    savedBox_ = fMessageBoxSt;
    fMessageBoxSt = &RecordBox;
    gBoxes.clear();
    std::filesystem::create_directories(start_ / kDictsFolder);
  }
  void TearDown() override {
    StartDirectory = savedStart_;
    fMessageBoxSt = savedBox_;
  }
  std::string Dict(const std::string& Name) const {
    return start_.File(std::string(kDictsFolder) + "/" + Name);
  }

  EngineConnection db_;
  TempDir start_;
  std::string savedStart_;
  decltype(fMessageBoxSt) savedBox_ = nullptr;
};

}  // namespace

TEST_F(ExportDicts, ListedTablesBecomeTextFilesInKeyOrder) {
  Add(db_.Connection(), "S_STATE", "КодГос-ва",
      {{643, "Россия"}, {31, "Азербайджан"}, {112, "Беларусь"}});
  Add(db_.Connection(), "ANS_TYPE", "ТипОтвета",
      {{3, "Снятие с учёта ИГ"}, {2, "Постановка на учёт ИГ"}});
  testsupport::WriteFile(Dict(kDictsListFile), "s_state, ANS_TYPE,NOTABLE\r\n");

  DoExportDicts(db_.Connection());

  EXPECT_EQ(testsupport::ReadFile(Dict("S_STATE.txt")),
            "КодГос-ва;Название\r\n-----\r\n31;Азербайджан\r\n112;Беларусь\r\n643;Россия\r\n");
  EXPECT_EQ(testsupport::ReadFile(Dict("ANS_TYPE.txt")),
            "ТипОтвета;Название\r\n-----\r\n2;Постановка на учёт ИГ\r\n3;Снятие с учёта ИГ\r\n");
  EXPECT_FALSE(std::filesystem::exists(Dict("S_DOCUM.txt"))) << "not listed";
  EXPECT_FALSE(std::filesystem::exists(Dict("NOTABLE.txt")));
  // The count is of the listed names, the one without a table included.
  EXPECT_EQ(gBoxes, std::vector<std::string>{"Выгружено: 3"});
}

TEST_F(ExportDicts, AnEmptyTableGetsItsHeaderAndAMissingListIsAnError) {
  testsupport::WriteFile(Dict(kDictsListFile), "S_DOCUM");
  DoExportDicts(db_.Connection());
  EXPECT_EQ(testsupport::ReadFile(Dict("S_DOCUM.txt")), "КодДокум\r\n-----\r\n");

  std::filesystem::remove(Dict(kDictsListFile));
  gBoxes.clear();
  EXPECT_ANY_THROW(DoExportDicts(db_.Connection()));
  EXPECT_TRUE(gBoxes.empty());
}

// An empty value keeps its place between its separators, so that every line
// has as many values as the header has names, whichever of them is empty.
TEST_F(ExportDicts, EmptyValuesKeepTheirColumns) {
  {
    Owned<TMeridDB_Table> organs(db_.Connection()->OpenDataSet("S_FMS", true));
    for (const auto& [key, name, unit] : std::vector<std::tuple<int, const char*, const char*>>{
             {1, "", "770-001"}, {2, "ОВД", ""}, {3, "", ""}}) {
      organs->Append();
      organs->FieldByName("КодОргана")->SetAsInteger(key);
      organs->FieldByName("Название")->SetAsString(name);
      organs->FieldByName("Отдел")->SetAsString(unit);
      organs->Post();
    }
  }
  testsupport::WriteFile(Dict(kDictsListFile), "S_FMS");
  DoExportDicts(db_.Connection());
  EXPECT_EQ(testsupport::ReadFile(Dict("S_FMS.txt")),
            "КодОргана;Название;Отдел\r\n-----\r\n1;;770-001\r\n2;ОВД;\r\n3;;\r\n");
}
