/*
 * Rewrites single conditions of a request in place, from one kind, field or comparison to another,
 * and reads back the operation, fields, limits and path that result. The conditions hang under
 * roots kept by the fixture, built on the tables of an engine database, so the tests work with
 * plain pointers until they end. Several tests also ask for a change the schema cannot support and
 * check that the condition is left as it was. The tables MEMOS and WIDE exist for their field
 * lengths, which decide whether a field can serve in a group or a group function.
 */
#include "uiframework/requests/condition_edits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/rs_list.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/uiframework/requests/join_fixture.h"

namespace {

using namespace dbtest;

// The request tables, MEMOS: КОД (long, main, unique) and ТЕКСТ (a text of
// 300), so that only one field is shorter than 255 bytes, and WIDE: ШКОД,
// ШТЕКСТ (a text of 40000, too long to be grouped twice in one record) and
// the memo ШЗАМЕТКА.
TSchemaDef* WithMemos(const std::string& folder) {
  TSchemaDef* d = MakeRequestSchema(folder);
  const auto field = FieldAdder(d);
  // The code becomes field 1 and the text field 2, in the order of the Use calls; the tests
  // address the fields of MEMOS and WIDE by these numbers.
  const auto table = [&](const char* name, const char* title, const char* code, const char* text,
                         uint16_t length) {
    TSubSchema* t = AddTable(d, name, title, kSubKindEngine);
    Use(t, field(code, indLongInt, 11), kSfMain | kSfUnique);
    Use(t, field(text, indASCII, length), kSfData);
    t->PutModeOpen(7);
    return t;
  };
  table("MEMOS", "Записки", "КОД", "ТЕКСТ", 300);
  TSubSchema* wide = table("WIDE", "Широкая", "ШКОД", "ШТЕКСТ", 40000);
  // Used last and so field 3, the target of the move from 2 to 3 in the WIDE case.
  Use(wide, field("ШЗАМЕТКА", indMemo, 200), kSfData);
  return d;
}

// Decodes the four bytes at the limit's value, so the limit must exist and hold an integer of that
// size.
int32_t Count(tLimit* limit) {
  return static_cast<int32_t>(DecodeFixed32(static_cast<const char*>(limit->GetValueAddr())));
}

class ConditionEditsTest : public ::testing::Test {
 protected:
  // Each condition gets a root of its own, so several can live in one test. The root is stored
  // before the condition is made under it, and the pointer returned is good until the fixture
  // goes.
  tLimitReq* Condition(TObject* table, RequestType op, int16_t field, tLimit* lo) {
    roots.emplace_back(NewRootReq(table, rqAnd));
    return static_cast<tLimitReq*>(NewRequest(roots.back().get(), op, nullptr, field, lo, nullptr));
  }
  TObject* Table(const char* name) { return db.db->Schema()->FindSubSchemaAddr(name); }

