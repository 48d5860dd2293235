// The changer's uniqueness check around a hook's request; the search itself
// is replaced here (the request layer's own is tested with real requests).
#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/mem_record.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/support/error_text.h"

namespace {

// Stands for a search result. It carries no data, because the count travels beside it in
// tCompaundFound.
struct Found : TObject {
  KALO_CLASS(Found, TObject)
};

// The search and the request handler are plain functions that cannot reach the fixture, so a test
// steers them and reads back what they saw through this struct.
struct Hook {
  int32_t duplicates = 0;  // what the search finds; -1: no result
  int32_t excluded = -2;   // what the search was told to exclude
  int requests = 0;        // requests made and not yet freed
};
// Set in SetUp and cleared as the last step of TearDown. Request dereferences it when created and
// when destroyed, so no request may outlive the test.
Hook* gHook = nullptr;

struct Request : TObject {
  KALO_CLASS(Request, TObject)
 public:
  Request() { ++gHook->requests; }
  ~Request() override { --gHook->requests; }
};

tCompaundFound Search(TObject* request, int32_t exclude) {
  EXPECT_NE(dynamic_cast<Request*>(request), nullptr);
  gHook->excluded = exclude;
  // A negative count returns an empty result, which differs from a result with 0 duplicates: the
  // first fails the check, the second lets the record through.
  if (gHook->duplicates < 0) return {};
  return {new Found, gHook->duplicates};
}

void Supply(void*, TComEvent& event) {
  auto& data = *static_cast<tEvent_Compaund*>(event.Data);
  data.Request = new Request;
  data.Message = "Такой гость уже есть";
  data.Flags = 1;
  event.Handled = true;
}

class ChangerUnique : public ::testing::Test {
 protected:
  void SetUp() override {
    gHook = &hook_;
    saved_ = CompaundSearchProc;
    CompaundSearchProc = &Search;
    auto r = MakeOwned<tMemRecord>(0, "Гости", "GUESTS");
    r->AddField(indASCII, 20, "ФАМИЛИЯ", "", "");
    table_ = MakeOwned<dbtest::tMemTable>(r.release());
    changer_.reset(static_cast<tChanger*>(CreateChanger(table_.get())));
    changer_->Rights = 7;
    InstallEventHandler(GetAppEventList(), kEvAppGetCompaund, ProcToEventHandler(nullptr, &Supply));
  }
  void TearDown() override {
    RemoveEventHandler(GetAppEventList(), kEvAppGetCompaund, ProcToEventHandler(nullptr, &Supply));
    // The changer may still hold the request of its last finding. It is destroyed before the count
    // is checked and while gHook is still set, because ~Request writes through that pointer.
    changer_.reset();
    CompaundSearchProc = saved_;
    EXPECT_EQ(hook_.requests, 0) << "every request is freed";
    gHook = nullptr;
  }
  void Add() {
    changer_->SetParams(0);
    changer_->Start_Change_Rec(kOpAdd);
    changer_->Finish_Change_Rec(kOpAdd);
  }

  Hook hook_;
  TCompaundSearchProc saved_ = nullptr;
  Owned<dbtest::tMemTable> table_;
  Owned<tChanger> changer_;
};

TEST_F(ChangerUnique, DuplicatesRaiseTheHooksMessageUntilClear) {
  hook_.duplicates = 1;
  EXPECT_EQ(ErrorText<EError>([&] { Add(); }), "Такой гость уже есть");
  EXPECT_EQ(table_->Rows.size(), 0u);
  EXPECT_EQ(changer_->ErrorCode(), 1);
  EXPECT_EQ(changer_->ResultFlags, 1 | 2 | 4);
  ASSERT_NE(changer_->CompaundData(), nullptr);
  EXPECT_EQ(changer_->CompaundData()->Message, "Такой гость уже есть");
  EXPECT_EQ(hook_.requests, 1) << "the request stays with the finding";

  // The search would now find nothing, yet Add still throws: the earlier finding blocks the
  // changer until Clear drops it and frees its request.
  hook_.duplicates = 0;
  EXPECT_THROW(Add(), EChangerError);
  EXPECT_EQ(table_->Rows.size(), 0u);
  changer_->Clear();
  EXPECT_EQ(changer_->CompaundData(), nullptr);
  EXPECT_EQ(hook_.requests, 0);
  Add();
  EXPECT_EQ(table_->Rows.size(), 1u);
  EXPECT_EQ(hook_.excluded, -1) << "an add excludes no record";
}

TEST_F(ChangerUnique, PhysicalModeExcludesTheRecordItself) {
  Add();  // leaves the changer on physical record 1
  ASSERT_TRUE(changer_->GetState() & soaPhysical);
  changer_->Start_Change_Rec(kOpEdit);
  changer_->Finish_Change_Rec(kOpEdit);
  // The edit passes the number of the current physical record, 1, so the record does not count as
  // its own duplicate. The preceding add passed -1.
  EXPECT_EQ(hook_.excluded, 1);
}

TEST_F(ChangerUnique, NoResultFailsTheCheck) {
  hook_.duplicates = -1;
  EXPECT_THROW(Add(), EChangerError);
  // The code stays 0 here, while a found duplicate sets it to 1, so a caller can tell a failed
  // search from a real duplicate.
  EXPECT_EQ(changer_->ErrorCode(), 0);
  EXPECT_EQ(table_->Rows.size(), 0u);
}

}  // namespace
