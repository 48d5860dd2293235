/*
 * Exercises field and record validation through a dataset's record controller, looking at the
 * exceptions raised, the hints and error boxes shown and the focus requested. The tests build a
 * card of one empty row in memory, change it and then call ValidateField, ValidateRecord or Post.
 * The hint and message box procedures are global, so Shown swaps them for a test's length and
 * collects their texts in static lists. Fixture tests run with the application's default
 * validators installed; the plain ones attach Rejecting validators to a single controller.
 */
#include "uiframework/input/field_validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/date_time.h"
#include "tests/support/array_dataset.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/hint_message.h"

namespace {

struct Hint {
  // Not owned and compared by address alone, so it must not be followed once the test's control is
  // freed.
  TObject* control;
  std::string text;
};

// What the validators showed: hints at controls and error boxes.
class Shown {
 public:
  // The replacement lambdas capture nothing and therefore write to static lists; clearing these
  // first keeps entries of an earlier test out of this one.
  Shown() {
    hints().clear();
    boxes().clear();
    // Both procedures are saved before they are replaced, as the destructor puts them back. Two
    // objects alive at once would have to be destroyed in reverse order of creation for the
    // originals to return.
    savedHint_ = ShowHintMessageProc;
    savedBox_ = MessageBoxWindowProc;
    ShowHintMessageProc = [](TObject* control, const std::string& text, int64_t) {
      hints().push_back({control, text});
    };
    MessageBoxWindowProc = [](const std::string& text, int kind, int) {
      // Checked inside the replacement, so a box of another kind fails whichever test is running.
      // Returning the OK result lets the validating code carry on as if the user had closed the
      // box.
      EXPECT_EQ(kind, kMbKindError);
      boxes().push_back(text);
      return kMbResultOk;
    };
  }
  ~Shown() {
    ShowHintMessageProc = savedHint_;
    MessageBoxWindowProc = savedBox_;
  }
  static std::vector<Hint>& hints() {
    static std::vector<Hint> h;
    return h;
  }
  static std::vector<std::string>& boxes() {
    static std::vector<std::string> b;
    return b;
  }

