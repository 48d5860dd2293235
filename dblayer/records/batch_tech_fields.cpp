/*
 * Stamps records with their technical fields just before they are written. tTechFieldsInfo does
 * the work in three steps: the constructor looks up the field numbers, Reset takes the moment and
 * the last used key, and SetFields writes one record and moves the running key on. A single record
 * goes through the free function SetTechFields. For a batch, thBatch_TechFields builds an info
 * around each operation event and keeps it in info_, where the record events raised inside that
 * operation find it.
 */
#include "dblayer/records/batch_tech_fields.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/keys_with_id.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/mdb_key_with_id.h"
#include "dblayer/records/rcv.h"
#include "dblayer/tables/database_base.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

// Field n := the first `size` bytes of `value`, zero-filled to the field.
// Technical fields are short: they take a buffer on the stack, once per
// field of every record of a batch.
void PutBytes(tIARecord* record, int16_t n, const void* value, size_t size) {
  // A field that was not asked for keeps the number -1, so SetFields may pass its whole list of
  // numbers without testing them.
  if (n <= 0) return;
  const size_t length = record->FieldLen(n);
  std::array<char, 32> small{};
  std::vector<char> large(length > small.size() ? length : 0, '\0');
  char* bytes = large.empty() ? small.data() : large.data();
  // The smaller length wins: a 4-byte time put in an 8-byte field is followed by four zero bytes,
  // and in a 2-byte field only its first two bytes remain.
  std::memcpy(bytes, value, std::min(size, length));
  record->SetField(n, bytes);
}

// The first field whose own name is exactly "Ответств." and that has no
// alias; -1 when none.
int16_t ResponsibleField(const tIARecord* record) {
  for (int16_t n = 1; n <= record->FieldNum(); ++n) {
    if (record->FieldAliasName(n).empty() && record->FieldSelfName(n) == "Ответств.") return n;
  }
  return -1;
}

tASubd* DatabaseOf(tIARecord* record) { return dynamic_cast<tASubd*>(record->GetMaskOwner(kMaskDatabase)); }

