// The request API over real engine tables: building, merging, the parameter
// questions, execution and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dates/sdate.h"
#include "core/sys/ui_hooks.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_api_params.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/requests/limit_values.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/error_text.h"

namespace {

using namespace dbtest;

// Guests 1 .. 5 aged 20, 30, 40, 50, 60, in rooms 101 .. 105; rooms of
// floors 1, 1, 2, 2, 3.
class ReqApi : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t i = 1; i <= 5; ++i) {
      db.Add("GUESTS", [&](tIARecord* r) {
        r->SetAsIntegerByNumber(gGuest, i);
        r->SetAsIntegerByNumber(gAge, 10 + 10 * i);
        r->SetAsIntegerByNumber(gRoom, 100 + i);
        RequestDb::PutText(r, gName, "Гость" + std::to_string(i));
      });
      db.Add("ROOMS", [&](tIARecord* r) {
        r->SetAsIntegerByNumber(rRoom, 100 + i);
        r->SetAsIntegerByNumber(rFloor, static_cast<int16_t>((i + 1) / 2));
      });
    }
  }
  TObject* Schema() { return db.e.db->Schema(); }
  // The guests a root selects, by number.
  std::vector<int64_t> Selected(TObject* root) {
    Owned<tMAB> set(GetReqResult(root, true));
    std::vector<int64_t> out;
    Owned<tTable> table(mdbapi::GetTable(set.get()));
    for (int32_t k = 1; k <= table->tItemNum(); ++k) {
      table->ItemGet(k);
      out.push_back(table->OwnPIRec()->GetAsIntegerByNumber(gGuest));
    }
    return out;
  }
  // A root over GUESTS: age op value.
  tRootReq* AgeRoot(RequestType op, int16_t age, ReqLogicOp logic = rqAnd) {
    // The root is returned bare, so the caller decides what holds it. SetUp runs once the
    // condition is in place; a test that later swaps a limit calls it again.
    tRootReq* root = NewRootReq(db.Guests(), logic);
    NewRequest(root, op, nullptr, gAge, IntLimit(age), nullptr);
    root->SetUp();
    return root;
  }

  RequestDb db;
};

// ---- Building ----

TEST_F(ReqApi, ValueListsNeedTheirLimits) {
  // slBetween needs two bounds. With one value the lower bound is filled and the error names the
  // upper one; the message speaks of nNewRequestTrans although nNewRequest is called.
  EXPECT_EQ(ErrorText<EError>([&] {
              nNewRequest(Schema(), nullptr, slBetween, "GUESTS", "ВОЗР", {tReqValue::Int(1)});
            }),
            "Неверный вызов \"nNewRequestTrans\", не указана верхняя граница. Обратитесь к "
            "разработчику.");
  EXPECT_EQ(
      ErrorText<EError>([&] { nNewRequest(Schema(), nullptr, slEqual, "GUESTS", "ВОЗР", {}); }),
      "Неверный вызов \"nNewRequestTrans\", не указана нижняя граница. Обратитесь к "
      "разработчику.");
  EXPECT_EQ(ErrorText<EError>([&] {
              nNewRequest(Schema(), nullptr, slEqual, "GUESTS", "ВОЗР",
                          {tReqValue::Other(tReqValue::kObject)});
            }),
            "Неверный вызов \"nNewRequestTrans\", неверный тип параметра границы. Обратитесь к "
            "разработчику.");
  // The list is empty here as well, yet the error is about the table: table and field names are
  // resolved before the bounds are looked at.
  EXPECT_EQ(ErrorText<EError>([&] { nNewRequest(Schema(), nullptr, slEqual, "НЕТ", "ВОЗР", {}); }),
            "Не найден описатель таблицы \"НЕТ\".");
  EXPECT_EQ(
      ErrorText<EError>([&] { nNewRequest(Schema(), nullptr, slEqual, "GUESTS", "НЕТ", {}); }),
      "Не найдено поле \"НЕТ\" в описателе таблицы \"GUESTS\".");
}

