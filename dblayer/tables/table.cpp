/*
 * Keeps a cursor over one table and the tables merged into it, reading rows into a buffer that the
 * in-memory record describes. A read ends in ItemScan, which positions the merged tables on the
 * row, announces it and advances Position; descendants fill the buffer before that. Merging builds
 * a compound record and a list of merged tables, whose link field numbers must stay in step with
 * each other. Writes go the other way: an image's values are copied into the own record and stored
 * by AddDomain or EditDomain inside a common transaction frame.
 */
#include "dblayer/tables/table.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/bus/bus.h"
#include "core/bus/event_list.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/access_category.h"
#include "dblayer/records/group_record.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/sim_table.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

[[noreturn]] void RaiseLogged(const std::string& message) {
  RaiseAnnounced(ELog(EError(message), 1));
}

bool IsEngineData(int kind) { return kind == kDataEngine || kind == kDataCodifier; }

}  // namespace

tTable::tTable(tIARecord* record) : objlib::tMaster(kMaskTable), record_(record) {
  if (record == nullptr) RaiseLogged("Ошибка инициализации таблицы: некорректная инт. запись");
  buffer_.assign(record->RecordLen(), '\0');
  record->SetData(buffer_.data());
  Insert(record);
}

tTable::~tTable() {
  // The list is emptied and each back pointer cleared first, so the destructor of a merged table
  // skips the branch below and does not edit a list being walked. A failure to free one is logged
  // and the rest are still freed.
  std::vector<tTable*> subs;
  subs.swap(subjectTables_);
  for (tTable* sub : subs) {
    sub->ownerTable_ = nullptr;
    LogFailureOf("освобождение присоединенной таблицы", [&] { FreeObject(sub); });
  }
  if (ownerTable_ != nullptr) {
    auto& list = ownerTable_->subjectTables_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    ownerTable_ = nullptr;
    // The record lives on in the owner's compound record.
    Delete(record_);
  }
}

void tTable::tGoBottom() {
  int32_t count = tItemNum();
  if (count > 0) tGotoNum(count + 1);
}

void tTable::ItemScan() {
  UpDateSub();
  // The table carries its own events: asked directly, without the bus's
  // look-up of the carrier, as this runs for every record read.
  TEventInfo* info = EventList() != nullptr ? EventList()->Find(kEvTableItemScan) : nullptr;
  if (info != nullptr) SendEventDirectly(info, this);
  tGotoNum(Position + 1);
}

void tTable::ItemGet(int32_t n) {
  tGotoNum(n);
  ItemScan();
}

void tTable::ItemRead() {
  ItemScan();
  tGotoNum(Position - 1);
}

// A linear scan comparing stored bytes. A match in row 3 returns 3 but leaves Position at 4,
// because ItemGet moves past the row it read; the buffer still holds row 3.
int32_t tTable::GetFromKey(int16_t field, const void* key) {
  size_t len = std::min<size_t>(record_->FieldLen(field), 256);
  std::vector<char> value(record_->FieldLen(field));
  int32_t count = tItemNum();
  for (int32_t row = 1; row <= count; ++row) {
    ItemGet(row);
    record_->GetField(field, value.data());
    if (std::memcmp(value.data(), key, len) == 0) return row;
  }
  std::fill(buffer_.begin(), buffer_.end(), '\0');
  return -1;
}

void tTable::ClearDomain() {
  std::fill(buffer_.begin(), buffer_.end(), '\0');
  if (AutomaticKey) SetAutomaticKey();
}

tIARecord* tTable::OwnPIRec() const { return record_->GetOwnRec(); }

void tTable::FitBufferToRecord() {
  buffer_.assign(record_->RecordLen(), '\0');
  record_->SetData(buffer_.data());
}

// ---- Merges ----

