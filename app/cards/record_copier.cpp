#include "app/cards/record_copier.h"

#include <algorithm>
#include <cmath>

#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "core/text/words.h"
#include "core/variants/variant_compare.h"
#include "guestdomain/common/field_helpers.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/controls.h"
#include "uiframework/datasets/config_dataset.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kProlongDaysField[] = "ПродлПреб";

TDateTime Today() { return std::floor(Now()); }

bool IsSet(TField* Field) { return !Field->IsNull() && !Field->AsString().empty(); }

// Shows Text as a warning and ends the command silently.
[[noreturn]] void Refuse(const std::string& Text) {
  MessageBox(os::AnsiToOem(Text), kMbKindWarning | kMbOk);
  throw EAbort("");
}

bool InInput(TDataSet* DataSet) {
  const TDataSetState state = DataSet->State();
  return state == dsEdit || state == dsInsert || state == dsSetKey;
}

// The whole days of the configuration's prolongation period; 0 without a
// configuration.
int32_t ProlongDays(TCustomConnection* Connection) {
  TDataSet* config = GetConfigRecord(Connection);
  if (config == nullptr) return 0;
  TField* field = config->FindField(kProlongDaysField);
  return field == nullptr ? 0 : field->AsInteger();
}

}  // namespace

TFHRecordCopierBase::TFHRecordCopierBase(tCommonViewEditForm* Form, std::string KeyFieldName,
                                         TControl* Button)
    : TCommonViewEditFormHandler(Form), button_(Button), keyFieldName_(std::move(KeyFieldName)) {
  InstallEventHandler(button_, kEvControlClick,
                      TComEventHandler::Bind<&TFHRecordCopierBase::hnd_Click>(this));
  InstallEventHandler(GetDataSet(), kEvBeforeDelete,
                      TComEventHandler::Bind<&TFHRecordCopierBase::hnd_BeforeDelete>(this));
}

void TFHRecordCopierBase::hnd_Click(TComEvent& Event) {
  PassEvent(Event);
  Execute();
}

void TFHRecordCopierBase::Execute() {
  TDataSet* ds = GetDataSet();
  if (InInput(ds)) WrappedPost(ds);
  oldKey_ = ds->FieldByName(keyFieldName_)->AsVariant();
  CheckCopy();
  try {
    InTransaction(GetConnection(), GetLockedTables(), [&] { WriteCopy(); });
  } catch (...) {
    FreeAndNil(copyDataSet_);
    throw;
  }
  FreeAndNil(copyDataSet_);
}

// A copy dropped by the card's cancel is deleted as a pre-posted record; the
// rows copied to it would refuse that delete (they refer to it), so they go
// first. The key is new: no other rows can refer to it.
void TFHRecordCopierBase::hnd_BeforeDelete(TComEvent& Event) {
  PassEvent(Event);
  if (detailTables_.empty() || GetRecordController()->PrepostState() != prepost_DeletingPreposted)
    return;
  TField* key = GetDataSet()->FieldByName(keyFieldName_);
  if (key->IsNull() || !dbIsVariantsEqual(key->AsVariant(), newKey_)) return;
  for (const std::string& table : detailTables_) {
    Owned<TDataSet> rows(SelectByReqStr(GetConnection(), table,
                                        GetSelectStr(keyFieldName_, slEqual, newKey_.ToInteger())));
    while (!rows->IsEmpty()) rows->Delete();
  }
  detailTables_.clear();
}

void TFHRecordCopierBase::WriteCopy() {
  TDataSet* ds = GetDataSet();
  detailTables_.clear();
  copyDataSet_ = OpenEmptyTable(GetConnection(), GetTableName(ds));
  {
    const TFieldValues values = GetCopiedValues();
    InsertCopy();
    AssignCopiedValues(values);
  }
  copyDataSet_->AddAttr(kNoDuplicateControlAttr);
  try {
    ForcePostData(copyDataSet_, false, false);
  } catch (...) {
    copyDataSet_->DeleteAttr(kNoDuplicateControlAttr);
    throw;
  }
  copyDataSet_->DeleteAttr(kNoDuplicateControlAttr);
  newKey_ = copyDataSet_->FieldByName(keyFieldName_)->AsVariant();
  CopyDetails();
  // The card's dataset reads the copy only after it is read again.
  RequeryDataSet(ds);
  SyncByRecId(ds, GetDataSetRecId(copyDataSet_));
  GetRecordController()->SwitchToPrepostedMode();
}

TFieldValues TFHRecordCopierBase::GetCopiedValues() { return CollectFieldValues(GetDataSet()); }