bool AllZero(const std::vector<uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

// ---- tTechFieldsInfo ----

tTechFieldsInfo::tTechFieldsInfo(tIARecord* record, int32_t fields, bool isAdd, tASubd* database) {
  // Without a record the field numbers stay -1 and keyField_ stays 0.
  if (record == nullptr) return;
  record_ = record;
  database_ = database != nullptr ? database : DatabaseOf(record);
  tableName_ = record->DataFName();
  if (isAdd && (fields & kTechEntryOnAdd) != 0) fields |= kTechEntry;
  // A bit that is off gives -1 without a lookup, so the field is later skipped by PutBytes.
  const auto find = [&](int32_t bit, const char* name) -> int16_t {
    return (fields & bit) != 0 ? record->FieldFromName(name) : int16_t{-1};
  };
  changeDate_ = find(kTechChange, "ДатаИзмен.");
  changeTime_ = find(kTechChange, "ВремяИзмен");
  entryDate_ = find(kTechEntry, "ДатаПост.");
  entryTime_ = find(kTechEntry, "ВремяПост.");
  receptionDate_ = find(kTechReception, "ДатаПриема");
  receptionTime_ = find(kTechReception, "ВремяПрием");
  enteredBy_ = find(kTechEnteredBy, "КтоВвел");
  if ((fields & kTechResponsible) != 0) responsible_ = ResponsibleField(record);
  // The maker is bound to this record alone and is freed by the destructor; SetFields relies on
  // that binding when it chooses how to get the sum.
  if ((fields & kTechRCV) != 0 && IsRCVSupport(record)) {
    rcv_ = record->FieldFromName(kRCVFieldName);
    rcvMaker_ = new tRCVMaker(record);
  }
  std::string keyName;
  // IsKeyWithID also fills keyName. A key field of any type but the two tested below leaves
  // keyField_ at 0, and SetFields then generates no key.
  if (isAdd && (fields & kTechKey) != 0 && IsKeyWithID(record, tableName_, keyName)) {
    const int16_t key = record->FieldFromName(keyName);
    const DataType type = key > 0 ? record->FieldType(key) : indNone;
    if (type == indLongInt || type == indRecordId) {
      keyField_ = key;
      keyType_ = type;
      projectId_ = GetProjectId();
    }
    if (type == indLongInt) {
      uint32_t low = 0, high = 0;
      // Only the upper bound is kept: Reset finds where the range is used up to, and SetKey counts
      // from there.
      TKeyWithID_Long::AssignRange(projectId_, TKeyWithID_Long::kMainKeyShift, low, high);
      rangeTop_ = static_cast<int32_t>(high);
    } else if (type == indRecordId) {
      FieldInfoType info;
      record->FieldInfo(key, info);
      keySize_ = info.Size;
      keyBits_ = info.Characteristic;
      // The buffer holds at least the whole field, because GetField and SetField work on it by
      // field, while comparisons and NextValue use keySize_ bytes.
      currentId_.assign(std::max<size_t>({1, keySize_, record->FieldLen(key)}), 0);
    }
  }
}

tTechFieldsInfo::~tTechFieldsInfo() { FreeObject(rcvMaker_); }

void tTechFieldsInfo::Reset() {
  initialised_ = true;
  tSDateTime now;
  CurrentDateTime(now);
  date_ = now.Date;
  time_ = now.Time;
  if (keyType_ == indLongInt) {
    // This is the last key in use, not the next free one; SetKey steps on before it writes.
    currentKey_ = TMDB_KeyWithID_Long::CurrentMaxValue(database_, tableName_, TKeyWithID_Long::kMainKeyShift,
                                                       keyField_);
  } else if (keyType_ == indRecordId) {
    TMDB_KeyWithID::CurrentMaxValue(database_, tableName_, currentId_.data(), keyField_);
  }
}

// Gives the record a key when its key is zero and keeps a key the caller has set. A kept key of
// the same project that lies above the running one becomes the running one, so later keys do not
// collide with it. With currentKey_ 500, a zero key becomes 501; a record that brings 520 keeps
// it, and the next zero key becomes 521.
void tTechFieldsInfo::SetKey(tIARecord* record) {
  if (keyType_ == indLongInt) {
    int32_t value = 0;
    record->GetField(keyField_, &value);
    if (value != 0) {
      // The cast makes the shift fill with zeros, so a key with its top bit set still yields a
      // plain project number to compare.
      if (static_cast<uint32_t>(value) >> TKeyWithID_Long::kMainKeyShift == projectId_ && value > currentKey_) {
        currentKey_ = value;
      }
      return;
    }
    // Tested before the step, so the top value itself is still issued and the counter never passes
    // it.
    if (currentKey_ >= rangeTop_) RaiseEMainKeyOverflow(tableName_);
    ++currentKey_;
    record->SetField(keyField_, &currentKey_);
    return;
  }
  std::vector<uint8_t> value(currentId_.size());
  record->GetField(keyField_, value.data());
  if (!AllZero(value)) {
    // Identifiers are ordered by memcmp, that is by the first byte that differs, over keySize_
    // bytes.
    if (TKeyWithID::ExtractNetAddr(value.data(), keyBits_) == projectId_ &&
        std::memcmp(value.data(), currentId_.data(), keySize_) > 0) {
      currentId_ = value;
    }
    return;
  }
  // Steps currentId_ on in place, so it is at once the value to write and the base for the next
  // record.
  if (!TKeyWithID::NextValue(currentId_.data(), keySize_, keyBits_)) RaiseEMainKeyOverflow(tableName_);
  record->SetField(keyField_, currentId_.data());
}

void tTechFieldsInfo::SetFields(tIARecord* record) {
  if (record == nullptr) return;
  if (!initialised_) Reset();
  for (int16_t n : {entryDate_, changeDate_, receptionDate_}) PutBytes(record, n, &date_, sizeof date_);
  for (int16_t n : {entryTime_, changeTime_, receptionTime_}) PutBytes(record, n, &time_, sizeof time_);
  for (int16_t n : {responsible_, enteredBy_}) PutBytes(record, n, &UserPrivateCode, sizeof UserPrivateCode);
  if (keyField_ > 0) SetKey(record);
  if (rcv_ > 0) {
    // The maker can evaluate only the record it was built for; another record of the same layout
    // has its sum set by SetRCV. Either way the sum comes after the dates and the key, which are
    // part of the record.
    if (record == record_) {
      const uint8_t sum = rcvMaker_->Evaluate();
      record->SetField(rcv_, &sum);
    } else {
      SetRCV(record);
    }
  }
}

void SetTechFields(tIARecord* record, bool isAdd, int32_t fields) {
  if (record == nullptr) return;
  Owned<tTechFieldsInfo> info = MakeOwned<tTechFieldsInfo>(record, fields, isAdd);
  info->Reset();
  info->SetFields(record);
}

// ---- thBatch_TechFields ----

thBatch_TechFields::thBatch_TechFields(tBatchOperation* batch) : batch_(batch) {
  // A null batch fails both casts and so ends in the error below, named "nil".
  if (dynamic_cast<tBatchAdd*>(batch) != nullptr) {
    isAdd_ = true;
  } else if (dynamic_cast<tBatchModify*>(batch) == nullptr) {
    throw ELog(EError(Format("thBatch_TechFields.Create: Неверный тип объекта - \"%s\".",
                             batch != nullptr ? batch->ClassName().c_str() : "nil")),
               1);
  }
  // 167 is 0x80+0x20+0x04+0x02+0x01: key, responsible, entry, change and control sum. 35 is
  // 0x20+0x02+0x01, the same without key and entry. isAdd_ must be settled before this call and
  // before Setup, as both depend on it.
  SetFieldsToSet(isAdd_ ? kBatchAddTechFields : kBatchModifyTechFields);
  Setup(true);
  batch_->set_Attr(kBatchTechFieldsAttr, Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(this))));
}

