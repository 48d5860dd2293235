/*
 * Covers the record controller that each dataset gets on request: counted validation locks, preset
 * values for new records, enabled and required fields, early posting and refreshing after a
 * commit. Most tests open a small guests dataset, install handlers on the dataset, the controller
 * or the application, and then move, append, post or cancel to see what the controller does by
 * itself. Application handlers are global and point to local objects, so tests remove them before
 * they end. Presets run through many of the tests; their values are given by position as field,
 * value, kind, strict and forced.
 */
#include "uiframework/input/record_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/sys/message_box.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_items.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/db_test_connection.h"
#include "tests/support/error_text.h"
#include "tests/support/guests_dataset.h"
#include "tests/support/requery_dataset.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/input/fields_changed.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/tarq_utils.h"

namespace {

// The handler's first argument is the address of the counter, so the int has to live as long as
// events may arrive.
void Count(void* count, TComEvent&) { ++*static_cast<int*>(count); }

// Data is cast without a check, so this fits kEvDataEvent alone.
void CountLayout(void* count, TComEvent& event) {
  if (static_cast<TEvent_DataSet_DataEvent*>(event.Data)->Event == deLayoutChange)
    ++*static_cast<int*>(count);
}

// Counts layout notices of a dataset while it lives.
struct LayoutCounter {
  explicit LayoutCounter(TDataSet* DataSet) : ds(DataSet) {
    // The address of count is registered, and the removal has to name the same one; a moved or
    // copied counter would break both.
    InstallEventHandler(ds, kEvDataEvent, ProcToEventHandler(&count, &CountLayout));
  }
  ~LayoutCounter() {
    RemoveEventHandler(ds, kEvDataEvent, ProcToEventHandler(&count, &CountLayout));
  }
  TDataSet* ds;
  int count = 0;
};

// Presets that a handler of the dataset adds, in this order.
struct PresetSource {
  PresetSource(TDataSet* DataSet, TFieldPresets Presets)
      : ds(DataSet), presets(std::move(Presets)) {
    InstallEventHandler(ds, kEvCollectPresets, ProcToEventHandler(this, &Add));
  }
  ~PresetSource() { RemoveEventHandler(ds, kEvCollectPresets, ProcToEventHandler(this, &Add)); }
  static void Add(void* self, TComEvent& event) {
    auto* data = static_cast<TEvent_CollectPresets*>(event.Data);
    const TFieldPresets& mine = static_cast<PresetSource*>(self)->presets;
    // Added at the end, behind whatever earlier handlers collected. The order matters, since among
    // equals the first preset wins.
    data->Presets->insert(data->Presets->end(), mine.begin(), mine.end());
  }
  TDataSet* ds;
  TFieldPresets presets;
};

TEST(RecordController, OnePerDatasetWithCountedValidation) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  EXPECT_EQ(GetRecordController(ds.get()), controller);
  int validations = 0, fieldChecks = 0;
  InstallEventHandler(controller, kEvValidateRecord, ProcToEventHandler(&validations, &Count));
  InstallEventHandler(controller, kEvValidateField, ProcToEventHandler(&fieldChecks, &Count));
  controller->DisableValidation();
  controller->DisableValidation();
  // Sends no event while the locks are held; the counter is still at 0 afterwards.
  controller->ValidateRecord();
  controller->EnableValidation();
  ds->Edit();
  ds->Post();  // still locked once: no record check
  controller->ValidateField(ds->FieldByName("Name"), false, nullptr);
  // One release out of two leaves validation off for the direct call, the post and the field check
  // alike.
  EXPECT_EQ(validations + fieldChecks, 0);
  controller->EnableValidation();
  ds->Edit();
  ds->Post();  // validates before the post
  controller->ValidateField(ds->FieldByName("Name"), false, nullptr);
  EXPECT_EQ(validations, 1);
  EXPECT_EQ(fieldChecks, 1);
  // The locks are balanced by now, so one more release is a broken contract and not a silent step
  // below zero.
  EXPECT_THROW(controller->EnableValidation(), ESContractViolated);
  EXPECT_EQ(ExtractDataSet(ds.get()), ds.get());
}

