/*
 * Carries the change of one table record from reading to commit. Start_Change_Rec copies the row
 * into image_, the caller edits the image, and Finish_Change_Rec writes it through Add_Rec,
 * Edt_Rec or Del_Rec. EndTransaction then settles the result, at once or, inside a transaction,
 * when its end is announced. recordNumber_ is a physical number while state_ has soaPhysical and a
 * logical position otherwise, so the two must change together. Changers register with PChangerApp,
 * which lets an edit reach others that hold the same record. tChanger wraps these steps in events
 * and adds a duplicate check and a deferred change date.
 */
#include "dblayer/records/changer.h"

#include <cstring>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/sys/ui_hooks.h"
#include "core/text/strings.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/rcv.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/ks_table.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "dblayer/tables/tab_select1.h"
#include "dblayer/tables/table.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

[[noreturn]] void RaiseLogged(const std::string& message) {
  RaiseAnnounced(ELog(EError(message), 1));
}

// Every changer hears the end of each application transaction, in list
// order.
void hnd_TransactionEnd(void*, TComEvent& event) {
  const bool committed = *static_cast<uint8_t*>(event.Data) != 0;
  // The list is copied before the calls because EndTransaction sends events, and their handlers
  // may alter the list being walked.
  std::vector<tChangerBase*> changers;
  for (int i = 0; i < PChangerApp()->Subjects()->Count(); ++i) {
    if (auto* c = dynamic_cast<tChangerBase*>(
            static_cast<objlib::tSubject*>(PChangerApp()->Subjects()->At(i)))) {
      changers.push_back(c);
    }
  }
  for (tChangerBase* c : changers) c->EndTransaction(committed);
}

// Runs once, from the static in PChangerApp, so the transaction handler is installed once. The
// constructor of each changer calls PChangerApp, so the handler is in place before there is a
// changer to tell.
objlib::tMaster* MakeChangerApp() {
  auto* app = new objlib::tMaster(kMaskChanger);
  InstallAppEventHandler(kEvTransactionEnd, ProcToEventHandler(&hnd_TransactionEnd));
  return app;
}

void DefaultCreateChanger(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_CreateChanger*>(event.Data);
  data->Changer = new tChanger(data->Table);
}

// Field n (when above 0) := the value's bytes, zero-filled or cut to the
// field's length.
template <class T>
void SetIfExists(tIARecord* record, int16_t n, T value) {
  if (n <= 0) return;
  std::string bytes(record->FieldLen(n), '\0');  // technical fields fit in place
  std::memcpy(bytes.data(), &value, std::min(sizeof value, bytes.size()));
  record->SetField(n, bytes.data());
}

// The compared length of a text field: up to its first zero byte, without
// trailing blanks, the last byte never significant.
int TextLength(const char* p, int length) {
  const int n = TrimLen(p, length);
  // In a field of 10 bytes, "abc" with trailing blanks gives 3, and ten significant characters
  // give 9. The zero byte that FieldDiffers writes at this index thus lands inside the field.
  return n == length ? length - 1 : n;
}

// Compares field n of the image with the stored value (stored, own
// record); true when it differs. Texts equal up to trailing blanks are cut
// at the same length in both buffers and so compare equal.
bool FieldDiffers(tIARecord* image, tIARecord* own, int16_t n) {
  char* a = image->GetFieldAddr(n);
  char* b = own->GetFieldAddr(n);
  int length = image->FieldLen(n);
  const uint8_t type = image->FieldType(n);
  if (type == indASCII || type == indMemo) {
    const int la = TextLength(a, length);
    const int lb = TextLength(b, length);
    // Texts of different length are settled here, before either buffer is touched.
    if (la != lb) return true;
    // The cut alters the image and the table's own record, not just local copies: whatever
    // followed the end of the text no longer counts as text in either.
    a[la] = '\0';
    b[lb] = '\0';
    length = la;
  }
  return length > 0 && std::memcmp(a, b, length) != 0;
}

}  // namespace

// Field numbers of the image's technical fields (0 when the record lacks
// one), the responsible fields, whether any name has a sound companion,
// and the control-sum maker bound to the image.
struct tChangerBase::TechFields {
  // Looks the names up once for an image; the changer keeps the result in tech_ and uses it for
  // each later write.
  explicit TechFields(tIARecord* record)
      : EntryTime(record->FieldFromName("ВремяПост.")),
        EntryDate(record->FieldFromName("ДатаПост.")),
        WhoEntered(record->FieldFromName("КтоВвел")),
        AcceptDate(record->FieldFromName("ДатаПриема")),
        AcceptTime(record->FieldFromName("ВремяПрием")),
        ChangeTime(record->FieldFromName("ВремяИзмен")),
        ChangeDate(record->FieldFromName("ДатаИзмен.")) {
    for (int16_t n = 1; n <= record->FieldNum(); ++n) {
      // There may be several such fields, so they are collected in a list. A name with an alias is
      // passed over, and letter case does not matter.
      if (record->FieldAliasName(n).empty() && SameText(record->FieldSelfName(n), "Ответств.")) {
        Responsible.push_back(n);
      }
      if (mdbapi::FindSoundField(record, n) > 0 || mdbapi::FindOSKField(record, n) > 0) {
        Companions = true;
      }
    }
    // Stays null for a record without control-sum support, and the sum step is then skipped.
    if (IsRCVSupport(record)) Rcv = std::make_unique<tRCVMaker>(record);
  }
  int16_t EntryTime, EntryDate, WhoEntered, AcceptDate, AcceptTime, ChangeTime, ChangeDate;
  std::vector<int16_t> Responsible;
  bool Companions = false;
  std::unique_ptr<tRCVMaker> Rcv;
};

