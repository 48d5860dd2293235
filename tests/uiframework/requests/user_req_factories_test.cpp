// User requests of the four kinds stored through their factories into a
// request file and read back against the engine tables of the request
// database: the settings come back, what a kind lacks is not stored, and a
// damaged comparison is refused with the stream's error.
#include "uiframework/requests/user_req_factories.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dblayer/records/mem_record.h"
#include "dblayer/requests/dop_req.h"
#include "dblayer/requests/dow_req.h"
#include "dblayer/requests/grproj_req.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/record_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/techinfo_req.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/components/factory.h"
#include "platform/classes/class_errors.h"
#include "platform/classes/memory_stream.h"
#include "tests/dblayer/requests/kind_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/request_storage.h"

namespace {

using namespace dbtest;

// The value is encoded into two bytes, the form in which DateOf decodes it again, so a test can
// compare plain numbers such as 100 and 200.
tLimit* DateLimit(uint16_t v, uint16_t flags = 0) {
  char b[2];
  EncodeFixed16(b, v);
  return NewVLimit(flags, indDate, 0, b);
}

// A null limit gives 0. The tests store 100 and 200, so a bound lost on the way fails its
// comparison instead of being dereferenced.
uint16_t DateOf(tLimit* limit) {
  return limit != nullptr ? DecodeFixed16(static_cast<const char*>(limit->Value())) : 0;
}

// Fixture for the whole round trip: Member builds a root with one user request, Stored passes its
// factory tree through a file, FactoryOf reaches the member's factory for checking or altering,
// and Recover turns the tree into a request again, of which First returns the member.
class UserReqFactories : public kindtest::KindDb {
 protected:
  // The factory classes are registered before any test reads a component stream. The group-match
  // kind is registered for each test and taken out again in TearDown.
  void SetUp() override {
    RegisterRequestFactoryClasses();
    RegisterGrProjKind();
  }
  void TearDown() override { UnRegisterGrProjKind(); }

  // A user request of `kind` as the only member of a root over GUESTS
  // whose parameter record holds the long field ДЕНЬНЕДЕЛИ.
  tUserReq* Member(Owned<tRootReq>& root, const char* kind) {
    // The caller's root is replaced first, because the new request is inserted into it. The
    // returned pointer is a plain one, so the caller has to keep that root while using it.
    root = Root(opAnd, {{"ДЕНЬНЕДЕЛИ", 3, true}});
    auto* req = new tUserReq(0, kind);
    root->InsertBefore(req, nullptr);
    return req;
  }
  // The factory tree of `root` as it comes back from a request file.
  Owned<tRootReqFactory> Stored(tRootReq* root) {
    Owned<TComponent> tree(factory::CreateFactoryByObject(root, nullptr, ""));
    // Written and read under the same resource name, so the tests look at what the file gave back
    // and not at the tree built in memory.
    SaveComponentToResFile(tree.get(), file, "R");
    return Owned<tRootReqFactory>(
        As<tRootReqFactory>(LoadComponentFromResFile(nullptr, file, "R")));
  }
  // Takes the first item of the stored root's request list. That is enough here because each test
  // puts a single request under the root.
  static TUserReqFactory* FactoryOf(tRootReqFactory* root) {
    return As<TUserReqFactory>(As<TReqOwnerComponent>(root->Child("ReqList"))->Child("Item1"));
  }
  // Not strict: mismatches are gathered in the stored factory's MismatchList and the request is
  // still built. The test with the missing table depends on this.
  Owned<tRootReq> Recover(tRootReqFactory* stored) {
    return Owned<tRootReq>(RecoverRequest(stored, &connection, false));
  }
  static tUserReq* First(tRootReq* root) { return dynamic_cast<tUserReq*>(root->pFirst()); }

  // Members are initialised in the order of declaration: the connection needs the base class's db,
  // and the file name needs dir.
  TDBSelectConnection connection{db.e.db};
  TempDir dir;
  std::string file = dir.path() + "/USER.WRQ";
};

TEST_F(UserReqFactories, DayOfWeekWithOnlyALowBoundAndALongParameterName) {
  Owned<tRootReq> root;
  auto* hnd = new tDOWRequestHnd(Member(root, kDOWKindId));
  hnd->Oper = slGreatEqual;
  hnd->DateField = gArrival;
  // Only the low bound is set. HighLimit stays null, which is what the checks on the missing child
  // and on the recovered request rely on.
  hnd->LowLimit = std::make_unique<tDOWLimit>(tDOWLimit{lmParam, 0, "ДЕНЬНЕДЕЛИ", "День"});
  Owned<tRootReqFactory> stored = Stored(root.get());
  auto* f = As<tDOWReqFactory>(FactoryOf(stored.get()));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->FldName(), "ПРИБ");
  EXPECT_NE(f->Child("LowLimit"), nullptr);
  EXPECT_EQ(f->Child("HighLimit"), nullptr) << "a bound the request lacks is not stored";
  // A name written by another program is cut to the bound's ten characters.
  As<tDOWLimitInfo>(f->Child("LowLimit"))->SetParamName("ДЕНЬНЕДЕЛИ и ещё");

