/*
 * Narrows a child set to the records whose hierarchical code lies in the branch of some parent
 * code. SelectSubordinateCodes reduces both sets to lists of distinct codes, and tbahScanCodes
 * walks the two lists side by side, feeding each matching child code to a batch that fills a
 * temporary table. That table is then joined back to the child set on its code field. The scanner
 * lives as long as its batch, and both lists must outlive it.
 */
#include "dbui/rwfexec/scan_codes.h"

#include <cstring>
#include <string>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/smab.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/temp_tab.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/tab_select1.h"
#include "dblayer/tables/table.h"
#include "descriptions/hier_codes.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/logging.h"

namespace {

// Field flags of the temporary table's code field.
constexpr uint16_t kCodeFieldFlags = 0x7000;

using Handler = TComEventHandler;

// The distinct values of `field` over the records of `set` of `table`, as a
// key list (the caller frees it).
TAKsTable* KeyListOver(tMAB* set, TObject* table, int16_t field) {
  tASubd* db = mdbapi::GetOwnDataBase(table);
  auto* handler = db != nullptr ? dynamic_cast<TKsHandler*>(db->SubSchemaOpen(mdbapi::GetName(table)))
                                : nullptr;
  // Null also covers a table whose database or handler cannot be had; the caller turns it into an
  // error.
  if (handler == nullptr) return nullptr;
  Owned<tTable> rows(handler->GetEmptyTable());
  auto* selection = dynamic_cast<TTabSelect1*>(rows.get());
  if (selection == nullptr) return nullptr;
  // A set without a result of its own stands for all records.
  selection->KeyRecovery();
  mdbapi::FilterTable(set, selection);
  return selection->KeyList(mdbapi::FieldName(table, field));
}

}  // namespace

// The code pointers are taken once from each list's record, and ReadEntry refills those records in
// place. Both codes are compared over the child field's length, so the parent field must be at
// least that long.
tbahScanCodes::tbahScanCodes(tBatchAdd* Batch, TAKsTable* Parent, TAKsTable* Child,
                             RequestType Operation)
    : batch_(Batch),
      parentList_(Parent),
      childList_(Child),
      parentCode_(reinterpret_cast<const uint8_t*>(Parent->Record()->GetFieldAddr(1))),
      childCode_(reinterpret_cast<const uint8_t*>(Child->Record()->GetFieldAddr(1))),
      codeLength_(Child->Record()->FieldLen(1)),
      operation_(Operation) {
  InstallEventHandler(batch_, kEvBeforeFree, Handler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(batch_, kEvBatchRecordFilled, Handler::Bind<&tbahScanCodes::hnd_Record>(this));
}

tbahScanCodes::~tbahScanCodes() {
  RemoveEventHandler(batch_, kEvBatchRecordFilled, Handler::Bind<&tbahScanCodes::hnd_Record>(this));
  RemoveEventHandler(batch_, kEvBeforeFree, Handler::Bind<&TSBaseClass::CloseSelf>(this));
}

bool tbahScanCodes::ReadEntry(TAKsTable* list, int32_t position) {
  if (position > list->tItemNum()) return false;
  list->ItemGet(position);
  return true;
}

// A merge of two ascending lists that yields one matching code per call. Take parent 1 and
// children 1, 1.1 and 2: the equal code 1 is added for slRootAll alone, 1.1 lies in the branch and
// is added, and 2 does not, so the parent list moves on and ends the scan.
void tbahScanCodes::hnd_Record(TComEvent& event) {
  auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
  // Set first, so running out of either list ends the batch without further code.
  data->Status = BatchAdd_Finish;
  while (ReadEntry(parentList_, parentPos_) && ReadEntry(childList_, childPos_)) {
    const int order = std::memcmp(parentCode_, childCode_, codeLength_);
    bool match = false;
    if (order < 0) {
      // A lower parent code: the child is in its branch, or no later child
      // is and the parent list moves on.
      match = CompareCode(parentCode_, childCode_, codeLength_) < ccBrother;
      if (!match) {
        ++parentPos_;
        continue;
      }
    } else if (order == 0) {
      match = operation_ == slRootAll;
    }
    // The child moves on whether or not it matched, while the parent stays for the next child. A
    // child below two nested parents is thus added once.
    ++childPos_;
    if (!match) continue;
    data->Record->SetField(1, childCode_);
    data->Status = BatchAdd_Add;
    return;
  }
}

void SelectSubordinateCodes(tMAB* Child, TObject* ChildTable, int16_t ChildField, tMAB* Parent,
                            TObject* ParentTable, int16_t ParentField, RequestType Operation) {
  Owned<TAKsTable> parentList(KeyListOver(Parent, ParentTable, ParentField));
  Owned<TAKsTable> childList(KeyListOver(Child, ChildTable, ChildField));
  if (parentList == nullptr || childList == nullptr)
    mdbapi::RaiseLogged("Уточнение подчинённой выборки: нет списка кодов.");
  tASubd* db = mdbapi::GetOwnDataBase(ChildTable);
  TSubSchema* temp = CreateTempSubSchemaEx(db);
  TObject* codes = nullptr;
  // Runs on success and on failure. The relation handle goes before the table beneath it, and a
  // failed drop is logged so that it does not replace an error already on its way.
  auto drop = [&] {
    mdbapi::FreeDBHandle(codes);
    LogFailureOf("Временная таблица кодов не удалена", [&] { DropSubSchema(temp, true); });
  };
  try {
    sscAddField(temp, mdbapi::FieldClass(ChildTable, ChildField), "", kCodeFieldFlags);
    CreateTableE(temp);
    {
      // The inner block ends the batch, and with it the scanner, before the filled table is opened
      // as a relation.
      tBatchAddPtr batch = CreateBatchAdd(db, temp);
      new tbahScanCodes(batch.get(), parentList.get(), childList.get(), Operation);
      // Each child code is added at most once, so the child list's count is a sufficient upper
      // bound.
      batch->AppendRecords(childList->tItemNum(), nullptr);
    }
    codes = mdbapi::GetRelTableFromName(db, temp->GetSubSchemaName());
    // With no codes found, this opAnd leaves Child empty.
    mdbapi::Transfer(Child, opAnd, ChildField, 1, static_cast<tMAB*>(codes));

  } catch (...) {
    drop();
    throw;
  }
  drop();
}
