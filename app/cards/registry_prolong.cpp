#include "app/cards/registry_prolong.h"

#include <cmath>
#include <set>

#include "app/records/linked_rows.h"
#include "app/records/record_locks.h"
#include "core/sys/message_box.h"
#include "guestdomain/common/guest_lookups.h"
#include "guestdomain/export/export_types.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/record_control.h"

namespace {

// Never carried to the new registration.
const char* const kNotCopied[] = {"N регистр",  "ДатаРегист", "N уведомл",  "ДатаУбытПл",
                                  "ДатаУбытия", "ВремяУбыт",  "СрокПребыв", "АдрПрежРег",
                                  "ДатаПечати", "ВремяПечат", "КодРегТер",  "КодУбытТер"};

int32_t IntOf(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FieldByName(Name);
  return field->IsNull() ? 0 : field->AsInteger();
}

}  // namespace

std::string DescribeObsoleteData(const TProlongFlags& F) {
  std::string list;
  auto add = [&](bool On, const char* Text) {
    if (!On) return;
    if (!list.empty()) list += ",\r\n";
    list += Text;
  };
  add(F.IdentityExpired, " - документа, удостоверяющего личность (истёк срок действия)");
  add(F.ResidenceExpired,
      " - документа, подтверждающего право на пребывание (проживание) в РФ (истёк срок действия)");
  add(F.AddressObsolete, " - адреса места пребывания");
  add(F.HostSideObsolete, " - ответственного лица");
  add(F.CompanyObsolete, " - организации");
  return list;
}

void WarnObsoleteData(const TProlongFlags& Flags, bool DocumentGiven) {
  if (Flags.IdentityMissing && DocumentGiven) {
    MessageBox(os::AnsiToOem(_SIdentityDocumentMissing), kMbKindWarning | kMbOk);
  }
  const std::string list = DescribeObsoleteData(Flags);
  if (!list.empty()) {
    MessageBox(os::AnsiToOem(Format(_SObsoleteData, list.c_str())), kMbKindWarning | kMbOk);
  }
}

TFHProlong::TFHProlong(tCommonViewEditForm* Form, TControl* Button)
    : TFHRegistryCopierBase(Form, "КодРегистр", Button) {}

bool TFHProlong::CanCopy() {
  return TFHRegistryCopierBase::CanCopy() &&
         !IsRegistrationUserLocked(GetConnection(), IntOf(GetDataSet(), "КодРегистр"));
}

void TFHProlong::CheckCopy() {
  TFHRegistryCopierBase::CheckCopy();
  CheckPreviousRegistration("REG_PROT", "ДатаУбытия", "иностранного гражданина");
  Review();
}

void TFHProlong::Review() {
  TDataSet* data = GetDataSet();
  TCustomConnection* connection = GetConnection();
  flags_ = {};
  flags_.IdentityExpired = IsDocumentExpired("ДокумИГ", flags_.IdentityMissing);
  uint8_t type = 0;
  identityType_ = TryGetDocumentType(connection, IntOf(data, "ДокумИГ"), type) ? type : 0;
  TField* validity = data->FieldByName("СрокДейств");
  flags_.ResidenceExpired =
      !validity->IsNull() && std::floor(validity->AsDateTime()) < std::floor(Now());
  residenceType_ = IntOf(data, "КодВидДок");
  flags_.AddressObsolete = IsAddressObsolete();
  flags_.CompanyObsolete = IsOrganizationObsolete();
  if (const int32_t host = IntOf(data, "КодПрСтор")) {
    bool actual = false;
    TLinkedRows rows(connection, "HOSTSIDE", "КодПрСтор", host);
    while (!actual && rows.Next()) actual = rows.Int("КодАктЗап") == 1;
    flags_.HostSideObsolete = !actual;
  }
  WarnObsoleteData(flags_, !data->FieldByName("ДокумИГ")->IsNull());
}

TFieldValues TFHProlong::GetCopiedValues() {
  std::set<std::string> excluded(std::begin(kNotCopied), std::end(kNotCopied));
  if (flags_.IdentityExpired || flags_.IdentityMissing) excluded.insert("ДокумИГ");
  if (flags_.ResidenceExpired) {
    excluded.insert("КодВидДок");
    excluded.insert(RegistryDocResidenceFieldNames.begin(), RegistryDocResidenceFieldNames.end());
  }
  if (flags_.AddressObsolete) excluded.insert("АдрРегистр");
  if (flags_.HostSideObsolete) excluded.insert("КодПрСтор");
  if (flags_.CompanyObsolete) excluded.insert("КодОрганиз");
  return CollectFieldValues(GetDataSet(), excluded);
}

void TFHProlong::AssignCopiedValues(const TFieldValues& Values) {
  TFHRegistryCopierBase::AssignCopiedValues(Values);
  CopyDataSet()->FieldByName("ДатаРегист")->SetAsDateTime(std::floor(Now()));
}

void TFHProlong::CopyDetails() {
  std::string limits = GetSelectStr(
      "КодРегистр", slEqual, OldKey().ToInt64() > 0 ? static_cast<int32_t>(OldKey().ToInt64()) : 0);
  std::set<int64_t> left;
  TLinkedRows group(GetConnection(), "GR_DOC", "КодГруппы", kNotCarriedScanGroup);
  while (group.Next()) left.insert(group.Int("КодВидДок"));
  if (flags_.IdentityExpired || flags_.IdentityMissing) left.insert(identityType_);
  if (flags_.ResidenceExpired) left.insert(residenceType_);
  for (int64_t type : left) {
    limits += GetSelectStr("КодВидДок", slNotEqual, static_cast<int32_t>(type));
  }
  CopyDetailRecords("REG_FILE", limits);
}