objlib::tMaster* PChangerApp() {
  // Made at first use: the bus must be there to take the handler.
  static objlib::tMaster* app = MakeChangerApp();
  return app;
}

tChangerBase::tChangerBase(tTable* table) : objlib::tSubject(kMaskChanger), table_(table) {
  if (table == nullptr) {
    RaiseLogged("Ошибка инициализации объекта изменения данных: некорректная таблица");
  }
  tIARecord* own = table->OwnPIRec();
  // The first field marked as main is taken; without one, the methods that need a key see a number
  // not above zero.
  for (int16_t n = 1; n <= own->FieldNum(); ++n) {
    if (own->FieldSpecific(n) & kSpecMain) {
      keyField_ = n;
      break;
    }
  }
  // The low byte of the table's flags. Can_Change_Rec reads 1 as the right to add or copy, 2 to
  // edit and 4 to delete.
  Rights = static_cast<uint8_t>(table->TableFlag());
  const int kind = table->WhatData();
  if (kind == kDataEngine || kind == kDataCodifier) engine_ = dynamic_cast<TAKsTable*>(table);
  // Registered as the last step, so a changer refused above for lack of a table never gets into
  // the list.
  PChangerApp()->Insert(this);
}

tChangerBase::~tChangerBase() {
  tech_.reset();  // its maker is bound to the image's record
  if (image_ != nullptr) FreeObject(image_);
}

void tChangerBase::SetParams(int32_t n) {
  // The state goes first, while recordNumber_ still names the old record: the quit event sent from
  // SetStateOfAdd must find that number, not the new one.
  SetStateOfAdd(soaNormal);
  recordNumber_ = n;
}

void tChangerBase::SetPhNumber(int32_t n) {
  // Leaves the previous record in the ordinary way, then marks the new number as physical.
  SetParams(0);
  state_ = soaPhysical;
  recordNumber_ = n;
}

void tChangerBase::SetNumber(int32_t n) {
  // Quits the old record before its number is replaced; setting the same number again sends
  // nothing.
  if (n != recordNumber_ && (state_ & soaPhysical)) ItemQuit();
  recordNumber_ = n;
}

void tChangerBase::SetStateOfAdd(uint16_t flags) {
  // Dropping the physical flag means leaving the record, so its holders hear of it first. A zero
  // or negative number stands for no record and sends nothing.
  if (recordNumber_ > 0 && (state_ & soaPhysical) && !(flags & soaPhysical)) ItemQuit();
  state_ = flags;
}

int32_t tChangerBase::GetPhNumber() {
  if (state_ & soaPhysical) return recordNumber_;
  auto* ks = dynamic_cast<TKsTable*>(table_);
  if (recordNumber_ <= 0 || ks == nullptr) return -1;
  // Moves the table to the record as a side effect. Without a positive number or a TKsTable the
  // answer is -1.
  ks->tGotoNum(recordNumber_);
  return ks->ConvPosToFiz();
}

void tChangerBase::ItemQuit() {
  // The event goes out while the bytes set aside are still held; they are then dropped, not put
  // back in the image.
  Send(kEvChangerQuit);
  FreeStored();
}

int32_t tChangerBase::FreshTable() {
  TAKsTable* ks = EngineTable();
  if (ks == nullptr) return logicalPosition_ = recordNumber_;
  // Touch comes first so that the position returned below is worked out in the refreshed
  // selection.
  ks->Touch();
  if ((state_ & soaPhysical) && recordNumber_ > 0) {
    // The record may lie outside the selection (added by another station,
    // or since filtered out): the changer's record is always shown.
    if (auto* select = dynamic_cast<TTabSelect1*>(ks)) {
      select->KeySelect(opOr, ftEqual, "", &recordNumber_);
    }
  }
  return logicalPosition_ = ks->ConvFizToPoz(recordNumber_);
}

void tChangerBase::Touch() {
  if (TAKsTable* ks = EngineTable()) ks->Touch();
}