thBatch_TechFields::~thBatch_TechFields() {
  Setup(false);
  batch_->set_Attr(kBatchTechFieldsAttr, Variant::MakeNull());
  FreeObject(info_);
}

// Installs and removes through one list, so that the destructor takes off just what the
// constructor put on; isAdd_ must not change in between.
void thBatch_TechFields::Setup(bool install) {
  const auto operation = TComEventHandler::Bind<&thBatch_TechFields::hnd_Operation>(this);
  const auto record = TComEventHandler::Bind<&thBatch_TechFields::hnd_Record>(this);
  SetupEventHandler(batch_, kEvBeforeFree, TComEventHandler::Bind<&thBatch_TechFields::hnd_BatchFree>(this),
                    install);
  if (isAdd_) {
    SetupEventHandler(batch_, kEvBatchRecordFilled, record, install);
    SetupEventHandler(batch_, kEvBatchAppend, operation, install);
    SetupEventHandler(batch_, kEvBatchLoad, operation, install);
  } else {
    SetupEventHandler(batch_, kEvBatchRecordChanged, record, install);
    SetupEventHandler(batch_, kEvBatchModify, operation, install);
  }
}

thBatch_TechFields* thBatch_TechFields::GetSelf(tBatchOperation* batch) {
  Contract(batch != nullptr, "thBatch_TechFields.GetSelf: пакетная операция не задана");
  const Variant held = batch->get_Attr(kBatchTechFieldsAttr);
  if (!held.IsNull() && !held.IsEmpty()) {
    return reinterpret_cast<thBatch_TechFields*>(static_cast<intptr_t>(held.ToInt64()));
  }
  // The new object is not lost: its constructor stores it in the batch's attribute, and it frees
  // itself on the batch's free event.
  return new thBatch_TechFields(batch);
}

// Replaces the whole set. An operation already running is not affected, since hnd_Operation hands
// fields_ over when it builds the info.
void thBatch_TechFields::SetFieldsToSet(int32_t fields) {
  if (isAdd_ && (fields & kTechEntryOnAdd) != 0) fields |= kTechEntry;
  fields_ = fields;
}

void thBatch_TechFields::hnd_Operation(TComEvent& event) {
  Owned<tTechFieldsInfo> info = MakeOwned<tTechFieldsInfo>(batch_->Record(), fields_, isAdd_, batch_->Database());
  info->Reset();
  info_ = info.get();
  try {
    PassEvent(event);
  } catch (...) {
    // The info dies with this scope, so the pointer is dropped on both ways out; otherwise a later
    // record event would reach a freed object.
    info_ = nullptr;
    throw;
  }
  info_ = nullptr;
}

void thBatch_TechFields::hnd_Record(TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
  // A record event outside an operation finds no info, and a record with a non-zero status is left
  // as it is.
  if (info_ != nullptr && data->Status == 0) info_->SetFields(data->Record);
}

// The object is gone after this call, so nothing may follow it.
void thBatch_TechFields::hnd_BatchFree(TComEvent&) { FreeObject(this); }

namespace {

void AttachTechFields(void*, TComEvent& event) {
  // Called for its effect of attaching the handler; this happens before the event is passed on, so
  // handlers further along already find it.
  thBatch_TechFields::GetSelf(static_cast<tBatchOperation*>(event.Data));
  PassEvent(event);
}

}  // namespace

void SetupBatchTechFields(bool install) {
  SetupAppEventHandler(kEvAppBatchAddCreated, ProcToEventHandler(&AttachTechFields), install);
  SetupAppEventHandler(kEvAppBatchModifyCreated, ProcToEventHandler(&AttachTechFields), install);
}