  Owned<tRootReq> back = Recover(stored.get());
  tDOWRequestHnd* read = GetDOWRequestHnd(First(back.get()));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Oper, slGreatEqual);
  EXPECT_EQ(read->DateField, gArrival);
  ASSERT_NE(read->LowLimit, nullptr);
  EXPECT_EQ(read->LowLimit->Style, lmParam);
  // The altered name has 16 characters; the first ten are exactly ДЕНЬНЕДЕЛИ, the parameter of the
  // root's record, and the cut leaves no notice.
  EXPECT_EQ(read->LowLimit->ParamName, "ДЕНЬНЕДЕЛИ");
  EXPECT_EQ(read->LowLimit->ParamLongName, "День");
  EXPECT_EQ(read->HighLimit, nullptr);
  EXPECT_TRUE(stored->MismatchList().empty());
}

TEST_F(UserReqFactories, GroupMatchKeepsItsPairsAndItsAdditionalRequest) {
  // Rooms 1 to 6 with floors 1 + i % 2: the odd rooms are on floor 1, and rooms 2, 4 and 6 on
  // floor 2.
  db.AddMany("ROOMS", 6, [](int i, tIARecord* r) {
    const int32_t room = i + 1;
    const int16_t floor = static_cast<int16_t>(1 + i % 2);
    RequestDb::Put(r, rRoom, &room);
    RequestDb::Put(r, rFloor, &floor);
  });
  db.AddMany("GUESTS", 12, [](int i, tIARecord* r) {
    const int32_t id = i + 1;
    const int32_t room = 1 + i % 9;  // rooms 7 to 9 do not exist
    RequestDb::Put(r, gGuest, &id);
    RequestDb::Put(r, gRoom, &room);
  });
  auto root = Root(opAnd);
  tReqLimit* secondFloor = NewReqLimit(db.Rooms(), nullptr, rqAnd);
  secondFloor->Insert(new tLimitReq(0, slEqual, rFloor, Int(2), nullptr, nullptr));
  CreateMutliFieldTransferReq(root.get(), db.e.db->Schema(), "GUESTS", "ROOMS",
                              {FieldPair("НОМЕР", "НОМЕР")}, secondFloor);
  const kindtest::Set expected = Run(root.get());
  // Guests 1 to 9 have the rooms of their own numbers, guests 10 to 12 rooms 1 to 3. On the second
  // floor that leaves guests 2, 4 and 6, and guest 11, whose i = 10 gives room 2.
  EXPECT_EQ(expected, (kindtest::Set{2, 4, 6, 11}));

  Owned<tRootReqFactory> stored = Stored(root.get());
  auto* f = As<TGrProjReqFactory>(FactoryOf(stored.get()));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->SrcName(), "GUESTS");
  EXPECT_EQ(f->DstName(), "ROOMS");
  auto* dop = As<TDopReqFactory>(f->Child("DopReqFactory"));
  ASSERT_NE(dop, nullptr);
  EXPECT_EQ(dop->Table(), "ROOMS");
  EXPECT_EQ(dop->ReqIndex(), 5);

  Owned<tRootReq> back = Recover(stored.get());
  EXPECT_TRUE(stored->MismatchList().empty());
  tGrProjRequest* read = GetGrProjRequest(First(back.get()));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->SrcList.Fields, std::vector<int16_t>{gRoom});
  EXPECT_EQ(read->DstList.Fields, std::vector<int16_t>{rRoom});
  EXPECT_EQ(read->Dop->pSub(), db.Rooms());
  // Running the recovered request over the same rows checks that it selects alike, beyond having
  // equal settings.
  EXPECT_EQ(Run(back.get()), expected);
}

TEST_F(UserReqFactories, GroupMatchWithEmptyListsAndAMissingTable) {
  Owned<tRootReq> root;
  auto* hnd = new tGrProjRequest(Member(root, kGrProjKindId));
  // Both lists name a table but hold no fields; a list without fields must leave no child in the
  // factory.
  hnd->SrcList = {db.Guests(), {}};
  hnd->DstList = {db.Rooms(), {}};
  hnd->Dop->SetpSub(db.Rooms());
  Owned<tRootReqFactory> stored = Stored(root.get());
  auto* f = As<TGrProjReqFactory>(FactoryOf(stored.get()));
  EXPECT_EQ(f->Child("SrcList"), nullptr);
  EXPECT_EQ(f->Child("DstList"), nullptr);
  // The name is changed only after the storing, so the failed lookup happens during recovery.
  f->SetDstName("NOSUCH");

  Owned<tRootReq> back = Recover(stored.get());
  const std::vector<std::string>& notices = stored->MismatchList();
  EXPECT_NE(std::find(notices.begin(), notices.end(), "Не найден описатель таблицы \"NOSUCH\"."),
            notices.end());
  tGrProjRequest* read = GetGrProjRequest(First(back.get()));
  ASSERT_NE(read, nullptr) << "the request is built without that table";
  EXPECT_EQ(read->DstList.Sub, nullptr);
  EXPECT_TRUE(read->DstList.Fields.empty());
}