void TFHRecordCopierBase::AssignCopiedValues(const TFieldValues& Values) {
  RestoreFieldValues(copyDataSet_, Values);
}

void TFHRecordCopierBase::CheckCopy() {
  Contract(copyDataSet_ == nullptr, "Копирование записи уже выполняется");
}

void TFHRecordCopierBase::InsertCopy() { copyDataSet_->Insert(); }

void TFHRecordCopierBase::CopyDetailRecords(const std::string& TableName,
                                            const std::string& RequestText) {
  if (std::find(detailTables_.begin(), detailTables_.end(), TableName) == detailTables_.end())
    detailTables_.push_back(TableName);
  TCustomConnection* connection = GetConnection();
  Owned<TDataSet> rows(SelectByReqStr(connection, TableName, RequestText));
  Owned<TDataSet> target(OpenEmptyTable(connection, TableName));
  for (rows->First(); !rows->Eof(); rows->Next()) {
    target->Append();
    CopyScanDataSetFieldValues(rows.get(), target.get(), keyFieldName_, newKey_);
    target->Post();
  }
}

void TFHRecordCopierBase::CheckPreviousRegistration(const std::string& ProtocolTable,
                                                    const std::string& DepartureField,
                                                    const std::string& PersonText) {
  TDataSet* ds = GetDataSet();
  TCustomConnection* connection = GetConnection();
  const bool accepted = IsSet(ds->FieldByName("КодРегТер"));
  Owned<TDataSet> sends(SelectByReqStr(connection, ProtocolTable,
                                       GetSelectStr(keyFieldName_, slEqual, oldKey_.ToInteger())));
  bool sent = false;
  for (sends->First(); !sends->Eof() && !sent; sends->Next()) {
    sent = accepted || !IsSet(sends->FieldByName("ДатаОбраб"));
  }
  if (!sent) Refuse(_SProlongNotSent);
  TField* departure = ds->FieldByName(DepartureField);
  if (!IsSet(departure)) Refuse(Format(_SProlongNoDeparture, PersonText.c_str()));
  const int32_t days = ProlongDays(connection);
  if (Today() > std::floor(departure->AsDateTime()) + days) {
    Refuse(Format(_SProlongTooLate, days, GetWordForm(days, "дня", "дней", "дней").c_str()));
  }
}

bool TFHRecordCopierBase::IsDocumentExpired(const std::string& DocumentField, bool& Missing) {
  TField* document = GetDataSet()->FieldByName(DocumentField);
  Owned<TDataSet> rows(SelectByReqStr(GetConnection(), "DOCUMENT",
                                      GetSelectStr("КодДокум", slEqual, document->AsInteger()),
                                      {"КодДокум", "СрокДейств"}));
  Missing = document->IsNull() || rows->IsEmpty();
  if (Missing) return false;
  TField* validTill = rows->FieldByName("СрокДейств");
  return IsSet(validTill) && Today() > std::floor(validTill->AsDateTime());
}

TFHRegistryCopierBase::TFHRegistryCopierBase(tCommonViewEditForm* Form, std::string KeyFieldName,
                                             TControl* Button)
    : TFHRecordCopierBase(Form, std::move(KeyFieldName), Button) {
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHRegistryCopierBase::hnd_PrepareRecord>(this));
  this->Button()->SetEnabled(TFHRegistryCopierBase::CanCopy());
}

bool TFHRegistryCopierBase::CanCopy() { return !GetRecordController()->ViewOnly(); }

void TFHRegistryCopierBase::CheckCopy() {
  TFHRecordCopierBase::CheckCopy();
  Contract(CanCopy(), "Копирование записи в режиме просмотра недоступно");
}

void TFHRegistryCopierBase::UpdateButton() { Button()->SetEnabled(CanCopy()); }

void TFHRegistryCopierBase::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  UpdateButton();
}

bool TFHRegistryCopierBase::IsOrganizationObsolete() {
  TField* organization = GetDataSet()->FieldByName("КодОрганиз");
  if (organization->IsNull()) return false;
  return !CheckByReqStr(GetConnection(), "COMPANY",
                        GetSelectStr("КодОрганиз", slEqual, organization->AsInteger()) +
                            GetSelectStr("КодАктЗап", slEqual, 1));
}

bool TFHRegistryCopierBase::IsAddressObsolete() {
  TField* address = GetDataSet()->FieldByName("АдрРегистр");
  if (address->IsNull()) return false;
  return !CheckByReqStr(GetConnection(), "ADDR_REG",
                        GetSelectStr("КодАдреса", slEqual, address->AsInteger()) +
                            GetSelectStr("КодАктуал", slEqual, 1));
}