TEST_F(ReqApi, ValueListsBuildConditionsThatApply) {
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  // The node is inserted in root, which owns it, so the pointer is only borrowed. Int and Ext
  // values may be mixed for one integer field: 25 and 45 leave ages 30 and 40, guests 2 and 3.
  auto* between = static_cast<tLimitReq*>(nNewRequest(
      Schema(), root.get(), slBetween, "GUESTS", "ВОЗР", {tReqValue::Int(25), tReqValue::Ext(45)}));
  EXPECT_TRUE(between->HiLimit()->HasFlag(lfHigh));
  root->SetUp();
  EXPECT_EQ(Selected(root.get()), (std::vector<int64_t>{2, 3}));

  Owned<tRootReq> byNumber(NewRootReq(db.Guests(), rqAnd));
  auto* record = static_cast<tLimitReq*>(
      nNewRequest(Schema(), byNumber.get(), slEqual, "GUESTS", "", {tReqValue::Int64(4)}));
  // Field number 0 is the record's own number. Its bound is kept as a 64-bit integer, eight bytes
  // that decode back to 4, rather than in the type of a table field.
  EXPECT_EQ(record->FieldNo(), 0);
  EXPECT_EQ(record->LoLimit()->GetDataType(), indLargeInt);
  EXPECT_EQ(DecodeFixed64(static_cast<char*>(record->LoLimit()->Value())), 4u);
}

TEST_F(ReqApi, TransferPathsAndChains) {
  // A path holds one entry per table: DstField is the field by which a table is left, SrcField the
  // one by which the next is entered. Here guests leave by gRoom and rooms are entered by rRoom,
  // so one join makes two entries.
  PTransferInfo path = CreateTransInfo(Schema(), "GUESTS", "НОМЕР", "ROOMS", "НОМЕР", nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->Count(), 2);
  EXPECT_EQ(path->Items[0].Table, db.Guests());
  EXPECT_EQ(path->Items[0].DstField, gRoom);
  EXPECT_EQ(path->Items[1].Table, db.Rooms());
  EXPECT_EQ(path->Items[1].SrcField, rRoom);
  // Extending a path that starts elsewhere gives none (and disposes it).
  EXPECT_EQ(CreateTransInfo(Schema(), "ROOMS", "НОМЕР", "BLOCKS", "КОРП", path), nullptr);

  // The last argument of CreateRequest is the next sibling, so the nested calls make a chain of
  // three conditions. The innermost is built first, but the root keeps the reading order 20, 40,
  // 60.
  Owned<tRootReq> root(CreateRootReq(
      Schema(), "GUESTS", rqOr,
      CreateRequest(
          Schema(), nullptr, slEqual, "GUESTS", "ВОЗР", IntLimit(20), nullptr,
          CreateRequest(Schema(), nullptr, slEqual, "GUESTS", "ВОЗР", IntLimit(40), nullptr,
                        CreateRequest(Schema(), nullptr, slEqual, "GUESTS", "ВОЗР", IntLimit(60),
                                      nullptr, nullptr)))));
  ASSERT_EQ(root->Items().size(), 3u);
  std::vector<std::string> order;
  for (tRequest* child : root->Items()) {
    order.push_back(static_cast<tLimitReq*>(child)->LoLimit()->GetValueAsString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"20", "40", "60"}));
  EXPECT_EQ(Selected(root.get()), (std::vector<int64_t>{1, 3, 5}));
}

TEST_F(ReqApi, AYearOfADate) {
  auto record = MakeOwned<tMemRecord>(1, "Гости", "GUESTS");
  record->AddField(indDate, 0, "ПРИБ", "", "");
  record->AllocateRecord();
  record->SetAsDateByNumber(1, DMYtoDate(15, 5, 2019));
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  auto* year = static_cast<tLimitReq*>(addReqDateYear(root.get(), nullptr, record.get(), "ПРИБ"));
  EXPECT_EQ(year->LimitOp(), slInRange);
  EXPECT_EQ(DecodeFixed16(static_cast<char*>(year->LoLimit()->Value())), DMYtoDate(1, 1, 2019));
  EXPECT_EQ(DecodeFixed16(static_cast<char*>(year->HiLimit()->Value())), DMYtoDate(31, 12, 2019));
  record->AddField(indLongInt, 0, "ЧИСЛО", "", "");
  EXPECT_EQ(ErrorText<EError>([&] { addReqDateYear(root.get(), nullptr, record.get(), "ЧИСЛО"); }),
            "addReqDateYear: Неверный тип (GUESTS^ЧИСЛО)!");
}

// ---- Merging ----

