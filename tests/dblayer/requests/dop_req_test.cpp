// Additional constraints of a user request and the select request.
#include "dblayer/requests/dop_req.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "core/refs/safe_ref.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/requests/kind_fixture.h"

namespace {

using kindtest::ScriptedBox;

// The tests reach the handler through the raw pointer that Handler returns, and the user request
// through that handler's Req. The root filled in by reference therefore has to stay alive until
// the last use of either.
class DopReq : public kindtest::KindDb {
 protected:
  // A user request under a root over GUESTS (parameter P) with an
  // additional-constraint handler.
  TDopReqHandler* Handler(Owned<tRootReq>& root) {
    root = Root(opAnd, {{"P", 3, false}});
    auto* node = new tUserReq(0, "DOPTEST");
    root->Insert(node);
    return new TDopReqHandler(node);
  }
  // A sub-request over ROOMS with one condition on the parameter P (a long,
  // as НОМЕР).
  tRequest* RoomsOnP() {
    tReqLimit* sub = NewReqLimit(db.Rooms(), nullptr, rqAnd);
    sub->Insert(new tLimitReq(0, slEqual, dbtest::rRoom, NewPLimit(0, "P"), nullptr, nullptr));
    return sub;
  }
};

TEST_F(DopReq, TheTableDescriptorDecidesWhetherTheRequestStays) {
  Owned<tRootReq> root;
  TDopReqHandler* h = Handler(root);
  h->SetpSub(db.Rooms());
  h->SetDopReq(RoomsOnP());
  // A watched reference is asked instead of the pointer itself, because after the switch to
  // another descriptor the old pointer would dangle and could not be tested.
  Owned<TSafeRef> watch(new TSafeRef(h->GetDopReq()));
  h->SetpSub(db.Rooms());
  EXPECT_TRUE(watch->Assigned()) << "the same descriptor keeps the request";
  EXPECT_EQ(GetDopRequest(h->Req), h);
  h->SetpSub(db.Blocks());
  EXPECT_FALSE(watch->Assigned()) << "another descriptor frees it";
  EXPECT_EQ(h->GetDopReq(), nullptr);
}

TEST_F(DopReq, SetUpMarksTheUserRequestInvalid) {
  Owned<tRootReq> root;
  TDopReqHandler* h = Handler(root);
  // SetUp works out the validity, so it is called once without a descriptor and again after the
  // descriptor and the request are given; the second call clears the mark left by the first.
  h->Req->SetUp();
  EXPECT_TRUE(h->Req->Invalid()) << "no table descriptor";
  h->SetpSub(db.Rooms());
  h->SetDopReq(RoomsOnP());
  h->Req->SetUp();
  EXPECT_FALSE(h->Req->Invalid());
}

TEST_F(DopReq, ParameterQuestionsGoToTheLimits) {
  Owned<tRootReq> root;
  TDopReqHandler* h = Handler(root);
  h->SetpSub(db.Rooms());
  h->SetDopReq(RoomsOnP());
  {
    // The box answers Cancel and counts its questions. The condition inside the additional request
    // uses the parameter, so one question is asked and the refusal comes back through the user
    // request.
    ScriptedBox box(kMbResultCancel);
    EXPECT_FALSE(h->Req->CanChangeParam("P", nullptr, 0)) << "a limit refuses";
    EXPECT_EQ(box.asked, 1);
  }
  EXPECT_TRUE(h->Req->CanChangeParam("OTHER", nullptr, 0));
}

TEST_F(DopReq, CopiesCarryTheAdditionalRequestOrAreRefused) {
  Owned<tRootReq> root;
  TDopReqHandler* h = Handler(root);
  h->SetpSub(db.Rooms());
  h->SetDopReq(RoomsOnP());
  h->EditPart = 5;
  // A kind whose copy makes its own handler.
  InstallEventHandler(h->Req, kEvUserReqCopy, ProcToEventHandler([](void*, TComEvent& e) {
                        // Data holds the address of the new request's pointer, hence the
                        // dereference; constructing the handler is enough to attach it.
                        new TDopReqHandler(*static_cast<tUserReq**>(e.Data));
                      }));
  Owned<tUserReq> copy(h->Req->CopyInstance());
  ASSERT_NE(copy, nullptr);
  TDopReqHandler* c = GetDopRequest(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->EditPart, 5);
  EXPECT_EQ(c->pSub(), db.Rooms());
  ASSERT_NE(c->GetDopReq(), nullptr);
  EXPECT_NE(c->GetDopReq(), h->GetDopReq());

  Owned<tRootReq> bare;
  TDopReqHandler* plain = Handler(bare);
  EXPECT_EQ(plain->Req->CopyInstance(), nullptr) << "a copy without a handler of its own yields none";
}

TEST_F(DopReq, NewSelectRequest) {
  TSubSchema* guests = db.Guests();
  // Field constants count from 1 and the descriptor's positions from 0, so gAge - 1 here and
  // FieldNo() equal to gAge below mean the same field.
  ComPtr<IFieldSpec> age = guests->GetFieldSpec(dbtest::gAge - 1);
  Owned<tRootReq> root(new tRootReq(0, false, opAnd, guests));
  tRequest* node = NewSelectRequest(root.get(), slGreat, age.get(), "40", nullptr);
  auto* cond = dynamic_cast<tLimitReq*>(node);
  ASSERT_NE(cond, nullptr);
  EXPECT_EQ(root->pFirst(), node);
  EXPECT_EQ(cond->FieldNo(), dbtest::gAge);
  int16_t value = 0;
  std::memcpy(&value, cond->LoLimit()->GetValueAddr(), sizeof value);
  EXPECT_EQ(value, 40);

  EXPECT_THROW(NewSelectRequest(root.get(), slEqual, age.get(), "сорок", nullptr), EConvertError);
  // The specification outlives the field's removal from the table, and the builder must refuse it.
  // The field then goes back to its old position so that the numbering is right again.
  tpSubSchemaField* removed = guests->RemoveSubSchemaField(dbtest::gAge - 1);
  EXPECT_THROW(NewSelectRequest(root.get(), slEqual, age.get(), "40", NewTransInfo(2)), ESContractViolated);
  guests->InsertField(dbtest::gAge - 1, removed);
  // Neither failed call left a condition behind.
  EXPECT_EQ(root->Items().size(), 1u);
}

}  // namespace
