/*
 * Reads rows by key, deletes rows along with what refers to them, copies selections and fills
 * automatic keys. Deletion is recursive: AbsDeleteRec leads, by event or directly, to
 * DoAbsDeleteRec, which opens a transaction and runs CascadingDelete, which may call AbsDeleteRec
 * on each referring table. One shared cascade state limits the depth and remembers the records
 * already being deleted. Joined reads go through a cache that is valid only while a stamp of the
 * table's state stays the same. Much of the engine work goes through the handler that owns the
 * table.
 */
#include "dblayer/tables/tab_select.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/group_record.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/linked_tables.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/res_master.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/table_stamp.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/api/ks_result_snapshot.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

// RepAddSim asks these hooks whether to repeat an addition. The defaults answer no, so a duplicate
// key is not retried until other hooks are set.
TRepAddSimProc RepAddSimProc = WithOutRepAddSim;
TRepUserAddProc RepUserAddProc = WithOutRepUserAdd;

bool WithOutRepAddSim(bool) { return false; }
bool WithOutRepUserAdd() { return false; }

EDelLinkedRecord::EDelLinkedRecord(const std::string& message, tTable* copy, int32_t recNo,
                                   int16_t mainField)
    : EError(message),
      copy_(copy, [](tTable* t) { FreeObject(t); }),
      recNo_(recNo),
      mainField_(mainField) {}

namespace {

// Link values whose joined records one table remembers at most.
constexpr size_t kMaxJoinedReads = 4096;

constexpr int32_t kDuplicateKey = 25;
constexpr uint32_t kUserEntered = 1;

std::string TableName(tTable* t) { return t->OwnPIRec()->DataFName(); }

TKsHandler* HandlerOf(tTable* t) { return dynamic_cast<TKsHandler*>(t->GetMaskOwner(0x40)); }

TSubSchema* SubSchemaOf(tTable* t) {
  auto* rec = dynamic_cast<tSRecord*>(t->OwnPIRec());
  return rec != nullptr ? rec->SubSchema() : nullptr;
}

struct TableDeleter {
  void operator()(tTable* t) const { FreeObject(t); }
};
template <class T>
using OwnedTable = std::unique_ptr<T, TableDeleter>;

// The records under deletion in the running cascade, and its depth.
struct CascadeState {
  // Keyed by table description and physical record number, not by table object, because the
  // cascade opens further table objects over the same descriptions.
  std::set<std::pair<TSubSchema*, int32_t>> deleting;
  int depth = 0;
};
CascadeState& Cascade() {
  static CascadeState state;
  return state;
}

class CascadeLevel {
 public:
  explicit CascadeLevel(tTable* table) {
    // Checked before the increment: a constructor that throws gets no destructor call, so the
    // depth stays balanced.
    if (Cascade().depth >= kMaxCascadeDepth) {
      throw ELog(
          EError(Format("Удаление записей таблицы \"%s\" прервано: цепочка ссылок длиннее %d "
                        "уровней.",
                        TableName(table).c_str(), kMaxCascadeDepth)),
          1);
    }
    ++Cascade().depth;
  }
  ~CascadeLevel() {
    // The marks outlive the inner levels and go only with the outermost one; otherwise a chain
    // that leads back to the first table would no longer recognise its records.
    if (--Cascade().depth == 0) Cascade().deleting.clear();
  }
  CascadeLevel(const CascadeLevel&) = delete;
  CascadeLevel& operator=(const CascadeLevel&) = delete;
};

// The physical record numbers of a selection, in its order.
std::vector<int32_t> SelectionRecNos(TAKsTable* table) {
  std::vector<int32_t> out;
  // The conversion works on the table's current position, so the walk moves it and puts it back at
  // the end.
  const int32_t saved = table->Position;
  const int32_t count = table->tItemNum();
  for (int32_t pos = 1; pos <= count; ++pos) {
    table->Position = pos;
    out.push_back(table->ConvPosToFiz());
  }
  table->Position = saved;
  return out;
}

// Takes out of `table`'s selection the records already under deletion.
void DropRecordsUnderDeletion(tTabSelect* table) {
  TSubSchema* sub = SubSchemaOf(table);
  // The numbers are collected before the loop starts, since each KeySelect changes the selection
  // they come from.
  for (int32_t recNo : SelectionRecNos(table)) {
    if (Cascade().deleting.count({sub, recNo}) != 0)
      table->KeySelect(opAnd, ftNotEqual, "", &recNo);
  }
}

// Zeroes `field` of every record of the selection in one batch.
struct ZeroField {
  int16_t field;
  std::vector<char> zero;
};
bool ZeroReference(int32_t, tIARecord* record, void* data) {
  auto* z = static_cast<ZeroField*>(data);
  record->SetField(z->field, z->zero.data());
  return true;
}
void ClearReference(tTabSelect* table, int16_t field) {
  ZeroField z{field, std::vector<char>(table->Record()->FieldLen(field), '\0')};
  UpdateRecordsRec(table, &ZeroReference, &z);
}

void DefaultDeleteRecords(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_DeleteRecords*>(event.Data);
  data->Table->DoAbsDeleteRec(data->RecNo);
}

}  // namespace