// The tree as text: AND(...), OR(...), NOT AND(...), leaves by their age.
std::string Shape(tRequest* node) {
  // Conditions are leaves; whatever else comes is cast to tLogicReq without a check, so the tree
  // may hold nothing but conditions with a lower limit and logical nodes. Roots pass as logical
  // nodes.
  if (auto* cond = dynamic_cast<tLimitReq*>(node)) return cond->LoLimit()->GetValueAsString();
  auto* logic = static_cast<tLogicReq*>(node);
  std::string s =
      std::string(logic->Compl() ? "NOT " : "") + (logic->lOper() == opOr ? "OR(" : "AND(");
  for (size_t i = 0; i < logic->Items().size(); ++i) {
    s += (i ? "," : "") + Shape(logic->Items()[i]);
  }
  return s + ")";
}

TEST_F(ReqApi, AttachRequestCases) {
  struct Case {
    const char* what;
    ReqLogicOp targetOp, sourceOp, op;
    std::string shape;
  };
  // A body whose setting equals op is dissolved into the new root; another is kept whole in a
  // wrapper. In the last case both are AND bodies joined by OR, so both are wrapped, the source's
  // in front of the target's.
  for (const Case& c : std::vector<Case>{
           {"AND into AND appends flat", rqAnd, rqAnd, rqAnd, "AND(20,30,40,50)"},
           {"settings differ: the old body wraps first", rqOr, rqAnd, rqAnd,
            "AND(OR(20,30),40,50)"},
           {"a negated source keeps its negation in a wrapper", rqAnd, rqNotAnd, rqAnd,
            "AND(20,30,NOT AND(40,50))"},
           {"OR of two conjunctions", rqAnd, rqAnd, rqOr, "OR(AND(40,50),AND(20,30))"},
       }) {
    TObject* target = NewRootReq(db.Guests(), c.targetOp);
    // NewRequest puts a condition in front of the earlier ones, so 30 is added before 20 to read
    // 20,30 in the shape. The operation plays no part, since these trees are compared as text and
    // not applied.
    NewRequest(static_cast<tRequest*>(target), slGreat, nullptr, gAge, IntLimit(30), nullptr);
    NewRequest(static_cast<tRequest*>(target), slGreat, nullptr, gAge, IntLimit(20), nullptr);
    TObject* source = NewRootReq(db.Guests(), c.sourceOp);
    NewRequest(static_cast<tRequest*>(source), slGreat, nullptr, gAge, IntLimit(50), nullptr);
    NewRequest(static_cast<tRequest*>(source), slGreat, nullptr, gAge, IntLimit(40), nullptr);
    // AttachRequest takes both handles by reference: it swallows the source and clears its handle,
    // and it may put another object into the target's. Freeing the target then frees what came
    // from the source too.
    AttachRequest(source, target, c.op);
    EXPECT_EQ(source, nullptr) << c.what;
    EXPECT_EQ(Shape(static_cast<tRequest*>(target)), c.shape) << c.what;
    FreeReqHandle(target);
  }
  // The OR merge means the old request OR the source: under 25 or over 55.
  TObject* target = AgeRoot(slLess, 25);
  TObject* source = AgeRoot(slGreat, 55);
  AttachRequest(source, target, rqOr);
  EXPECT_EQ(Selected(target), (std::vector<int64_t>{1, 5}));
  FreeReqHandle(target);

  // A none target takes the source as it is.
  TObject* none = nullptr;
  TObject* only = AgeRoot(slLess, 25);
  TObject* kept = only;
  AttachRequest(only, none, rqOr);
  EXPECT_EQ(none, kept);
  EXPECT_EQ(only, nullptr);
  FreeReqHandle(none);
}

// Makes a parameter record with one integer field per name, numbered from 1 in the order given. A
// test passes it to a root with release(), since SetParamRec takes the record over.
Owned<tMemRecord> Params(std::initializer_list<const char*> names) {
  auto r = MakeOwned<tMemRecord>(0, "Параметры", "PARAMS");
  for (const char* n : names) r->AddField(indInteger, 0, n, "", "");
  r->AllocateRecord();
  return r;
}

