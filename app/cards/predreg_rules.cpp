/*
 * Decides which fields of a pre-registration are required, which address fields are open, and
 * whether a record lacking scans may be posted. Changes of the input mode or the state recompute
 * the Required flags, the address rules answer when their controlling field is evaluated, and the
 * scan check runs before a post. The decisions are made from the record's current values, and no
 * result is kept between calls.
 */
#include "app/cards/predreg_rules.h"

#include <initializer_list>

#include "app/cards/predreg_validators.h"
#include "app/cards/registry_field_rules.h"
#include "app/common/registrations.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "guestdomain/common/guest_lookups.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "uiframework/forms/cards/dependent_fields_enable.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kAddressTextReason[] = "PR6ADRTXT";
constexpr char kRussianAddressReason[] = "PR6ADRRUS";

// Null and empty text both read as 0, so callers cannot tell an empty field from a stored zero.
int32_t IntOf(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FieldByName(Name);
  return field->IsNull() || field->AsString().empty() ? 0 : field->AsInteger();
}

// Sets the fields' own Required flags; the card redraws its marks of
// required fields only when told, so it is told of a change.
void SetRequiredFlags(TDataSet* DataSet, std::initializer_list<const char*> Names, bool Required) {
  bool changed = false;
  for (const char* name : Names) {
    TField* field = DataSet->FieldByName(name);
    // The old flag must be compared before it is overwritten. One differing field is enough to
    // refresh the layout, and the refresh is done once, after the loop.
    changed = changed || field->Required() != Required;
    field->SetRequired(Required);
  }
  if (changed) GetRecordController(DataSet)->UpdateDataSetLayout(false);
}

// An empty state, read as 0, never reaches the look-up and does not count as a visa state.
bool IsVisaState(TCustomConnection* Connection, int32_t State) {
  return State != 0 && IsEntryKindVisa(Connection, State);
}

}  // namespace

int32_t PreRegistrationState(TDataSet* DataSet) { return IntOf(DataSet, "КодГос-ва"); }

// --- manual input ---

TFHKaloPredRegManualInput::TFHKaloPredRegManualInput(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  using S = TFHKaloPredRegManualInput;
  new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), "КодРежВвод", kAllChangeTypes,
                                         TValueChangedEvent::Bind<&S::ModeChanged>(this));
  new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), "КодГос-ва", kAllChangeTypes,
                                         TValueChangedEvent::Bind<&S::StateChanged>(this));
}

void TFHKaloPredRegManualInput::ModeChanged(TField* Field, const Variant& Previous,
                                            TChangeType Change) {
  SetRequiredFlags(GetDataSet(), {"КодПола", "Фамилия", "Имя"},
                   IsManualPreRegistration(GetDataSet()));
  // The residence document's requirement depends on the mode too, so it is recomputed here.
  // StateChanged ignores its arguments and reads the dataset, which is why the mode's field can be
  // passed on.
  StateChanged(Field, Previous, Change);
}

void TFHKaloPredRegManualInput::StateChanged(TField*, const Variant&, TChangeType) {
  TDataSet* data = GetDataSet();
  // The mode is tested first, so the visa look-up is made only for hand-typed records. Leaving
  // manual mode or choosing a state without visas lifts the requirement again.
  const bool required =
      IsManualPreRegistration(data) && IsVisaState(GetConnection(), PreRegistrationState(data));
  SetRequiredFlags(data, {"Вид ДПП", "Серия ДПП", "Номер ДПП"}, required);
}

// --- address fields ---

TFHPredRegAddressFieldsEnable::TFHPredRegAddressFieldsEnable(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  using S = TFHPredRegAddressFieldsEnable;
  // The two rules meet in "КодАдреса": it controls the free-text address here and is itself
  // controlled by the state below. For a foreign guest it is disabled and cleared, which leaves
  // "АдрМЖСтрок" open for typing.
  new TFHDependentFieldsEnable(Form, kAddressTextReason, "КодАдреса", {"АдрМЖСтрок"},
                               TDependentFieldsRule::Bind<&S::IsAddressEmpty>(this));
  new TFHDependentFieldsEnable(Form, kRussianAddressReason, "КодГос-ва",
                               {"Регион", "Район", "Город", "КодАдреса"},
                               TDependentFieldsRule::Bind<&S::IsRussian>(this));
}

bool TFHPredRegAddressFieldsEnable::IsAddressEmpty(TField* Address) {
  return Address->IsNull() || Address->AsString().empty();
}

bool TFHPredRegAddressFieldsEnable::IsRussian(TField* State) {
  // An empty state reads as 0, not 172, so the Russian address fields stay closed until Russia is
  // chosen.
  return PreRegistrationState(State->DataSet()) == kRussianCitizenship;
}

// --- scans ---

TFHKaloPredRegScanChecker::TFHKaloPredRegScanChecker(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  // The check hangs on the dataset's own event before the post, where an exception still keeps the
  // record from being written.
  InstallEventHandler(GetDataSet(), kEvBeforePost,
                      TComEventHandler::Bind<&TFHKaloPredRegScanChecker::hnd_BeforePost>(this));
}

bool TFHKaloPredRegScanChecker::AreScansMissing() {
  TDataSet* data = GetDataSet();
  TCustomConnection* connection = GetConnection();
  const int32_t key = IntOf(data, "КодПредРег");
  const int32_t identityType = IntOf(data, "Вид ДУЛ");
  // A missing identity scan settles the answer, and the residence document is not looked at.
  if (!HasScanOfType(connection, "PR_FILE", "КодПредРег", key, identityType)) return true;
  const int32_t residenceType = IntOf(data, "Вид ДПП");
  // The residence scan is searched for only when the rule for this state and these two document
  // types asks for it.
  return IsResidenceScanNeeded(connection, IsVisaState(connection, PreRegistrationState(data)),
                               identityType, residenceType) &&
         !HasScanOfType(connection, "PR_FILE", "КодПредРег", key, residenceType);
}

void TFHKaloPredRegScanChecker::hnd_BeforePost(TComEvent& Event) {
  PassEvent(Event);
  TDataSet* data = GetDataSet();
  // The check is skipped for Russian citizens, when scan checks are off, when the program itself
  // started the post, and for imported records. A record with no state yet is still checked, since
  // 0 differs from 172.
  if (PreRegistrationState(data) == kRussianCitizenship || !IsScansCheckNeeded(GetConnection()) ||
      !IsPostStartedByUser(data) || !IsManualPreRegistration(data)) {
    return;
  }
  if (!AreScansMissing()) return;
  // The missing scans are a warning, not a ban: OK lets the post go on without them.
  if (MessageBox(os::AnsiToOem(_SPreRegistrationScansMissing), kMbKindWarning | kMbOkCancel) !=
      kMbResultOk) {
    throw EAbort("");
  }
}