bool tChangerBase::Can_Change_Rec(uint16_t operation) {
  if (table_ == nullptr) return false;
  // An empty table admits only an add; even a copy is refused, having no source. A physical record
  // is exempt, since it can lie outside the selection being counted.
  if (table_->tItemNum() <= 0 && operation != kOpAdd && !(state_ & soaPhysical)) return false;
  switch (operation) {
    case kOpAdd:
    case kOpCopy:
      return Rights & 1;
    case kOpEdit:
      // Finishing an edit of a record marked for deletion will delete it, so the delete right is
      // asked for. With Rights 3 an ordinary edit passes (3 & 2), but a marked one fails (3 & 4 is
      // 0).
      return (state_ & soaDelete) ? (Rights & 4) : (Rights & 2);
    case kOpDelete:
      return Rights & 4;
    default:
      return false;
  }
}

// Turns the requested operation into the one to carry out, 0 meaning none. An add under
// soaFullControl becomes an edit, as the record is already in the table, and with soaDelete as
// well it becomes a delete. An add marked soaDelete without full control gives 0: nothing was
// written, so there is nothing to remove.
uint16_t tChangerBase::CovToRealOperation(uint16_t operation) {
  if (state_ & soaRedraw) return 0;
  if (operation == kOpAdd || operation == kOpCopy) {
    if (!(state_ & soaFullControl)) return (state_ & soaDelete) ? 0 : operation;
    operation = kOpEdit;
  }
  if (operation == kOpEdit) {
    if (!(state_ & soaDelete)) return kOpEdit;
    operation = kOpDelete;
  }
  return operation == kOpDelete ? kOpDelete : 0;
}

// Position above 0 reads that row, 0 clears the row buffer, and a negative one takes the buffer as
// it stands. The first call makes the image, and later ones refill it, so the technical fields
// bound to its record stay valid.
void tChangerBase::FillImage(int32_t position) {
  if (image_ == nullptr) {
    image_ = table_->CreateChangeTab(position);
    if (image_ == nullptr) RaiseLogged("Некорректный буфер \"простой таблицы\"");
    tIARecord* own = table_->OwnPIRec();
    for (int16_t n = 1; n <= own->FieldNum(); ++n) {
      // Edt_Rec tests the same marks field by field on both records, so the image has to start
      // with those of the table.
      image_->Record()->SetSpecific(n, own->FieldSpecific(n));
    }
    return;
  }
  if (position > 0) {
    table_->ItemGet(position);
  } else if (position == 0) {
    table_->ClearDomain();
  }
  image_->Record()->SetToData(table_->Buffer());
}

void tChangerBase::FillForChange() {
  // The record is already identified, so the row buffer is taken without a new read.
  if (state_ & soaPhysical) {
    FillImage(-1);
    return;
  }
  logicalPosition_ = recordNumber_;
  if (TAKsTable* ks = EngineTable()) {
    ks->tGotoNum(logicalPosition_);
    // Fixes the physical number while the position still names the row. Positions can shift
    // between start and finish, and the write must reach the same record.
    recordNumber_ = ks->ConvPosToFiz();
  }
  FillImage(logicalPosition_);
  state_ |= soaPhysical;
}

void tChangerBase::Start_Change_Rec(uint16_t operation) {
  if (!Can_Change_Rec(operation)) throw EError("Запрещено изменение данных");
  switch (operation) {
    case kOpAdd:
      FillImage(0);
      state_ |= soaInput;
      break;
    case kOpEdit:
      FillForChange();
      state_ |= soaEdit;
      break;
    case kOpCopy:
      // The order matters: the source row is read into the table's buffer, its key is replaced
      // there, and FillImage(-1) then takes that buffer. A read after SetAutomaticKey would bring
      // the old key back.
      table_->ItemGet(recordNumber_);
      table_->SetAutomaticKey();
      FillImage(-1);
      state_ |= soaInput;
      break;
    case kOpDelete:
      FillForChange();
      break;
    default:
      break;
  }
}

void tChangerBase::Finish_Change_Rec(uint16_t operation) {
  // Cleared at the start so that afterwards it tells whether this call wrote anything; tChanger
  // relies on it after the call.
  state_ &= ~soaDataChange;
  const uint16_t real = CovToRealOperation(operation);
  try {
    // Start_Change_Rec raises when the right is missing, while here the write is skipped without
    // an error and soaDataChange stays off.
    if (Can_Change_Rec(operation)) {
      if (real == kOpAdd || real == kOpCopy) {
        Add_Rec();
        // Remembered so that a rollback knows the record number names a record that no longer
        // exists.
        if (state_ & soaDataChange) state_ |= soaItemAdded;
      } else if (real == kOpEdit) {
        Edt_Rec();
      } else if (real == kOpDelete) {
        Del_Rec();
      }
    }
  } catch (...) {
    // A write that failed outside a transaction is a rolled-back one: it is
    // never announced as committed.
    if (IsTransaction()) {
      state_ |= soaWaitCommit;
    } else {
      EndTransaction(false);
    }
    throw;
  }
  if (IsTransaction()) {
    // The write is not final yet: hnd_TransactionEnd will call EndTransaction for this changer
    // with the real outcome.
    state_ |= soaWaitCommit;
  } else {
    EndTransaction(true);
  }
}