TEST_F(ReqApi, AttachMergesParametersAndRefusesTwins) {
  TObject* target = AgeRoot(slGreat, 10);
  static_cast<tRootReq*>(target)->SetParamRec(Params({"ОТ"}).release());
  TObject* source = AgeRoot(slLess, 50);
  auto params = Params({"ДО"});
  params->SetAsIntegerByNumber(1, 45);
  static_cast<tRootReq*>(source)->SetParamRec(params.release());
  AttachRequest(source, target, rqAnd);
  tIARecord* merged = static_cast<tRootReq*>(target)->ParamRec();
  ASSERT_EQ(merged->FieldNum(), 2);
  EXPECT_EQ(merged->FieldName(2), "ДО");
  EXPECT_EQ(merged->GetAsIntegerByNumber(2), 45);

  // target already has ДО from the first merge, so a second ДО would be ambiguous and is refused.
  // The failure clears both handles, which leaves the test nothing to free through them.
  TObject* twin = AgeRoot(slLess, 50);
  static_cast<tRootReq*>(twin)->SetParamRec(Params({"ДО"}).release());
  EXPECT_EQ(ErrorText<EError>([&] { AttachRequest(twin, target, rqAnd); }),
            "Не удалось объединить запросы. Запросы содержат параметры с одинаковыми именами - "
            "\"ДО\".");
  EXPECT_EQ(twin, nullptr);
  EXPECT_EQ(target, nullptr);

  TObject* leaf = nullptr;
  TObject* root = AgeRoot(slLess, 50);
  TObject* cond = static_cast<tRootReq*>(root)->Items().front();
  EXPECT_EQ(ErrorText<EError>([&] { AttachRequest(cond, leaf, rqAnd); }),
            "Ошибка вставки запроса: некорректный запрос");
  FreeReqHandle(root);
}

TEST_F(ReqApi, RootToSubRequestAndBack) {
  Owned<tRootReq> root(AgeRoot(slGreat, 35));
  root->SetParamRec(Params({"ОТ", "ДО"}).release());
  root->ParamRec()->SetAsIntegerByNumber(1, 35);
  auto* cond = static_cast<tLimitReq*>(root->Items().front());
  cond->SetLoLimit(NewPLimit(0, "ОТ"));
  root->SetUp();

  Owned<tReqLimit> sub(RootReqToReqLimit(root.get(), nullptr));
  EXPECT_EQ(sub->Table(), db.Guests());
  EXPECT_EQ(sub->Items().size(), 1u);
  Owned<tRootReq> back(ReqLimitToRootReq(sub.get()));
  EXPECT_EQ(back->Items().size(), 1u);
  EXPECT_EQ(root->Items().size(), 1u) << "the root given stays as it was";
}

// ---- Parameter questions ----

int gAsked = 0;
// Answers instead of the message box. The hook is a plain function without a context argument, so
// the number of questions is kept in a global.
int AnswerOk(const std::string&, int flags) {
  EXPECT_EQ(flags, 0xC00);
  ++gAsked;
  return 10;
}

TEST_F(ReqApi, ParameterQuestions) {
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqOr));
  // The record declares AGE, the three conditions name it age and the question below asks for Age:
  // parameter names are matched without regard to case.
  root->SetParamRec(Params({"AGE", "ДРУГОЙ"}).release());
  root->ParamRec()->SetAsIntegerByNumber(1, 40);
  for (int i = 0; i < 3; ++i)
    NewRequest(root.get(), slEqual, nullptr, gAge, NewPLimit(0, "age"), nullptr);
  root->SetUp();
  // False means that the parameter is in use. ДРУГОЙ is declared in the record, but no condition
  // refers to it, and a mere declaration does not count as use.
  EXPECT_FALSE(CanChangeReqParam(root.get(), "Age", nullptr, kParamQueryUsed));
  EXPECT_TRUE(CanChangeReqParam(root.get(), "ДРУГОЙ", nullptr, kParamQueryUsed));

  tRFDescr descr;
  descr.Name = "AGE";
  descr.Type = indInteger;
  // The value is given as the raw bytes of a 16-bit integer, low byte first: 28 hex is 40. The
  // length is passed because the second byte is zero and would end a plain C string.
  descr.Value = std::string("\x28\x00", 2);  // 40
  // The hook is global, so it is put back straight after the call. EXPECT lets the test run on to
  // that line where ASSERT would return before it.
  TMessageBoxProc saved = fMessageBoxSt;
  fMessageBoxSt = &AnswerOk;
  gAsked = 0;
  EXPECT_TRUE(CanChangeReqParam(root.get(), "AGE", &descr, kParamDelete));
  fMessageBoxSt = saved;
  EXPECT_EQ(gAsked, 1);
  for (tRequest* child : root->Items()) {
    // Deleting the parameter turns its uses into constants: the limits now hold the 40 themselves,
    // and 40 is the age of guest 3.
    tLimit* lo = static_cast<tLimitReq*>(child)->LoLimit();
    EXPECT_EQ(lo->Style(), lmValue);
    EXPECT_EQ(lo->GetValueAsString(), "40");
  }
  root->SetUp();
  EXPECT_EQ(Selected(root.get()), (std::vector<int64_t>{3}));
}

