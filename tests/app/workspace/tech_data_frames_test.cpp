// The technical data of a registration card get the registration's lock
// frame, and a foreign guest's also the registration check after it, once
// the rest of the chain has run; other cards get nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/records/registration_lock_frame.h"
#include "app/workspace/workspace_attach.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/table_rows.h"
#include "uiframework/forms/cards/tech_data_frame.h"

namespace {

constexpr char kRegistryFrame[] = "{07715E49-B875-40E6-ADAA-2BAF30A6059F}";

using Names = std::vector<std::string>;

class TechDataFrames : public GuestCardTest {
 protected:
  TechDataFrames() : GuestCardTest(DescribeLockTables) {}
};

TEST_F(TechDataFrames, ARegistrationCardGetsItsLockFrameThenItsCheck) {
  EXPECT_EQ(TechDataFrameSlots("REG_RF"), Names{"AddRegistrationLockFrame"});
  EXPECT_EQ(TechDataFrameSlots("PERSON"), Names{});

  testsupport::AddRow(Connection(), "REGISTRY", {{"КодРегистр", 1}});
  GuestCard card = OpenCard("REGISTRY", kRegistryFrame, ROW_MODIFY);
  Names calls;
  // The rest of the chain, and the check frame, which is not built here.
  static Names* log = nullptr;
  log = &calls;
  const TComEventHandler restHandler =
      ProcToEventHandler([](void*, TComEvent&) { log->push_back("rest"); });
  RegisterEventSlot("AddRegistrationCheckFrame", [&](TComEvent& Event) {
    auto* data = static_cast<TEvent_AddRegistrationLockFrame*>(Event.Data);
    EXPECT_EQ(data->Form, card.form.get());
    EXPECT_NE(data->Form->FindComponent("Frame_RegistrationLock"), nullptr)
        << "the lock frame comes first";
    calls.push_back("check");
  });
  InstallAppEventHandler(kEvPrepareTechDataFrame, restHandler);
  InstallAppEventHandler(kEvPrepareTechDataFrame, ProcToEventHandler(&hnd_PrepareTechDataFrame));

  TEvent_PrepareTechDataFrame data{card.form.get(), card.form->WorkSpace};
  SendEvent(GetAppEventList(), kEvPrepareTechDataFrame, &data);

  RemoveAppEventHandler(kEvPrepareTechDataFrame, ProcToEventHandler(&hnd_PrepareTechDataFrame));
  RemoveAppEventHandler(kEvPrepareTechDataFrame, restHandler);
  UnregisterEventSlot("AddRegistrationCheckFrame");
  EXPECT_EQ(calls, (Names{"rest", "check"}));
  auto* frame = As<TControl>(card.form->FindComponent("Frame_RegistrationLock"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Parent(), card.form->WorkSpace);
}

}  // namespace