 private:
  TShowHintMessageProc savedHint_;
  TMessageBoxWindowProc savedBox_;
};

// A control's link to one field: counts the requests to take the focus.
struct FocusProbe {
  // The address of this object goes into the link's callback, so a probe has to stay where it was
  // built; a moved or copied one would leave the callback counting on the old address.
  FocusProbe(TDataSet* DataSet, const std::string& FieldName) {
    source->SetDataSet(DataSet);
    link->SetDataSource(source.get());
    link->SetFieldName(FieldName);
    link->SetOnFocusControl(TFocusControlEvent::FromFunction<&Take>(this));
  }
  static bool Take(void* self, TObject*) {
    ++static_cast<FocusProbe*>(self)->focused;
    return true;
  }
  // Declared before the link so that it is destroyed after it: the link holds a plain pointer to
  // this source.
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  Owned<TFieldDataLink> link = MakeOwned<TFieldDataLink>();
  int focused = 0;
};

// Guest, Arrival (date), Nights (integer), Flag (Boolean): one empty row.
TDateTime Date(int Year, int Month, int Day) {
  // The check is not fatal: a date that cannot be encoded marks the test as failed, but the helper
  // still returns and the test goes on with whatever the variable holds.
  TDateTime date = 0;
  EXPECT_TRUE(TryEncodeDate(Year, Month, Day, date));
  return date;
}

Owned<TArrayDataSet> CardDataSet() {
  auto ds = MakeOwned<TArrayDataSet>();
  ds->FieldDefs()->Add("Guest", ftString, 20);
  ds->FieldDefs()->Add("Arrival", ftDate);
  ds->FieldDefs()->Add("Nights", ftInteger);
  ds->FieldDefs()->Add("Flag", ftBoolean);
  // One value per field definition, in the same order; a further field needs a further value here.
  // All are Null, so a required field starts out in the state that gets rejected.
  ds->AddRow({Null(), Null(), Null(), Null()});
  ds->Open();
  return ds;
}

// Installs the shell's defaults for the datasets of one test.
class DefaultValidatorsTest : public ::testing::Test {
 protected:
  // The call names no dataset, so it reaches beyond one test and has to be undone in TearDown; the
  // plain tests of this program would otherwise meet the default validators as well.
  void SetUp() override { InstallDefaultFieldValidators(true); }
  void TearDown() override { InstallDefaultFieldValidators(false); }
};

TEST_F(DefaultValidatorsTest, RequiredEmptyFieldIsHintedOnLeavingAndStopsThePost) {
  Shown shown;
  Owned<TArrayDataSet> ds = CardDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  TField* guest = ds->FieldByName("Guest");
  guest->SetDisplayLabel("Фамилия гостя");
  SetFieldRequiredByAlg(guest, true, "Card");
  FocusProbe probe(ds.get(), "Guest");
  Owned<TSBaseClass> control = MakeOwned<TSBaseClass>();
  // The text carries the display label set above, not the field name "Guest".
  const std::string message = "Поле 'Фамилия гостя' обязательно для заполнения";

  controller->ValidateField(guest, true, control.get());  // the user leaves the field
  ASSERT_EQ(Shown::hints().size(), 1u);
  EXPECT_EQ(Shown::hints()[0].control, control.get());
  EXPECT_EQ(Shown::hints()[0].text, message);

  try {  // a programmatic check gets the rejection itself
    // The same empty field as before, but with false and no control the rejection leaves the call
    // as an exception instead of ending up as a hint.
    controller->ValidateField(guest, false, nullptr);
    // The checks sit in the catch block, so without this line a call that raises nothing would let
    // the test pass.
    ADD_FAILURE() << "no rejection";
  } catch (EAbortValidation& e) {
    EXPECT_EQ(e.Message(), message);
    EXPECT_EQ(e.Field(), guest);
    EXPECT_TRUE(e.Is<EAbort>());  // silent for the application's handler
  }

  ds->Edit();
  // Changing another field gives the post something to write while Guest stays empty. The
  // rejection thus comes from checking the whole record, not from an edit of Guest.
  ds->FieldByName("Nights")->SetAsInteger(3);
  EXPECT_THROW(ds->Post(), EAbortValidation);
  EXPECT_EQ(ds->State(), dsEdit);  // the card stays open on the field
  // Exactly one box, from the post: neither of the two ValidateField calls above showed one.
  EXPECT_EQ(Shown::boxes(), std::vector<std::string>{message});
  EXPECT_EQ(probe.focused, 1);

  guest->SetAsString("Петров");
  ds->Post();
  // Still the one box from the rejected post, so the filled field went through without complaint.
  EXPECT_EQ(Shown::boxes().size(), 1u);
}

TEST_F(DefaultValidatorsTest, ReadOnlyOrNonDataRequiredFieldsAreNotDemanded) {
  Shown shown;
  Owned<TArrayDataSet> ds = CardDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  TField* guest = ds->FieldByName("Guest");
  SetFieldRequiredByAlg(guest, true, "Card");
  // Guest is empty and required, as in the test that rejects it; the read-only mark is what
  // exempts it from the field checks as well as from the post below.
  guest->SetReadOnly(true);
  Owned<TSBaseClass> control = MakeOwned<TSBaseClass>();
  controller->ValidateField(guest, true, control.get());
  controller->ValidateField(guest, false, nullptr);
  ds->Edit();
  ds->FieldByName("Nights")->SetAsInteger(3);
  ds->Post();
  EXPECT_TRUE(Shown::hints().empty());
  EXPECT_TRUE(Shown::boxes().empty());

  // This field belongs to no dataset and has no controller, so it is handed straight to the
  // validator's static check.
  auto calculated = MakeOwned<TIntegerField>();
  calculated->SetFieldKind(fkCalculated);
  EXPECT_NO_THROW(TRequiredFieldValidator::ValidateField(calculated.get()));
}

TEST_F(DefaultValidatorsTest, DatesBeforeTheYear100AreRejected) {
  Owned<TArrayDataSet> ds = CardDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  TField* arrival = ds->FieldByName("Arrival");
  arrival->SetDisplayLabel("Дата заезда");
  ds->Edit();
  controller->ValidateField(arrival, false, nullptr);  // empty: the zero date
  // The first accepted day: 1 January 100 passes here and 1 January 99 is refused below, so year
  // 100 itself is inside the limit.
  arrival->SetAsDateTime(Date(100, 1, 1));
  controller->ValidateField(arrival, false, nullptr);
  arrival->SetAsDateTime(Date(99, 1, 1));
  try {
    controller->ValidateField(arrival, false, nullptr);
    ADD_FAILURE() << "no rejection";
  } catch (EAbortValidation& e) {
    EXPECT_EQ(e.Message(),
              "Значение даты в поле \"Дата заезда\" указано неверно. Ввод дат до 100 года от "
              "Р.Х. запрещается");
  }
}

// Answers the subschema field and the record field behind "Nights" as a
// test case gives them.
struct NightsSources {
  // Neither pointer is owned. Null means "no answer": the handler then reports the event as not
  // handled, which is how a case switches one of the two sources off.
  tpSubSchemaField* subField = nullptr;
  tIARecord* record = nullptr;
  NightsSources() {
    // The handlers are registered with this object's address, so it must not be copied or moved
    // while alive, and removal has to name the same pair of object and function.
    InstallAppEventHandler(kEvFindSubSchemaField, ProcToEventHandler(this, &Sub));
    InstallAppEventHandler(kEvGetIRField, ProcToEventHandler(this, &IR));
  }
  ~NightsSources() {
    RemoveAppEventHandler(kEvFindSubSchemaField, ProcToEventHandler(this, &Sub));
    RemoveAppEventHandler(kEvGetIRField, ProcToEventHandler(this, &IR));
  }
  // Answers for whichever field is asked about, without looking at it; that is enough here because
  // the test validates nothing but Nights.
  static void Sub(void* self, TComEvent& event) {
    auto* data = static_cast<TEvent_FindSubSchemaField*>(event.Data);
    data->SubSchemaField = static_cast<NightsSources*>(self)->subField;
    event.Handled = data->SubSchemaField != nullptr;
  }
  static void IR(void* self, TComEvent& event) {
    auto* data = static_cast<TEvent_GetIRField*>(event.Data);
    data->Record = static_cast<NightsSources*>(self)->record;
    // Matches the field number RecordWithRange gives its range to, so a record with its single
    // field elsewhere would not fit these handlers.
    data->FieldNo = 1;
    event.Handled = data->Record != nullptr;
  }
};

Owned<tMemRecord> RecordWithRange(int32_t Low, int32_t High) {
  auto record = MakeOwned<tMemRecord>(1, "Гости", "GUESTS");
  record->AddField(indLongInt, 0, "НОЧЕЙ", "НОЧЕЙ", "");
  char low[4], high[4];
  // Each bound is passed as four raw bytes. The cast to unsigned keeps the bit pattern, so a
  // negative bound would survive the trip too.
  EncodeFixed32(low, static_cast<uint32_t>(Low));
  EncodeFixed32(high, static_cast<uint32_t>(High));
  record->SetRange(1, low, high);
  return record;
}

TEST_F(DefaultValidatorsTest, IntegerLimitsComeFromTheSchemaRangeElseTheRecordField) {
  Owned<TArrayDataSet> ds = CardDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  TField* nights = ds->FieldByName("Nights");
  nights->SetDisplayLabel("Ночей");

  auto range = MakeOwned<TpSchemaDiapField>();
  range->PutFieldLow("1");
  range->PutFieldHigh("12");
  auto openRange = MakeOwned<TpSchemaDiapField>();
  // No high bound is given, so 100 passes in the table below although the record field offered
  // beside it stops at 9.
  openRange->PutFieldLow("1");
  auto plain = MakeOwned<tpSchemaField>();
  auto rangeSub = MakeOwned<tpSubSchemaField>();
  // The subschema fields get plain pointers to the schema fields, which are declared earlier and
  // so are destroyed later.
  rangeSub->set_SchemaField(range.get());
  auto openSub = MakeOwned<tpSubSchemaField>();
  openSub->set_SchemaField(openRange.get());
  auto plainSub = MakeOwned<tpSubSchemaField>();
  plainSub->set_SchemaField(plain.get());
  Owned<tMemRecord> fiveToNine = RecordWithRange(5, 9);
  // Bounds of 0 and 0 count as no range at all: the value -7 passes with this record.
  Owned<tMemRecord> unbounded = RecordWithRange(0, 0);

  struct Case {
    tpSubSchemaField* subField;
    tIARecord* record;
    int32_t value;
    const char* message;  // nullptr: passes
  };
  // Both bounds are inclusive: with 1 to 12 the values 1 and 12 pass, 0 and 13 do not. The
  // record's 5 to 9 applies just where no schema field is found, so 100 passes beside a plain
  // schema field, while 10 is refused without one.
  const std::vector<Case> cases = {
      {rangeSub.get(), nullptr, 12, nullptr},
      {rangeSub.get(), nullptr, 1, nullptr},
      {rangeSub.get(), nullptr, 13,
       "Значение поля \"Ночей\" = 13 находится вне допустимого диапазона [1,12]"},
      {rangeSub.get(), nullptr, 0,
       "Значение поля \"Ночей\" = 0 находится вне допустимого диапазона [1,12]"},
      // The schema decides even when the record field has bounds.
      {openSub.get(), fiveToNine.get(), 100, nullptr},
      {plainSub.get(), fiveToNine.get(), 100, nullptr},
      {nullptr, fiveToNine.get(), 9, nullptr},
      {nullptr, fiveToNine.get(), 10,
       "Значение поля \"Ночей\" = 10 находится вне допустимого диапазона [5,9]"},
      {nullptr, unbounded.get(), -7, nullptr},
      {nullptr, nullptr, -7, nullptr},
  };
  ds->Edit();
  for (const Case& c : cases) {
    // Built anew for each case, so its handlers are gone again before the next case installs its
    // own.
    NightsSources sources;
    sources.subField = c.subField;
    sources.record = c.record;
    nights->SetAsInteger(c.value);
    try {
      controller->ValidateField(nights, false, nullptr);
      // Reached when nothing was raised, which is right only for a case without a message.
      EXPECT_EQ(c.message, nullptr) << c.value;
    } catch (EAbortValidation& e) {
      // An unexpected rejection is compared with an empty text and fails there; comparing with a
      // null pointer directly would be undefined.
      EXPECT_EQ(e.Message(), c.message ? c.message : "") << c.value;
    }
  }
}

// Rejects one field with its message (or, with realError, a plain error);
// counts its calls and remembers the pre-post state it ran in.
class Rejecting : public TFieldValidator {
 public:
  // Passing the controller to the base class ties the validator to it. The tests create these with
  // new and do not delete them.
  Rejecting(TDataSetRecordController* Controller, std::string Field, std::string Message,
            bool DuringPrepost = true)
      : TFieldValidator(Controller),
        message(std::move(Message)),
        field_(std::move(Field)),
        duringPrepost_(DuringPrepost) {}
  ~Rejecting() override { ++freed; }
  std::string message;
  // Null leaves the choice to the controller, which then focuses the field under check.
  TField* focus = nullptr;  // the rejection names this field
  bool rejects = true;
  bool realError = false;
  int calls = 0;
  std::vector<TPrepostState> states;
  // Static, because it is read after the objects are gone. Other tests add to it as well, so it
  // has to be compared as a difference.
  static inline int freed = 0;