void tChangerBase::Add_Rec() {
  SetTechFields(true);
  // If the write raises, no number of an earlier record is left behind as if it were the new one.
  recordNumber_ = -1;
  recordNumber_ = table_->AddSimDomain(image_);
  // The returned number is physical, and the flag has to say so before anyone reads it.
  state_ |= soaDataChange | soaPhysical;
  TAKsTable* ks = EngineTable();
  logicalPosition_ = ks != nullptr ? ks->ConvFizToPoz(recordNumber_) : recordNumber_;
}

void tChangerBase::Edt_Rec() {
  auto* ks = dynamic_cast<TKsTable*>(EngineTable());
  // Other tables get no comparison: the whole image is written, and soaDataChange is set even if
  // nothing differs.
  if (ks == nullptr) {
    SetTechFields(false);
    table_->EditSimDomain(image_, recordNumber_);
    state_ |= soaDataChange;
    return;
  }
  // Only what the caller wrote (the editable bit) and what really differs
  // from the stored row counts; the rest of the image takes the stored
  // values, so an edit that changes nothing writes nothing.
  const bool savedNotConvert = ks->NotConvertEdit;
  // Follows the kind of number held in recordNumber_. The flag belongs to the table, not to this
  // changer, so both ways out put the earlier value back.
  ks->NotConvertEdit = (state_ & soaPhysical) != 0;
  try {
    ks->phItemGet(recordNumber_);
    tIARecord* own = ks->OwnPIRec();
    tIARecord* image = image_->Record();
    // One byte per field, field n at index n - 1; Synchronize reads it the same way in the other
    // changers.
    changed_.assign(static_cast<size_t>(image->FieldNum()), 0);
    bool changed = false;
    for (int16_t n = 1; n <= own->FieldNum(); ++n) {
      // Virtual fields are neither copied nor compared, so an edit that touches only them writes
      // nothing.
      if (own->FieldSpecific(n) & kSpecVirtual) continue;
      if (!(image->FieldSpecific(n) & kSpecEdit)) {
        std::memcpy(image->GetFieldAddr(n), own->GetFieldAddr(n), own->FieldLen(n));
      } else if (FieldDiffers(image, own, n)) {
        changed_[n - 1] = 1;
        changed = true;
      }
    }
    if (changed) {
      // Comes after the comparison, so a save without changes keeps the stored change date, and
      // changed_ marks only the fields the caller altered.
      SetTechFields(false);
      ks->EditSimDomain(image_, recordNumber_);
      state_ |= soaDataChange;
      RefreshDuplicates();
    }
  } catch (...) {
    ks->NotConvertEdit = savedNotConvert;
    throw;
  }
  ks->NotConvertEdit = savedNotConvert;
}

void tChangerBase::Del_Rec() {
  if (recordNumber_ <= 0) RaiseBadNumForDel(recordNumber_, table_->OwnPIRec()->DataFName());
  auto* select = dynamic_cast<tTabSelect*>(EngineTable());
  // AbsDeleteRec takes the physical number; a table that is not a tTabSelect deletes through
  // DeleteDomain with the number held.
  if ((state_ & soaPhysical) && select != nullptr) {
    select->AbsDeleteRec(recordNumber_);
  } else {
    table_->DeleteDomain(recordNumber_);
  }
  state_ |= soaDataChange;
  // The record is gone; a second delete would stop at the check above.
  recordNumber_ = -1;
}

void tChangerBase::Send(std::string_view id, void* data) { SendEvent(this, id, data); }

int32_t tChangerBase::PhysicalNumber() {
  if (state_ & soaPhysical) return recordNumber_;
  TAKsTable* ks = EngineTable();
  return ks != nullptr ? posLogToPhys(ks, recordNumber_) : -1;
}