void RememberController(void* seen, TComEvent& event) {
  static_cast<std::vector<TDataSetRecordController*>*>(seen)->push_back(
      static_cast<TEvent_RecordController*>(event.Data)->Controller);
}

TEST(RecordController, ApplicationPreparesEachControllerOnceAtFirstOpen) {
  std::vector<TDataSetRecordController*> seen;
  TComEventHandler remember = ProcToEventHandler(&seen, &RememberController);
  InstallAppEventHandler(kEvPrepareRecordController, remember);
  Owned<TArrayDataSet> open = GuestsDataSet();
  TDataSetRecordController* first = GetRecordController(open.get());
  ASSERT_EQ(seen.size(), 1u);  // at once: the dataset is open
  EXPECT_EQ(seen[0], first);
  // Reopening does not announce the controller again: the list keeps its one entry.
  open->Close();
  open->Open();
  EXPECT_EQ(seen.size(), 1u);
  auto closed = MakeOwned<TArrayDataSet>();
  closed->FieldDefs()->Add("ID", ftInteger);
  // The dataset is still closed, so the announcement waits; it comes with the Open below.
  TDataSetRecordController* second = GetRecordController(closed.get());
  EXPECT_EQ(seen.size(), 1u);
  closed->Open();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], second);
  // The handler is known to the whole application and writes to a local vector, so it must go
  // before the test returns.
  RemoveAppEventHandler(kEvPrepareRecordController, remember);
}

TEST(RecordController, EffectivePresetIsTheFirstFirmOneElseTheFirstCollected) {
  struct Case {
    TFieldPresets collected;
    const char* value;
  };
  // Fixed and constrained presets are the firm ones. In the first case the firm "2" beats the
  // earlier "1"; in the second both are firm and the earlier wins; in the third neither is, so the
  // first collected counts. The last pair agrees on the value, so its strict preset has nothing to
  // object to.
  const std::vector<Case> cases = {
      {{{"Room", Variant("1"), fpkNonFixed}, {"Room", Variant("2"), fpkFixed}}, "2"},
      {{{"Room", Variant("1"), fpkConstrained}, {"Room", Variant("2"), fpkFixed}}, "1"},
      {{{"Room", Variant("1"), fpkNonFixed}, {"Room", Variant("2"), fpkDefault}}, "1"},
      {{{"Room", Variant("1"), fpkDefault}, {"Room", Variant("1"), fpkNonFixed, true}}, "1"},
  };
  for (const Case& c : cases) {
    Owned<TArrayDataSet> ds = GuestsDataSet();
    PresetSource source(ds.get(), c.collected);
    TFieldPresets presets = GetRecordController(ds.get())->GetPresets(true);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(VarToStr(presets[0].Value), c.value);
    // The appended record has to receive the same value that GetPresets reported.
    ds->Append();
    EXPECT_EQ(ds->FieldByName("Room")->AsString(), c.value);
  }
}

TEST(RecordController, OwnPresetsComeAfterTheDatasetsAndReplaceByField) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  controller->AddPreset({"Room", Variant("101"), fpkDefault});
  controller->AddPreset({"Name", Variant("Вера"), fpkConstrained});
  controller->AddPreset({"Room", Variant("102"), fpkNonFixed});  // replaces the first
  controller->AddPreset({"Missing", Variant("x"), fpkFixed});    // skipped everywhere
  PresetSource source(ds.get(), {{"Room", Variant("103"), fpkNonFixed}});
  TFieldPresets presets = controller->GetPresets(true);
  // Three fields are named, Room, Name and Missing, and each gives one entry; the 102 of the
  // controller loses to the dataset's 103. In the result Room stands behind Name, although it was
  // collected first.
  ASSERT_EQ(presets.size(), 3u);
  EXPECT_EQ(presets[1].FieldName, "Name");
  EXPECT_EQ(VarToStr(presets[2].Value), "103");  // the dataset's come first
  ds->Append();
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Вера");
  EXPECT_FALSE(GetFieldEnabled(ds->FieldByName("Name")));
  // A constrained preset disables the field for the user, but code can still write to it. Applying
  // the presets of that kind again brings the value back.
  ds->FieldByName("Name")->SetAsString("Глеб");
  controller->ApplyPresets(PresetKindBit(fpkConstrained));
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Вера");
  ds->Cancel();
  controller->RemovePreset("Name");
  // The text cannot become an integer. Append still succeeds and leaves ID empty instead of
  // raising.
  controller->AddPreset({"ID", Variant("не число"), fpkDefault});  // refused quietly
  ds->Append();
  EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
  EXPECT_TRUE(ds->FieldByName("Name")->IsNull());
}

