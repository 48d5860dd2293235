#include "app/cards/reg_rf_commands.h"

#include <cmath>
#include <set>

#include "app/common/registrations.h"
#include "app/records/linked_rows.h"
#include "app/records/record_locks.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "uiframework/datasets/request_text.h"

namespace {

constexpr char kKey[] = "КодРегРФ";
constexpr int32_t kForm5ExportType = 6;

bool IsGiven(TField* Field) { return !Field->IsNull() && !Field->AsString().empty(); }

}  // namespace

int32_t RegRFKey(TDataSet* DataSet) {
  TField* key = DataSet->FieldByName(kKey);
  return key->IsNull() ? 0 : key->AsInteger();
}

TFHRegRFCopierBase::TFHRegRFCopierBase(tCommonViewEditForm* Form, TControl* Button)
    : TFHRegistryCopierBase(Form, kKey, Button) {}

bool TFHRegRFCopierBase::CanCopy() {
  return TFHRegistryCopierBase::CanCopy() &&
         !IsRegRFUserLocked(GetConnection(), RegRFKey(GetDataSet()));
}

void TFHRegRFCopierBase::CopyDetails() {
  CopyDetailRecords("RNOTE_RF", GetSelectStr(kKey, slEqual, OldKey().ToInteger()));
}

void TFHCreateCorrectedRegRF::Execute() {
  ConfirmCorrection();
  TFHRegRFCopierBase::Execute();
}

bool TFHCreateCorrectedRegRF::CanCopy() {
  if (!TFHRegRFCopierBase::CanCopy()) return false;
  TDataSet* data = GetDataSet();
  if (IsGiven(data->FieldByName("КодРегТер"))) return true;
  const int32_t key = RegRFKey(data);
  if (key == 0) return false;
  TLinkedRows sends(GetConnection(), "REGPR_RF", kKey, key);
  while (sends.Next()) {
    if (!sends.IsEmpty("ДатаОбраб")) continue;
    TLinkedRows protocol(GetConnection(), "PROTOCOL", "КодПроток", sends.Int("КодПроток"));
    while (protocol.Next()) {
      if (protocol.Int("ТипВыгруз") == kForm5ExportType) return true;
    }
  }
  return false;
}

TFieldValues TFHCreateCorrectedRegRF::GetCopiedValues() {
  // The fields the clerk keeps; what the state system and the export gave
  // the old registration ("КодРегТер") stays with it, or the copy would be
  // export-locked before it is corrected.
  return CollectFieldValues(GetDataSet(), {kFldRegistrationNumber});
}

void TFHCreateProlongRegRF::CheckCopy() {
  TFHRegRFCopierBase::CheckCopy();
  CheckPreviousRegistration("REGPR_RF", "ДатаВыбыт", "гражданина РФ");
  flags_ = {};
  flags_.IdentityExpired = IsDocumentExpired("ДокумРФ", flags_.IdentityMissing);
  flags_.AddressObsolete = IsAddressObsolete();
  flags_.CompanyObsolete = IsOrganizationObsolete();
  WarnObsoleteData(flags_, !GetDataSet()->FieldByName("ДокумРФ")->IsNull());
}

TFieldValues TFHCreateProlongRegRF::GetCopiedValues() {
  std::set<std::string> excluded = {kFldRegistrationNumber, kFldRegistrationDate, "ДатаВыбыт",
                                    "КодРегТер"};
  if (flags_.IdentityExpired || flags_.IdentityMissing) excluded.insert("ДокумРФ");
  if (flags_.CompanyObsolete) excluded.insert("КодОрганиз");
  if (flags_.AddressObsolete) excluded.insert("АдрРегистр");
  return CollectFieldValues(GetDataSet(), excluded);
}

void TFHCreateProlongRegRF::AssignCopiedValues(const TFieldValues& Values) {
  TFHRegRFCopierBase::AssignCopiedValues(Values);
  CopyDataSet()->FieldByName(kFldRegistrationDate)->SetAsDateTime(std::floor(Now()));
}

bool TFHExecuteForm5::CanExecute() {
  return TFHExecuteRegistrationReport::CanExecute() &&
         !IsRegRFUserLocked(GetConnection(), RegRFKey(GetDataSet()));
}