// Called from the engine branch of Edt_Rec, so EngineTable() is not null here. Other changers on
// the record are told first and this one last, each through Synchronize with the same changed_
// marks.
void tChangerBase::RefreshDuplicates() {
  // Only engine tables synchronise; two changers hold one record when they
  // work over the same engine table and the same physical record.
  const tKsTable handle = EngineTable()->TableHandle();
  const std::string name = table_->OwnPIRec()->DataFName();
  std::vector<tChangerBase*> duplicates;
  auto* list = PChangerApp()->Subjects();
  for (int i = list->Count() - 1; i >= 0; --i) {
    auto* c = dynamic_cast<tChangerBase*>(static_cast<objlib::tSubject*>(list->At(i)));
    // This changer is left out because it gets its own message below, with ownWrite_ raised.
    if (c == nullptr || c == this) continue;
    TAKsTable* other = c->EngineTable();
    if (other == nullptr || other->TableHandle() != handle ||
        c->table_->OwnPIRec()->DataFName() != name) {
      continue;
    }
    if (c->PhysicalNumber() == recordNumber_) duplicates.push_back(c);
  }
  // Collected first: handlers of the refresh may add changers to the list.
  for (tChangerBase* c : duplicates) {
    objlib::SendMess(c, this, kMaskChanger, kChangerSynchronize, 0, changed_.data());
  }
  // Tells Synchronize that the image already holds the written values. It applies to one message,
  // and the resets here cover the cases where Synchronize leaves early or raises.
  ownWrite_ = true;
  try {
    objlib::SendMess(this, this, kMaskChanger, kChangerSynchronize, 0, changed_.data());
  } catch (...) {
    ownWrite_ = false;
    throw;
  }
  ownWrite_ = false;
}

void tChangerBase::Synchronize(const uint8_t* changed) {
  auto* ks = dynamic_cast<TKsTable*>(EngineTable());
  if (!(state_ & soaPhysical) || image_ == nullptr || ks == nullptr) return;
  // Inside a transaction the image is set aside before it is overwritten, so that a rollback can
  // bring it back.
  if (IsTransaction() && !StoreData()) return;
  const bool ownWrite = ownWrite_;
  // Taken and lowered at once, so that a nested synchronisation from an event handler does not
  // pass for the changer's own write.
  ownWrite_ = false;
  // A selection read before the write sees the record as it was then.
  const bool moved = ks->Touch();
  if (ownWrite && ks->ChSel() && !moved && ks->SubjectTables().empty() && ks->RowBytes() > 0) {
    // Right after this changer's own edit, with the table's selection
    // brought past it by the write and nothing written to the table since
    // (else the engine calls the selection obsolete and it moves), the
    // stored record is the image the write took: its changed fields are
    // already in the image, and the row buffer gets the stored bytes back
    // as reading the record would give them.
    std::memcpy(ks->Buffer(), image_->Buffer(), ks->RowBytes());
    // With a stored copy the transaction is still open, and the event waits for EndTransaction to
    // send it on commit.
    if (!hasStored_) Send(kEvChangerRefreshed);
    return;
  }
  ks->phItemGet(recordNumber_);
  tIARecord* own = ks->OwnPIRec();
  tIARecord* image = image_->Record();
  for (int16_t n = 1; n <= image->FieldNum(); ++n) {
    // Only fields the writer altered are replaced. If one changer saved field 2 while another has
    // field 5 edited but unsaved, the second gets the new field 2 and keeps its own field 5.
    if (changed[n - 1] != 0) {
      std::memcpy(image->GetFieldAddr(n), own->GetFieldAddr(n), own->FieldLen(n));
    }
  }
  if (!hasStored_) Send(kEvChangerRefreshed);
}

void tChangerBase::SetTechFields(bool newRecord) {
  uint8_t flag = newRecord ? 1 : 0;
  // Sent as an event so that a handler can replace or extend the default step. The flag is a local
  // byte and is valid only during the call.
  SendEventEx(this, kEvSetTechFields, &flag,
              TComEventHandler::Bind<&tChangerBase::default_dcSetTechFields>(this));
}

void tChangerBase::default_dcSetTechFields(TComEvent& event) {
  if (image_ == nullptr) return;
  tIARecord* record = image_->Record();
  // Made at the first write and kept, since the image's record stays the same one until the
  // destructor.
  if (tech_ == nullptr) tech_ = std::make_unique<TechFields>(record);
  const TechFields& f = *tech_;
  tSDateTime now;
  CurrentDateTime(now);
  const uint16_t date = now.Date;
  const int32_t time = now.Time;
  if (*static_cast<uint8_t*>(event.Data) != 0) {
    SetIfExists(record, f.EntryTime, time);
    SetIfExists(record, f.EntryDate, date);
    SetIfExists(record, f.WhoEntered, UserPrivateCode);
    // Zeros are written on purpose: a record made by kOpCopy starts from its source's row and
    // would otherwise inherit the source's reception date and time.
    SetIfExists(record, f.AcceptDate, uint16_t{0});
    SetIfExists(record, f.AcceptTime, int32_t{0});
  }
  SetIfExists(record, f.ChangeTime, time);
  SetIfExists(record, f.ChangeDate, date);
  for (int16_t n : f.Responsible) SetIfExists(record, n, UserPrivateCode);
  // Companions are computed before the sum, because they change the record's bytes and a sum taken
  // earlier would no longer match.
  if (f.Companions) mdbapi::CalcSoundField(record);
  if (f.Rcv != nullptr) f.Rcv->Set();
}