TEST(RecordController, FixedFieldIsLockedOnNewRecordAndWhileItKeepsTheValue) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  controller->AddPreset({"Room", Variant("101"), fpkFixed});
  TField* room = ds->FieldByName("Room");
  EXPECT_TRUE(IsFieldEnabled(room));  // the existing record holds no room
  ds->Append();
  EXPECT_EQ(room->AsString(), "101");
  EXPECT_FALSE(IsFieldEnabled(room));
  EXPECT_TRUE(IsFieldEnabled(ds->FieldByName("Name")));
  ds->FieldByName("ID")->SetAsInteger(2);
  ds->Post();
  // Moving to another record prepares it anew: the first holds no room and is open, the last holds
  // 101 and is locked.
  ds->First();
  EXPECT_TRUE(IsFieldEnabled(room));
  ds->Last();
  EXPECT_FALSE(IsFieldEnabled(room));
  ds->Edit();
  room->SetAsString("102");
  ds->Post();
  // The record is still the same one, so the new look at its value is asked for here: 102 no
  // longer equals the preset 101, and the field opens.
  controller->SendPrepareRecord();
  EXPECT_TRUE(IsFieldEnabled(room));
}

TEST(RecordController, CopiedRecordKeepsWhatOnlyANonFixedPresetWouldChange) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  controller->AddPreset({"Name", Variant("Вера"), fpkNonFixed});
  controller->AddPreset({"Room", Variant("101"), fpkDefault});
  // From here a new record counts as a copy: the non-fixed preset of Name is held back, while the
  // default one of Room is still applied.
  controller->StartDoubling();
  ds->Append();
  EXPECT_TRUE(ds->FieldByName("Name")->IsNull());
  EXPECT_EQ(ds->FieldByName("Room")->AsString(), "101");
  ds->Cancel();  // ends the copy
  EXPECT_FALSE(controller->Doubling());
  ds->Append();
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Вера");
}

TEST(RecordController, CardInheritsThePresetsAndAttributesOfItsList) {
  Owned<TArrayDataSet> list = GuestsDataSet();
  Owned<TArrayDataSet> card = GuestsDataSet();
  TDataSetRecordController* listController = GetRecordController(list.get());
  TDataSetRecordController* cardController = GetRecordController(card.get());
  listController->AddPreset({"Room", Variant("101"), fpkConstrained});
  cardController->AddPreset({"Room", Variant("102"), fpkNonFixed});
  list->set_Attr("MODE", Variant("выбор"));
  // Links the card to its list, which opens the list's presets and attributes to the card; the
  // link does not keep the list alive.
  cardController->set_Scrolling(listController);
  EXPECT_EQ(cardController->get_Editing(), nullptr);
  TDataSet* scrolling = nullptr;
  ASSERT_TRUE(TryGetScrollingDataSet(card.get(), scrolling));
  EXPECT_EQ(scrolling, list.get());
  EXPECT_EQ(VarToStr(GetDataSetAttrEx(card.get(), "MODE")), "выбор");
  card->Append();  // the list's constrained preset wins over the card's own
  EXPECT_EQ(card->FieldByName("Room")->AsString(), "101");
  card->Cancel();
  // Refused while the same controller is already linked as the one for scrolling.
  EXPECT_THROW(cardController->set_Editing(listController), ESContractViolated);
  list.reset();  // the link clears itself
  EXPECT_EQ(cardController->get_Scrolling(), nullptr);
  // With the list gone the lookup of the attribute has nowhere else to go and returns Null.
  EXPECT_TRUE(GetDataSetAttrEx(card.get(), "MODE").IsNull());
}

