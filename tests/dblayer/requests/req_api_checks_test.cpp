// The access-category request and the changer's uniqueness check with a
// request supplied by the hook, over real engine tables.
#include "dblayer/requests/req_api_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "dblayer/records/access_category.h"
#include "dblayer/requests/access_category_select.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/error_text.h"

namespace {

using namespace dbtest;

// SUITES: NO (main), КатгДоступ (integer, key); suites 1 .. 10 of
// categories n mod 4.
TSchemaDef* MakeSuites(const std::string& folder) {
  TSchemaDef* d = NewHotelSchema(folder);
  tpSchemaField* no = AddSchemaField(d, new tpSchemaField(d), "NO", "", indLongInt, 11);
  tpSchemaField* category =
      AddSchemaField(d, new tpSchemaField(d), kAccessCategoryField, "", indInteger, 6);
  TSubSchema* suites = AddTable(d, "SUITES", "", kSubKindEngine);
  Use(suites, no, kSfMain | kSfUnique);
  Use(suites, category, kSfKey);
  return d;
}

TEST(AccessCategoryRequest, SelectsWhatTheCutSelects) {
  EngineDb e{MakeSuites};
  tTabSelect* t = e.Table("SUITES");
  for (int32_t n = 1; n <= 10; ++n) EngineDb::Add(t, {{"NO", n}, {kAccessCategoryField, n % 4}});
  // Both settings are globals, so the old values are kept for restoring at the end of the test.
  const int32_t level = UserAccessLevel, category = AccessCategory;
  UserAccessLevel = 1;
  AccessCategory = 1;
  TSubSchema* descr = e.db->Schema()->FindSubSchemaAddr("SUITES");
  Owned<tRootReq> root(CreateAccessCategoryRequest(e.db->Schema(), descr));
  ASSERT_EQ(root->Items().size(), 1u);
  Owned<tMAB> byRequest(GetReqResult(root.get(), true));  // the condition alone
  // The other route to the same records: a set obtained for the table, then narrowed in place by
  // the access category.
  Owned<tMAB> byCut(mdbapi::GetRecRelTable(descr));
  SelectByAccessCategory(byCut.get());
  // Of suites 1 to 10, category 0 has 4 and 8, and category 1 has 1, 5 and 9. The count comes
  // before the XOR, which overwrites this set, and it rules out two empty sets passing as equal.
  EXPECT_EQ(mdbapi::ItemNum(byRequest.get()), 5);  // categories 0 and 1
  // XOR leaves the records found in just one of the sets, so zero means that both routes chose the
  // same ones.
  mdbapi::LogicOper(opXor, byRequest.get(), byCut.get());
  EXPECT_EQ(mdbapi::ItemNum(byRequest.get()), 0) << "the same records";
  UserAccessLevel = level;
  AccessCategory = category;
}

// The hook asks for guests of the same name as the image's.
struct SameName {
  TSubSchema* guests;
  int calls = 0;
  // Static, with the object passed as self, so that it can be registered as a plain procedure. It
  // reads the name from the changer's image, which must therefore be filled before the check runs.
  static void Supply(void* self, TComEvent& event) {
    auto* hook = static_cast<SameName*>(self);
    auto& data = *static_cast<tEvent_Compaund*>(event.Data);
    ++hook->calls;
    tIARecord* image = data.Changer->Image()->Record();
    tRootReq* root = NewRootReq(hook->guests, rqAnd);
    NewRequest(root, slEqual, nullptr, gName,
               NewVLimit(0, indASCII, 20, image->GetFieldAddr(gName)), nullptr);
    root->SetUp();
    // The request is handed over through the event data and not freed here; the message becomes
    // the text of the error raised on a duplicate.
    data.Request = root;
    data.Message = "Гость с такой фамилией уже есть";
    data.Flags = 1;
    event.Handled = true;
  }
};

class Uniqueness : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t i = 1; i <= 2; ++i) {
      db.Add("GUESTS", [&](tIARecord* r) {
        r->SetAsIntegerByNumber(gGuest, i);
        RequestDb::PutText(r, gName, "Гость" + std::to_string(i));
      });
    }
    hook_.guests = db.Guests();
    // Installed after the two guests are stored, so hook_.calls counts only the changes made by
    // the tests.
    InstallEventHandler(GetAppEventList(), kEvAppGetCompaund, Handler());
    changer_.reset(static_cast<tChanger*>(CreateChanger(db.e.Table("GUESTS"))));
    changer_->Rights = 7;
  }
  void TearDown() override {
    changer_.reset();
    // The application's event list outlives the fixture, and the handler points at hook_, so it
    // has to be removed before the fixture is destroyed. Handler() builds the same pair of object
    // and procedure for both calls.
    RemoveEventHandler(GetAppEventList(), kEvAppGetCompaund, Handler());
  }
  TComEventHandler Handler() { return ProcToEventHandler(&hook_, &SameName::Supply); }
  // The image is filled between start and finish, so the uniqueness check made on finishing sees
  // the new name.
  void Add(int32_t id, const std::string& name) {
    changer_->SetParams(0);
    changer_->Start_Change_Rec(kOpAdd);
    tIARecord* image = changer_->Image()->Record();
    image->SetAsIntegerByNumber(gGuest, id);
    RequestDb::PutText(image, gName, name);
    changer_->Finish_Change_Rec(kOpAdd);
  }
  int32_t Guests() { return db.e.Handler("GUESTS")->DataCount(); }

  RequestDb db;
  SameName hook_;
  Owned<tChanger> changer_;
};

TEST_F(Uniqueness, ADuplicateRaisesTheHooksMessageUntilClear) {
  EXPECT_EQ(ErrorText<EError>([&] { Add(3, "Гость1"); }), "Гость с такой фамилией уже есть");
  EXPECT_EQ(Guests(), 2);
  EXPECT_EQ(changer_->ResultFlags, 1 | 2 | 4);
  ASSERT_NE(changer_->CompaundData(), nullptr);
  EXPECT_EQ(mdbapi::ItemNum(static_cast<tMAB*>(changer_->CompaundData()->Result)), 1);
  // Гость3 is unique, yet the changer keeps refusing with a different error type after the failed
  // attempt; only Clear makes it usable again.
  EXPECT_THROW(Add(3, "Гость3"), EChangerError);
  EXPECT_EQ(Guests(), 2);
  changer_->Clear();
  Add(3, "Гость3");  // an empty result passes
  EXPECT_EQ(Guests(), 3);
}

TEST_F(Uniqueness, PhysicalModeExcludesTheRecordItself) {
  Add(3, "Гость3");
  ASSERT_TRUE(changer_->GetState() & soaPhysical);
  // Nothing in the image is changed, so the request finds one record, the edited one, and that
  // must not count as a duplicate.
  changer_->Start_Change_Rec(kOpEdit);  // the stored name finds the record itself
  changer_->Finish_Change_Rec(kOpEdit);
  EXPECT_EQ(changer_->ErrorCode(), 0);
  // One call for the addition and one for the edit: the edit passed because its own record was
  // excluded, not because the check was skipped.
  EXPECT_EQ(hook_.calls, 2);
}

}  // namespace
