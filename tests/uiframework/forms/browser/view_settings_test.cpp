// The view settings as two lists of field paths over a real schema: stored
// columns and sort fields read back over their joins (a damaged layout
// with a cyclic chain included), and the lists stored into a grid
// description with the joins and aliases they need.
#include "uiframework/forms/browser/view_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_utils.h"
#include "tests/support/db_test_connection.h"
#include "tests/uiframework/forms/browser/view_settings_schema.h"
#include "uiframework/forms/browser/stored_fields.h"
#include "uiframework/forms/browser/view_settings_joins.h"
#include "uiframework/forms/grids/grid_info.h"
#include "uiframework/forms/grids/grid_layout.h"

namespace {

// A plain copy of one tJoinItem. The defaulted comparison lets a whole join list be checked in one
// EXPECT_EQ, content and order together.
struct Join {
  std::string source, target, alias;
  bool operator==(const Join&) const = default;
};

// Builds a join description in the order given. The items are never added by hand: passing info to
// the constructor ties them to it. The result is a raw pointer, which callers wrap in Owned or
// hand on to a grid description.
TJoinInfo* Joins(const std::vector<Join>& joins) {
  auto* info = new TJoinInfo(nullptr);
  for (const Join& j : joins) {
    auto* item = new tJoinItem(info);
    item->SetSource(j.source);
    item->SetTarget(j.target);
    item->SetAlias(j.alias);
  }
  return info;
}

// Null and an empty description both give an empty list, so a test that cares about the difference
// has to look at JoinInfo() itself.
std::vector<Join> JoinsOf(const TJoinInfo* info) {
  std::vector<Join> joins;
  if (info != nullptr)
    for (const tJoinItem* item : info->Items())
      joins.push_back({item->Source(), item->Target(), item->Alias()});
  return joins;
}

// A key written with "|" for the separator.
std::string Key(std::string text) {
  for (char& c : text)
    if (c == '|') c = kFieldKeySeparator;
  return text;
}

class ViewSettings : public ::testing::Test {
 protected:
  ViewSettings() {
    connection.Open();
    stays = GetTableSpecByName(connection.GetDBSchemaSpec().get(), "STAYS");
  }
  // A path starts at a field of STAYS, and each join names the next table and the field taken
  // there. Path("PAYER", {{"PERSON", "TID"}, {"TOWNS", "TOWN_NAME"}}) is the town of the payer,
  // with the key PAYER|PERSON|TID|TOWNS|TOWN_NAME.
  tFieldPath Path(const std::string& field, tJoinPathArray joins = {}) {
    tFieldPath path;
    path.Table = stays;
    path.FieldName = field;
    path.Joins = std::move(joins);
    return path;
  }
  // A description of STAYS whose layout shows Columns and which sorts by
  // Sorts (descending) when there are any.
  Owned<TGridInfo> Info(const std::vector<std::string>& columns, TJoinInfo* joins,
                        const std::vector<std::string>& sorts = {}) {
    TGridLayout* layout = TGridLayout::CreateEmpty(nullptr);
    for (const std::string& field : columns) {
      auto* item = new TColumnItem(layout->Columns());
      item->SetField(field);
    }
    // Without sort fields the description gets a null sort info, not an empty one, so reading has
    // to cope with null.
    TSortInfo* sortInfo = sorts.empty() ? nullptr : new TSortInfo(nullptr);
    for (const std::string& field : sorts) {
      auto* item = new tSortItem(sortInfo);
      item->SetField(field);
      item->SetOrder(stDescend);
    }
    return Owned<TGridInfo>(new TGridInfo(stays, layout, joins, sortInfo, "Проживание"));
  }

