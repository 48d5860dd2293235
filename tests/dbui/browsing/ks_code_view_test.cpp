// The code commands of a browser over a codifier work on the engine table's
// selection and keep to the dataset's own requests.
#include "dbui/browsing/ks_code_view.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "tests/dbui/browsing/codes_schema.h"
#include "tests/support/engine_connection.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/datasets/request_text.h"

namespace {

using Code = std::vector<uint8_t>;

std::string Bytes(const Code& code) {
  std::string bytes(4, '\0');
  for (size_t i = 0; i < code.size(); ++i) bytes[i] = static_cast<char>(code[i]);
  return bytes;
}

std::string Text(const Code& code) {
  std::string text;
  for (uint8_t c : code) text += (text.empty() ? "" : ".") + std::to_string(c);
  return text;
}

class KsCodeView : public ::testing::Test {
 protected:
  KsCodeView() {
    Owned<TMeridDB_Table> t(db_.Connection()->OpenDataSet("CODES", true));
    const std::pair<Code, const char*> rows[] = {{{1}, ""},       {{1, 1}, ""}, {{1, 2}, ""},
                                                 {{1, 3}, "скрыт"}, {{1, 2, 1}, ""}, {{2}, ""},
                                                 {{2, 1}, ""}};
    for (const auto& [code, note] : rows) {
      t->Append();
      Variant value;
      GetCodeAsVariant(Bytes(code).data(), 4, value);
      t->FieldByName("CODE")->SetValue(value);
      t->FieldByName("NOTE")->SetAsString(note);
      t->Post();
    }
    table_.reset(db_.Connection()->OpenDataSet("CODES", false));
    AddReqStr(table_.get(), GetSelectStr("NOTE", slNotEqual, "скрыт"));
    table_->Open();
  }
  // The codes shown, as "1.2" texts in the table's order.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (table_->First(); !table_->Eof(); table_->Next()) {
      const std::string bytes = Current();
      Code code;
      for (char c : bytes)
        if (c != 0) code.push_back(static_cast<uint8_t>(c));
      out.push_back(Text(code));
    }
    return out;
  }

  // The current record's stored code.
  std::string Current() {
    TField* field = table_->FieldByName("CODE");
    std::string bytes(static_cast<size_t>(field->Size()), '\0');
    GetCodeFieldValue(field, bytes.data());
    bytes.resize(4);
    return bytes;
  }

  EngineConnection db_{&dbuitest::DescribeCodes};
  Owned<TMeridDB_Table> table_;
};

using Names = std::vector<std::string>;

TEST_F(KsCodeView, CommandsShowAndHideTheCodesBelowACode) {
  ASSERT_EQ(Shown(), (Names{"1", "1.1", "1.2", "1.2.1", "2", "2.1"}));
  for (const Code& code : {Code{1}, Code{2}}) RemoveCodes(table_.get(), Bytes(code));
  EXPECT_EQ(Shown(), (Names{"1", "2"})) << "the codes themselves stay";

  struct TCase {
    TCodeKind Kind;
    Code Of;
    Names Shown;
  } cases[] = {
      // 1.3 does not meet the dataset's request.
      {TCodeKind::kChildren, {1}, {"1", "1.1", "1.2", "2"}},
      {TCodeKind::kLeaves, {2}, {"1", "1.1", "1.2", "2", "2.1"}},
      {TCodeKind::kDescendants, {1}, {"1", "1.1", "1.2", "1.2.1", "2", "2.1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Text(c.Of));
    ShowCodes(table_.get(), c.Kind, Bytes(c.Of));
    EXPECT_EQ(Shown(), c.Shown);
  }
  RemoveCodes(table_.get(), Bytes({1, 2}));
  EXPECT_EQ(Shown(), (Names{"1", "1.1", "1.2", "2", "2.1"}));
}

TEST_F(KsCodeView, TheGridsCommandsReachTheTable) {
  TSBaseClass grid;
  auto* handler = new tKsCodeViewHandler(&grid, table_.get(), "CODE");
  EXPECT_EQ(tKsCodeViewHandler::Of(&grid), handler);
  TEvent_CodeViewCommand one{Bytes({1})};
  SendEvent(&grid, kEvCodeViewRemoveChildren, &one);
  EXPECT_EQ(Shown(), (Names{"1", "2", "2.1"}));
  // The ancestor's record: shown again and current.
  TEvent_CodeViewCommand deep{Bytes({1, 2, 1})};
  SendEvent(&grid, kEvCodeViewGoToAncestor, &deep);
  EXPECT_EQ(Current(), Bytes({1, 2, 1}));
  TEvent_CodeViewCommand missing{Bytes({9})};
  const int before = table_->RecNo();
  SendEvent(&grid, kEvCodeViewGoToAncestor, &missing);
  EXPECT_EQ(table_->RecNo(), before) << "no record has that code";
  // Nothing shown: nothing is added.
  for (const Code& code : {Code{1}, Code{2}}) RemoveCodes(table_.get(), Bytes(code));
  table_->First();
  while (table_->RecordCount() > 0) table_->ExcludeRow();
  ShowCodes(table_.get(), TCodeKind::kDescendants, Bytes({1}));
  EXPECT_EQ(table_->RecordCount(), 0);
}

}  // namespace
