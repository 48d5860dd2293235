#include "dblayer/requests/mdbapi_tables.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/records/access_category.h"
#include "dblayer/requests/access_category_select.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/result_holder.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_table.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/text_compare.h"

namespace mdbapi {

TGetRecRelTable afGetRecRelTable = nullptr;
tMAB* hFilterTable = nullptr;

namespace {

tAHandler* HandlerOf(TAKsTable* table) {
  return dynamic_cast<tAHandler*>(table->GetMaskOwner(0x40));
}

}  // namespace

tMAB* DBTableToRel(TAKsTable* table) {
  NeedObject(table);
  table->AccessClose();
  tResultHolder copy;
  const int16_t status = ksCopyResults(copy.Ref(), table->GetRelBCB());
  if (status < 0) table->RaiseAccError(status);
  auto* set = new tMAB(copy.Get(), table->TableHandle(), HandlerOf(table));
  copy.Release();
  return set;
}

tMAB* CopyRelTable(tMAB* set) {
  NeedObject(set);
  tResultHolder copy;
  if (set->Result() != nullptr) set->SetError(ksCopyResults(copy.Ref(), set->Result()));
  return static_cast<tMAB*>(set->MakeNewObject(opNewAnd, copy.Ref()));
}

tMAB* GetPreFilteredRelTable(TSubSchema* descr, bool withoutAccess) {
  tMAB* set = nullptr;
  if (afGetRecRelTable != nullptr) {
    set = afGetRecRelTable(descr);
  } else if (hFilterTable != nullptr) {
    TObject* filter = hFilterTable;
    if (descr != nullptr && AnsiSameText(GetName(descr), GetName(filter))) {
      Owned<tMAB> whole(GetRecRelTable(descr));
      if (whole != nullptr) {
        whole->LogicOper(opAnd, hFilterTable);
        set = whole.release();
      }
    }
  }
  if (set == nullptr) set = GetRecRelTable(descr);
  if (set != nullptr && !withoutAccess && NeedAccessCategoryRestrict(DescrOf(set))) {
    Owned<tMAB> owned(set);
    SelectByAccessCategory(set);
    owned.release();
  }
  return set;
}

void FilterTable(tMAB* set, TAKsTable* table) {
  NeedObject(set);
  NeedObject(table);
  if (set->Result() == nullptr) return;
  table->AccessClose();
  tResultHolder narrowed;
  table->AddResult(narrowed.Ref(), set->Result(), opAnd);
  table->ChangeResetClearBCB(narrowed.Release());
}

tTable* GetTable(TObject* obj) {
  if (obj == nullptr) RaiseLogged("Ошибка получения таблицы: не указан обработчик таблицы");
  if (auto* handler = dynamic_cast<tAHandler*>(obj)) return handler->GetTable();
  if (auto* set = dynamic_cast<tMAB*>(obj)) {
    if (auto* handler = dynamic_cast<tAHandler*>(set->Master())) {
      Owned<tTable> table(handler->GetTable());
      if (auto* selection = dynamic_cast<TAKsTable*>(table.get())) {
        FilterTable(set, selection);
        return table.release();
      }
    }
  }
  RaiseLogged("Ошибка получения таблицы: некорректный обработчик таблицы");
}

void FreeDBHandle(TObject*& obj) {
  TObject* gone = obj;
  obj = nullptr;
  if (gone != nullptr) FreeObject(gone);
}

void TITransferToTable(tTransferInfo* path, TSubSchema* descr) {
  if (path == nullptr || path->Items.empty() || descr == nullptr) return;
  tTransferEntry& first = path->Items.front();
  const auto rebase = [&](int16_t& field) {
    if (field >= 0) field = static_cast<int16_t>(FieldNum(descr, FieldName(first.Table, field)));
  };
  rebase(first.SrcField);
  rebase(first.DstField);
  first.Table = descr;
}

}  // namespace mdbapi