  // The order of the members matters: connection is built from db.db, so db must be constructed
  // before it and destroyed after it.
  dbtest::EngineDb db{&viewtest::ViewSchema};
  TDBTestConnection connection{db.db};
  ComPtr<ITableSpec> stays;
  // Stands in for a data set. It only has to be a component to which handlers can be attached.
  TComponent dataSet{nullptr};
};

// The joins of a layout: PERSON twice, a town through the second person,
// and two joins of a damaged layout that point at each other.
const std::vector<Join> kStoredJoins = {{"GUEST", "[PERSON]", ""},
                                        {"PAYER", "[PERSON]", "PERSON:1"},
                                        {"[PERSON:1].TID", "[TOWNS]", ""},
                                        {"[LOOP:2].PID", "[LOOP]", "LOOP:1"},
                                        {"[LOOP:1].PID", "[LOOP]", "LOOP:2"}};

// A stored field names the alias of its table, and the path is found by following joins back to a
// field of the main table. For [TOWNS].TOWN_NAME the TOWNS join starts at [PERSON:1].TID, and the
// PERSON:1 join starts at PAYER, which has no alias, so the chain ends there. A join with an empty
// alias answers to its table name.
TEST_F(ViewSettings, StoredFieldsReadBackOverTheJoinsOfTheirAlias) {
  Owned<TJoinInfo> joins(Joins(kStoredJoins));
  struct Case {
    const char* field;
    const char* key;
  };
  for (const Case& c : {Case{"NIGHTS", "NIGHTS"},
                        {"[PERSON].NAME", "GUEST|PERSON|NAME"},
                        {"[PERSON:1].NAME", "PAYER|PERSON|NAME"},
                        {"[TOWNS].TOWN_NAME", "PAYER|PERSON|TID|TOWNS|TOWN_NAME"},
                        // No join makes the alias: a plain field.
                        {"[ROOMS].NAME", "NAME"},
                        // The chain turns in a circle: a plain field, and it ends.
                        {"[LOOP:1].NAME", "NAME"}}) {
    const tFieldPath path = StoredFieldToPath(stays, c.field, joins.get());
    EXPECT_EQ(FieldKey(path), Key(c.key)) << c.field;
    // The path belongs to STAYS in each case, also where the alias could not be resolved and only
    // the bare field name is left.
    EXPECT_EQ(path.Table, stays);
  }
  EXPECT_EQ(FieldKey(StoredFieldToPath(stays, "[PERSON].NAME", nullptr)), "NAME")
      << "no joins at all";
}

// Four stored columns shrink to two. [LOOP:1].NIGHTS falls back to the plain NIGHTS, which the
// first column already shows, and the second [PERSON].NAME repeats the third column. The two equal
// sort fields become one.
TEST_F(ViewSettings, ADamagedLayoutReadsEachFieldOnce) {
  Owned<TGridInfo> info = Info({"NIGHTS", "[LOOP:1].NIGHTS", "[PERSON].NAME", "[PERSON].NAME"},
                               Joins(kStoredJoins), {"[PERSON:1].NAME", "[PERSON:1].NAME"});
  // Caption and alignment are set on the first of the two equal columns only, so finding them in
  // the result shows that the first occurrence is the one kept.
  info->Layout()->Columns()->Items()[2]->SetCaption("Гость");
  info->Layout()->Columns()->Items()[2]->SetAlignment(caRight);
  const TViewSettingsLists lists = ReadViewSettings(*info);
  ASSERT_EQ(lists.Columns.size(), 2u);
  EXPECT_EQ(FieldKey(lists.Columns[1]), Key("GUEST|PERSON|NAME"));
  EXPECT_EQ(lists.Columns[1].Caption, "Гость");
  EXPECT_EQ(lists.Columns[1].Alignment, caRight);
  ASSERT_EQ(lists.Sorts.size(), 1u);
  EXPECT_EQ(lists.Sorts[0].Order, stDescend);
  EXPECT_TRUE(ReadViewSettings(*Info({"NIGHTS"}, nullptr)).Sorts.empty());
}

// Eight paths need just six joins, because paths with the same beginning share them: both PAYER
// columns use one PERSON join, and the GUEST sort field reuses that of the first column.
TEST_F(ViewSettings, StoringNumbersEachOccurrenceOfATableAndAliasesTheMainTable) {
  TViewSettingsLists lists;
  lists.Columns = {Path("GUEST", {{"PERSON", "NAME"}}),
                   Path("PAYER", {{"PERSON", "NAME"}}),
                   Path("PAYER", {{"PERSON", "TID"}, {"TOWNS", "TOWN_NAME"}}),
                   Path("PREV", {{"STAYS", "NIGHTS"}}),
                   Path("PREV", {{"STAYS", "GUEST"}, {"PERSON", "NAME"}}),
                   Path("NIGHTS")};
  // A caption equal to the field's own title is not stored: the first column comes out with an
  // empty caption below, while "Плательщик" differs from "Имя" and is kept.
  lists.Columns[0].Caption = "Имя";  // the default title
  lists.Columns[1].Caption = "Плательщик";
  lists.Columns[1].Alignment = caCenter;
  // The stay before the previous one. No column goes that far, so its join is added for the
  // sorting alone and comes last.
  lists.Sorts = {Path("PREV", {{"STAYS", "PREV"}, {"STAYS", "NIGHTS"}}),
                 Path("GUEST", {{"PERSON", "NAME"}})};
  lists.Sorts[0].Order = stDescend;
  Owned<TGridInfo> info = Info({"NIGHTS"}, nullptr);
  // The single NIGHTS column of the description is replaced, not extended: six columns are left,
  // with NIGHTS last as in the list.
  StoreViewSettings(*info, nullptr, lists);

  // PERSON is joined three times and is numbered as it appears: no alias, PERSON:1, PERSON:2.
  // STAYS is the main table as well, so even its first join needs an explicit alias, STAYS, and
  // the second gets STAYS:1.
  EXPECT_EQ(JoinsOf(info->JoinInfo()), (std::vector<Join>{{"GUEST", "[PERSON]", ""},
                                                          {"PAYER", "[PERSON]", "PERSON:1"},
                                                          {"[PERSON:1].TID", "[TOWNS]", ""},
                                                          {"PREV", "[STAYS]", "STAYS"},
                                                          {"[STAYS].GUEST", "[PERSON]", "PERSON:2"},
                                                          {"[STAYS].PREV", "[STAYS]", "STAYS:1"}}));
  // Join items are named from Item0 on, whereas column and sort items start at Item1.
  std::vector<std::string> names;
  for (const tJoinItem* item : info->JoinInfo()->Items()) names.push_back(item->Name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"Item0", "Item1", "Item2", "Item3", "Item4", "Item5"}));

  struct Column {
    std::string name, field, caption;
    TColumnAlignment alignment;
    int32_t width;
    bool operator==(const Column&) const = default;
  };
  std::vector<Column> columns;
  for (const TColumnItem* item : info->Layout()->Columns()->Items())
    columns.push_back(
        {item->Name(), item->Field(), item->Caption(), item->Alignment(), item->Width()});
  EXPECT_EQ(columns, (std::vector<Column>{{"Item1", "[PERSON].NAME", "", caUndefined, 0},
                                          {"Item2", "[PERSON:1].NAME", "Плательщик", caCenter, 0},
                                          {"Item3", "[TOWNS].TOWN_NAME", "", caUndefined, 0},
                                          {"Item4", "[STAYS].NIGHTS", "", caUndefined, 0},
                                          {"Item5", "[PERSON:2].NAME", "", caUndefined, 0},
                                          {"Item6", "NIGHTS", "", caUndefined, 0}}));
  ASSERT_NE(info->SortInfo(), nullptr);
  std::vector<std::string> sorts;
  for (const tSortItem* item : info->SortInfo()->Items())
    sorts.push_back(item->Name() + " " + item->Field() +
                    (item->Order() == stDescend ? " -" : " +"));
  EXPECT_EQ(sorts, (std::vector<std::string>{"Item1 [STAYS:1].NIGHTS -", "Item2 [PERSON].NAME +"}));

  // Read back, every field has its path again.
  const TViewSettingsLists back = ReadViewSettings(*info);
  ASSERT_EQ(back.Columns.size(), lists.Columns.size());
  for (size_t i = 0; i < lists.Columns.size(); ++i)
    EXPECT_EQ(FieldKey(back.Columns[i]), FieldKey(lists.Columns[i])) << i;
  ASSERT_EQ(back.Sorts.size(), 2u);
  EXPECT_EQ(FieldKey(back.Sorts[0]), FieldKey(lists.Sorts[0]));

  // Stored again without sort fields: no sort description, the joins kept
  // as far as the columns need them.
  lists.Sorts.clear();
  // Keeps only the guest's name, so of the six joins just the GUEST one is still needed.
  lists.Columns.resize(1);
  StoreViewSettings(*info, nullptr, lists);
  EXPECT_EQ(info->SortInfo(), nullptr);
  EXPECT_EQ(JoinsOf(info->JoinInfo()), (std::vector<Join>{{"GUEST", "[PERSON]", ""}}));
  lists.Columns = {Path("NIGHTS")};
  StoreViewSettings(*info, nullptr, lists);
  EXPECT_EQ(info->JoinInfo(), nullptr) << "no joins: no description";
}

