// One-shot calls on a dataset's next open: once only, at once for an open
// dataset, never after the routine's object is gone.
#include "uiframework/shell/call_on_event.h"

#include <gtest/gtest.h>

#include "tests/support/guests_dataset.h"

namespace {

class Counter : public TSBaseClass {
  KALO_CLASS(Counter, TSBaseClass)
 public:
  int calls = 0;
  void Call() { ++calls; }
};

TEST(CallWhenDataSetActive, CallsOnceAfterTheNextOpenOrAtOnce) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  Owned<Counter> counter(new Counter);
  const TObjectProc call = TObjectProc::Bind<&Counter::Call>(counter.get());
  CallWhenDataSetActive(ds.get(), call);
  EXPECT_EQ(counter->calls, 1) << "open: at once";

  ds->Close();
  CallWhenDataSetActive(ds.get(), call);
  EXPECT_EQ(counter->calls, 1);
  ds->Open();
  EXPECT_EQ(counter->calls, 2);
  ds->Close();
  ds->Open();
  EXPECT_EQ(counter->calls, 2) << "once only";

  // The routine's object freed first: no call, and nothing left behind.
  ds->Close();
  auto* gone = new Counter;
  CallWhenDataSetActive(ds.get(), TObjectProc::Bind<&Counter::Call>(gone));
  gone->Free();
  ds->Open();

  // The dataset freed first takes the one-shot with it.
  ds->Close();
  CallWhenDataSetActive(ds.get(), call);
  ds.reset();
  EXPECT_EQ(counter->calls, 2);
}

}  // namespace