bool tChangerBase::StoreData() {
  // The first copy is kept: after several changes in one transaction a rollback returns to the
  // image before the first of them. Without an image the result is false.
  if (hasStored_ || image_ == nullptr) return hasStored_;
  stored_.assign(image_->Buffer(), image_->Buffer() + image_->Record()->RecordLen());
  hasStored_ = true;
  return true;
}

void tChangerBase::RestoreData() {
  if (!hasStored_) return;
  if (image_ != nullptr) image_->Record()->SetToData(stored_.data());
  FreeStored();
}

void tChangerBase::FreeStored() {
  stored_.clear();
  hasStored_ = false;
}

void tChangerBase::EndTransaction(bool committed) {
  // The flags are cleared before any event goes out, so handlers see a settled state; the
  // decisions below use the old value.
  const uint16_t old = state_;
  state_ &= ~(soaItemAdded | soaWaitCommit);
  if (committed) {
    // A stored copy means a refresh was held back during the transaction; it is announced now,
    // ahead of the commit event.
    if (hasStored_) Send(kEvChangerRefreshed);
    FreeStored();
    Send(kEvChangerCommitted);
    return;
  }
  RestoreData();
  if (TAKsTable* ks = EngineTable()) DirtyTouch(ks);
  // Each changer gets here on a rollback, but only one that waited for commit has a write of its
  // own to take back.
  if (old & soaWaitCommit) {
    if (old & soaItemAdded) {
      logicalPosition_ = -1;
      recordNumber_ = 0;
      // The added record does not exist any more. Without soaFullControl the next save adds it
      // again instead of editing a missing row.
      state_ &= ~(soaFullControl | soaPhysical);
    }
    state_ &= ~soaDataChange;
  }
}

// Hands the main key to the sender: Data.Pointer must lead to a buffer of the key field's length.
// For a table without a key the message is cleared and the result is false.
bool tChangerBase::CopyMainKey(objlib::tSMessage& message) {
  if (keyField_ <= 0) {
    objlib::ClearSMessage(this, message);
    return false;
  }
  image_->Record()->GetField(keyField_, message.Data.Pointer);
  return true;
}

void tChangerBase::FinishByMessage(objlib::tSMessage& message, uint16_t operation) {
  try {
    Finish_Change_Rec(operation);
  } catch (...) {
    // The failure is left in three places: soaBad in the state, a cleared message for the sender,
    // and the exception itself.
    state_ |= soaBad;
    objlib::ClearSMessage(this, message);
    throw;
  }
  CopyMainKey(message);
}

// Looks the record up by the key in the message when there are both a key field and an image.
// Without an image no record can be attached; with an image but no key the present number stands.
// If the number ends up not above zero, the changer returns to the normal state and the message is
// cleared.
void tChangerBase::AttachByKey(objlib::tSMessage& message) {
  if (keyField_ > 0 && image_ != nullptr) {
    recordNumber_ = table_->GetFromKey(keyField_, message.Data.Pointer);
    image_->Record()->SetToData(table_->Buffer());
    state_ |= soaPhysical;
  } else if (image_ == nullptr) {
    recordNumber_ = -1;
  }
  if (recordNumber_ <= 0) {
    state_ = soaNormal;
    objlib::ClearSMessage(this, message);
  }
}

void tChangerBase::StandardDispatch(void* message) {
  auto& m = *static_cast<objlib::tSMessage*>(message);
  if ((m.Mask & kMaskChanger) == 0) return;
  switch (m.Command) {
    case kChangerFinishEdit:
      FinishByMessage(m, kOpEdit);
      break;
    case kChangerAttachByKey:
      AttachByKey(m);
      break;
    case kChangerAddPreset:
      // The flag lasts only as long as the add, whether it succeeds or raises.
      state_ |= soaDataPreSet;
      try {
        FinishByMessage(m, kOpAdd);
      } catch (...) {
        state_ &= ~soaDataPreSet;
        throw;
      }
      // The record now exists, so with full control on, CovToRealOperation turns a further add
      // from this changer into an edit.
      state_ = (state_ | soaFullControl) & ~soaDataPreSet;
      break;
    case kChangerSynchronize:
      Synchronize(static_cast<const uint8_t*>(m.Data.Pointer));
      break;
    case kChangerEndTransaction:
      EndTransaction(*static_cast<uint8_t*>(m.Data.Pointer) != 0);
      break;
    default:
      break;
  }
}

// Asks in turn: a handler may supply its own changer, the default is tried when none did, and a
// changer that was made is announced. If a handler raises, the object is freed here and not
// returned; otherwise the caller receives it, or null if nobody made one.
tChangerBase* CreateChanger(tTable* table) {
  tEvent_CreateChanger data{table, nullptr};
  try {
    SendEvent(GetAppEventList(), kEvCreateOwnChanger, &data);
    if (data.Changer == nullptr) {
      SendEventEx(GetAppEventList(), kEvCreateDefaultChanger, &data,
                  ProcToEventHandler(&DefaultCreateChanger));
    }
    if (data.Changer != nullptr) SendEvent(GetAppEventList(), kEvChangerCreated, &data);
  } catch (...) {
    if (data.Changer != nullptr) FreeObject(data.Changer);
    throw;
  }
  return data.Changer;
}