 protected:
  bool IsValidationNeededDuringPrepost() override { return duringPrepost_; }
  void DoValidateField(TField* Field, bool, bool) override {
    // Leaving before the count means that calls and states speak of the one named field, however
    // many fields the record check visits.
    if (Field->FieldName() != field_) return;
    ++calls;
    // Noted ahead of the throws, so a check that ends in a rejection is recorded too.
    states.push_back(RecordController()->PrepostState());
    // Comes first, so with realError set the value of rejects no longer matters.
    if (realError) throw EError(message);
    if (rejects) throw EAbortValidation(message, focus);
  }

 private:
  std::string field_;
  bool duringPrepost_;
};

TEST(FieldValidator, NewestValidatorChecksFirstAndTheFirstRejectionStopsTheOthers) {
  Shown shown;
  Owned<TArrayDataSet> ds = CardDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  // Creation order is what the test is about: both check the same field and both reject, so the
  // text shown tells which was asked first.
  auto* older = new Rejecting(controller, "Guest", "старый");
  auto* newer = new Rejecting(controller, "Guest", "новый");
  Owned<TSBaseClass> control = MakeOwned<TSBaseClass>();
  controller->ValidateField(ds->FieldByName("Guest"), true, control.get());
  ASSERT_EQ(Shown::hints().size(), 1u);
  EXPECT_EQ(Shown::hints()[0].text, "новый");
  ds->Edit();
  ds->FieldByName("Nights")->SetAsInteger(1);
  EXPECT_THROW(ds->Post(), EAbortValidation);
  EXPECT_EQ(Shown::boxes(), std::vector<std::string>{"новый"});
  EXPECT_EQ(older->calls, 0);
  // One call from leaving the field and one from the post; the older validator was reached in
  // neither.
  EXPECT_EQ(newer->calls, 2);

  controller->DisableValidation();  // suspends every validator at once
  // Goes through although both validators still reject. The lock has to be released again
  // afterwards, as the next line does.
  ds->Post();
  controller->EnableValidation();
  EXPECT_EQ(newer->calls, 2);

  const int freedBefore = Rejecting::freed;
  ds.reset();  // validators go with the controller
  // Two more than before, one for each validator; older and newer point to freed objects from here
  // on.
  EXPECT_EQ(Rejecting::freed, freedBefore + 2);
}

TEST(FieldValidator, RecordRejectionFocusesItsFieldAndShowsItsMessageOnce) {
  Shown shown;
  Owned<TArrayDataSet> ds = CardDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  FocusProbe guestControl(ds.get(), "Guest");
  FocusProbe nightsControl(ds.get(), "Nights");
  FocusProbe flagControl(ds.get(), "Flag");
  FocusProbe secondFlagControl(ds.get(), "Flag");
  // Its turn does not come while check rejects Guest, as the first rejection ends the record
  // check. Clearing check->rejects further down lets the run get as far as Flag.
  auto* silent = new Rejecting(controller, "Flag", "");
  auto* check = new Rejecting(controller, "Guest", "Ночей больше, чем дней");

  // The field checked is the one focused, unless the rejection names another.
  EXPECT_THROW(controller->ValidateRecord(), EAbortValidation);
  EXPECT_EQ(guestControl.focused, 1);
  check->focus = ds->FieldByName("Nights");
  EXPECT_THROW(controller->ValidateRecord(), EAbortValidation);
  EXPECT_EQ(nightsControl.focused, 1);
  // Still 1 from the first round: naming Nights moves the focus request there instead of adding a
  // second one.
  EXPECT_EQ(guestControl.focused, 1);
  EXPECT_EQ(Shown::boxes(), std::vector<std::string>(2, "Ночей больше, чем дней"));

  // Without a message: no box, but the field is focused (by its first
  // control only) and the post abandoned.
  check->rejects = false;
  EXPECT_THROW(controller->ValidateRecord(), EAbortValidation);
  EXPECT_EQ(flagControl.focused, 1);
  EXPECT_EQ(secondFlagControl.focused, 0);
  EXPECT_EQ(Shown::boxes().size(), 2u);

  // A real error passes on without the box, on leaving a field too.
  silent->realError = true;
  silent->message = "сбой";
  EXPECT_THROW(controller->ValidateRecord(), EError);
  Owned<TSBaseClass> control = MakeOwned<TSBaseClass>();
  EXPECT_THROW(controller->ValidateField(ds->FieldByName("Flag"), true, control.get()), EError);
  EXPECT_EQ(Shown::boxes().size(), 2u);
  EXPECT_TRUE(Shown::hints().empty());
}

TEST(FieldValidator, ReadOnlyFieldsAreLeftOutOfTheRecordCheck) {
  Owned<TArrayDataSet> ds = CardDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  auto* check = new Rejecting(controller, "Guest", "нет");
  ds->FieldByName("Guest")->SetReadOnly(true);
  // Would raise if Guest were checked, since check rejects by default; the count then shows that
  // the validator was not even asked.
  controller->ValidateRecord();
  EXPECT_EQ(check->calls, 0);
}

TEST(FieldValidator, ValidatorMayStandAsideWhileANewRecordIsPreposted) {
  Owned<TArrayDataSet> ds = CardDataSet();
  TDataSetRecordController* controller = GetRecordController(ds.get());
  // The two validators differ in the last argument alone, which becomes their answer to
  // IsValidationNeededDuringPrepost.
  auto* needsWhole = new Rejecting(controller, "Guest", "", false);
  auto* always = new Rejecting(controller, "Guest", "", true);
  // Neither may reject, or the first one asked would keep the other from being reached.
  needsWhole->rejects = always->rejects = false;
  ds->Append();
  controller->PrepostData(true);
  ASSERT_EQ(controller->PrepostState(), prepost_Preposted);
  EXPECT_EQ(always->states, std::vector<TPrepostState>{prepost_Process});
  EXPECT_TRUE(needsWhole->states.empty());
  controller->ValidateField(ds->FieldByName("Guest"), false, nullptr);
  ds->Post();
  // Two entries, from the direct field check and from the final post. Both find the state already
  // at Preposted, past the Process stage that this validator sits out.
  EXPECT_EQ(needsWhole->states, (std::vector<TPrepostState>{prepost_Preposted, prepost_Preposted}));
}

TEST(FieldValidator, ForbiddenRecordsAreRefusedByTheirFlag) {
  Owned<TArrayDataSet> ds = CardDataSet();
  TField* flag = ds->FieldByName("Flag");
  ds->Edit();
  struct Case {
    TField* field;
    bool value;
    bool isShort;
    const char* message;  // nullptr: nothing raised
  };
  const std::vector<Case> cases = {
      {nullptr, true, true, nullptr},
      {flag, false, false, nullptr},
      {flag, true, true, "Эта запись не может быть выбрана."},
      {flag, true, false,
       "Поле \"Гражданство\" некорректно заполнено, поскольку в нём указана запись, "
       "запрещённая для выбора."},
  };
  for (const Case& c : cases) {
    // Set even for the case with a null field: the record's flag is then true, yet nothing is
    // raised because there is no field to read it from.
    flag->SetAsBoolean(c.value);
    try {
      // The caption appears in the long message only; with isShort the same refusal gives a fixed
      // text without it.
      ValidateRecordSelection(c.field, c.isShort, "Гражданство");
      EXPECT_EQ(c.message, nullptr);
    } catch (EAbortValidation& e) {
      EXPECT_EQ(e.Message(), c.message ? c.message : "");
    }
  }
}

}  // namespace