TEST(RecordController, StrictPresetMeetingAnotherValueRefusesOnlyANewRecord) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  // The first preset is strict and wants 101. The second agrees with it; the third brings 102, and
  // that is the value the message names.
  PresetSource source(ds.get(), {{"Room", Variant("101"), fpkFixed, true},
                                 {"Room", Variant("101"), fpkDefault},
                                 {"Room", Variant("102"), fpkNonFixed}});
  TDataSetRecordController* controller = GetRecordController(ds.get());
  EXPECT_EQ(controller->GetPresets(true).size(), 1u);  // not inserting: no check
  EXPECT_EQ(ErrorText([&] { ds->Append(); }), "Невозможно ввести запись со значением Room = 102");
  // The refusal comes as an exception out of Append, and the dataset is back in browse state with
  // no half-made record left.
  EXPECT_EQ(ds->State(), dsBrowse);
}

void AnswerSpec(void* spec, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractFieldSpec*>(event.Data);
  auto* field = dynamic_cast<TField*>(data->Obj);
  // Questions about other objects or fields are left unanswered, so Handled stays as it was for
  // them.
  if (field == nullptr || field->FieldName() != "Room") return;
  data->Spec = ComPtr<IFieldSpec>(static_cast<TCustomizedFieldSpec*>(spec));
  event.Handled = true;
}

TEST(RecordController, SchemaDecidesInputOfUnforcedPresetsAndNamesTheConflict) {
  auto* raw = new TCustomizedFieldSpec;
  // Holds the reference that keeps the object alive for the test; raw is the same object, used to
  // reach members of its concrete class, and must not be deleted.
  ComPtr<IFieldSpec> spec(raw);
  raw->set_Description("Комната");
  raw->set_DataTypeSpec(CreateDataTypeSpecByDataType(indASCII));
  raw->CanInput = false;
  TComEventHandler answer = ProcToEventHandler(raw, &AnswerSpec);
  InstallAppEventHandler(kEvExtractFieldSpec, answer);
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  for (bool forced : {false, true}) {
    // The second round replaces the preset of the first, as both are for Room. With input
    // forbidden by the schema, GetPresets(true) drops the unforced one and keeps the forced one,
    // while GetPresets(false) returns either.
    controller->AddPreset({"Room", Variant("101"), fpkDefault, false, forced});
    EXPECT_EQ(controller->GetPresets(true).size(), forced ? 1u : 0u);
    EXPECT_EQ(controller->GetPresets(false).size(), 1u);
  }
  PresetSource source(ds.get(), {{"Room", Variant("102"), fpkDefault, false, true}});
  // Strict with 101 against the dataset's 102. Both are forced, or the schema would drop them
  // before they could conflict. The message now uses the description "Комната" and not the field
  // name.
  controller->AddPreset({"Room", Variant("101"), fpkFixed, true, true});
  EXPECT_EQ(ErrorText([&] { ds->Append(); }),
            "Невозможно ввести запись со значением Комната = 102");
  RemoveAppEventHandler(kEvExtractFieldSpec, answer);
}

TEST(RecordController, FieldStaysDisabledUntilEveryReasonIsWithdrawn) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TField* room = ds->FieldByName("Room");
  auto first = MakeOwned<TSBaseClass>();
  auto second = MakeOwned<TSBaseClass>();
  SetFieldEnabled(first.get(), "A", room, false);
  SetFieldEnabled(second.get(), "B", room, false);
  // Repeating the same object and reason adds nothing, as the list "A;B" shows, so one withdrawal
  // is enough later.
  SetFieldEnabled(second.get(), "B", room, false);
  EXPECT_EQ(VarToStr(room->get_Attr(kFieldDisableReasonsAttr)), "A;B");
  SetFieldEnabled(first.get(), "A", room, true);
  EXPECT_FALSE(IsFieldEnabled(room));
  SetFieldEnabled(second.get(), "B", room, true);
  EXPECT_TRUE(IsFieldEnabled(room));
  // The last withdrawal clears the attribute altogether; it does not leave an empty list behind.
  EXPECT_TRUE(room->get_Attr(kFieldDisableReasonsAttr).IsNull());

  SetFieldEnabled(first.get(), "A", room, false);
  SetFieldEnabled(second.get(), "B", room, false);
  first.reset();  // the first to disable it goes: enabled at once
  EXPECT_TRUE(IsFieldEnabled(room));
  // Different from withdrawing "A": when the object that disabled the field first is freed, reason
  // "B" of the second goes as well.
  EXPECT_TRUE(room->get_Attr(kFieldDisableReasonsAttr).IsNull());

  // Disabled for another cause: no reason is recorded.
  SetFieldEnabled(room, false);
  SetFieldEnabled(second.get(), "B", room, false);
  EXPECT_TRUE(room->get_Attr(kFieldDisableReasonsAttr).IsNull());
}