// ---- tChanger ----

namespace {

// The database of `table` was opened with the change-date flag.
bool OpenedWithChangeDate(tTable* table) {
  auto* db = dynamic_cast<TSubd*>(table->GetMaskOwner(kMaskDatabase));
  return db != nullptr && (db->OpenFlag & 1) != 0;
}

}  // namespace

tChanger::tChanger(tTable* table)
    : tChangerBase(table), changeDateModel_(OpenedWithChangeDate(table)) {
  tIARecord* own = table->OwnPIRec();
  // Keeping the change date takes a main key and all three fields; lacking one of them, the
  // changer works without the option.
  if (changeDateModel_ && KeyField() > 0 && own->FieldFromName("ДатаИзмен.") > 0 &&
      own->FieldFromName("ВремяИзмен") > 0 && own->FieldFromName("Ответств.") > 0) {
    Options |= kChangerDateKeeper;
  }
}

tChanger::~tChanger() {
  if (IsDateTimeChangeNeed()) {
    // An exception leaving a destructor ends the program, so the late write runs under
    // LogFailureOf.
    LogFailureOf("Дата изменения записи не записана", [&] { ChangeDateTime(); });
  }
  FreeCompaund();
}

void tChanger::SetMustChange(bool flag) {
  // The request is dropped without notice when no physical record is held or the mark is frozen.
  if (!(GetState() & soaPhysical) || (Options & kChangerFreezeMust)) return;
  Options = flag ? (Options | kChangerMustChange) : (Options & ~kChangerMustChange);
}

bool tChanger::IsDateTimeChangeNeed() const {
  return (Options & kChangerDateKeeper) && (GetState() & soaPhysical) && Image() != nullptr &&
         GetMustChange();
}

void tChanger::ChangeDateTime() {
  tIARecord* image = Image()->Record();
  tSDateTime now;
  CurrentDateTime(now);
  const int16_t date = image->FieldFromName("ДатаИзмен.");
  const int16_t time = image->FieldFromName("ВремяИзмен");
  SetIfExists(image, date, uint16_t{now.Date});
  SetIfExists(image, time, int32_t{now.Time});
  // Edt_Rec replaces fields without the edit mark by the stored values; unmarked, the new date
  // would vanish and nothing would be written.
  for (int16_t n : {date, time}) image->SetSpecific(n, image->FieldSpecific(n) | kSpecEdit);
  // The base version is named on purpose, which leaves out the duplicate check, the finish events
  // and MarkKeeper.
  tChangerBase::Finish_Change_Rec(kOpEdit);
}

// Passes a write made through an ordinary changer on to a date keeper: the first one met from the
// end of the list is marked, and its destructor writes the date if the mark is still set. A keeper
// does not mark others, and an edit that wrote nothing marks none.
void tChanger::MarkKeeper(uint16_t operation) {
  if (changeDateModel_ || (Options & kChangerDateKeeper)) return;
  if (operation == kOpEdit && !(GetState() & soaDataChange)) return;
  auto* list = PChangerApp()->Subjects();
  for (int i = list->Count() - 1; i >= 0; --i) {
    auto* keeper = dynamic_cast<tChanger*>(static_cast<objlib::tSubject*>(list->At(i)));
    if (keeper != nullptr && (keeper->Options & kChangerDateKeeper)) {
      keeper->SetMustChange(true);
      return;
    }
  }
}

void tChanger::Start_Change_Rec(uint16_t operation) {
  // The address of the parameter travels with the event, and the default handler reads it back, so
  // a handler that changes the value before passing the event on changes the operation performed.
  SendEventEx(this, kEvStartChangeRec, &operation,
              TComEventHandler::Bind<&tChanger::hnd_StartChangeRec>(this));
}

void tChanger::hnd_StartChangeRec(TComEvent& event) {
  tChangerBase::Start_Change_Rec(*static_cast<uint16_t*>(event.Data));
}

void tChanger::Finish_Change_Rec(uint16_t operation) {
  SendEventEx(this, kEvFinishChangeRec, &operation,
              TComEventHandler::Bind<&tChanger::hnd_FinishChangeRec>(this));
}