void tTable::AddTable(int16_t ownerField, int16_t subField, const std::string& name, tTable* sub) {
  tIARecord* subRec = sub->Record();
  // A link value must lead to at most one merged row, hence the unique key. This check and the
  // type check run before any field flags are changed.
  if (!Joined && (subRec->FieldSpecific(subField) & kSpecUnique) == 0) {
    RaiseLogged(
        ::Format("Логическое слияние таблиц по неуникальному ключу (поле \"%s\" таблицы \"%s\") "
                 "запрещено, попытка слияния к таблице \"%s\" по полю \"%s\".",
                 subRec->FieldSelfName(subField).c_str(), subRec->DataFName().c_str(),
                 record_->DataFName().c_str(), record_->FieldSelfName(ownerField).c_str()));
  }
  if (record_->FieldType(ownerField) != subRec->FieldType(subField)) {
    throw EDBException(kDbeFieldTypeMismatch, record_->DataFName() +
                                                  ", поле: " + record_->FieldSelfName(ownerField) +
                                                  "; " + subRec->DataFName() +
                                                  ", поле: " + subRec->FieldSelfName(subField));
  }
  record_->SetSpecific(ownerField, record_->FieldSpecific(ownerField) | kSpecReference);
  subRec->SetSpecific(subField, (subRec->FieldSpecific(subField) & ~0x0C) | kSpecReference);
  if (record_->IsCompaund()) {
    static_cast<tGRecord*>(record_)->AddItem(subRec, name);
  } else {
    ReplaceByCompound(sub, name);
  }
  subjectTables_.push_back(sub);
  sub->OwnerLinkField = ownerField;
  sub->OwnLinkField = subField;
  sub->ownerTable_ = this;
  Reorganize();
}

void tTable::ReplaceByCompound(tTable* sub, const std::string& name) {
  tIARecord* own = record_;
  // The compound record owns its first component at once and cannot give it
  // back, so what could refuse the second one is checked before.
  if (!name.empty() && name == own->GetRecordName()) {
    RaiseLogged(::Format("Таблица \"%s\" уже присутствует в слиянии.", name.c_str()));
  }
  Owned<tGRecord> group =
      MakeOwned<tGRecord>(static_cast<int16_t>(own->FieldNum() + sub->Record()->FieldNum()));
  // Detached without being freed, since the compound record takes it over on the next line.
  Delete(own);
  group->AddItem(own, "");  // a first component is never refused
  try {
    group->AddItem(sub->Record(), name);
  } catch (...) {
    // The own record cannot leave the compound again, so the table goes on with a compound of one
    // part, its buffer attached anew, and the error is passed on.
    record_ = group.release();
    own->SetData(buffer_.data());
    Insert(record_);
    throw;
  }
  record_ = group.release();
  // The compound image is the own buffer: the own record's fields come first
  // and each merged record keeps its own table's buffer.
  own->SetData(buffer_.data());
  Insert(record_);
}

void tTable::DeleteTable(tTable* sub) {
  if (std::find(subjectTables_.begin(), subjectTables_.end(), sub) == subjectTables_.end()) return;
  auto* group = dynamic_cast<tGRecord*>(record_);
  std::set<tTable*> removed{sub};
  // Every table merged through a field of a removed table goes as well.
  for (bool grew = true; grew && group != nullptr;) {
    grew = false;
    for (tTable* t : subjectTables_) {
      if (removed.count(t) != 0) continue;
      for (tTable* r : removed) {
        uint8_t index = group->GetSubRecIndex(r->Record());
        int16_t first = group->FieldFromSubRecField(index, 1);
        int16_t last = static_cast<int16_t>(first + r->Record()->FieldNum() - 1);
        if (index != 0 && t->OwnerLinkField >= first && t->OwnerLinkField <= last) {
          removed.insert(t);
          grew = true;
          break;
        }
      }
    }
  }
  // New link numbers are gathered apart, so the lookups below still work with the old field
  // numbering.
  std::vector<int16_t> links;
  for (tTable* t : subjectTables_) links.push_back(t->OwnerLinkField);
  if (group != nullptr) {
    for (tTable* t : subjectTables_) {
      if (removed.count(t) == 0) continue;
      int16_t width = t->Record()->FieldNum();
      uint8_t index = group->GetSubRecIndex(t->Record());
      for (size_t k = 0; k < subjectTables_.size(); ++k) {
        tTable* u = subjectTables_[k];
        // A link lying in a part after the removed one moves down by the removed field count: with
        // fields 11 to 14 removed, a link through field 16 becomes 12. Several removed tables
        // subtract their widths in turn.
        if (u != t && group->GetFieldOwnRecNum(u->OwnerLinkField) > index) {
          links[k] = static_cast<int16_t>(links[k] - width);
        }
      }
    }
  }
  for (size_t k = 0; k < subjectTables_.size(); ++k) subjectTables_[k]->OwnerLinkField = links[k];
  std::vector<tTable*> kept;
  for (tTable* t : subjectTables_) {
    if (removed.count(t) == 0) {
      kept.push_back(t);
    } else {
      t->OwnerLinkField = 0;
      t->ownerTable_ = nullptr;
    }
  }
  subjectTables_.swap(kept);
  Reorganize();
}

