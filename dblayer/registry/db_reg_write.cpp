/*
 * Carries out registry row changes through one record changer inside a single transaction. The
 * constructor prepares the changer and its binary-data handler before starting the transaction,
 * Write and Delete run one start/finish cycle per row, and Commit closes the work. The open_ flag
 * tells the destructor whether a rollback is still due.
 */
#include "dblayer/registry/db_reg_write.h"

#include "core/exceptions/exceptions.h"
#include "core/registry/reg_exception.h"
#include "dblayer/bindata/bindata_changer.h"
#include "dblayer/records/changer.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

tDBRegStorage::Writer::Writer(tDBRegStorage* storage, int32_t timeOut)
    : storage_(storage), table_(storage->GetRegTable()) {
  const std::string& name = storage->TableName();
  changer_.reset(CreateChanger(table_.get()));
  if (changer_ == nullptr)
    throw ELog(ERegException(Format("Ошибка. Не удаётся открыть объект изменения данных для таблицы по "
                                    "подсхеме %s для использования в реестре для базы данных",
                                    name.c_str())),
               1);
  handler_ = FindBinDataChnHandler(changer_.get());
  if (handler_ == nullptr)
    throw ELog(ERegException(Format("Ошибка. Не удаётся открыть объект изменения бинарных данных для "
                                    "таблицы по подсхеме %s для использования в реестре для базы данных",
                                    name.c_str())),
               1);
  changer_->Rights = 7;
  // Options belongs to tChanger, while changer_ is held by its base type, hence the cast; a
  // changer of another class keeps its settings.
  if (auto* full = dynamic_cast<tChanger*>(changer_.get())) full->Options |= kChangerNoUniqueCheck;
  SetTransTimeOut(timeOut);
  ClearTrans();
  AddTransSub(storage->Database(), name);
  StartTransaction(level_);
  open_ = true;
}

tDBRegStorage::Writer::~Writer() {
  // The handler only borrows the caller's stream, so the pointer is dropped before anything else
  // runs.
  if (handler_ != nullptr) handler_->Stream = nullptr;
  if (!open_) return;
  try {
    RollBack(level_);
  } catch (Exception& e) {
    LogException(e);  // a destructor passes nothing on
  }
}

// RecNo 0 selects an add, any other value an edit of that record. An edit leaves the stored Id as
// it is and returns it.
int32_t tDBRegStorage::Writer::Write(const tDBRegRow& row, TStream* stream, bool compress) {
  uint16_t operation = row.RecNo == 0 ? kOpAdd : kOpEdit;
  if (operation == kOpAdd) {
    changer_->SetParams(0);
  } else {
    changer_->SetPhNumber(row.RecNo);
  }
  changer_->Start_Change_Rec(operation);
  tIARecord* image = changer_->Image()->Record();
  // A given Id is used as it stands, which lets the subtree copy number its rows itself; with Id 0
  // the table's key generator supplies one.
  if (operation == kOpAdd && row.Id != 0) {
    image->SetAsIntegerByNumber(image->FieldFromNameE("Id"), row.Id);
  } else if (operation == kOpAdd) {
    SetAutoKey(table_.get(), image, "");
  }
  handler_->Stream = stream;
  handler_->Compress = compress;
  image->SetAsIntegerByNumber(image->FieldFromNameE("ParentId"), row.ParentId);
  image->SetAsStringByNumber(image->FieldFromNameE("Name"), row.Name);
  image->SetAsIntegerByNumber(image->FieldFromNameE("TypeCode"), row.TypeCode);
  // Marks the three assigned fields as edited, in addition to the flags they already carry.
  for (const char* field : {"ParentId", "Name", "TypeCode"}) {
    int16_t n = image->FieldFromNameE(field);
    image->SetSpecific(n, image->FieldSpecific(n) | kSpecEdit);
  }
  int32_t id = static_cast<int32_t>(image->GetAsIntegerByNumber(image->FieldFromNameE("Id")));
  try {
    changer_->Finish_Change_Rec(operation);
  } catch (...) {
    // The caller's stream may be a local that dies right after this call, so the handler must
    // forget it on failure as well as on success.
    handler_->Stream = nullptr;
    throw;
  }
  handler_->Stream = nullptr;
  return id;
}

void tDBRegStorage::Writer::Delete(int32_t recNo) {
  changer_->SetPhNumber(recNo);
  changer_->Start_Change_Rec(kOpDelete);
  changer_->Finish_Change_Rec(kOpDelete);
}

void tDBRegStorage::Writer::Commit() {
  // Cleared before the commit, so that if the commit raises, the destructor does not attempt a
  // rollback as well.
  open_ = false;
  ::Commit(level_, true);
}
