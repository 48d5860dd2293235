#include "dbui/browsing/ks_code_view.h"

#include "core/bus/bus.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/code_table.h"
#include "dblayer/tables/database_base.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"

namespace {

uint8_t SubordinateFlags(TCodeKind Kind) {
  switch (Kind) {
    case TCodeKind::kChildren:
      return kSubNextLevel;
    case TCodeKind::kLeaves:
      return kSubLeaves;
    case TCodeKind::kDescendants:
      break;
  }
  return 0;
}

// A new selection of the whole code table narrowed to the codes of Kind
// below Code; nil when the table is no codifier.
Owned<tCode> CodesBelow(TMeridDB_Table* Table, TCodeKind Kind, const std::string& Code) {
  Owned<tCode> codes(
      dynamic_cast<tCode*>(Table->Connection()->DBMS()->GetSubNotVirtTable(Table->TableName())));
  if (codes == nullptr) return nullptr;
  std::string code = Code;
  code.resize(static_cast<size_t>(codes->CodeLength()), '\0');
  codes->Subordinate(opAnd, SubordinateFlags(Kind), reinterpret_cast<const uint8_t*>(code.data()));
  return codes;
}

}  // namespace

void ShowCodes(TMeridDB_Table* Table, TCodeKind Kind, const std::string& Code) {
  tTabSelect* shown = Table->Selection();
  if (shown == nullptr || shown->tItemNum() == 0) return;
  Owned<tCode> codes = CodesBelow(Table, Kind, Code);
  if (codes == nullptr) return;
  TObject* composite = Table->CreateCompositeRequest();
  try {
    if (composite != nullptr) ExecRequest(composite, codes.get(), Table->GetFullAccessRights());
  } catch (...) {
    FreeReqHandle(composite);
    throw;
  }
  FreeReqHandle(composite);
  shown->LogicOper(opOr, codes.get());
  Table->ResyncDataAfterSelect();
}

void RemoveCodes(TMeridDB_Table* Table, const std::string& Code) {
  tTabSelect* shown = Table->Selection();
  if (shown == nullptr || shown->tItemNum() == 0) return;
  Owned<tCode> codes = CodesBelow(Table, TCodeKind::kDescendants, Code);
  if (codes == nullptr) return;
  codes->Complement();
  shown->LogicOper(opAnd, codes.get());
  Table->ResyncDataAfterSelect();
}

void GoToCode(TMeridDB_Table* Table, const std::string& CodeField, const std::string& Code) {
  tTabSelect* shown = Table->Selection();
  if (shown == nullptr || shown->GetFieldFN(CodeField) < 1) return;
  std::string key = Code;
  key.resize(shown->Record()->FieldLen(shown->GetFieldFN(CodeField)), '\0');
  int32_t number = 0;
  if (!FindRecByKey(Table->Connection()->DBMS(), Table->TableName(), CodeField, key.data(),
                    number) ||
      number < 1)
    return;
  Table->AddRecByRecId(std::to_string(number), true);
}

tKsCodeViewHandler::tKsCodeViewHandler(TSBaseClass* Grid, TMeridDB_Table* Table,
                                       const std::string& CodeField)
    : table_(Table), codeField_(CodeField) {
  InstallEventHandler(Grid, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Grid, kEvGetKsCodeViewHandler,
                      TComEventHandler::Bind<&tKsCodeViewHandler::hnd_Self>(this));
  InstallEventHandler(Grid, kEvCodeViewShowChildren,
                      TComEventHandler::Bind<&tKsCodeViewHandler::hnd_Children>(this));
  InstallEventHandler(Grid, kEvCodeViewShowDescendants,
                      TComEventHandler::Bind<&tKsCodeViewHandler::hnd_Descendants>(this));
  InstallEventHandler(Grid, kEvCodeViewShowLeaves,
                      TComEventHandler::Bind<&tKsCodeViewHandler::hnd_Leaves>(this));
  InstallEventHandler(Grid, kEvCodeViewRemoveChildren,
                      TComEventHandler::Bind<&tKsCodeViewHandler::hnd_Remove>(this));
  InstallEventHandler(Grid, kEvCodeViewGoToAncestor,
                      TComEventHandler::Bind<&tKsCodeViewHandler::hnd_Ancestor>(this));
}

tKsCodeViewHandler* tKsCodeViewHandler::Of(TSBaseClass* Grid) {
  tKsCodeViewHandler* handler = nullptr;
  SendEvent(Grid, kEvGetKsCodeViewHandler, &handler);
  return handler;
}

const std::string& tKsCodeViewHandler::Code(TComEvent& Event) {
  Event.Handled = true;
  return static_cast<TEvent_CodeViewCommand*>(Event.Data)->Code;
}

void tKsCodeViewHandler::hnd_Self(TComEvent& Event) {
  *static_cast<tKsCodeViewHandler**>(Event.Data) = this;
  Event.Handled = true;
}
void tKsCodeViewHandler::hnd_Children(TComEvent& Event) {
  ShowCodes(table_, TCodeKind::kChildren, Code(Event));
}
void tKsCodeViewHandler::hnd_Descendants(TComEvent& Event) {
  ShowCodes(table_, TCodeKind::kDescendants, Code(Event));
}
void tKsCodeViewHandler::hnd_Leaves(TComEvent& Event) {
  ShowCodes(table_, TCodeKind::kLeaves, Code(Event));
}
void tKsCodeViewHandler::hnd_Remove(TComEvent& Event) { RemoveCodes(table_, Code(Event)); }
void tKsCodeViewHandler::hnd_Ancestor(TComEvent& Event) {
  std::string field = codeField_;
  if (auto* codes = dynamic_cast<tCode*>(table_->Selection()); codes != nullptr && field.empty())
    field = codes->CodeName();
  GoToCode(table_, field, Code(Event));
}
