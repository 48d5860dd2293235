// The next code of a classifier on a row command, over engine tables through
// the test connection's table datasets.
#include "uiframework/datasets/code_increment.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "descriptions/hier_codes.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "platform/rtl/format.h"
#include "tests/support/error_text.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/input/row_command.h"
#include "uiframework/requests/recover_request.h"

namespace {

// КЛАСС: КОД (code of 3 levels, main, unique), СБК (its level companion),
// NAME (text 20). CODES: the same classifier whose companion is named SIGN.
TSchemaDef* ClassifierSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  tpSchemaField* code = dbtest::AddSchemaField(d, new TpSchemaSpecField(d), "КОД", "", indCode, 3);
  tpSchemaField* mark = dbtest::AddSchemaField(d, new tpSchemaField(d), "СБК", "", indByte, 3);
  tpSchemaField* name = dbtest::AddSchemaField(d, new tpSchemaField(d), "NAME", "", indASCII, 20);
  tpSchemaField* code2 =
      dbtest::AddSchemaField(d, new TpSchemaSpecField(d), "CODE", "", indCode, 3);
  tpSchemaField* sign = dbtest::AddSchemaField(d, new tpSchemaField(d), "SIGN", "", indByte, 3);
  TSubSchema* classes = dbtest::AddTable(d, "КЛАСС", "", kSubKindEngine);
  dbtest::Use(classes, code, kSfMain | kSfUnique);
  dbtest::Use(classes, mark, kSfKey | kSfCodeService);
  dbtest::Use(classes, name, kSfData);
  TSubSchema* codes = dbtest::AddTable(d, "CODES", "", kSubKindEngine);
  dbtest::Use(codes, code2, kSfMain | kSfUnique);
  dbtest::Use(codes, sign, kSfKey | kSfCodeService);
  classes->PutModeOpen(7);
  codes->PutModeOpen(7);
  return d;
}

// The 3 stored bytes of a dotted code ("" is the root).
std::string Code(const std::string& text) {
  std::string bytes = text.empty() ? std::string() : StrToCodeValue(text).GetAsRawString();
  bytes.resize(3, '\0');
  return bytes;
}

// What the row command's own preparation does: a new record in the
// command's dataset.
void InsertNewRecord(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_RowCommand*>(event.Data);
  if (data->Command != ROW_INSERT && data->Command != ROW_DOUBLE) return;
  (data->NewDataSet != nullptr ? data->NewDataSet : data->DataSet)->Insert();
}

class CodeIncrement : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* code : {"1", "1.1", "1.2", "1.2.3", "1.2.7", "2", "3", "3.255"}) {
      Add("КЛАСС", code);
    }
    Add("CODES", "1");
    InstallCodesMainKeyIncrement(true);
  }
  void TearDown() override { InstallCodesMainKeyIncrement(false); }

  void Add(const std::string& table, const std::string& code) {
    tTabSelect* t = db.Table(table);
    t->ClearDomain();
    t->Record()->SetField(1, Code(code).data());
    t->AddDomain();
  }
  // An open list of the table on the record of the code.
  Owned<TDataSet> List(const std::string& table, const std::string& code) {
    Owned<TDataSet> list(OpenTable(&connection, table));
    TField* key = list->Fields()->Fields(0);
    for (list->First(); !list->Eof() && key->Value().ToBytes() != Code(code); list->Next()) {
    }
    EXPECT_FALSE(list->Eof()) << code;
    return list;
  }
  static void Send(TDataSet* list, TRowCommand command, TDataSet* target = nullptr) {
    TEvent_RowCommand data{list, target, command};
    SendEventEx(GetAppEventList(), kEvPrepareRowCommand, &data,
                ProcToEventHandler(&InsertNewRecord));
  }

  dbtest::EngineDb db{&ClassifierSchema};
  TDBSelectConnection connection{db.db};
};