TEST(RecordController, ViewOnlyKeepsNoFieldStateAndRefusesEditing) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  TField* room = ds->FieldByName("Room");
  controller->SetViewOnly(true);
  // Under view-only the request is not stored, so GetFieldEnabled still says true, while
  // IsFieldEnabled is false because the whole record is closed.
  SetFieldEnabled(room, false);
  EXPECT_TRUE(GetFieldEnabled(room));
  EXPECT_FALSE(IsFieldEnabled(room));
  EXPECT_FALSE(controller->CanChangeRecord());
  EXPECT_THROW(ds->Edit(), ESContractViolated);
  controller->SetViewOnly(false);
  // A separate lock with the same effect on Edit. It belongs to the current record and the next
  // prepare lifts it, as the last lines show.
  controller->SetRecordReadOnly(true);
  EXPECT_THROW(ds->Edit(), ESContractViolated);
  controller->SendPrepareRecord();  // every prepare starts editable
  EXPECT_TRUE(controller->CanChangeRecord());
  EXPECT_TRUE(IsFieldEnabled(room));
}

void MakeReadOnly(void* controller, TComEvent&) {
  static_cast<TDataSetRecordController*>(controller)->SetRecordReadOnly(true);
}

TEST(RecordController, LayoutNoticesAreCoalescedAndOnlyForChanges) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  TField* room = ds->FieldByName("Room");
  LayoutCounter layout(ds.get());
  SetFieldRequiredByAlg(room, true, "ALG");
  // A repeated word changes nothing, and the further word "OTHER" finds the field required
  // already. Three calls thus make one notice.
  SetFieldRequiredByAlg(room, true, "ALG");
  SetFieldRequiredByAlg(room, true, "OTHER");
  EXPECT_EQ(VarToStr(room->get_Attr(kFieldRequiredAlgsAttr)), "ALG;OTHER");
  EXPECT_EQ(layout.count, 1);
  SetFieldRequiredByAlg(room, false, "ALG");
  // "OTHER" still demands the field; it is released when the last word goes, and that sends the
  // second notice.
  EXPECT_TRUE(IsFieldRequired(room));
  SetFieldRequiredByAlg(room, false, "OTHER");
  EXPECT_FALSE(IsFieldRequired(room));
  EXPECT_EQ(layout.count, 2);
  room->SetRequired(true);
  EXPECT_TRUE(IsFieldRequired(room));

  // The three changes up to EndUpdate are held back and reported as a single notice, taking the
  // count from 2 to 3. Each BeginUpdate needs its EndUpdate for that notice to come out.
  controller->BeginUpdate();
  SetFieldEnabled(room, false);
  SetFieldEnabled(ds->FieldByName("Name"), false);
  controller->SetRecordReadOnly(true);
  EXPECT_EQ(layout.count, 2);
  controller->EndUpdate();
  EXPECT_EQ(layout.count, 3);

  // A prepare pass that ends read-only as it started sends one notice for
  // the enabling it redid, and none when nothing changed.
  TComEventHandler readOnly = ProcToEventHandler(controller, &MakeReadOnly);
  InstallEventHandler(controller, kEvPrepareRecord, readOnly);
  controller->SendPrepareRecord();
  EXPECT_EQ(layout.count, 4);
  controller->SendPrepareRecord();
  EXPECT_EQ(layout.count, 4);
  EXPECT_TRUE(controller->RecordReadOnly());
  RemoveEventHandler(controller, kEvPrepareRecord, readOnly);
}