TEST_F(ReqApi, RenamingARelativeDatesBaseKeepsItsOffset) {
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  // Three months back from a base date. Sub-limit 0 is the base and 1 the offset, which is kept
  // without its sign: -3 is stored as 3 with Backward set.
  auto* rel = static_cast<tRelLimit*>(NewRLimit(0, true, rpMonth, rpMonth, -3));
  rel->SetSublimit(0, NewPLimit(0, "BASE"));
  NewRequest(root.get(), slGreatEqual, nullptr, gArrival, rel, nullptr);
  tRFDescr descr;
  descr.Name = "НАЧАЛО";
  descr.Type = indDate;
  EXPECT_TRUE(CanChangeReqParam(root.get(), "base", &descr, kParamChange));
  auto* base = dynamic_cast<taParamLimit*>(rel->GetSubLimit(0));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->ParamName(), "НАЧАЛО");
  EXPECT_EQ(rel->GetSubLimit(1)->GetValueAsString(), "3");
  EXPECT_TRUE(rel->Backward());
}

// ---- Execution and copies ----

TEST_F(ReqApi, ExecRequestNarrowsTablesAndSets) {
  tTabSelect* table = db.e.Table("GUESTS");
  EXPECT_FALSE(ExecRequest(nullptr, table, true));
  EXPECT_EQ(table->tItemNum(), 5);

  Owned<tRootReq> empty(NewRootReq(db.Guests(), rqAnd));
  EXPECT_TRUE(ExecRequest(empty.get(), table, true));
  EXPECT_EQ(table->tItemNum(), 5) << "nothing applied leaves the target";

  Owned<tRootReq> older(AgeRoot(slGreat, 25));
  EXPECT_TRUE(ExecRequest(older.get(), table, true));
  EXPECT_EQ(table->tItemNum(), 4);

  Owned<tMAB> set(GetReqResult(AgeRoot(slLess, 45), true));
  // The set holds ages 20, 30 and 40 (under 45); the request over 25 drops 20. Applied to a set,
  // the request narrows it in place.
  EXPECT_TRUE(ExecRequest(older.get(), set.get(), true));
  EXPECT_EQ(mdbapi::ItemNum(set.get()), 2) << "30 and 40: in the set and selected";

  Owned<tLogicReq> leaf(NewLogicReq(nullptr, nullptr, rqAnd));
  EXPECT_EQ(ErrorText<EError>([&] { ExecRequest(leaf.get(), set.get(), true); }),
            "ExecRequest: Некорректный тип запроса - \"tLogicReq\". Запрос должен быть корневым.");
}

TEST_F(ReqApi, TheAccessOptOutHoldsForOneCall) {
  Owned<tRootReq> root(AgeRoot(slGreat, 25));
  EXPECT_FALSE(root->IgnoreAccess());
  // The last argument is the opposite of the root's own setting in both calls, true over false
  // here and false over true below, so a call that left its argument in the root would be noticed
  // either way.
  Owned<tMAB> set(GetReqResult(root.get(), true));
  EXPECT_FALSE(root->IgnoreAccess());
  root->SetIgnoreAccess(true);
  ExecRequest(root.get(), db.e.Table("GUESTS"), false);
  EXPECT_TRUE(root->IgnoreAccess()) << "the root's own setting comes back";
}

TEST_F(ReqApi, ValidateRequestPrunesWhatCannotBeApplied) {
  Owned<tRootReq> root(AgeRoot(slGreat, 25));
  // The free function answers whether it removed something, so a tree that is fine gives false, as
  // does null. The method of the same name on a root, used in request_apply_test, gives true for a
  // tree that can be applied.
  EXPECT_FALSE(ValidateRequest(root.get()));
  EXPECT_FALSE(ValidateRequest(nullptr));
  // A code condition on a number field cannot be applied.
  NewRequest(root.get(), slCodeAll, nullptr, gAge, IntLimit(1), nullptr);
  EXPECT_TRUE(ValidateRequest(root.get()));
  EXPECT_EQ(root->Items().size(), 1u);
  EXPECT_EQ(Selected(root.get()), (std::vector<int64_t>{2, 3, 4, 5}));
}

