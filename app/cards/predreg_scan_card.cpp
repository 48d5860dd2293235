#include "app/cards/predreg_scan_card.h"

#include "app/cards/graphic_format_checker.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/dates/date_format.h"
#include "core/dates/sdate.h"
#include "core/sys/message_box.h"
#include "descriptions/components/object_attributes.h"
#include "guestdomain/common/guest_lookups.h"
#include "ocr/tesseract_ocr.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kBinaryField[] = "Binary";
constexpr char kDocumentTypeField[] = "КодВидДок";
constexpr int32_t kMale = 1, kFemale = 2;

void AttachToCard(TComEvent& Event) {
  auto* form = As<tCommonViewEditForm>(static_cast<TEvent_RowCommandForm*>(Event.Data)->Form);
  if (form != nullptr) new TFHKaloPR_FILE(form);
}

const bool kRegistered = (RegisterEventSlot("TFHKaloPR_FILE", &AttachToCard), true);

bool IsEmpty(TField* Field) { return Field->IsNull() || Field->AsString().empty(); }

// The pre-registration a scan dataset is made for, asked of the dataset and
// then of the one it scrolls with.
TDataSet* PreRegistrationOf(TDataSet* Scan) {
  if (auto* found = As<TDataSet>(GetAttrAsObject(Scan, kScanPreRegistrationAttr))) return found;
  TDataSet* scrolling = nullptr;
  return TryGetScrollingDataSet(Scan, scrolling)
             ? As<TDataSet>(GetAttrAsObject(scrolling, kScanPreRegistrationAttr))
             : nullptr;
}

// The first value of Result in the rows of Table whose Field is Value.
bool FindByField(TCustomConnection* Connection, const char* Table, const char* Field,
                 const std::string& Value, const char* Result, Variant& Found) {
  Owned<TDataSet> rows(SelectByFieldValue(Connection, Table, Field, tReqValue::Str(Value)));
  if (rows->IsEmpty()) return false;
  rows->First();
  Found = rows->FieldByName(Result)->AsVariant();
  return true;
}

std::string Joined(const std::vector<std::string>& Labels) {
  std::string text;
  for (const std::string& label : Labels) text += (text.empty() ? "" : ", ") + label;
  return text;
}

}  // namespace

TFHKaloPR_FILE::TFHKaloPR_FILE(tCommonViewEditForm* Form) : TCommonViewEditFormHandler(Form) {
  new TFHGraphicFormatChecker(Form);
  preRegistration_ = PreRegistrationOf(GetDataSet());
  if (preRegistration_ == nullptr) return;
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), kBinaryField, kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHKaloPR_FILE::BinaryChanged>(this));
  InstallEventHandler(GetDataSet(), kEvBeforePost,
                      TComEventHandler::Bind<&TFHKaloPR_FILE::hnd_BeforePost>(this));
  InstallEventHandler(GetDataSet(), kEvAfterPost,
                      TComEventHandler::Bind<&TFHKaloPR_FILE::hnd_AfterPost>(this));
}

void TFHKaloPR_FILE::BinaryChanged(TField* Field, const Variant&, TChangeType Change) {
  mrz_ = TMRZ();
  if (Change == ct_RecordChange || !GetDataSet()->Active() || Field->IsNull()) return;
  // A picture the engine cannot read is still a scan the card keeps: the
  // failure only leaves the zone unread.
  try {
    RecognizeBlobMRZ(Field, mrz_);
  } catch (const EOCRDLL& e) {
    mrz_ = TMRZ();
    mrz_.ErrorText = e.Message();
  }
  if (mrz_.Succeeded() && !mrz_.DocumentType.empty()) SetDocumentType();
}

void TFHKaloPR_FILE::SetDocumentType() {
  TField* type = GetDataSet()->FieldByName(kDocumentTypeField);
  if (!IsEmpty(type)) return;
  Variant found;
  if (FindByField(GetConnection(), "S_DOCUM", "КодВМЧЗ", mrz_.DocumentType.substr(0, 1),
                  kDocumentTypeField, found)) {
    type->SetAsVariant(found);
  }
}

void TFHKaloPR_FILE::hnd_BeforePost(TComEvent& Event) {
  inserting_ = GetDataSet()->State() == dsInsert;
  PassEvent(Event);
}

void TFHKaloPR_FILE::hnd_AfterPost(TComEvent& Event) {
  PassEvent(Event);
  if (!inserting_ || !mrz_.Succeeded()) return;
  inserting_ = false;
  if (preRegistration_->State() == dsBrowse) preRegistration_->Edit();
  const std::vector<std::string> labels = FillPreRegistration();
  if (labels.empty()) return;
  MessageBox(os::AnsiToOem(_SMRZDataSet + Joined(labels) + "."), kMbKindWarning | kMbOk);
}

std::vector<std::string> TFHKaloPR_FILE::FillPreRegistration() {
  TDataSet* pre = preRegistration_;
  std::vector<std::string> labels;
  const auto fill = [&](const char* Name, const Variant& Value, const char* Label) {
    TField* field = pre->FieldByName(Name);
    if (!IsEmpty(field) || Value.IsClear() || Value.IsNull() || Value.ToString().empty()) return;
    field->SetAsVariant(Value);
    labels.push_back(Label);
  };
  fill("Фамилия", Variant(mrz_.Surname), "Фамилия");
  fill("Имя", Variant(mrz_.GivenNames), "Имя");
  if (mrz_.Sex == "M" || mrz_.Sex == "F") {
    fill("КодПола", Variant(mrz_.Sex == "M" ? kMale : kFemale), "Пол");
  }
  const SDate birth = mrz_.BirthDate.size() == 6 ? DateStringToDate("yymmdd", mrz_.BirthDate)
                                                  : kInvalidSDate;
  if (birth != kInvalidSDate && IsEmpty(pre->FieldByName("ДатаРожден"))) {
    pre->FieldByName("ДатаРожден")->SetAsDateTime(SDateToDateTime(birth));
    labels.push_back("Дата рождения");
  }
  Variant state;
  if (!mrz_.Nationality.empty() &&
      FindByField(GetConnection(), "S_STATE", "Альфа3", mrz_.Nationality, "КодГос-ва", state)) {
    fill("КодГос-ва", state, "Гражданство");
  }
  TField* scanType = GetDataSet()->FieldByName(kDocumentTypeField);
  if (IsEmpty(scanType) || mrz_.DocumentNumber.empty()) return labels;
  const auto type = static_cast<uint8_t>(scanType->AsInteger());
  const auto document = [&](const char* Kind, const char* Number) {
    if (!IsEmpty(pre->FieldByName(Kind)) || !IsEmpty(pre->FieldByName(Number))) return false;
    pre->FieldByName(Kind)->SetAsInteger(type);
    pre->FieldByName(Number)->SetAsString(mrz_.DocumentNumber);
    labels.push_back("Вид и Номер документа");
    return true;
  };
  if (!(IsDocumentTypeInGroup(GetConnection(), type, kMRZIdentityGroup) &&
        document("Вид ДУЛ", "Номер ДУЛ")) &&
      IsDocumentTypeInGroup(GetConnection(), type, kMRZResidenceGroup)) {
    document("Вид ДПП", "Номер ДПП");
  }
  return labels;
}