tTabSelect::tTabSelect(tIARecord* record, tKsTable handle) : TTabSelect1(record, handle) {
  ResMaster = new tResMaster(this);
}

tTabSelect::~tTabSelect() {
  // Freed in the destructor's body, while the base part of the table that the master points to
  // still exists.
  FreeObject(ResMaster);
  ResMaster = nullptr;
}

// ---- Reads by key ----

int32_t tTabSelect::GetFromKey(int16_t field, const void* key) {
  TKsHandler* handler = HandlerOf(this);
  if (handler == nullptr) return tTable::GetFromKey(field, key);
  const size_t length = static_cast<size_t>(handler->RecordLength());
  // The handler's buffer has three bytes ahead of the row, which the copy below skips: a 100-byte
  // record needs 103.
  keyRead_.resize(3 + length);
  int32_t recNo = handler->GetFromKey(field, key, keyRead_.data(), GetRelBCB());
  if (recNo < 0) RaiseAccError(recNo);
  if (recNo > 0) {
    // The shorter of the two lengths is copied, as the table's buffer and the handler's record may
    // differ in size.
    std::memcpy(buffer_.data(), keyRead_.data() + 3, std::min(buffer_.size(), length));
  } else {
    // A key that is not found leaves a zeroed row, not the values of the previous read.
    std::fill(buffer_.begin(), buffer_.end(), '\0');
  }
  UpDateSub();
  return recNo;
}

bool tTabSelect::JoinedStamp(tJoinedStamp& stamp) {
  TKsHandler* handler = HandlerOf(this);
  const tKsTable handle = handler != nullptr ? handler->GetHandle() : nullptr;
  // With no stamp to compare, ReadJoined drops its cache and reads each time.
  if (handle == nullptr || ksIsTransactionalTable(handle) != 0) return false;
  stamp = tJoinedStamp();
  // The result is part of the stamp, because the same key can give another record, or none, in
  // another selection.
  stamp.Result = GetRelBCB();
  stamp.ResultChanges = ResultChanges();
  // Through a snapshot every key search and read answers as of the
  // snapshot, so the result and its change count tell it all; reading the
  // table's state each time would cost as much as the read it saves.
  if (stamp.Result != nullptr && ksResultHasSnapshot(stamp.Result) == 1) return true;
  tTableStamp table;
  int16_t status = 0;
  if (!ReadTableStamp(handle, table, status)) return false;
  stamp.Perm = table[0];
  stamp.Added = table[1];
  stamp.Changed = table[2];
  stamp.Deleted = table[3];
  stamp.Surrogate = table[4];
  return true;
}