// Storing normally drops joins that no listed field uses. Those reached by the fields of a handler
// on the data set have to stay under their old aliases, since the handler names its fields by
// them.
TEST_F(ViewSettings, JoinsThatTheDataSetsHandlersNeedSurvive) {
  // NIGHTS needs no join, the town needs the PAYER join and the one after it, and the LOOP field
  // leads into the cycle.
  new TDSHFieldsFilter(&dataSet, {"NIGHTS", "[TOWNS].TOWN_NAME", "[LOOP:1].PID"});
  Owned<TGridInfo> info = Info({"NIGHTS"}, Joins(kStoredJoins));
  TViewSettingsLists lists;
  lists.Columns = {Path("GUEST", {{"PERSON", "NAME"}})};
  StoreViewSettings(*info, &dataSet, lists);
  // The order is that of the field names as text, not of the filter's list, so LOOP precedes
  // TOWNS. The stored GUEST join is not among the handler's, so it is made anew for the column and
  // moves from first to last. The plain name PERSON is still free for it, as the kept join uses
  // PERSON:1.
  EXPECT_EQ(JoinsOf(info->JoinInfo()), (std::vector<Join>{{"[LOOP:2].PID", "[LOOP]", "LOOP:1"},
                                                          {"[LOOP:1].PID", "[LOOP]", "LOOP:2"},
                                                          {"PAYER", "[PERSON]", "PERSON:1"},
                                                          {"[PERSON:1].TID", "[TOWNS]", ""},
                                                          {"GUEST", "[PERSON]", ""}}))
      << "the handlers' chains in field order (the cycle copied once), then the column's join";
  EXPECT_EQ(info->Layout()->Columns()->Items()[0]->Field(), "[PERSON].NAME");
}

}  // namespace
