#include "uiframework/forms/shell/action_object_commands.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/input/row_commands.h"

namespace {

constexpr char kActionObjects[] = "RTOBJ";
constexpr char kActionObjectField[] = "ОбъектДств";
constexpr char kObjectTypeField[] = "ВидОбДств";
// By "ВидОбДств": 1 algorithm, 2 table, 3 desk-menu item.
constexpr const char* kPartTables[] = {"RTOBJALG", "RTOBJTAB", "RTOBJDSK"};
constexpr int kTypeListWidth = 360;
constexpr int kTypeListHeight = 220;

bool ChooseObjectTypeInList(TCustomConnection* Connection, int32_t& Type) {
  Owned<TCustomForm> form(BuildModalTableBrowserForm(Connection, "RTOBJTYP", "Choice",
                                                     omForceOpen,
                                                     CloserModes({cmKeyboard, cmDblClick})));
  form->SetCaption(_SObjectTypeCaption);
  // Three kinds: no stored layout sizes this list.
  form->SetWidth(kTypeListWidth);
  form->SetHeight(kTypeListHeight);
  if (form->ShowModal() != mrOk) return false;
  TDataSet* types = As<TTableBrowserForm>(form.get())->Browser()->GetDataSet();
  if (types->IsEmpty()) return false;
  Type = types->FieldByName(kObjectTypeField)->AsInteger();
  return true;
}

const char* PartTable(int32_t Type) {
  if (Type < 1 || Type > static_cast<int32_t>(std::size(kPartTables)))
    throw ESException(Format(_SUnknownObjectType, Type));
  return kPartTables[Type - 1];
}

// The concrete part of the list's current action object.
TDataSet* SelectPart(TCustomConnection* Connection, TDataSet* List, const std::string& KeyField) {
  const int32_t object =
      List->FieldByName(KeyField.empty() ? kActionObjectField : KeyField)->AsInteger();
  Owned<TDataSet> abstract(SelectByReqStr(Connection, kActionObjects,
                                          GetSelectStr(kActionObjectField, slEqual, object)));
  if (abstract->IsEmpty()) throw ESException(Format(_SConcretePartNotFound, object));
  const char* table = PartTable(abstract->FieldByName(kObjectTypeField)->AsInteger());
  Owned<TDataSet> part(
      SelectByReqStr(Connection, table, GetSelectStr(kActionObjectField, slEqual, object)));
  if (part->IsEmpty()) throw ESException(Format(_SConcretePartNotFound, object));
  return part.release();
}

void hnd_CreateCommandDataSet(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CreateRowCommandDataSet*>(Event.Data);
  if (!AnsiSameText(data->TableName, kActionObjects)) return;
  TCustomConnection* connection = GetIDataSetWithConnection(data->DataSet)->GetDBConnection();
  TDataSet* part = nullptr;
  if (data->Command == ROW_INSERT) {
    int32_t type = 0;
    if (!ChooseObjectTypeProc(connection, type)) throw EAbort("");
    part = OpenTable(connection, PartTable(type));
  } else {
    part = SelectPart(connection, data->DataSet, data->KeyFieldName);
  }
  data->NewDataSet = part;
  // The list shows other records than the part: the list follows the part
  // only through the watcher.
  data->CreateSynchronizer = false;
  Event.Handled = true;
  new TDSHActionObjectSynchronize(data->DataSet, part);
}

}  // namespace

TChooseObjectTypeProc ChooseObjectTypeProc = &ChooseObjectTypeInList;

void InstallActionObjectCommands(bool Install) {
  SetupAppEventHandler(kEvCreateAppRowCommandDataSet,
                       ProcToEventHandler(&hnd_CreateCommandDataSet), Install);
}

TDSHActionObjectSynchronize::TDSHActionObjectSynchronize(TDataSet* List, TDataSet* Part)
    : list_(new TSafeRef(List)) {
  using H = TDSHActionObjectSynchronize;
  InstallEventHandler(Part, kEvBeforePost, TComEventHandler::Bind<&H::hnd_BeforePost>(this));
  InstallEventHandler(Part, kEvAfterPost, TComEventHandler::Bind<&H::hnd_AfterPost>(this));
  InstallEventHandler(Part, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TDSHActionObjectSynchronize::hnd_BeforePost(TComEvent& event) {
  inserting_ = static_cast<TEvent_DataSet_Notify*>(event.Data)->DataSet->State() == dsInsert;
}

void TDSHActionObjectSynchronize::hnd_AfterPost(TComEvent& event) {
  auto* list = list_->InstanceAs<TDataSet>();
  if (!inserting_ || list == nullptr || !list->Active()) return;
  inserting_ = false;
  TDataSet* part = static_cast<TEvent_DataSet_Notify*>(event.Data)->DataSet;
  // Read again: the new object is not among the rows the list had.
  ComPtr<IMeridDataSet> merid;
  if (TryGetIMeridDataSet(list, merid)) merid->Requery();
  list->Locate(kActionObjectField, {part->FieldByName(kActionObjectField)->AsVariant()}, 0);
}