int32_t tTabSelect::ReadJoined(int16_t field, const void* key, size_t length) {
  tJoinedStamp stamp;
  if (!JoinedStamp(stamp)) {
    joinedReads_.clear();
    return GetFromKey(field, key);
  }
  // Any difference in the stamp empties the whole cache; single entries are not checked for age.
  if (!(stamp == joinedStamp_)) {
    joinedReads_.clear();
    joinedStamp_ = stamp;
  }
  // The field number is put before the key bytes so that equal values of two fields do not meet: a
  // 4-byte key makes a 6-byte id. `length` must cover the whole key, or different keys would share
  // an entry.
  std::string id(reinterpret_cast<const char*>(&field), sizeof field);
  id.append(static_cast<const char*>(key), length);
  if (auto found = joinedReads_.find(id);
      found != joinedReads_.end() && found->second.Row.size() == buffer_.size()) {
    // A hit has to leave the table as a real read does, with the row in the buffer and UpDateSub
    // called. A row stored at another buffer size does not count as a hit.
    std::copy(found->second.Row.begin(), found->second.Row.end(), buffer_.begin());
    UpDateSub();
    return found->second.RecNo;
  }
  const int32_t recNo = GetFromKey(field, key);
  // A bound on what a long scroll over many distinct values keeps.
  if (joinedReads_.size() >= kMaxJoinedReads) joinedReads_.clear();
  // Misses are kept too, as number 0 with the zeroed row, so a value without a record is also
  // searched only once. A failed read throws earlier and stores nothing.
  joinedReads_[std::move(id)] = {recNo, buffer_};
  return recNo;
}

bool tTabSelect::ExistsKey(int16_t field, const void* key) {
  TKsHandler* handler = HandlerOf(this);
  if (handler == nullptr) return tTable::GetFromKey(field, key) > 0;
  // No row buffer is passed, so only the number comes back and buffer_ keeps its current row.
  int32_t recNo = handler->GetFromKey(field, key, nullptr, GetRelBCB());
  if (recNo < 0) RaiseAccError(recNo);
  return recNo > 0;
}

int32_t tTabSelect::GetKeySel(int16_t field, const void* key) {
  int32_t recNo = GetFromKey(field, key);
  // 0 means not found and is returned as it is; only a real record number can be turned into a
  // position.
  if (recNo < 1) return recNo;
  return ConvFizToPoz(recNo);
}

// ---- Deletion ----

void tTabSelect::DeleteDomain(int32_t position) {
  if (position < 1) RaiseBadNumForDel(position, TableName(this));
  // Positions count from 1. The table is moved first, since ConvPosToFiz converts the current
  // position.
  tGotoNum(position);
  AbsDeleteRec(ConvPosToFiz());
}

void tTabSelect::AbsDeleteRec(int32_t recNo) {
  // A number below 1 stands for the whole selection. With a database owner the request travels as
  // an event whose default handler comes back to DoAbsDeleteRec; otherwise that method is called
  // directly.
  tEvent_DeleteRecords data{this, recNo};
  if (auto* db = GetMaskOwner(0x10)) {
    SendEventEx(db, kEvDeleteRecords, &data, ProcToEventHandler(&DefaultDeleteRecords));
  } else {
    DoAbsDeleteRec(recNo);
  }
}

void tTabSelect::DoAbsDeleteRec(int32_t recNo) {
  CheckTableWrite(this, twkDeletion);
  // Declared before the records are marked, so that the marks are cleared by its destructor even
  // when a later step throws.
  CascadeLevel level(this);
  TSubSchema* sub = SubSchemaOf(this);
  if (recNo > 0) {
    Cascade().deleting.insert({sub, recNo});
  } else {
    for (int32_t n : SelectionRecNos(this)) Cascade().deleting.insert({sub, n});
  }
  const tUpdateMode mode = GetUpdateMode();
  // Switched off for the whole deletion; each way out below, including both catch blocks, has to
  // put the old mode back.
  SetUpdateMode(udmNone);
  int16_t transLevel = 0;
  try {
    // The table list is emptied and filled before the start, so the transaction covers just this
    // table.
    ClearTrans();
    AddTransTab(this);
    SetTransTimeOut(30);
    StartTransaction(transLevel);
  } catch (...) {
    SetUpdateMode(mode);
    throw;
  }
  try {
    if (tASubd* main = GetMainSUBD()) {
      tEvent_TableChanged changed{TableName(this)};
      SendEvent(main, kEvTableChanged, &changed);
    }
    // Runs before the rows go: it still has to read the main field of the record, or use the
    // selection as it stands, to find what refers to them.
    CascadingDelete(recNo);
    int32_t st = recNo < 1 ? ksDeleteRecords(GetRelBCB()) : ksRecordDelete(TableHandle(), recNo);
    if (st < 0) RaiseAccError(st);
    Commit(transLevel, true);
    if (ChSel()) Touch();
  } catch (...) {
    // A failing rollback is only logged, so the caller receives the error that stopped the
    // deletion.
    LogFailureOf("откат удаления записей", [&] { RollBack(transLevel); });
    SetUpdateMode(mode);
    throw;
  }
  SetUpdateMode(mode);
}