TEST(RecordController, BatchWorkPreparesOnceAndOnlyForAnotherRecord) {
  Owned<TArrayDataSet> ds = GuestsDataSet(
      {{Variant(1), Variant("Анна"), Null()}, {Variant(2), Variant("Борис"), Null()}});
  TDataSetRecordController* controller = GetRecordController(ds.get());
  int prepares = 0;
  InstallEventHandler(controller, kEvPrepareRecord, ProcToEventHandler(&prepares, &Count));
  // Moves made while controls are disabled are judged by where they end: this round returns to the
  // first record and prepares nothing.
  ds->DisableControls();
  ds->Next();
  ds->First();
  ds->EnableControls();
  EXPECT_EQ(prepares, 0);
  ds->DisableControls();
  // Three moves end on the second record, which differs from the starting one, so EnableControls
  // brings one prepare and not three.
  ds->Next();
  ds->Prior();
  ds->Next();
  ds->EnableControls();
  EXPECT_EQ(prepares, 1);
  ds->Prior();
  EXPECT_EQ(prepares, 2);
}

// Starts each test on an appended guest with a number but without the required room.
// PrepostData(false) lets such a record through and PrepostData(true) refuses it. Message boxes
// are caught in a static list, since the replacement lambda has no object to write to.
class PrepostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = MessageBoxWindowProc;
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      Shown().push_back(text);
      return kMbResultOk;
    };
    Shown().clear();
    ds_->FieldByName("Room")->SetRequired(true);
    ds_->Append();
    ds_->FieldByName("ID")->SetAsInteger(2);
  }
  void TearDown() override { MessageBoxWindowProc = saved_; }
  static std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
  }
  Owned<TArrayDataSet> ds_ = GuestsDataSet();
  TDataSetRecordController* controller_ = GetRecordController(ds_.get());
  TMessageBoxWindowProc saved_ = nullptr;
};

TEST_F(PrepostTest, ForcedPostKeepsThePrepostedStateAnOrdinaryOneEndsIt) {
  controller_->PrepostData(false);
  EXPECT_EQ(controller_->PrepostState(), prepost_Preposted);
  EXPECT_TRUE(IsDataSetInInputMode(ds_.get()));
  // The record is stored by now, so the dataset is in edit and no longer in insert state. It still
  // reports itself as modified, which keeps the final post from being skipped.
  EXPECT_EQ(ds_->State(), dsEdit);
  EXPECT_TRUE(ds_->Modified());
  EXPECT_EQ(ds_->RecordCount(), 2);
  // A forced post keeps the Preposted state; the ordinary Post below, once the room is filled,
  // ends it.
  ForcePostData(ds_.get(), false, true);
  EXPECT_EQ(controller_->PrepostState(), prepost_Preposted);
  ds_->FieldByName("Room")->SetAsString("101");  // the final post checks it
  ds_->Post();
  EXPECT_EQ(controller_->PrepostState(), prepost_None);
  EXPECT_FALSE(IsDataSetInInputMode(ds_.get()));
}

TEST_F(PrepostTest, FailedPrepostLeavesNoState) {
  EXPECT_THROW(controller_->PrepostData(true), Exception);  // the required room is missing
  EXPECT_EQ(controller_->PrepostState(), prepost_None);
}

TEST_F(PrepostTest, CancelKeepsTheRecordWithAWarningOrDeletesItSilently) {
  controller_->PrepostData(false);
  ds_->Cancel();
  EXPECT_EQ(controller_->PrepostState(), prepost_None);
  // The record was already written by the prepost, so cancelling cannot take it back: the count
  // stays at 2 and a box tells the user.
  EXPECT_EQ(ds_->RecordCount(), 2);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Запись внесена в БД."});

  controller_->DeletePrepostedOnCancel = true;
  ds_->Append();
  ds_->FieldByName("ID")->SetAsInteger(3);
  controller_->PrepostData(false);
  EXPECT_EQ(ds_->RecordCount(), 3);
  ds_->Cancel();
  EXPECT_EQ(controller_->PrepostState(), prepost_None);
  // With the option set, the third record is removed again on cancel, and the single box is still
  // the one from the first half.
  EXPECT_EQ(ds_->RecordCount(), 2);
  EXPECT_EQ(Shown().size(), 1u);
}

