/*
 * Checks helpers that turn comparisons into list indexes and back, look up members of an item set,
 * match data types and sizes, and drop parameters a request does not use. The removal tests share
 * a fixture that swaps the message box procedure for one that checks the question, counts it and
 * returns a preset answer. Each of them builds requests with a parameter record and conditions
 * using some of the parameters, runs the removal and looks at the record left. The counter and the
 * answer outlive a single call, so they are set again before calls that depend on them.
 */
#include "uiframework/requests/req_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sys/message_box.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/lists.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/error_text.h"

namespace {

using namespace dbtest;

TEST(ReqUtils, ComparisonOrderBothWays) {
  EXPECT_EQ(st2op(0), slNone);
  EXPECT_EQ(st2op(1), slEqual);
  EXPECT_EQ(st2op(34), slFullTextSearch);
  // Not every number up to 34 has a comparison: 32 is a gap and raises an error that names the
  // index.
  EXPECT_EQ(ErrorText([] { st2op(32); }),
            "В функцию st2op передано некорректное значение индекса: 32");
  // The second argument decides what happens to a comparison without an index: false gives 0, true
  // raises an error.
  EXPECT_EQ(op2st(slUserRequest, false), 0);
  EXPECT_EQ(ErrorText([] { op2st(slUserRequest, true); }),
            "В функцию op2st передано некорректное значение условия: 27");
  // Every comparison with an index comes back from it; no two share one
  // but slNone and slEqual, which both show "равно" and read back as slNone.
  for (int op = 0; op <= slFullTextSearch; ++op) {
    // slUserRequest has no index, so op2st would raise here with true; slEqual has its own check
    // after the loop.
    if (op == slUserRequest || op == slEqual) continue;
    EXPECT_EQ(st2op(op2st(static_cast<RequestType>(op), true)), op) << op;
  }
  EXPECT_EQ(op2st(slEqual, true), 1);
  EXPECT_EQ(op2st(slRootVassal, true), 24);
}

// Positions count from 0 in rising order of value. IndexToValue gives -1 outside 0 to 2, while
// ValueToIndex does not report a missing value: it counts the smaller members, so 200 gives 3, the
// size of the set.
TEST(ReqUtils, MembersOfASet) {
  const TItemSet set = ItemSetOf({3, 5, 9});
  struct {
    int n, value;
  } members[] = {{0, 3}, {1, 5}, {2, 9}, {3, -1}, {-1, -1}};
  for (auto m : members) EXPECT_EQ(IndexToValue(set, m.n), m.value) << m.n;
  EXPECT_EQ(ValueToIndex(9, set), 2);
  EXPECT_EQ(ValueToIndex(3, set), 0);
  EXPECT_EQ(ValueToIndex(4, set), 1) << "a value between members counts those below";
  EXPECT_EQ(ValueToIndex(200, set), 3);
  EXPECT_EQ(IndexToValue(ItemSetOf({255}), 0), 255);
}

TEST(ReqUtils, DataTypeTests) {
  const TItemSet strings = ItemSetOf({indASCII});
  // Text sizes must be equal unless one of them is 0: 20 against 30 fails, 20 against 0 and 0
  // against 30 pass. indCode compares sizes as well. An empty set skips even the size check, and
  // type 40 fails although the set contains it.
  struct {
    int type, size;
    TItemSet types;
    int wanted;
    bool fits;
  } cases[] = {
      {indASCII, 20, strings, 30, false},
      {indASCII, 20, strings, 0, true},
      {indASCII, 0, strings, 30, true},
      {indASCII, 20, strings, 20, true},
      {indASCII, 20, TItemSet(), 30, true},  // an empty set passes all
      {indInteger, 2, strings, 0, false},
      {indInteger, 2, ItemSetOf({indInteger}), 4, true},  // sizes of numbers do not count
      {indCode, 3, ItemSetOf({indCode}), 4, false},
      {40, 1, ItemSetOf({40}), 0, false},  // beyond the data types
  };
  for (const auto& c : cases)
    EXPECT_EQ(TestDataType(c.type, c.size, c.types, c.wanted), c.fits)
        << c.type << " " << c.size << " " << c.wanted;

  tMemRecord record(0, "Параметры", "PARAMS");
  record.AddField(indASCII, 20, "ИМЯ", "", "");
  EXPECT_TRUE(TestTypeRecordField(&record, 1, strings, 21)) << "a record stores a text's NUL";
  EXPECT_FALSE(TestTypeRecordField(&record, 1, strings, 20));
}

class RemoveUnusedParamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The procedure is a global, so the former one is kept and put back by TearDown; otherwise
    // later tests would go on calling the lambda.
    saved_ = MessageBoxWindowProc;
    asked_ = 0;
    MessageBoxWindowProc = [](const std::string& text, int kind, int buttons) {
      ++asked_;
      EXPECT_EQ(text, "В запросе имеются неиспользуемые параметры, удалить?");
      EXPECT_EQ(kind, kMbKindWarning);
      EXPECT_EQ(buttons, kMbYesNoCancel);
      return answer_;
    };
  }
  void TearDown() override { MessageBoxWindowProc = saved_; }

  // A root over GUESTS with the parameters given (their values 10, 20, ...)
  // and a condition on ВОЗР for each used one.
  tRootReq* Root(std::initializer_list<const char*> params,
                 std::initializer_list<const char*> used) {
    tRootReq* root = NewRootReq(db_.Guests(), rqAnd);
    auto record = MakeOwned<tMemRecord>(0, "Параметры", "PARAMS");
    for (const char* n : params) record->AddField(indInteger, 0, n, "", "");
    record->AllocateRecord();
    // Each value is ten times the field's number, so after a removal it still tells which field it
    // came from.
    for (int16_t n = 1; n <= record->FieldNum(); ++n) record->SetAsIntegerByNumber(n, 10 * n);
    // The root takes the record over, hence the release.
    root->SetParamRec(record.release());
    for (const char* n : used) NewRequest(root, slEqual, nullptr, gAge, NewPLimit(0, n), nullptr);
    root->SetUp();
    return root;
  }
  static std::vector<std::string> Names(tRootReq* root) {
    std::vector<std::string> names;
    for (int16_t n = 1; n <= root->ParamRec()->FieldNum(); ++n)
      names.push_back(root->ParamRec()->FieldName(n) + "=" +
                      std::to_string(root->ParamRec()->GetAsIntegerByNumber(n)));
    return names;
  }

  RequestDb db_;
  TMessageBoxWindowProc saved_ = nullptr;
  // Static, because the lambda captures nothing and could not reach members of the fixture object.
  static inline int asked_ = 0;
  static inline int answer_ = kMbResultYes;
};