void tTable::UpDateSub() {
  if (Joined) return;
  for (tTable* sub : subjectTables_) {
    std::vector<char> value(std::max<size_t>(record_->FieldLen(sub->OwnerLinkField), 1));
    record_->GetField(sub->OwnerLinkField, value.data());
    sub->ReadJoined(sub->OwnLinkField, value.data(), value.size());
    tIARecord* subRec = sub->OwnPIRec();
    // The category can be checked only once the merged row is read, so a refused row is wiped from
    // the buffer afterwards.
    if (!FullAccess && NeedAccessCategoryRestrict(subRec) && !CheckAccessCategory(subRec)) {
      std::fill(sub->buffer_.begin(), sub->buffer_.end(), '\0');
    }
  }
}

// ---- Change images ----

tSimTable* tTable::CreateChangeTab(int32_t position) {
  if (position > 0) {
    ItemGet(position);
  } else if (position == 0) {
    ClearDomain();
  }
  Owned<tIARecord> copy = OwnPIRec()->CopyIRec();
  // The copy stays owned here until the image exists, so it is freed if building the image fails.
  Owned<tSimTable> image = MakeOwned<tSimTable>(copy.get());
  copy.release();
  image->Record()->SetToData(buffer_.data());
  Insert(image.get());
  return image.release();
}

int32_t tTable::WriteThroughImage(tSimTable* image, const std::function<int32_t()>& write) {
  if (image == nullptr) throw EDBException(kDbeBadParam, OwnPIRec()->DataFName());
  bool engine = IsEngineData(WhatData());
  bool savedNoSignal = NoUpdateSignal;
  int16_t level = 0;
  int32_t result = -1;
  auto finish = [&] {
    if (!engine) return;
    // The caller's setting returns before Commit, whose second argument depends on it. The update
    // mode is udmNone only while committing or rolling back, and is restored on failure too.
    NoUpdateSignal = savedNoSignal;
    tUpdateMode mode = updateMode_;
    updateMode_ = udmNone;
    try {
      // A result of 0 or -1 rolls back even though no exception was raised.
      if (result >= 1) {
        Commit(level, !NoUpdateSignal);
      } else {
        RollBack(level);
      }
    } catch (...) {
      updateMode_ = mode;
      throw;
    }
    updateMode_ = mode;
  };
  try {
    if (engine) {
      ClearTrans();
      AddTransTab(this);
      SetTransTimeOut(30);
      NoUpdateSignal = true;
      StartTransaction(level);
    }
    OwnPIRec()->SetToData(image->Buffer());
    result = write();
  } catch (...) {
    result = -1;
    // A failing rollback is only logged, so the caller receives the original write error.
    LogFailureOf("откат транзакции после ошибки записи", finish);
    throw;
  }
  finish();
  return result;
}

int32_t tTable::AddSimDomain(tSimTable* image) {
  return WriteThroughImage(image, [&] {
    bool repeated = false;
    // For engine tables all attempts share one transaction. Before a repeat the image is copied in
    // again, so changes the hook made to it take effect. After any repeat the hook gets one
    // closing call, whether the add succeeds or the error is passed on.
    for (;;) {
      try {
        int32_t added = AddDomain();
        if (repeated) RepAddSim(nullptr, image, false);
        return added;
      } catch (const Exception& e) {
        if (!RepAddSim(&e, image, true)) {
          if (repeated) RepAddSim(nullptr, image, false);
          throw;
        }
        repeated = true;
        OwnPIRec()->SetToData(image->Buffer());
      }
    }
  });
}

void tTable::EditSimDomain(tSimTable* image, int32_t position) {
  WriteThroughImage(image, [&] {
    EditDomain(position);
    // EditDomain returns nothing, so 1 stands for success and makes the frame commit; failure
    // arrives as an exception.
    return int32_t{1};
  });
}

bool tTable::RepAddSim(const Exception*, tSimTable*, bool) { return false; }

// ---- Updates ----

void tTable::SendUpdateSignal() {
  if (Master() == nullptr) return;
  objlib::tSMessage message;
  objlib::SetSMessage(this, message, 0, kMsgTableUpdate);
  message.Mask = 8;
  Master()->Dispatch(&message);
}

bool tTable::IsUpdate() {
  bool pending = updatePending_;
  updatePending_ = false;
  return pending;
}

void tTable::DefaultHandler(objlib::tSMessage& message) {
  // A table's own announcement does not mark it as pending.
  if (message.Command == kMsgTableUpdate && message.Sender != this) {
    UpdateChange();
    return;
  }
  objlib::tMaster::DefaultHandler(message);
}