void tTabSelect::CascadingDelete(int32_t recNo) {
  tIARecord* own = OwnPIRec();
  int16_t mainField = 0;
  // The first field with the main flag ends the search. Without one, nothing can refer to this
  // table and the cascade has no work.
  for (int16_t n = 1; n <= own->FieldNum() && mainField == 0; ++n) {
    if ((own->FieldSpecific(n) & kSfMain) != 0) mainField = n;
  }
  if (mainField == 0) return;
  std::vector<char> value(own->FieldLen(mainField), '\0');
  if (recNo > 0) {
    phItemGet(recNo);
    own->GetField(mainField, value.data());
  }
  // Links are looked up by the first 10 characters of the name: "ABCDEFGHIJKL" is searched as
  // "ABCDEFGHIJ".
  const std::string mainName = own->FieldName(mainField).substr(0, 10);
  tLinkedSchemasList linked;
  GetLinkedSubSchemasList(SubSchemaOf(this), mainName, linked);
  auto* db = dynamic_cast<tASubd*>(GetMaskOwner(0x10));
  if (linked.empty() || db == nullptr) return;
  for (const tLinkedSchema& entry : linked) {
    OwnedTable<tTabSelect> referring(
        dynamic_cast<tTabSelect*>(db->GetSubNotVirtTable(entry.SubSchema->GetSubSchemaName())));
    if (referring == nullptr) continue;
    // One record is matched by its main value; for a whole selection the values are carried over
    // from this table to the referring field.
    if (recNo > 0) {
      referring->KeySelect(opAnd, ftEqual, entry.Name, value.data());
    } else {
      referring->TransferPrim(opAnd, mainName, entry.Name, this);
    }
    // Without this, circular links would recurse: a record that refers to itself is already
    // marked, drops out here, and the empty selection ends the branch.
    DropRecordsUnderDeletion(referring.get());
    if (referring->tItemNum() == 0) continue;
    // When the table does not allow total deletion, one remaining reference stops everything. The
    // exception carries a copy of the table, set to the record where there is one, and the outer
    // transaction is rolled back.
    if (!Total()) {
      tTable* copy = CopyTable();
      if (auto* positioned = dynamic_cast<TKsTable*>(copy); positioned != nullptr && recNo > 0) {
        positioned->phItemGet(recNo);
      }
      throw ELog(EDelLinkedRecord("Запись таблицы " + TableName(this) +
                                      " не удалена, поскольку на неё обнаружены ссылки.",
                                  copy, recNo, mainField),
                 1);
    }
    // With this off, the nested deletion skips its Touch call.
    referring->SetChSel(false);
    referring->NoUpdateSignal = true;
    const uint32_t flags = entry.Field->GetFieldFlag();
    // Unique references are deleted like the cascading ones: zeroing them in two records would
    // give both the same value.
    if ((flags & (kSfCascadeDelete | kSfUnique)) != 0) {
      referring->AbsDeleteRec(0);
      continue;
    }
    // The reference is cleared in a transaction of its own.
    int16_t inner = 0;
    ClearTrans();
    AddTransTab(referring.get());
    SetTransTimeOut(30);
    StartTransaction(inner);
    try {
      ClearReference(referring.get(), referring->GetExistFieldFN(entry.Name));
      Commit(inner, false);
    } catch (...) {
      LogFailureOf("откат очистки ссылок", [&] { RollBack(inner); });
      throw;
    }
  }
}