TEST_F(CodeIncrement, TheNewRecordGetsTheCodeAfterTheLastOfItsLevel) {
  struct Case {
    TRowCommand command;
    const char* current;
    const char* expected;
  } cases[] = {
      {ROW_INSERT, "1", "1.3"},        // a child after 1.2
      {ROW_INSERT, "1.2.3", "1.2.8"},  // at the last level: a sibling after 1.2.7
      {ROW_INSERT, "2", "2.1"},        // the first of an empty level
      {ROW_DOUBLE, "1.1", "1.3"},      // a copy is a sibling
      {ROW_DOUBLE, "2", "4"},          // a sibling at the first level
  };
  for (const Case& c : cases) {
    Owned<TDataSet> list = List("КЛАСС", c.current);
    Owned<TDataSet> target(OpenTable(&connection, "КЛАСС"));
    Send(list.get(), c.command, target.get());
    EXPECT_EQ(target->State(), dsInsert) << c.current;
    EXPECT_EQ(target->FieldByName("КОД")->Value().ToBytes(), Code(c.expected)) << c.current;
    EXPECT_EQ(list->FieldByName("КОД")->Value().ToBytes(), Code(c.current));
  }
}

TEST_F(CodeIncrement, AFullLevelIsRefusedAndTheRecordKeepsTheCurrentCode) {
  Owned<TDataSet> list = List("КЛАСС", "3");
  EXPECT_EQ(ErrorText([&] { Send(list.get(), ROW_INSERT); }), _SCodeLevelFull);
  EXPECT_EQ(list->State(), dsInsert);
  EXPECT_EQ(list->FieldByName("КОД")->Value().ToBytes(), Code("3"));
}

TEST_F(CodeIncrement, OnlyNewRecordsOfClassifiersNotTakenOverGetACode) {
  // Without a field "СБК" the table is no classifier here.
  Owned<TDataSet> codes = List("CODES", "1");
  Send(codes.get(), ROW_INSERT);
  EXPECT_TRUE(codes->FieldByName("CODE")->IsNull());

  // Editing a row is no new record.
  Owned<TDataSet> list = List("КЛАСС", "1");
  Send(list.get(), ROW_MODIFY);
  EXPECT_EQ(list->State(), dsBrowse);

  // A handler that makes the record itself and says so keeps its own code.
  InstallCodesMainKeyIncrement(false);
  const TComEventHandler takeOver = ProcToEventHandler([](void*, TComEvent& event) {
    InsertNewRecord(nullptr, event);
    event.Handled = true;
  });
  InstallAppEventHandler(kEvPrepareRowCommand, takeOver);
  InstallCodesMainKeyIncrement(true);
  Send(list.get(), ROW_INSERT);
  RemoveAppEventHandler(kEvPrepareRowCommand, takeOver);
  EXPECT_TRUE(list->FieldByName("КОД")->IsNull());
}

TEST_F(CodeIncrement, ACodeConditionIsReadFromItsDottedText) {
  tCodeValue one = EmptyCodeValue(3);
  one.TryIncrement(1);
  std::string limits = GetSelectStr("КОД", slCodeVassal, one);
  Owned<tRootReq> valid(CreateRequest(&connection, "КЛАСС", limits));
  limits.replace(limits.find("001.000.000"), 11, "001.0x0.000");
  EXPECT_EQ(ErrorText([&] { Owned<tRootReq> root(CreateRequest(&connection, "КЛАСС", limits)); }),
            std::string(_SReqNotMatchSchema) + "\r" + Format(_SReqValueNotSupported, "LoLimit"));
}

TEST_F(CodeIncrement, AListWithoutARowStartsAtTheFirstCode) {
  Owned<TDataSet> list(OpenEmptyTable(&connection, "КЛАСС"));
  Send(list.get(), ROW_INSERT);
  EXPECT_EQ(list->FieldByName("КОД")->Value().ToBytes(), Code("1"));
}

}  // namespace