TEST(RecordController, CommitRefreshesAtIdleTimeKeepingTypedValues) {
  auto connection = MakeOwned<TDBTestConnection>(nullptr);
  Owned<TRequeryDataSet> ds = GuestsDataSet<TRequeryDataSet>();
  ds->SetDBConnection(connection.get());
  TDataSetRecordController* controller = GetRecordController(ds.get());
  TIdleManager* idle = GetIdleManager(ds.get());
  connection->BeginTransaction({});
  // A rollback schedules no refresh: the idle client stays disabled.
  connection->Rollback();
  EXPECT_FALSE(controller->IdleClient()->Enabled);
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Вера");
  connection->BeginTransaction({});
  connection->Commit();
  EXPECT_TRUE(ds->Calls.empty());   // not inside the transaction
  connection->AsyncRequest = true;  // waits while the connection is busy
  // Idle passes do run here, but with a request in progress the refresh is put off and not lost.
  for (int turn = 0; turn < 4; ++turn) GetIdleManager(nullptr)->Perform();
  EXPECT_TRUE(ds->Calls.empty());
  connection->AsyncRequest = false;
  // The number of passes needed is not fixed, so the loop allows four and stops at the first call
  // recorded.
  for (int turn = 0; turn < 4 && ds->Calls.empty(); ++turn) idle->Perform();
  EXPECT_EQ(ds->Calls, std::vector<std::string>{"refresh"});
  EXPECT_FALSE(controller->IdleClient()->Enabled);
  // The refresh came in the middle of an edit; state, modified mark and typed name all have to
  // survive it.
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_TRUE(ds->Modified());
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Вера");
  // The mark is left at false after the refresh, not removed.
  EXPECT_EQ(VarToStr(ds->get_Attr(kIdleRefreshingAttr)), VarToStr(Variant(false)));
  EXPECT_EQ(controller->RefreshDepth(), 0);
}

// A bound control that asks for the controller as its dataset closes on the
// way out (a card freed after its dataset) creates one after the dataset's
// death was announced; it must still go with the dataset, or the next
// transaction of the connection reaches the freed dataset.
TEST(RecordController, ControllerCreatedWhileTheDatasetDiesGoesWithIt) {
  auto connection = MakeOwned<TDBTestConnection>(nullptr);
  // Released from its owner because FreeObject destroys it by hand below; from then on ds must not
  // be used.
  TRequeryDataSet* ds = GuestsDataSet<TRequeryDataSet>().release();
  ds->SetDBConnection(connection.get());
  struct Control {
    static void AskController(void* dataSet, TComEvent&) {
      GetRecordController(static_cast<TDataSet*>(dataSet));
    }
  };
  ASSERT_TRUE(ds->Active());
  // Asks for the controller on each data event, including the one sent while the dataset closes on
  // its way out.
  InstallEventHandler(ds, kEvDataEvent, ProcToEventHandler(ds, &Control::AskController));
  FreeObject(ds);  // closing tells the links of the inactive state
  connection->BeginTransaction({});
  connection->Commit();
  // No handler for the end of a transaction is left on the connection, so the late controller has
  // detached itself.
  EXPECT_EQ(GetEventInfo(connection.get(), kEvFinishTransaction), nullptr);
}

