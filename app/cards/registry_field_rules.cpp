#include "app/cards/registry_field_rules.h"

#include "app/cards/hostside_documents.h"
#include "app/common/registrations.h"
#include "app/records/linked_rows.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "core/text/strings.h"
#include "guestdomain/common/guest_lookups.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"

namespace {

// Reasons and algorithms under which these rules disable and require.
constexpr char kCrossingPointReason[] = "GIAP90YH8";
constexpr char kMigrationNumberAlg[] = "B1S1PY5VL";
constexpr char kHostSideDocumentsReason[] = "4NT63PLK1";

bool HasValue(TField* Field) { return !Field->IsNull() && !Field->AsString().empty(); }

int32_t IntOf(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FieldByName(Name);
  return field->IsNull() ? 0 : field->AsInteger();
}

void EnsureEditing(TDataSet* DataSet) {
  if (DataSet->State() != dsEdit && DataSet->State() != dsInsert) DataSet->Edit();
}

}  // namespace

bool HasScanOfType(TCustomConnection* Connection, const char* Table, const char* LinkField,
                   int32_t Key, int64_t Type) {
  TLinkedRows scans(Connection, Table, LinkField, Key);
  while (scans.Next()) {
    if (scans.Int("КодВидДок") == Type) return true;
  }
  return false;
}

bool IsResidenceScanNeeded(TCustomConnection* Connection, bool VisaRegime, int32_t IdentityType,
                           int32_t ResidenceType) {
  return VisaRegime &&
         !IsDocumentTypeInGroup(Connection, static_cast<uint8_t>(IdentityType),
                                kNoResidenceDocumentGroup) &&
         !IsDocumentTypeInGroup(Connection, static_cast<uint8_t>(ResidenceType),
                                kResidenceWithoutScanGroup);
}

bool IsPostStartedByUser(TDataSet* DataSet) {
  return GetRecordController(DataSet)->PrepostState() != prepost_Process &&
         DataSet->get_Attr(kCommandPostAttr).IsNull();
}

// --- crossing point ---

TFHMigrationCardCrossingPoint::TFHMigrationCardCrossingPoint(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "МК_Номер", kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHMigrationCardCrossingPoint::NumberChanged>(this));
  TDBEditFrame* frame = nullptr;
  if (TryFindEditFrameByFieldName(Form, "МК_Номер", GetDataSet(), frame) &&
      frame->TryGetControl(numberEdit_))
    WatchNumberEdit(true);
}

TFHMigrationCardCrossingPoint::~TFHMigrationCardCrossingPoint() { WatchNumberEdit(false); }

void TFHMigrationCardCrossingPoint::WatchNumberEdit(bool Install) {
  if (numberEdit_ == nullptr) return;
  SetupEventHandler(numberEdit_, kEvControlChange,
                    TComEventHandler::Bind<&TFHMigrationCardCrossingPoint::hnd_NumberTyped>(this),
                    Install);
  SetupEventHandler(
      numberEdit_, kEvBeforeFree,
      TComEventHandler::Bind<&TFHMigrationCardCrossingPoint::hnd_NumberEditFree>(this), Install);
}

void TFHMigrationCardCrossingPoint::hnd_NumberEditFree(TComEvent& Event) {
  PassEvent(Event);
  WatchNumberEdit(false);
  numberEdit_ = nullptr;
}

void TFHMigrationCardCrossingPoint::hnd_NumberTyped(TComEvent& Event) {
  PassEvent(Event);
  auto* edit = As<TCustomEdit>(numberEdit_);
  TDataSet* data = GetDataSet();
  if (edit == nullptr || data == nullptr || !data->Active()) return;
  SetFieldEnabled(this, kCrossingPointReason, data->FieldByName("КодКПП"),
                  !TrimSp(edit->Text()).empty());
}

void TFHMigrationCardCrossingPoint::NumberChanged(TField* Field, const Variant&,
                                                  TChangeType Change) {
  TDataSet* data = GetDataSet();
  TField* point = data->FieldByName("КодКПП");
  const bool number = HasValue(Field);
  if (Change == ct_ValueChange && !number && !point->IsNull()) {
    EnsureEditing(data);
    point->Clear();
  }
  SetFieldEnabled(this, kCrossingPointReason, point, number);
}

// --- migration card number required ---

TFHMigrationCardNumberRequired::TFHMigrationCardNumberRequired(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "МК_Серия", kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHMigrationCardNumberRequired::SeriesChanged>(this));
}

void TFHMigrationCardNumberRequired::SeriesChanged(TField* Field, const Variant&, TChangeType) {
  SetFieldRequiredByAlg(GetDataSet()->FieldByName("МК_Номер"), HasValue(Field),
                        kMigrationNumberAlg);
}

// --- host side's documents ---