  // Declared before roots because members are destroyed in reverse order: the request trees go
  // while the tables they were built on still stand.
  EngineDb db{&WithMemos};
  std::vector<Owned<tRootReq>> roots;
};

TEST_F(ConditionEditsTest, ComparisonsOfferedFollowTheField) {
  TObject* guests = Table("GUESTS");
  struct Case {
    const char* what;
    TObject* table;
    int16_t field;
    // NAME is refused the list comparisons with 0 here and offered them with 1, all else being
    // equal.
    int masters;
    // Operations named in neither list are not checked, so a row states what matters for its field
    // and not the whole set.
    std::vector<RequestType> in, out;
  } cases[] = {
      // NAME is not case sensitive: no pattern with case.
      {"text with companions",
       guests,
       gName,
       0,
       {slEqual, slWildCase, slSound, slOSK},
       {slWildCard, slInList, slNotInList, slFullTextSearch, slCodeAll, slExistProperty}},
      {"a master offers the lists", guests, gName, 1, {slInList, slNotInList}, {}},
      {"integer",
       guests,
       gAge,
       0,
       {slBetween, slNotLess, slMin, slMax, slDistinct},
       {slSound, slOSK, slCodeAll, slFullTextSearch}},
      {"code", guests, gCategory, 0, {slCodeAll, slRootVassal}, {}},
      {"text store",
       Table("NOTES"),
       kNoteText,
       0,
       {slWildCard, slWildCase, slFullTextSearch},
       {slEqual, slInList}},
      {"the record itself", guests, -1, 0, {slExistProperty, slAbsentProperty}, {slEqual}},
  };
  for (const Case& c : cases) {
    const TItemSet ops = AllowedLimitOps(Condition(c.table, slEqual, c.field, nullptr), c.masters);
    for (RequestType op : c.in) EXPECT_TRUE(ops.test(op)) << c.what << " " << int(op);
    for (RequestType op : c.out) EXPECT_FALSE(ops.test(op)) << c.what << " " << int(op);
  }
}

TEST_F(ConditionEditsTest, ATextConditionMovedOntoATextStoreOrAMemoBecomesAWidePattern) {
  const struct {
    const char* table;
    int16_t from, to;
  } cases[] = {{"NOTES", 1, kNoteText}, {"WIDE", 2, 3}};
  for (const auto& c : cases) {
    tLimitReq* cond = Condition(Table(c.table), slEqual, c.from, Text("Иванов"));
    // SetFieldNo is followed by FitConditionToField, which has to bring the operation and the
    // limit into line with the new field: equality gives way to slWildCase and the text limit gets
    // the length 255, held in the low 16 bits of Spec.
    cond->SetFieldNo(c.to);
    FitConditionToField(cond);
    EXPECT_EQ(cond->LimitOp(), slWildCase) << c.table;  // "совпадает (без уч. рег.)"
    ASSERT_NE(cond->LoLimit(), nullptr);
    EXPECT_EQ(cond->LoLimit()->GetDataType(), indASCII);
    EXPECT_EQ(cond->LoLimit()->Spec() & 0xFFFF, 255u) << c.table;
    const auto* value = static_cast<const char*>(cond->LoLimit()->GetValueAddr());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(os::OemToAnsi(value), "Иванов") << "the typed bytes stay";
    EXPECT_FALSE(cond->Invalid());
  }
}

TEST_F(ConditionEditsTest, KindsOfConditions) {
  TObject* guests = Table("GUESTS");
  tLimitReq* cond = Condition(guests, slEqual, gAge, Int(30));
  ASSERT_TRUE(ChangeConditionKind(cond, ckGroupBy));
  EXPECT_EQ(ConditionKind(cond), ckGroupBy);
  // A grouped condition compares a list of fields, so the single field number becomes -1. It
  // starts out grouped by the guest, counting distinct arrivals, with limits from 2 to the largest
  // 32-bit number, which means at least two.
  EXPECT_EQ(cond->LimitOp(), slEntryInList);
  EXPECT_EQ(cond->FieldNo(), -1);
  ASSERT_NE(cond->FieldList(), nullptr);
  EXPECT_EQ(cond->FieldList()->Fields, std::vector<int16_t>{gGuest});
  EXPECT_EQ(cond->GroupField(), gArrival);
  EXPECT_EQ(cond->GroupFunc(), fDistinct);
  EXPECT_TRUE(CheckGroupFields(cond));
  ASSERT_NE(cond->ReqLimit(), nullptr);
  EXPECT_EQ(Count(cond->LoLimit()), 2);
  EXPECT_EQ(Count(cond->HiLimit()), std::numeric_limits<int32_t>::max());
  // The function comparisons: a minimum drops both limits.
  SetFunctionComparison(cond, 2);
  EXPECT_EQ(cond->GroupFunc(), fMinimum);
  EXPECT_EQ(cond->LoLimit(), nullptr);
  EXPECT_EQ(FunctionComparison(cond), 2);
  cond->SetGroupField(gGuest);
  EXPECT_FALSE(CheckGroupFields(cond)) << "the function field is a group field";
  EXPECT_TRUE(RefitGroupFunction(cond));
  EXPECT_EQ(cond->GroupField(), gArrival) << "the first short field outside the group";

  ASSERT_TRUE(ChangeConditionKind(cond, ckField));
  EXPECT_EQ(ConditionKind(cond), ckField);
  EXPECT_EQ(cond->LimitOp(), slEqual);
  // The way back starts afresh instead of recalling AGE = 30: field 1, equality and an empty limit
  // of that field's type. The field list, the sub-request and the high limit of the grouping must
  // all be gone.
  EXPECT_EQ(cond->FieldNo(), 1);
  EXPECT_EQ(cond->FieldList(), nullptr);
  EXPECT_EQ(cond->ReqLimit(), nullptr) << "no sub-request for a plain comparison";
  EXPECT_EQ(cond->HiLimit(), nullptr);
  ASSERT_NE(cond->LoLimit(), nullptr);
  EXPECT_EQ(cond->LoLimit()->GetDataType(), indLongInt);
  EXPECT_TRUE(cond->LoLimit()->HasFlag(lfError)) << "an empty value";

  // MEMOS has one field shorter than 255: no function field can be found,
  // and nothing changes.
  tLimitReq* memo = Condition(Table("MEMOS"), slEqual, 1, Long(7));
  EXPECT_FALSE(ChangeConditionKind(memo, ckGroupBy));
  EXPECT_EQ(memo->LimitOp(), slEqual);
  EXPECT_EQ(memo->FieldNo(), 1);
  EXPECT_EQ(Count(memo->LoLimit()), 7);
  // The same condition can still become ckGroup, so the refusal above concerns the function field
  // and not grouping as such.
  EXPECT_TRUE(ChangeConditionKind(memo, ckGroup));
}

// Over a join the group fields and the function field are numbers of the
// join's fields (table after table), and their lengths are those of the
// joined tables.
TEST_F(ConditionEditsTest, TheGroupCheckMeasuresTheFieldsOfTheJoin) {
  TObject* guests = Table("GUESTS");
  TObject* wide = Table("WIDE");
  tLimitReq* cond = Condition(guests, slEqual, gAge, Int(30));
  ASSERT_TRUE(ChangeConditionKind(cond, ckGroupBy));
  ASSERT_NE(cond->ReqLimit(), nullptr);
  auto* join = new tRSCollection(guests, roots.back().get());
  cond->ReqLimit()->SetRSList(join);
  // WIDE is linked twice on purpose of length: it becomes items 2 and 3 of the join, whose two
  // texts of 40000 are separate fields with separate numbers.
  jointest::Link(join, join->Item(0), guests, gRoom, wide, 1);
  jointest::Link(join, join->Item(0), guests, gRoom, wide, 1);
  const int16_t wideCode = static_cast<int16_t>(JListFieldNo(join, 2, 1));
  const int16_t firstText = static_cast<int16_t>(JListFieldNo(join, 2, 2));
  const int16_t secondText = static_cast<int16_t>(JListFieldNo(join, 3, 2));
  // The loop below relies on this: the numbers 1 to wideCode - 1 are exactly the fields of GUESTS.
  ASSERT_EQ(wideCode, mdbapi::FieldCount(guests) + 1);
  const auto group = [&](std::vector<int16_t> fields) {
    PFieldList list = NewFieldList(guests, static_cast<int>(fields.size()));
    list->Fields = std::move(fields);
    cond->SetFieldList(list);
  };
  cond->SetGroupField(gArrival);
  group({gGuest, firstText});
  EXPECT_TRUE(CheckGroupFields(cond)) << "one wide text fits";
  group({firstText, secondText});
  EXPECT_FALSE(CheckGroupFields(cond)) << "two wide texts of the join are too long together";

  // A function field that became a group field moves to the first short
  // field of the join outside the group: past every field of GUESTS.
  std::vector<int16_t> all;
  for (int16_t n = 1; n < wideCode; ++n) all.push_back(n);
  group(all);
  // The group now holds gArrival, the function field, so the check fails until RefitGroupFunction
  // picks another. The code of WIDE, of length 11, is the next field in number.
  EXPECT_FALSE(CheckGroupFields(cond));
  EXPECT_TRUE(RefitGroupFunction(cond));
  EXPECT_EQ(cond->GroupField(), wideCode);
}

TEST_F(ConditionEditsTest, ExistenceFollowsTheFirstFieldIntoAnotherTable) {
  // ROOMS leaves by НОМЕР, which GUESTS has too.
  tLimitReq* cond = Condition(Table("ROOMS"), slEqual, rFloor, Int(2));
  ASSERT_TRUE(ChangeConditionKind(cond, ckExistence));
  EXPECT_EQ(ConditionKind(cond), ckExistence);
  EXPECT_EQ(cond->LimitOp(), slExistProperty);
  ASSERT_TRUE(cond->HasPath());
  // The path has two steps: item 0 leaves ROOMS by its room number and item 1 enters GUESTS by the
  // field of the same name.
  ASSERT_EQ(cond->TransInfo()->Count(), 2);
  EXPECT_EQ(cond->TransInfo()->Items[0].DstField, rRoom);
  EXPECT_EQ(cond->TransInfo()->Items[1].Table, Table("GUESTS"));
  EXPECT_EQ(cond->TransInfo()->Items[1].SrcField, gRoom);
  EXPECT_EQ(cond->LoLimit(), nullptr) << "existence needs no value";
  EXPECT_EQ(AllowedLimitOps(cond, 0), ItemSetOf({slExistProperty, slAbsentProperty}));
  // MEMOS' КОД is in no other table: abandoned.
  tLimitReq* memo = Condition(Table("MEMOS"), slEqual, 1, Long(7));
  EXPECT_FALSE(ChangeConditionKind(memo, ckExistence));
  EXPECT_EQ(memo->LimitOp(), slEqual);
}

TEST_F(ConditionEditsTest, DefaultLimits) {
  tLimit* rel = CreateDefLimit(slEqual, false, lmRel, 0, indDate);
  ASSERT_NE(rel, nullptr);
  EXPECT_EQ(rel->Style(), lmRel);
  FreeObject(rel);
  // The second argument asks for the high limit, which carries lfHigh; a text limit gets the
  // length 255 when 0 is passed.
  tLimit* high = CreateDefLimit(slWildCase, true, lmValue, 0, indASCII);
  EXPECT_EQ(high->Spec() & 0xFFFF, 255u);
  EXPECT_TRUE(high->HasFlag(lfHigh));
  FreeObject(high);
  // No default exists for a calculated limit, so callers have to expect null.
  EXPECT_EQ(CreateDefLimit(slEqual, false, lmCalc, 0, indDate), nullptr);
}

}  // namespace