TEST(RecordController, WordListsAddOnceAndDropEmptyParts) {
  struct Case {
    const char* before;  // nullptr: absent
    bool add;
    const char* word;
    const char* after;  // nullptr: absent
  };
  // Words are compared with their case, so "b" joins "B" in the list. Removal takes out all copies
  // and the empty parts: "A;;A;B" without "A" is "B". Removing the last word makes the attribute
  // Null.
  const std::vector<Case> cases = {
      {nullptr, true, "A", "A"},   {"A", true, "A", "A"},          {"A", true, "B", "A;B"},
      {"A;B", true, "b", "A;B;b"}, {"A;B", false, "A", "B"},       {"A;;A;B", false, "A", "B"},
      {"A", false, "A", nullptr},  {nullptr, false, "A", nullptr},
  };
  for (const Case& c : cases) {
    auto object = MakeOwned<TSBaseClass>();
    if (c.before != nullptr) object->set_Attr("W", Variant(std::string(c.before)));
    if (c.add) {
      AddAttrWord(object.get(), "W", c.word);
    } else {
      RemoveAttrWord(object.get(), "W", c.word);
    }
    Variant after = object->get_Attr("W");
    if (c.after == nullptr) {
      EXPECT_TRUE(after.IsNull()) << c.word;
    } else {
      EXPECT_EQ(VarToStr(after), c.after) << c.word;
    }
  }
}

// The demo schema's guests table stands behind every dataset asked for.
void AnswerGuestsTable(void* table, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractSubSchema*>(event.Data);
  // Leaves questions about objects other than datasets unanswered.
  if (As<TDataSet>(data->Obj) == nullptr) return;
  data->Table = static_cast<TSubSchema*>(table);
  event.Handled = true;
}

TEST(RecordController, SubschemaFieldOfTheSameNumber) {
  Owned<TSchemaDef> schema = ksttest::BuildDemoSchema();
  TSubSchema* guests = schema->FindSubSchemaAddr("GUESTS");
  ASSERT_EQ(guests->get_SubSchemaFieldCount(), 4);
  TComEventHandler answer = ProcToEventHandler(guests, &AnswerGuestsTable);
  InstallAppEventHandler(kEvExtractSubSchema, answer);
  auto ds = MakeOwned<TArrayDataSet>();
  // Five fields against the four of the table. "B" has index 1 and pairs with subschema field 1,
  // while "E" has index 4, one past the last. The names play no part in the match.
  for (const char* name : {"A", "B", "C", "D", "E"}) ds->FieldDefs()->Add(name, ftInteger);
  ds->Open();
  tpSubSchemaField* found = nullptr;
  ASSERT_TRUE(FindSubSchemaField(ds->FieldByName("B"), found));
  EXPECT_EQ(found, guests->get_SubSchemaField(1));
  EXPECT_FALSE(FindSubSchemaField(ds->FieldByName("E"), found));  // beyond the table
  // A failed search also resets the result, so the field found for "B" is not carried over.
  EXPECT_EQ(found, nullptr);
  RemoveAppEventHandler(kEvExtractSubSchema, answer);
  EXPECT_FALSE(FindSubSchemaField(ds->FieldByName("A"), found));
}

void RefuseNameEdits(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_DBFieldEnableRules*>(event.Data);
  // Withdraws the right to edit for this one field and leaves the other members of the event
  // alone.
  if (data->Field->FieldName() == "Name") data->Edit = false;
}

TEST(FieldsChanged, CountsOnlyFieldsTheRulesLetChange) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Вера");
  // An empty list of names stands for all fields; names that are given match regardless of case,
  // as "NAME" shows next.
  EXPECT_TRUE(FieldsChanged(ds.get(), {}));
  EXPECT_TRUE(FieldsChanged(ds.get(), {"NAME"}));
  EXPECT_FALSE(FieldsChanged(ds.get(), {"Room"}));
  TComEventHandler refuse = ProcToEventHandler(nullptr, &RefuseNameEdits);
  InstallAppEventHandler(kEvDBFieldEnableRules, refuse);
  // The value still differs, but a change to a field that the rules close for editing no longer
  // counts.
  EXPECT_FALSE(FieldsChanged(ds.get(), {}));
  // The controller enables by the same rules: only on an existing record.
  ds->Cancel();
  GetRecordController(ds.get())->SendPrepareRecord();
  EXPECT_FALSE(IsFieldEnabled(ds->FieldByName("Name")));
  ds->Append();
  EXPECT_TRUE(IsFieldEnabled(ds->FieldByName("Name")));
  RemoveAppEventHandler(kEvDBFieldEnableRules, refuse);
}

}  // namespace