void tChanger::hnd_FinishChangeRec(TComEvent& event) {
  const uint16_t operation = *static_cast<uint16_t*>(event.Data);
  ResultFlags = 0;
  // An unknown operation skips the check and the events; the base turns it into no write and only
  // settles the transaction state.
  if (operation < kOpAdd || operation > kOpDelete) {
    tChangerBase::Finish_Change_Rec(operation);
    return;
  }
  // A delete cannot create a duplicate, so it is not checked. A failed check raises before
  // DoChangeRec, and nothing is written.
  if (operation != kOpDelete && !(Options & kChangerNoUniqueCheck) && !CompaundOk()) {
    throw EChangerError();
  }
  DoChangeRec(operation);
  // The write has already stamped the change date, so the destructor need not do it again.
  if (GetState() & soaDataChange) Options &= ~kChangerMustChange;
}

void tChanger::DoChangeRec(uint16_t operation) {
  SendEventEx(this, kEvDoChangeRec, &operation,
              TComEventHandler::Bind<&tChanger::hnd_DoChangeRec>(this));
}

void tChanger::hnd_DoChangeRec(TComEvent& event) {
  const uint16_t operation = *static_cast<uint16_t*>(event.Data);
  tChangerBase::Finish_Change_Rec(operation);
  // Must follow the base call, which sets soaDataChange for MarkKeeper to read.
  MarkKeeper(operation);
}

bool tChanger::CompaundOk() {
  uint8_t result = 1;
  SendEventEx(this, kEvCheckCompaund, &result,
              TComEventHandler::Bind<&tChanger::hnd_CheckCompaund>(this));
  return result != 0;
}

TCompaundSearchProc CompaundSearchProc = nullptr;

// The request and its result belong to the changer once duplicates are found. The pointer is
// nulled, so a repeated call does nothing.
void tChanger::FreeCompaund() {
  if (compaund_ == nullptr) return;
  FreeObject(compaund_->Result);
  FreeObject(compaund_->Request);
  delete compaund_;
  compaund_ = nullptr;
}

void tChanger::hnd_CheckCompaund(TComEvent& event) {
  auto& result = *static_cast<uint8_t*>(event.Data);
  // Starts as refused, so each early way out refuses the write unless it says otherwise.
  result = 0;
  FreeCompaund();
  // An error already recorded blocks further writes until Clear resets it.
  if (errorCode_ != 0) return;
  tEvent_Compaund data;
  GetCompaund(data);
  // No handler supplied a request, so this table has nothing to check and the write may go on.
  if (data.Request == nullptr) {
    result = 1;
    return;
  }
  // The request and what it found stay with the changer only when
  // duplicates were found; otherwise they are freed here.
  StatusMessage("Контроль записи на дублирование");
  tCompaundFound found;
  try {
    // Without the request layer nothing can be checked: no result.
    if (CompaundSearchProc != nullptr) {
      // The search gets the number of the record being edited, or -1 for one that is not in the
      // table yet.
      found = CompaundSearchProc(data.Request, (GetState() & soaPhysical) ? RecordNumber() : -1);
    }
  } catch (...) {
    FreeObject(data.Request);
    EnableStatus();
    throw;
  }
  EnableStatus();
  if (found.Result != nullptr && found.Count > 0) {
    // SetError adds 1 to the result flags and the next lines add 2 and perhaps 4: a duplicate
    // gives 3, or 7 when the request's flag 1 is set.
    SetError(1);
    ResultFlags |= 2;
    if (data.Flags & 1) ResultFlags |= 4;
    // Ownership passes on before the raise, so the caller can still look at what was found;
    // FreeCompaund releases it later.
    compaund_ = new tCompaundData{found.Result, data.Request, data.Message, data.Flags};
    throw EError(data.Message);
  }
  // Found nothing means a result with a count of zero. A null result means no search took place,
  // and the write is refused.
  result = found.Result != nullptr ? 1 : 0;
  FreeObject(found.Result);
  FreeObject(data.Request);
}

void tChanger::GetCompaund(tEvent_Compaund& data) {
  data = tEvent_Compaund{};
  data.Changer = this;
  SendEventEx(this, kEvGetCompaund, &data,
              TComEventHandler::Bind<&tChanger::hnd_GetCompaund>(this));
}

void tChanger::hnd_GetCompaund(TComEvent& event) {
  // If the changer's own handlers leave the request to the default, the application's handlers are
  // asked.
  SendEvent(GetAppEventList(), kEvAppGetCompaund, event.Data);
}

void tChanger::SetError(int16_t code) {
  errorCode_ = code;
  // Code 0 clears the error but leaves the result flags; hnd_Clear and the start of a finish reset
  // those.
  if (code != 0) ResultFlags |= 1;
}

void tChanger::Clear() {
  SendEventEx(this, kEvChangerClear, nullptr, TComEventHandler::Bind<&tChanger::hnd_Clear>(this));
}

// Drops the recorded error together with the duplicates found, after which hnd_CheckCompaund will
// search again.
void tChanger::hnd_Clear(TComEvent&) {
  ResultFlags = 0;
  errorCode_ = 0;
  FreeCompaund();
}