TEST_F(RemoveUnusedParamTest, AllUsedChangesNothingWithoutAsking) {
  Owned<tRootReq> root(Root({"ОТ", "ДО"}, {"ОТ", "ДО"}));
  tIARecord* before = root->ParamRec();
  EXPECT_EQ(RemoveUnusedParam(root.get(), true), kRemoveDone);
  EXPECT_EQ(asked_, 0);
  // The same pointer shows that the record was left in place and not rebuilt.
  EXPECT_EQ(root->ParamRec(), before);
  // No root or no parameters: done.
  EXPECT_EQ(RemoveUnusedParam(root->Items().front(), true), kRemoveDone);
  Owned<tRootReq> bare(NewRootReq(db_.Guests(), rqAnd));
  EXPECT_EQ(RemoveUnusedParam(bare.get(), true), kRemoveDone);
}

TEST_F(RemoveUnusedParamTest, TheAnswersToTheQuestion) {
  struct {
    int answer, result;
    std::vector<std::string> left;
  } cases[] = {
      {kMbResultYes, kRemoveDone, {"ОТ=10", "ДО=30"}},
      {kMbResultNo, kRemoveKept, {"ОТ=10", "ЛИШНИЙ=20", "ДО=30", "ЕЩЕ=40"}},
      {kMbResultCancel, kRemoveCancelled, {"ОТ=10", "ЛИШНИЙ=20", "ДО=30", "ЕЩЕ=40"}},
  };
  // Fields 2 and 4 are unused. On yes both go, and ДО moves from position 3 to 2 with its value
  // 30. No and cancel both leave the record as it was but return different results, so a caller
  // can tell them apart.
  for (const auto& c : cases) {
    Owned<tRootReq> root(Root({"ОТ", "ЛИШНИЙ", "ДО", "ЕЩЕ"}, {"ОТ", "ДО"}));
    asked_ = 0;
    answer_ = c.answer;
    EXPECT_EQ(RemoveUnusedParam(root.get(), true), c.result);
    EXPECT_EQ(asked_, 1) << "asked once for two unused fields";
    EXPECT_EQ(Names(root.get()), c.left);
  }
  // Not asked: dropped; every field unused leaves a record without fields.
  Owned<tRootReq> root(Root({"А", "Б"}, {}));
  asked_ = 0;
  EXPECT_EQ(RemoveUnusedParam(root.get(), false), kRemoveDone);
  EXPECT_EQ(asked_, 0);
  ASSERT_NE(root->ParamRec(), nullptr);
  EXPECT_EQ(root->ParamRec()->FieldNum(), 0);
  EXPECT_EQ(root->ParamRec()->DataName(), "Параметры");
}

TEST_F(RemoveUnusedParamTest, AListAsksUntilOneRequestIsDone) {
  Owned<tRootReq> first(Root({"ОТ"}, {"ОТ"}));
  Owned<tRootReq> second(Root({"ОТ", "ЛИШНИЙ"}, {"ОТ"}));
  Owned<tRootReq> third(Root({"ОТ", "ЛИШНИЙ"}, {"ОТ"}));
  TStringList list;
  list.AddObject("1", first.get());
  list.AddObject("2", second.get());
  list.AddObject("3", third.get());
  asked_ = 0;
  answer_ = kMbResultCancel;
  // The first is done without a question, so nobody is asked afterwards.
  EXPECT_TRUE(RemoveUnusedParams(&list));
  EXPECT_EQ(asked_, 0);
  EXPECT_EQ(Names(third.get()), std::vector<std::string>{"ОТ=10"});
  // A cancel stops the walk with false.
  Owned<tRootReq> fourth(Root({"ОТ", "ЛИШНИЙ"}, {"ОТ"}));
  TStringList cancelled;
  cancelled.AddObject("4", fourth.get());
  cancelled.AddObject("3", third.get());
  EXPECT_FALSE(RemoveUnusedParams(&cancelled));
  EXPECT_EQ(asked_, 1);
  // The cancelled request keeps both fields, the unused one included.
  EXPECT_EQ(fourth->ParamRec()->FieldNum(), 2);
}

}  // namespace