// ---- Flags, copies, repeats ----

uint16_t tTabSelect::TableFlag() {
  const uint16_t flags = tStrSubdTable::TableFlag();
  // A joined table loses bits 0-3 and 7-10 before 0x108 is added: base flags 0x75 become 0x178. A
  // plain table only gains bits: 0x10 becomes 0x798.
  return Joined ? static_cast<uint16_t>((flags & 0xF870) | 0x108)
                : static_cast<uint16_t>(flags | 0x788);
}

void tTabSelect::Reorganize() {
  auto* compound = dynamic_cast<tGRecord*>(Record());
  TKsHandler* handler = HandlerOf(this);
  if (!Joined || compound == nullptr || handler == nullptr) return;
  tHandleAr tables;
  int32_t st = ksResultsTables(handler->PendingResult(), tables);
  if (st < 0) RaiseAccError(st);
  auto* db = dynamic_cast<objlib::tMaster*>(handler->Master());
  std::vector<std::string> names;
  for (tKsTable t : tables) {
    objlib::tSMessage message;
    objlib::SetSMessage(this, message, 0, kMsgWhichTable);
    message.Mask = 0xFFFF;
    // The pointer serves both ways: it carries the engine table out and the name back. That is why
    // an answer counts only when the command was cleared and the pointer changed.
    message.Data.Pointer = t;
    if (db != nullptr) db->Dispatch(&message);
    const bool answered = message.Command == 0 && message.Data.Pointer != t;
    // An unanswered table still adds an empty name, so that names and tables keep the same order.
    names.push_back(answered ? static_cast<std::string*>(message.Data.Pointer)->substr(0, 8)
                             : std::string());
  }
  compound->ResrtuctRec(names);
}

TTabSelect1* tTabSelect::CopyTable() {
  TKsHandler* handler = HandlerOf(this);
  if (handler == nullptr) return nullptr;
  AccessClose();
  tKsResult copy = nullptr;
  int32_t st = ksCopyResults(copy, GetRelBCB());
  if (st < 0) RaiseAccError(st);
  // Owned at once, so that an exception while the view is being built does not lose the copy.
  OwnedTable<TTabSelect1> table(dynamic_cast<TTabSelect1*>(handler->GetTablePrimitive(copy)));
  if (table == nullptr) return nullptr;
  table->ViewWanted = ViewWanted;
  table->BuildIfMust(false);
  return table.release();
}

tTabSelect* tTabSelect::CopyTableFull(int32_t row) {
  TKsHandler* handler = HandlerOf(this);
  if (handler == nullptr) return nullptr;
  OwnedTable<tTabSelect> copy(dynamic_cast<tTabSelect*>(handler->GetEmptyTable()));
  if (copy == nullptr) return nullptr;
  AccessClose();
  copy->AccessClose();
  tKsResult rel = nullptr, own = nullptr;
  int32_t st = ksCopyResults(rel, GetRelBCB());
  // A second result is copied only when the table works with two; `own` staying null is what
  // selects the simpler branch below.
  if (st >= 0 && TwoBCBActive()) st = ksCopyResults(own, GetPBCB());
  if (st < 0) {
    // The first copy may exist when the second fails, and neither belongs to a table yet, so both
    // are cleared before raising.
    ksClearResults(rel);
    ksClearResults(own);
    RaiseAccError(st);
  }
  if (own != nullptr) {
    copy->Sorted = true;
    copy->BCBChange(own);
    copy->BCBRelChange(rel);
  } else {
    copy->BCBChange(rel);
  }
  if (Sorted) copy->sortKeys_ = sortKeys_;
  copy->CopyMerge(this);
  copy->ViewWanted = ViewWanted;
  copy->BuildIfMust(own != nullptr);
  // The row counts from 0: of 10 rows, 0 to 9 narrow the copy, while -1 or 10 leaves it whole.
  if (row >= 0 && row <= tItemNum() - 1) copy->KeySelect(opAnd, ftLessEqual, "RowPos", &row);
  copy->SetUpdateMode(GetUpdateMode());
  return copy.release();
}