TEST_F(ReqApi, CopiesApplyAsTheirSources) {
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqOr));
  root->SetParamRec(Params({"P"}).release());
  root->ParamRec()->SetAsIntegerByNumber(1, 20);
  NewRequest(root.get(), slEqual, nullptr, gAge, NewPLimit(0, "P"), nullptr);
  // Negated, age under 55 means 55 or more, which is guest 5. With P = 20 (guest 1) and floor 1
  // (rooms 101 and 102, guests 1 and 2) the OR gives 1, 2, 5.
  tLogicReq* both = NewLogicReq(root.get(), nullptr, rqNotAnd);
  NewRequest(both, slLess, nullptr, gAge, IntLimit(55), nullptr);
  // Guests whose room lies on floor 1.
  PTransferInfo path = CreateTransInfo(Schema(), "GUESTS", "НОМЕР", "ROOMS", "НОМЕР", nullptr);
  // rFloor is a field of ROOMS: with a path the field number refers to the table at its end, not
  // to the root's table.
  NewRequest(root.get(), slEqual, path, rFloor, IntLimit(1), nullptr);
  root->SetUp();
  std::vector<int64_t> want = Selected(root.get());
  EXPECT_EQ(want, (std::vector<int64_t>{1, 2, 5}));
  Owned<TObject> copy(CopyReq(root.get()));
  EXPECT_EQ(Selected(copy.get()), want);
  auto* copied = static_cast<tRootReq*>(copy.get());
  EXPECT_EQ(copied->ParamRec()->GetAsIntegerByNumber(1), 20);
  EXPECT_NE(copied->ParamRec(), root->ParamRec());
  EXPECT_EQ(CopyReq(nullptr), nullptr);
}

TEST_F(ReqApi, ASubRequestBecomesARootWithTheParametersItUses) {
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  root->SetParamRec(Params({"A", "B", "C"}).release());
  root->ParamRec()->SetAsIntegerByNumber(3, 7);
  tReqLimit* sub = NewReqLimit(db.Guests(), nullptr, rqOr);
  NewRequest(sub, slEqual, nullptr, gAge, NewPLimit(0, "C"), nullptr);
  NewRequest(sub, slEqual, nullptr, gAge, NewPLimit(0, "A"), nullptr);
  auto* owner = static_cast<tLimitReq*>(
      NewRequest(root.get(), slExistProperty, nullptr, gAge, nullptr, nullptr));
  // The condition takes the sub-request over, and SetOwner sets the link back. The sub-request was
  // made without a parent, so this link is the way from it to the root's parameter record.
  owner->SetReqLim(sub);
  sub->SetOwner(owner);
  Owned<tRootReq> made(ReqLimitToRootReq(sub));
  tIARecord* params = made->ParamRec();
  ASSERT_NE(params, nullptr);
  // B is dropped because the sub-request does not use it. A and C keep the order they have in the
  // root's record.
  ASSERT_EQ(params->FieldNum(), 2);
  EXPECT_EQ(params->FieldName(1), "A");
  EXPECT_EQ(params->FieldName(2), "C");
  EXPECT_EQ(params->GetAsIntegerByNumber(2), 0) << "values are not copied";
  EXPECT_EQ(made->lOper(), opOr);
  EXPECT_EQ(ErrorText<EError>([&] { ReqLimitToRootReq(root.get()); }),
            "ReqLimitToRootReq: Некорректный тип запроса - \"tRootReq\". Ожидается \"tReqLimit\".");
}

// The packed spec of a schema field agrees with the description's.
TEST(ReqApiFieldSpec, PacksSizeAndTypeDetails) {
  dbtest::Schema s = dbtest::MakeSchema();
  for (const char* name : {"ДОКУМЕНТ", "ЦЕНА", "ИД", "ФАМИЛИЯ"}) {
    ComPtr<IFieldSpec> field;
    ASSERT_TRUE(s.guests->TryGetFieldSpecByName(name, field)) << name;
    int n = mdbapi::FieldNum(s.guests, name);
    uint32_t want = mdbapi::FieldSpec(s.guests, n);
    // For text fields the description counts one more in the low 16 bits than the schema's spec
    // does, so it is taken off: a low word of 21 becomes 20, and the upper 16 bits stay.
    if (mdbapi::FieldType(s.guests, n) == indASCII)
      want = (want & 0xFFFF0000u) | ((want & 0xFFFF) - 1);
    EXPECT_EQ(FieldSpec(field.get()), want) << name;
  }
  EXPECT_EQ(FieldSpec(nullptr), 0u);
}

}  // namespace
