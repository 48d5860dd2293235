/*
 * Gives a record zero-filled memory of its own length and detaches it again on destruction.
 */
#include "dblayer/tables/sim_table.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "dblayer/tables/table.h"
#include "platform/rtl/exception.h"

tSimTable::tSimTable(tIARecord* record) : objlib::tMaster(kMaskSimTable), record_(record) {
  if (record == nullptr) {
    RaiseAnnounced(
        ELog(EError("Ошибка инициализации \"простой\" таблицы: некорректная инт. запись"), 1));
  }
  Insert(record);
  AllocateMem();
}

tSimTable::~tSimTable() {
  if (record_ != nullptr) record_->SetData(nullptr);
}

void tSimTable::AllocateMem() {
  // Sized before SetData: a later resize could move the bytes and leave the record pointing at the
  // old place.
  buffer_.assign(record_->RecordLen(), '\0');
  record_->SetData(buffer_.data());
}
