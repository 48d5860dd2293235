#include "app/cards/predreg_scan_card.h"

#include <algorithm>
#include <cctype>

#include "app/cards/graphic_format_checker.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/dates/date_format.h"
#include "core/dates/sdate.h"
#include "core/sys/message_box.h"
#include "descriptions/components/object_attributes.h"
#include "guestdomain/cards/translit.h"
#include "guestdomain/common/guest_lookups.h"
#include "ocr/tesseract_ocr.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/number_text.h"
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

// The first value of Result in the rows of Table whose Field is Code,
// whatever the case of either (dictionaries keep codes as they were typed).
bool FindByCode(TCustomConnection* Connection, const char* Table, const char* Field,
                const std::string& Code, const char* Result, Variant& Found) {
  const std::string wanted = os::UpperCase1251(TrimmedText(Code));
  Owned<TDataSet> rows(OpenTable(Connection, Table));
  TField* code = rows->FieldByName(Field);
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (code->IsNull() || os::UpperCase1251(TrimmedText(code->AsString())) != wanted) continue;
    Found = rows->FieldByName(Result)->AsVariant();
    return true;
  }
  return false;
}

// The zone writes a few states otherwise than their three-letter code:
// Germany as "D", the kinds of British nationality as "GB" and a letter.
std::string StateCodeOfZone(const std::string& Code) {
  if (Code == "D") return "DEU";
  if (Code.size() == 3 && Code.compare(0, 2, "GB") == 0) return "GBR";
  return Code;
}

// A date of the zone ("yymmdd"), kInvalidSDate when it is none. The zone
// gives two digits of the year: a birth date lies in the past (a year
// ahead of today's is of the last century), an expiry in this century.
SDate ZoneDate(const std::string& Text, bool Expiry = false) {
  if (Text.size() != 6 || !std::all_of(Text.begin(), Text.end(), ::isdigit)) return kInvalidSDate;
  const auto two = [&](size_t At) { return (Text[At] - '0') * 10 + (Text[At + 1] - '0'); };
  const int yy = two(0), m = two(2), d = two(4);
  int day = 0, month = 0, year = 0;
  DateToDMY(Today(), day, month, year);
  const int century = Expiry || 2000 + yy <= year ? 2000 : 1900;
  const int full = century + yy;
  if (!IsValidDMY(d, m, full)) return kInvalidSDate;
  const SDate date = DMYtoDate(d, m, full);
  return date <= MaxDate ? date : kInvalidSDate;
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
    TField* field = pre->FindField(Name);
    if (field == nullptr || !IsEmpty(field) || Value.IsClear() || Value.IsNull() ||
        Value.ToString().empty())
      return false;
    field->SetAsVariant(Value);
    labels.push_back(Label);
    return true;
  };
  // The zone writes the names in Latin letters: they go to the Latin
  // fields, and their Russian form to the Russian ones, only when the
  // transliteration table gives one for both (the card wants the two of a
  // pair together).
  fill("ФамилияЛат", Variant(mrz_.Surname), "Фамилия (лат.)");
  fill("ИмяЛат", Variant(mrz_.GivenNames), "Имя (лат.)");
  std::string surname, givenNames;
  if (TryTransliterateLatRusUpper(mrz_.Surname, surname) &&
      TryTransliterateLatRusUpper(mrz_.GivenNames, givenNames)) {
    fill("Фамилия", Variant(surname), "Фамилия");
    fill("Имя", Variant(givenNames), "Имя");
  }
  if (mrz_.Sex == "M" || mrz_.Sex == "F") {
    fill("КодПола", Variant(mrz_.Sex == "M" ? kMale : kFemale), "Пол");
  }
  const SDate birth = ZoneDate(mrz_.BirthDate);
  if (birth != kInvalidSDate && IsEmpty(pre->FieldByName("ДатаРожден"))) {
    pre->FieldByName("ДатаРожден")->SetAsDateTime(SDateToDateTime(birth));
    labels.push_back("Дата рождения");
  }
  Variant state;
  if (!mrz_.Nationality.empty() &&
      FindByCode(GetConnection(), "S_STATE", "Альфа3", StateCodeOfZone(mrz_.Nationality),
                 "КодГос-ва", state)) {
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
  if (IsDocumentTypeInGroup(GetConnection(), type, kMRZIdentityGroup) &&
      document("Вид ДУЛ", "Номер ДУЛ")) {
    // The identity document's expiry, in the zone since the first passports.
    const SDate expiry = ZoneDate(mrz_.ExpiryDate, /*Expiry=*/true);
    TField* validTo = pre->FindField("Срок ДУЛ");
    if (expiry != kInvalidSDate && validTo != nullptr && IsEmpty(validTo)) {
      validTo->SetAsDateTime(SDateToDateTime(expiry));
      labels.push_back("Срок действия документа");
    }
  } else if (IsDocumentTypeInGroup(GetConnection(), type, kMRZResidenceGroup)) {
    document("Вид ДПП", "Номер ДПП");
  }
  return labels;
}
