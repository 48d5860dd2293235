// Property records of request nodes and limits, and the editors' texts.
#include "dblayer/requests/req_props.h"

#include <gtest/gtest.h>

#include <string>

#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/requests/limit_values.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/error_text.h"

namespace {

using namespace dbtest;

class ReqProps : public ::testing::Test {
 protected:
  RequestDb db;
};

TEST(ReqPropsNone, ReadingNoneDescribesNothing) {
  tReqProperty node = GetReqProperty(nullptr);
  // -1 sets no node apart from a node without a field, which reads 0, as the root does further
  // down.
  EXPECT_EQ(node.FieldNo, -1);
  EXPECT_EQ(node.Flags, 0);
  EXPECT_EQ(node.Table, nullptr);
  tLimProperty limit = GetLimProperty(nullptr);
  EXPECT_EQ(limit.Style, 0xFF);
  EXPECT_EQ(limit.Flags, 0x20);
  EXPECT_EQ(limit.Size, 0);
  EXPECT_EQ(limit.Value, nullptr);
}

TEST(ReqPropsLimits, RelativeDatesRoundTrip) {
  for (int16_t amount : {-3, 0, 2}) {
    Owned<tLimit> rel(NewRLimit(0, true, rpMonth, rpMonth, amount));
    tLimProperty prop = GetLimProperty(rel.get());
    EXPECT_EQ(prop.Style, lmRel);
    EXPECT_EQ(prop.OffsetKind, lmValue);
    EXPECT_EQ(prop.Offset, amount);
    EXPECT_EQ(prop.BaseKind, rlbtToday);
    EXPECT_TRUE(prop.FromStart);
    std::string before = rel->GetValueAsString();
    // The record carries the offset with its sign, while the limit keeps the amount and the
    // direction apart. Writing back what was read must therefore change neither.
    SetLimProperty(rel.get(), prop);
    EXPECT_EQ(GetLimProperty(rel.get()).Offset, amount);
    EXPECT_EQ(rel->GetValueAsString(), before);
    // Zero counts as backward: -3 and 0 give true, 2 gives false.
    EXPECT_EQ(static_cast<tRelLimit*>(rel.get())->Backward(), amount < 1);
  }
  // The base and the offset change kind through the record.
  Owned<tLimit> rel(NewRLimit(0, true, rpMonth, rpMonth, -3));
  tLimProperty prop = GetLimProperty(rel.get());
  prop.BaseKind = rlbtParam;
  prop.BaseParamName = "BASE";
  prop.OffsetKind = lmParam;
  prop.ParamName = "SHIFT";
  SetLimProperty(rel.get(), prop);
  tLimProperty back = GetLimProperty(rel.get());
  EXPECT_EQ(back.BaseKind, rlbtParam);
  EXPECT_EQ(back.BaseParamName, "BASE");
  EXPECT_EQ(back.OffsetKind, lmParam);
  EXPECT_EQ(back.ParamName, "SHIFT");
  EXPECT_EQ(back.Offset, -1);
}

TEST_F(ReqProps, WritesKeepTheFieldAndTheAccessLevel) {
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  auto* cond = static_cast<tLimitReq*>(
      NewRequest(root.get(), slEqual, nullptr, gAge, IntLimit(30), nullptr));
  SetReqRPL(cond, 7);
  tReqProperty prop = GetReqProperty(cond);
  EXPECT_EQ(prop.FieldNo, gAge);
  EXPECT_EQ(prop.FieldType, indInteger);
  EXPECT_EQ(prop.Root, root.get());
  EXPECT_EQ(prop.Parent, root.get());
  EXPECT_EQ(prop.Flags >> 8, 7);

  // A new high limit frees the old one and is marked high; the field, the
  // low bits of the flags and the RPL stay.
  cond->SetLimitOp(slBetween);
  cond->SetHiLimit(IntLimit(40));
  prop = GetReqProperty(cond);
  prop.FieldNo = gName;
  // The high byte of the written flags does reach the node, whose level goes from 7 to 3; the bit
  // rqfInvalid is not taken over, and the node stays valid.
  prop.Flags = 0x0300 | rqfInvalid;
  // The node takes over this very object, not a copy, so the test does not free it and the
  // pointers are compared below.
  prop.HiLimit = IntLimit(50);
  prop.LimitOp = slBetween;
  SetReqProperty(cond, prop);
  EXPECT_EQ(cond->FieldNo(), gAge);
  EXPECT_EQ(cond->HiLimit(), prop.HiLimit);
  EXPECT_TRUE(cond->HiLimit()->HasFlag(lfHigh));
  EXPECT_EQ(cond->Flags() >> 8, 3);
  EXPECT_FALSE(cond->Invalid());

  // A path of a single step is no path; the field stays.
  prop = GetReqProperty(cond);
  // Entries stand for tables, not joins, so a single one names the starting table and leads
  // nowhere.
  prop.TransInfo = NewTransInfo(1);
  prop.TransInfo->Items[0].Table = db.Guests();
  SetReqProperty(cond, prop);
  EXPECT_EQ(cond->TransInfo(), nullptr);
  EXPECT_EQ(cond->FieldNo(), gAge);

  tReqProperty rootProp = GetReqProperty(root.get());
  EXPECT_EQ(rootProp.FirstChild, cond);
  EXPECT_EQ(rootProp.FieldNo, 0);
  // The one value rqNotOr is split in the node into a negation and the operation opOr; the table
  // stays as it was.
  rootProp.LogicOp = rqNotOr;
  SetReqProperty(root.get(), rootProp);
  EXPECT_TRUE(root->Compl());
  EXPECT_EQ(root->lOper(), opOr);
  EXPECT_EQ(root->Table(), db.Guests());
}

TEST_F(ReqProps, ParameterRecordsOfNodesWithoutRoot) {
  Owned<tLogicReq> loose(NewLogicReq(nullptr, nullptr, rqAnd));
  tReqProperty prop = GetReqProperty(loose.get());
  // release() gives the record to the call. SetReqProperty takes prop by reference and clears the
  // pointer, so no reference to the freed record is left in it.
  prop.ParamRec = MakeOwned<tMemRecord>(0, "", "").release();
  SetReqProperty(loose.get(), prop);  // the record is the call's: freed
  EXPECT_EQ(prop.ParamRec, nullptr);
}

TEST_F(ReqProps, TextsForTheEditors) {
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  // Texts of records are OEM; the editors show them converted.
  std::string text(20, '\0');
  std::string oem = os::AnsiToOem("~Ив~ан~ов~");
  text.replace(0, oem.size(), oem);
  NewRequest(root.get(), slEqual, nullptr, gName, NewVLimit(0, indASCII, 20, text.data()), nullptr);
  root->SetUp();
  std::string drawn;
  DrawReq(root->Items().front(), true, drawn);
  // The tildes in the stored name do not appear in the drawn text. The literal is split after \x02
  // because a hex escape takes in all hex digits that follow, and \x021 would be one character.
  EXPECT_EQ(drawn,
            "  \x02"
            "1\x01поле\x01NAME\x01равно\x01значению\x01'Иванов'\x03");
  std::string name;
  reqSubName(root.get(), name);
  EXPECT_EQ(name, "GUESTS");
  reqSubName(nullptr, name);
  EXPECT_EQ(name, "");
  EXPECT_EQ(ErrorText<EError>([&] { GetReadyForEdit(root->Items().front()); }),
            "GetReadyForEdit: Некорректный тип запроса - \"tLimitReq\".");
}

}  // namespace