bool tTabSelect::RepAddSim(const Exception* error, tSimTable* image, bool active) {
  // An inactive call only passes the news to the hook; its answer is ignored.
  if (!active) {
    RepAddSimProc(false);
    return false;
  }
  auto* ks = dynamic_cast<const EKSException*>(error);
  // The engine's code is compared without its sign, and other errors are not for this method to
  // repeat.
  if (ks == nullptr || std::abs(ks->Code()) != kDuplicateKey) return false;
  SetAutomaticKey();
  tIARecord* own = OwnPIRec();
  tIARecord* theirs = image->Record();
  bool moved = false, byUser = false;
  for (int16_t n = 1; n <= own->FieldNum(); ++n) {
    const int32_t flags = own->FieldSpecific(n);
    if ((flags & kSfUnique) == 0 || (flags & kSfAutoAssign) == 0) continue;
    std::vector<char> mine(own->FieldLen(n)), other(own->FieldLen(n));
    own->GetField(n, mine.data());
    theirs->GetField(n, other.data());
    // Compares the freshly assigned key with the one in the failed image. If none differs, the
    // duplicate lies elsewhere and the same addition would fail again.
    if (mine != other) {
      moved = true;
      // One changed key that the user typed is enough to ask the user's hook instead of the
      // ordinary one.
      if ((theirs->FieldSpecific(n) & kUserEntered) != 0) byUser = true;
    }
  }
  if (!moved) return false;
  if (!(byUser ? RepUserAddProc() : RepAddSimProc(true))) return false;
  // Assigned again after the answer, because the question may take time and the keys found above
  // may be taken by then.
  SetAutomaticKey();
  for (int16_t n = 1; n <= own->FieldNum(); ++n) {
    const int32_t flags = own->FieldSpecific(n);
    if ((flags & kSfUnique) == 0 || (flags & kSfAutoAssign) == 0) continue;
    std::vector<char> mine(own->FieldLen(n));
    own->GetField(n, mine.data());
    // The new keys go into the image, from which the addition is repeated; other fields keep what
    // the user entered.
    theirs->SetField(n, mine.data());
  }
  return true;
}

// ---- Automatic keys ----

void SetAutoKey(tTabSelect* table, tIARecord* record, const std::string& skip) {
  if (table == nullptr || record == nullptr || !table->AutomaticKey ||
      record->GetUniqueNumber() == 0)
    return;
  TKsHandler* handler = HandlerOf(table);
  if (handler == nullptr) return;
  OwnedTable<tTabSelect> all(dynamic_cast<tTabSelect*>(handler->GetNotVirtTable()));
  if (all == nullptr) return;
  // Counted from the selection of all rows, not from the handler's stored
  // count: inside a transaction only the selection holds the rows this
  // station added and has not committed yet.
  const bool empty = all->tItemNum() <= 0;
  for (int16_t n = 1; n <= record->FieldNum(); ++n) {
    const int32_t flags = record->FieldSpecific(n);
    if (record->FieldName(n) == skip || (flags & kSfUnique) == 0 || (flags & kSfAutoAssign) == 0 ||
        record->FieldType(n) == indCode) {
      continue;
    }
    // Sized from the field (and the engine's key, when longer): a key of any
    // length fits.
    ELEMENT element{};
    size_t room = record->FieldLen(n);
    if (ksTableElement(table->TableHandle(), n, element) == 0)
      room = std::max<size_t>(room, element.Size);
    std::vector<uint8_t> value(room, 0);
    if (record->FieldLen(n) == 0) continue;
    if (empty) {
      // The key is a number with its lowest byte first, so this makes 1 for the first record,
      // whatever the field's length.
      value[0] = 1;
    } else {
      all->MaxKeyValue(value.data(), n);
      const size_t length = record->FieldLen(n);
      // Adds one with carry from the lowest byte: FF 00 becomes 00 01, that is 255 to 256. If each
      // byte wraps, the function returns and leaves this field and the ones after it unset.
      size_t i = 0;
      while (i < length && ++value[i] == 0) ++i;
      if (i == length) return;  // the largest value: nothing follows it
    }
    record->SetField(n, value.data());
  }
}