TFHRegistryHostSideDocuments::TFHRegistryHostSideDocuments(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  DisableFields();
  InstallEventHandler(
      GetRecordController(), kEvPrepareRecord,
      TComEventHandler::Bind<&TFHRegistryHostSideDocuments::hnd_PrepareRecord>(this));
  InstallEventHandler(
      GetConnection(), kEvFinishTransaction,
      TComEventHandler::Bind<&TFHRegistryHostSideDocuments::hnd_FinishTransaction>(this));
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "КодПрСтор", ChangeTypeBit(ct_ValueChange),
      TValueChangedEvent::Bind<&TFHRegistryHostSideDocuments::HostSideChanged>(this));
}

void TFHRegistryHostSideDocuments::DisableFields() {
  for (const char* name : {"ДокПрСтор", "ДокПодтПол"}) {
    SetFieldEnabled(this, kHostSideDocumentsReason, GetDataSet()->FieldByName(name), false);
  }
}

void TFHRegistryHostSideDocuments::Refresh() {
  TDataSet* data = GetDataSet();
  EnsureEditing(data);
  TField* document = data->FieldByName("ДокПрСтор");
  TField* authority = data->FieldByName("ДокПодтПол");
  const int32_t host = IntOf(data, "КодПрСтор");
  if (host != 0) {
    TLinkedRows row(GetConnection(), "HOSTSIDE", "КодПрСтор", host);
    if (row.Next()) {
      const int64_t documentKey = row.Int("КодДокум"), authorityKey = row.Int("ДокПодтПол");
      documentKey != 0 ? document->SetAsInteger(static_cast<int32_t>(documentKey))
                       : document->Clear();
      authorityKey != 0 ? authority->SetAsInteger(static_cast<int32_t>(authorityKey))
                        : authority->Clear();
      return;
    }
  }
  document->Clear();
  authority->Clear();
}

void TFHRegistryHostSideDocuments::HostSideChanged(TField* Field, const Variant&, TChangeType) {
  // A new record takes them for a host side it gets, a copy keeps those of
  // the registration it copies.
  if (GetDataSet()->State() == dsInsert && (Field->IsNull() || GetRecordController()->Doubling())) {
    return;
  }
  Refresh();
}

void TFHRegistryHostSideDocuments::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  DisableFields();
}

void TFHRegistryHostSideDocuments::hnd_FinishTransaction(TComEvent& Event) {
  PassEvent(Event);
  if (*static_cast<uint8_t*>(Event.Data) == ftmCommit &&
      IsContextExists(Application(), kHostSideCardContext) &&
      GetRecordController()->CanChangeRecord()) {
    Refresh();
  }
}

// --- scans ---

namespace {

// Whether a section list anywhere on Owner holds a section of that caption.
bool HasSectionCaptioned(TComponent* Owner, const std::string& Caption) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    if (auto* list = As<TSectionList>(c); list != nullptr && list->GetSectionByName(Caption))
      return true;
    if (HasSectionCaptioned(c, Caption)) return true;
  }
  return false;
}

}  // namespace

std::string MissingScansText(bool HasSection) {
  return std::string(_SMissingScansHead) +
         (HasSection ? _SMissingScansInSection : _SMissingScansNoSection) + _SMissingScansList;
}

TFHDocumentScansControl::TFHDocumentScansControl(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  InstallEventHandler(GetDataSet(), kEvBeforePost,
                      TComEventHandler::Bind<&TFHDocumentScansControl::hnd_BeforePost>(this));
}

bool TFHDocumentScansControl::AreScansMissing() {
  TDataSet* data = GetDataSet();
  TCustomConnection* connection = GetConnection();
  const int32_t registration = IntOf(data, "КодРегистр");
  uint8_t identityType = 0;
  TryGetDocumentType(connection, IntOf(data, "ДокумИГ"), identityType);
  if (!HasScanOfType(connection, "REG_FILE", "КодРегистр", registration, identityType)) {
    return true;
  }
  Variant entryKind;
  GetStateEntryKindByPersonCode(connection, IntOf(data, "КодЛица"), entryKind);
  const int32_t residenceType = IntOf(data, "КодВидДок");
  const bool visaRegime = !entryKind.IsClear() && entryKind.ToInt64() == kVisaEntryKind;
  return IsResidenceScanNeeded(connection, visaRegime, identityType, residenceType) &&
         !HasScanOfType(connection, "REG_FILE", "КодРегистр", registration, residenceType);
}

void TFHDocumentScansControl::hnd_BeforePost(TComEvent& Event) {
  PassEvent(Event);
  if (!IsScansCheckNeeded(GetConnection()) || !IsPostStartedByUser(GetDataSet())) return;
  if (!AreScansMissing()) return;
  const bool hasSection = HasSectionCaptioned(Form, kScansSectionCaption);
  if (MessageBox(os::AnsiToOem(MissingScansText(hasSection)), kMbKindWarning | kMbOkCancel) !=
      kMbResultOk) {
    throw EAbort("");
  }
}