TEST_F(UserReqFactories, TechnicalInformationWithoutTimeLimits) {
  Owned<tRootReq> root;
  auto* hnd = new tTechInfoRequestHnd(Member(root, kTechInfoKindId));
  hnd->Condition = slInRange;
  hnd->Kinds = tisfOf(tisfReceipt) | tisfOf(tisfEntry);
  tTechInfoRequestHnd::Replace(hnd->LowDate, DateLimit(100));
  tTechInfoRequestHnd::Replace(hnd->HighDate, DateLimit(200, lfHigh));
  Owned<tRootReqFactory> stored = Stored(root.get());
  auto* f = As<tTechInfoRequest>(FactoryOf(stored.get()));
  ASSERT_NE(f, nullptr);
  std::vector<std::string> children;
  for (int i = 0; i < f->ComponentCount(); ++i) children.push_back(f->Components(i)->Name());
  // Comparing the whole list of children also proves that nothing was stored for the time limits,
  // which were never set.
  EXPECT_EQ(children, (std::vector<std::string>{"LowDateLimit", "HighDateLimit"}));

  Owned<tRootReq> back = Recover(stored.get());
  tTechInfoRequestHnd* read = GetTechInfoRequest(First(back.get()));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Condition, slInRange);
  EXPECT_EQ(read->Kinds, tisfOf(tisfReceipt) | tisfOf(tisfEntry));
  EXPECT_EQ(DateOf(read->LowDate), 100);
  EXPECT_EQ(DateOf(read->HighDate), 200);
}

class FieldComparison : public UserReqFactories {
 protected:
  // A comparison of NAME with ОСК, with a difference that text values do
  // not use.
  Owned<tRootReq> TextComparison() {
    Owned<tRootReq> root;
    auto* hnd = new tRecordRequestHnd(Member(root, kRecordKindId));
    hnd->Operation = tRecordRequestHnd::opGe;
    hnd->CompareType = tcText;
    // Nonzero on purpose: the zeros expected later could not otherwise show that text comparisons
    // drop the difference.
    hnd->vYears = 5;
    hnd->vTime = 60;
    // NAME becomes operand 1 and ОСК operand 2, each by a one-step path that stays in GUESTS.
    // Operand 3 is left unset.
    for (int16_t n : {gName, gOSK}) {
      PTransferInfo path = NewTransInfo(1);
      path->Items[0] = tTransferEntry{db.Guests(), -1, n};
      hnd->SetOperand(n == gName ? 1 : 2, path);
    }
    hnd->ParamName[2] = "ПОРОГ";
    hnd->ParamType[2] = tRecordRequestHnd::ptGlobal;
    return root;
  }
};

TEST_F(FieldComparison, TextValuesStoreAnEmptyDifferenceAndOperandsComeBack) {
  Owned<tRootReq> root = TextComparison();
  Owned<tRootReqFactory> stored = Stored(root.get());
  TMemoryStream xml;
  SaveRequestFactoryToXML(stored.get(), xml);
  const std::string text(xml.Memory(), static_cast<size_t>(xml.Size()));
  // Each fragment is searched for separately, so their order in the XML is not checked.
  for (const char* line : {R"(<object name="Difference" class="tDiffInfo">)",
                           R"(name="What" type="identifier" value="tcNone")",
                           R"(name="vYears" type="shortint" value="0")",
                           R"(name="vTime" type="shortint" value="0")"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }

  Owned<tRootReq> back = Recover(stored.get());
  tRecordRequestHnd* read = GetRecRequest(First(back.get()));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Operation, tRecordRequestHnd::opGe);
  EXPECT_EQ(read->CompareType, tcText);
  EXPECT_EQ(read->vYears, 0);
  // The request that was stored is still alive in root and serves as the pattern for the operands'
  // lengths and fields.
  tRecordRequestHnd* written = GetRecRequest(First(root.get()));
  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(read->OperandType(n), indASCII);
    EXPECT_EQ(read->OperandLen(n), written->OperandLen(n));
    EXPECT_EQ(read->Operand(n)->Items.back().DstField, written->Operand(n)->Items.back().DstField);
  }
  EXPECT_EQ(read->Operand(3), nullptr);
  EXPECT_EQ(read->ParamName[2], "ПОРОГ");
  EXPECT_EQ(read->ParamType[2], tRecordRequestHnd::ptGlobal);
}

TEST_F(FieldComparison, ThreeStoredOperandsAreAFormatError) {
  Owned<tRootReq> root = TextComparison();
  Owned<tRootReqFactory> stored = Stored(root.get());
  auto* params = As<TReqOwnerComponent>(FactoryOf(stored.get())->Child("DiffParams"));
  // Item4 is removed after the storing, so DiffParams comes to recovery one item short.
  FreeObject(params->Child("Item4"));
  // This error is thrown although Recover is not strict: a wrong number of operands is not reduced
  // to a notice.
  EXPECT_EQ(ErrorText<EReadError>([&] { Recover(stored.get()); }), _SInvalidStreamFormat);
}

}  // namespace
