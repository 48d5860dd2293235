/*
 * Carries out the edits a user starts on a node of a request tree. EditItem takes the node and the
 * code of the clicked part, checks the access level and hands over to one method per kind of part,
 * which asks through a popup or dialog and then changes the node. An abandoned or impossible edit
 * leaves through RefuseEdit, so the final reset of the root request follows only a completed one.
 * Both limits of a condition are edited through a tLimitSlot, which bundles the limit, its format
 * and the way to replace it. The flags given to the constructor decide which value sources are
 * offered.
 */
#include "uiframework/forms/requests/req_editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/sys/message_box.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/rs_list.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/input/enter_value.h"
#include "uiframework/forms/requests/field_pickers.h"
#include "uiframework/forms/requests/join_editor.h"
#include "uiframework/forms/requests/popup_list.h"
#include "uiframework/forms/requests/sample_param.h"
#include "uiframework/forms/requests/value_kind.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/requests/condition_edits.h"
#include "uiframework/requests/dataset_limits.h"
#include "uiframework/requests/dataset_table.h"
#include "uiframework/requests/item_rights.h"
#include "uiframework/requests/limit_kinds.h"
#include "uiframework/requests/param_lists.h"
#include "uiframework/requests/req_utils.h"
#include "uiframework/requests/tree_ops.h"

namespace {

constexpr char kOracleCaption[] = "Опции трансляции в sql-запрос Oracle";
constexpr char kPathLocked[] = "Изменение невозможно.";
constexpr char kValueCaption[] = "Введите значение";
constexpr char kValueTitle[] = "Значение";

// The result is never null: a node that is not a condition ends the edit here.
tLimitReq* AsCondition(TObject* Node) {
  auto* condition = dynamic_cast<tLimitReq*>(Node);
  if (condition == nullptr) RefuseEdit();
  return condition;
}

bool IsList(RequestType Op) { return Op == slInList || Op == slNotInList; }

// The value type and size a limit of the condition takes.
struct tLimitFormat {
  DataType Type;
  // The low 16 bits of the limit's spec; the upper half carries other settings.
  int Size;
};
// The value type depends on the comparison as well as on the field, and may differ between the low
// and the high limit. A spec of 0x0003000A gives size 10.
tLimitFormat LimitFormat(tLimitReq* Condition, bool High) {
  const tReqProperty prop = GetReqProperty(Condition);
  const RequestType op = Condition->LimitOp();
  const DataType type = LimitType(op, prop.FieldType, !High);
  return {type, static_cast<int>(LimitSpec(op, type, prop.FieldSpec) & 0xFFFF)};
}

// The default name of a new query parameter: what the comparison counts or
// matches, else the class of the condition's field (typed false).
std::string DefaultParamName(tLimitReq* Condition, bool High, bool& Typed) {
  // The fixed names belong to limits whose meaning comes from the comparison, and set Typed. For
  // slSound this holds for the low limit only; its high limit is named after the field's class
  // like any other. Without a field the name is empty.
  const RequestType op = Condition->LimitOp();
  Typed = true;
  if (op == slWildCard || op == slWildCase || op == slFullTextSearch) return "Маска";
  if (op == slEntryInList || op == slNotEntryInList) return "Кол-во";
  if (op == slSound && !High) return "Степень";
  Typed = false;
  const int field = Condition->FieldNo();
  return field > 0 ? mdbapi::FieldClass(Condition->GetTable(), field) : std::string();
}

}  // namespace

tReqEditor::tReqEditor(TTreeView* Tree, uint16_t Flags) : tree_(Tree), flags_(Flags) {}

// Null until a request is set, so callers must check it.
tRootReq* tReqEditor::GetRootRequest() const {
  return root_ != nullptr ? root_->GetRoot() : nullptr;
}

TCustomConnection* tReqEditor::GetDBConnection() const {
  return DataSetConnection(dataSet_, connection_);
}

// Without the kReqMasters flag no master source is usable, whatever links were given.
std::vector<TDataSource*> tReqEditor::UsableLinks(DataType Type, int Size, bool List) const {
  if ((flags_ & kReqMasters) == 0) return {};
  return UsableMasters(links_, Type, Size, List);
}

// Collects what a new or corrected limit may draw on. Masters, parameters and global parameters
// each need their flag, the last two also a root request; a source that is not permitted keeps its
// default. The detail dataset is passed in any case.
tLimitSources tReqEditor::Sources() const {
  tLimitSources sources;
  if ((flags_ & kReqMasters) != 0) sources.Masters = links_;
  sources.Detail = dataSet_;
  if (tRootReq* root = GetRootRequest()) {
    if ((flags_ & kReqParams) != 0) sources.Params = root->ParamRec();
    if ((flags_ & kReqGlobalParams) != 0) sources.Globals = root->FieldInfo();
  }
  return sources;
}

void tReqEditor::EditItem(TObject* Node, int Code, TPoint Point) {
  tRequest* req = EditedNode(Node);
  // The menu of the root node stays open to every user; any other edit has to pass the access
  // check.
  const bool rootMenu = Code == 1 && req == root_;
  // The upper byte of the flags is the highest access level that may edit the node. Flags of
  // 0x0300 let levels up to 3 through and refuse level 4.
  if (!rootMenu && (req->Flags() >> 8) < UserAccessLevel) RefuseEdit();
  switch (Code) {
    // No break here: RefuseEdit does not return, and the switch depends on that.
    case 0:
      RefuseEdit();
    case 1:
      EditItemNumber(req, Point);
      // A menu command can change the tree itself, so the whole request is made ready again,
      // starting from the root and not from req.
      if (root_ != nullptr) GetReadyForEdit(root_);
      break;
    case 2:
      EditLogicRequest(req, Point);
      break;
    case 3:
      EditFields(req, Point);
      break;
    case 4:
      EditLimitOp(req, Point);
      break;
    // The codes of the high limit are those of the low one plus 16: 5 and 21, 7 and 23, 8 and 24,
    // 10 and 26.
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
      EditLimit(req, false, Code, Point);
      break;
    case 8:
      EditLimitType(req, false, Point);
      break;
    case 21:
    case 22:
    case 23:
    case 25:
    case 26:
      EditLimit(req, true, Code, Point);
      break;
    case 24:
      EditLimitType(req, true, Point);
      break;
    case 34:
      EditTypeOp(req, Point);
      break;
    case 35:
      EditFunField(req, Point);
      break;
    case 32:
      EditLogicPath(req, Point);
      break;
    case 33:
      EditReqLimit(req);
      break;
    case 36:
      EditOracleLogicRequestOptions(req);
      break;
    default: {
      // Codes from 128 up belong to user requests, which receive them counted from 0: 131 arrives
      // as 3. A smaller unknown code, another node type or a false answer refuses the edit.
      auto* user = dynamic_cast<tUserReq*>(req);
      if (Code < 128 || user == nullptr ||
          !user->EditRequest(Point.X, Point.Y, static_cast<int16_t>(Code - 128), this))
        RefuseEdit();
    }
  }
  // Reached only when the edit went through, as a refusal has already left the method.
  if (root_ != nullptr) ReSetRequest(root_);
}

void tReqEditor::EditItemNumber(TObject* Node, TPoint Point) {
  const tNodeMenu menu = NodeMenu(Node);
  TStringList lines;
  const auto& kinds = UserReqKinds();
  // Places below menu.Count are texts from the resources, those from Count up are user request
  // kinds. With a Count of 10, place 12 shows the caption of kinds[2].
  for (int place : menu.Places)
    lines.Add(place < menu.Count ? FormsString(menu.First + static_cast<uint32_t>(place))
                                 : kinds[static_cast<size_t>(place - menu.Count)].Caption);
  const int chosen = ShowSelectItemForm(Point, &lines, -1);
  if (chosen < 0) RefuseEdit();
  // The chosen row is an index into Places, not the command itself; the list may skip places.
  RunNodeMenu(Node, menu, menu.Places[static_cast<size_t>(chosen)]);
}

void tReqEditor::EditLogicRequest(TObject* Node, TPoint Point) {
  tLogicReq* list = EditedList(Node);
  // One popup row stands for two properties of the list, the complement and the operator, so they
  // are combined for the preselection and split again after the choice.
  const int current = ReqOpOf(list->Compl(), list->lOper());
  const int chosen = SelectAction(Point, kListOpTexts, 4, current, ItemSetOf({0, 1, 2, 3}));
  if (chosen < 0) RefuseEdit();
  const auto op = static_cast<ReqLogicOp>(chosen);
  list->SetCompl(ReqOpCompl(op));
  list->SetlOper(ReqOpOper(op));
  // The union option is kept only with opOr; any other operator switches it off.
  if (ReqOpOper(op) != opOr) list->SetUseUnion(false);
}

void tReqEditor::EditLogicPath(TObject* Node, TPoint Point) {
  tLogicReq* list = EditedList(Node);
  // The top list has no parent and therefore no path to change.
  if (list->Parent() == nullptr) RefuseEdit();
  // Only an empty list may get another path. The user is told why before the edit is refused.
  if (!list->Items().empty()) {
    MessageBox(os::AnsiToOem(kPathLocked), kMbKindWarning | kMbOk);
    RefuseEdit();
  }
  // The path starts at the parent's table, so the picker opens there and not at the list's own
  // table.
  TObject* table = list->Parent()->GetTable();
  PTransferInfo path =
      SelectTableFromTree(GetDBConnection(), Point, table != nullptr ? mdbapi::GetName(table) : "",
                          list->TransInfo(), true, false);
  if (path == nullptr) RefuseEdit();
  list->SetUpTransfer(path);
}

void tReqEditor::EditOracleLogicRequestOptions(TObject* Node) {
  tLogicReq* list = EditedList(Node);
  static const TObjectXMLClasses classes{"TFrame", "TCheckBox"};
  auto* frame = As<TControl>(
      LoadAllowedComponentFromResource(nullptr, FormsModule(), kOracleOptionsFrame, classes));
  Owned<TCustomForm> form;
  // Until the dialog is built nothing else owns the frame, so a failure has to free it before
  // passing the exception on.
  try {
    form.reset(BuildSimpleDialogWithFrame(frame, kOracleCaption));
  } catch (...) {
    FreeObject(frame);
    throw;
  }
  auto* box = FindComponentOfClass<TCheckBox>(frame, "UnionCheckBox");
  box->SetChecked(list->UseUnion());
  // The list is written only after OK; cancelling leaves its option as it was.
  if (form->ShowModal() != mrOk) RefuseEdit();
  list->SetUseUnion(box->Checked());
}

void tReqEditor::EditReqLimit(TObject* Node) {
  auto* condition = dynamic_cast<tLimitReq*>(Node);
  if (condition == nullptr || condition->ReqLimit() == nullptr) RefuseEdit();
  // Copied before the editor opens, because a cancel has to undo changes made directly in the
  // sub-request. On cancel release() hands the copy to the condition; otherwise it is freed at the
  // end of the method.
  Owned<TObject> undo(CopyReq(condition->ReqLimit()));
  if (!ExecReqJoinEditor(GetDBConnection(), links_, dataSet_, flags_, condition)) {
    // The nested designers edited the sub-request in place.
    condition->SetReqLim(static_cast<tReqLimit*>(undo.release()));
    RefuseEdit();
  }
  // The condition's limits are fitted again, since the edited sub-request may call for other ones.
  CorrectLimits(condition, Sources());
}

void tReqEditor::EditTypeOp(TObject* Node, TPoint Point) {
  tLimitReq* condition = AsCondition(Node);
  const int current = ConditionKind(condition);
  const int chosen = SelectAction(Point, kConditionKindTexts, 4, current, ItemSetOf({0, 1, 2, 3}));
  // Picking the current kind again counts as no edit, so the condition is not converted for
  // nothing.
  if (chosen < 0 || chosen == current) RefuseEdit();
  if (!ChangeConditionKind(condition, static_cast<tConditionKind>(chosen), Sources())) RefuseEdit();
}

void tReqEditor::EditFields(TObject* Node, TPoint Point) {
  tLimitReq* condition = AsCondition(Node);
  tLogicReq* list = condition->Parent();
  // The condition's path starts at the table of its list, so fields are picked from there; a
  // condition without a list falls back on its own table.
  TObject* table = list != nullptr ? list->GetTable() : condition->GetTable();
  const std::string tableName = table != nullptr ? mdbapi::GetName(table) : "";
  // Every data type from indASCII up may be compared, except sets and binary data.
  TItemSet types;
  for (int t = indASCII; t < kDataTypeCount; ++t)
    if (t != indSet && t != indBinary) types.set(t);
  if (IsGroupCondition(condition)) {
    tReqLimit* sub = condition->ReqLimit();
    auto* join = sub != nullptr ? dynamic_cast<tRSCollection*>(sub->RSList()) : nullptr;
    // With several tables in the join, the fields are picked from the join itself. No single path
    // leads to them, so this branch sets the field list and leaves the transfer path alone.
    if (join != nullptr && join->Count() > 1) {
      // The picker marks the given fields and hands back a new list.
      tFieldList given = condition->FieldList() != nullptr ? *condition->FieldList() : tFieldList{};
      PFieldList fields = &given;
      if (!SelectFieldsFromJoin(GetDBConnection(), Point, join, fields)) RefuseEdit();
      condition->SetFieldList(fields);
      RefitGroupFunction(condition);
      FitConditionToField(condition, Sources());
      return;
    }
    // Memo fields are not offered once the condition has a group field.
    if (condition->GroupField() > 0) types.reset(indMemo);
    tFieldGroupData data;
    if (!SelectFieldGroup(data, GetDBConnection(), Point, tableName, types, false, true, ""))
      RefuseEdit();
    condition->SetUpTransfer(data.Path);
    condition->SetFieldList(data.Fields);
    // Comes after the path and the field list are in place, so that the function is fitted to the
    // new fields.
    RefitGroupFunction(condition);
  } else {
    PTransferInfo path =
        SelectFieldFromTree(GetDBConnection(), Point, tableName, condition->FieldNo(), types,
                            condition->TransInfo(), true, false, true, "");
    if (path == nullptr) RefuseEdit();
    condition->SetUpTransfer(path);
  }
  // Runs for both branches above: the limits must match the type of the newly chosen field.
  FitConditionToField(condition, Sources());
}

void tReqEditor::EditFunField(TObject* Node, TPoint Point) {
  tLimitReq* condition = AsCondition(Node);
  tReqLimit* sub = condition->ReqLimit();
  if (!IsGroupCondition(condition) || sub == nullptr) RefuseEdit();
  // A sub-request without tables of its own is treated as a join of one table, the condition's.
  // That join is temporary, is never stored in the condition and is freed when the method ends.
  auto* own = dynamic_cast<tRSCollection*>(sub->RSList());
  Owned<tRSCollection> alone;
  if (own == nullptr || own->Count() == 0)
    alone.reset(new tRSCollection(condition->GetTable(), nullptr));
  tRSCollection* join = alone ? alone.get() : own;
  const int16_t old = condition->GroupField();
  int16_t field = old;
  // The field is written into the condition before the check because CheckGroupFields reads it
  // from there. A rejected field opens the picker again, starting from that field; a cancel puts
  // the old one back.
  do {
    if (!SelectFieldFromJoin(GetDBConnection(), Point, join, field)) {
      condition->SetGroupField(old);
      RefuseEdit();
    }
    condition->SetGroupField(field);
  } while (!CheckGroupFields(condition));
}

void tReqEditor::EditLimitOp(TObject* Node, TPoint Point) {
  tLimitReq* condition = AsCondition(Node);
  // A group function offers four comparisons of its own; any other condition offers those that its
  // field and the usable sources allow.
  if (HasGroupFunction(condition)) {
    const int chosen = SelectAction(Point, kFunctionOpTexts, 4, FunctionComparison(condition),
                                    ItemSetOf({0, 1, 2, 3}));
    if (chosen < 0) RefuseEdit();
    SetFunctionComparison(condition, chosen);
  } else {
    const tReqProperty prop = GetReqProperty(condition);
    // Asks for masters that can supply a list, with the size a value has under slInList and not
    // under the present comparison. The result goes into the choice of allowed comparisons.
    const int lists = CheckLinks(
        prop.FieldType,
        static_cast<int>(LimitSpec(slInList, prop.FieldType, prop.FieldSpec) & 0xFFFF), true);
    const RequestType chosen =
        SelectComparison(Point, condition->LimitOp(), AllowedLimitOps(condition, lists));
    if (chosen == slNone) RefuseEdit();
    condition->SetLimitOp(chosen);
  }
  // Has to come before Invalid() below, so that the limits are judged against the new comparison.
  condition->SetUp();
  const RequestType op = condition->LimitOp();
  if (condition->Invalid())
    CorrectLimits(condition, Sources());
  else if (op == slWildCard || op == slWildCase || op == slFullTextSearch)
    CorrectStrOpLimit(condition);
}

// Describes one limit of a condition so that the methods taking a slot need not know which limit
// it is. Put keeps a plain pointer to the condition, so the slot must not outlive it.
tLimitSlot tReqEditor::ConditionSlot(tLimitReq* Condition, bool High) const {
  tLimitSlot slot;
  slot.Limit = High ? Condition->HiLimit() : Condition->LoLimit();
  slot.Put = [Condition, High](tLimit* Limit) {
    if (High)
      Condition->SetHiLimit(Limit);
    else
      Condition->SetLoLimit(Limit);
  };
  slot.Op = Condition->LimitOp();
  const auto [type, size] = LimitFormat(Condition, High);
  slot.Type = type;
  slot.Size = size;
  slot.High = High;
  slot.Table = Condition->GetTable();
  slot.Field = Condition->FieldNo();
  slot.ParamName = DefaultParamName(Condition, High, slot.ParamTyped);
  return slot;
}

void tReqEditor::EditLimitType(TObject* Node, bool High, TPoint Point) {
  tLimitSlot slot = ConditionSlot(AsCondition(Node), High);
  EditLimitType(slot, Point);
}

// Works out which kinds of limit are possible now, lets the user pick one and replaces the limit
// by a default one of that kind. The other overload calls this with the slot of a condition.
void tReqEditor::EditLimitType(tLimitSlot& Slot, TPoint Point) {
  tLimitKindContext context;
  context.Op = Slot.Op;
  context.ValueType = Slot.Type;
  context.Masters = CheckLinks(Slot.Type, Slot.Size, IsList(Slot.Op));
  context.ParamFields = CheckParam(Slot.Type, Slot.Size);
  context.Flags = flags_;
  if ((flags_ & kReqGlobalParams) != 0 && GetRootRequest() != nullptr) {
    // Required by the call but not used here, as only the number of matching parameters matters.
    int index = -1;
    context.GlobalParams = static_cast<int>(
        GetGParamList(GetRootRequest()->FieldInfo(), ItemSetOf({Slot.Type}), Slot.Size, index, "")
            .size());
  }
  // A slot without a limit is shown as a plain value.
  const int current = Slot.Limit != nullptr ? Slot.Limit->Style() : lmValue;
  const int chosen = SelectAction(Point, kLimitKindTexts, 6, current, EnabledLimitType(context));
  // Choosing the present kind again is refused, which keeps the existing limit and its contents.
  if (chosen < 0 || chosen == current) RefuseEdit();
  tLimit* fresh = NewLimit(Slot, static_cast<LimitStyle>(chosen));
  if (fresh == nullptr) RefuseEdit();
  Slot.Put(fresh);
  // The slot has to follow the replacement, or a caller that goes on using it would hold the old
  // limit.
  Slot.Limit = fresh;
}

// Returns a new limit that the caller must pass to Put, or null when no parameter could be
// provided, which EditLimitType turns into a refusal.
tLimit* tReqEditor::NewLimit(const tLimitSlot& Slot, LimitStyle Kind) {
  uint32_t size = static_cast<uint32_t>(Slot.Size);
  // The lower half of the size stays the limit's, the upper half comes from the field: size 8 with
  // a field spec of 0x0102000A gives 0x01020008.
  if (Kind == lmValue && (Slot.Type == indCode || Slot.Type == indRecordId) && Slot.Field > 0 &&
      mdbapi::FieldType(Slot.Table, Slot.Field) == Slot.Type)
    // A typed code or record identifier keeps the field's code settings.
    size |= mdbapi::FieldSpec(Slot.Table, Slot.Field) & 0xFFFF0000u;
  if (Kind != lmParam) return CreateDefLimit(Slot.Op, Slot.High, Kind, size, Slot.Type, Sources());
  // Gives the number of a fitting field in the parameter record, where 0 or less means none.
  // Whether a new parameter may be created depends on kReqNewParams.
  const int field = SampleParam(GetRootRequest(), Slot.Type, Slot.Size, Slot.ParamName,
                                Slot.ParamName, Slot.ParamTyped, (flags_ & kReqNewParams) != 0);
  tIARecord* record = GetRootRequest() != nullptr ? GetRootRequest()->ParamRec() : nullptr;
  if (field <= 0 || record == nullptr) return nullptr;
  return new tParamLimit(Slot.High ? lfHigh : 0, record->FieldName(static_cast<int16_t>(field)));
}

void tReqEditor::EditLimit(TObject* Node, bool High, int Code, TPoint Point) {
  tLimitSlot slot = ConditionSlot(AsCondition(Node), High);
  // Codes 7 and 23 stand for the source of a master limit; the other codes edit the value or the
  // field.
  StdEditLimit(slot, Code == 7 || Code == 23, Point);
}

// Edits the contents of a limit without changing its kind. A typed value makes a new limit that is
// put in place of the old one; the other kinds are changed in place, and only after the user has
// confirmed.
void tReqEditor::StdEditLimit(tLimitSlot& Slot, bool SourcePart, TPoint Point) {
  tLimit* limit = Slot.Limit;
  if (limit == nullptr) RefuseEdit();
  switch (limit->Style()) {
    case lmValue: {
      tLimit* fresh = EnterValue(Slot);
      Slot.Put(fresh);
      Slot.Limit = fresh;
      return;
    }
    case lmRel: {
      tRelLimitForm form(GetRootRequest(), flags_, GetLimProperty(limit));
      if (!form.ShowForm()) RefuseEdit();
      SetLimProperty(limit, form.LimProperty());
      return;
    }
    case lmParam: {
      auto* param = static_cast<tParamLimit*>(limit);
      tRootReq* root = GetRootRequest();
      const std::string name =
          SelectRecordField(Point, root != nullptr ? root->ParamRec() : nullptr, param->ParamName(),
                            ItemSetOf({Slot.Type}), Slot.Size);
      if (name.empty()) RefuseEdit();
      param->SetParamName(name);
      return;
    }
    case lmGParam: {
      auto* param = static_cast<tGParamLimit*>(limit);
      tRootReq* root = GetRootRequest();
      // Filled by GetGParamList with the row of the present parameter, which the popup then
      // preselects.
      int index = -1;
      TStringList names;
      for (const std::string& name :
           GetGParamList(root != nullptr ? root->FieldInfo() : tFieldInfoMethod{},
                         ItemSetOf({Slot.Type}), Slot.Size, index, param->ParamName()))
        names.Add(name);
      const int chosen = ShowSelectItemForm(Point, &names, index);
      if (chosen < 0) RefuseEdit();
      param->SetParamName(names.Get(chosen));
      return;
    }
    case lmLink:
      EditMasterLimit(Slot, SourcePart, Point);
      return;
    default:
      RefuseEdit();
  }
}

void tReqEditor::EditMasterLimit(tLimitSlot& Slot, bool SourcePart, TPoint Point) {
  auto* limit = dynamic_cast<tADataSetLimit*>(Slot.Limit);
  if (limit == nullptr) RefuseEdit();
  const bool list = IsList(Slot.Op);
  // Choosing another source also resets the field, because the old field name belongs to the old
  // dataset.
  if (SourcePart) {
    const std::vector<TDataSource*> masters = UsableLinks(Slot.Type, Slot.Size, list);
    TStringList names;
    for (TDataSource* master : masters) names.Add(GetDataSourceNameInRequests(master));
    // A present source that is no longer usable is not found, and the popup then opens without a
    // selection.
    const auto at = std::find(masters.begin(), masters.end(), limit->MasterDataSource());
    const int chosen = ShowSelectItemForm(
        Point, &names, at != masters.end() ? static_cast<int>(at - masters.begin()) : -1);
    if (chosen < 0) RefuseEdit();
    TDataSource* master = masters[static_cast<size_t>(chosen)];
    const std::vector<std::string> fields =
        DataSetFieldNames(master->DataSet(), ItemSetOf({Slot.Type}), Slot.Size, list);
    // Checked before anything is set, so a source without a fitting field leaves the limit
    // unchanged.
    if (fields.empty()) RefuseEdit();
    limit->SetMasterFieldName(fields.front());
    limit->SetMasterDataSource(master);
    return;
  }
  TDataSource* master = limit->MasterDataSource();
  if (master == nullptr || master->DataSet() == nullptr) RefuseEdit();
  // The picker works on a copy of the name, so cancelling leaves the limit's own name alone.
  std::string name = limit->MasterFieldName();
  if (!SelectDataSetField(Point, master->DataSet(), name, ItemSetOf({Slot.Type}), Slot.Size,
                          list) ||
      name.empty())
    RefuseEdit();
  limit->SetMasterFieldName(name);
}

// Lets the user type the value in a record of one field and returns it as a new limit, which the
// caller must store. The old limit is only read, so a cancel changes nothing.
tLimit* tReqEditor::EnterValue(const tLimitSlot& Slot) const {
  tLimit* limit = Slot.Limit;
  const DataType type = limit->GetDataType();
  const bool sized = type == indASCII || type == indCode || type == indRecordId;
  // Three types carry their width in the low half of the spec. A date takes 10 characters, other
  // types their entry in LenStrArray.
  uint32_t width = sized ? (limit->Spec() & 0xFFFF) : (type == indDate ? 10 : LenStrArray[type]);
  const bool named = Slot.Field > 0 && Slot.Table != nullptr;
  // The schema field's own width, when it is longer, grows the value.
  if (named && sized && mdbapi::FieldType(Slot.Table, Slot.Field) == type)
    width = std::max(width, mdbapi::FieldSpec(Slot.Table, Slot.Field) & 0xFFFF);
  tMemRecord record(1, kValueTitle, "");
  record.AddField(type, static_cast<uint16_t>(width),
                  named ? mdbapi::FieldName(Slot.Table, Slot.Field) : "1", kValueTitle, "");
  // A code or record identifier is entered in the form its limit keeps.
  if (type == indCode || type == indRecordId)
    record.SetInfo(1, FieldInfoType{static_cast<uint8_t>(limit->Spec() >> 16),
                                    static_cast<uint8_t>(limit->Spec() >> 24)});
  record.AllocateRecord();
  // One byte longer than the field and filled with zeros, so the contents end in a zero even at
  // full length.
  std::vector<char> bytes(record.FieldLen(1) + 1u, '\0');
  // The copy is cut to the field's length, which keeps that last zero. A limit without a value
  // starts the dialog empty.
  if (const void* value = limit->GetValueAddr())
    std::memcpy(bytes.data(), value,
                std::min<size_t>(bytes.size() - 1, SizeOfLimitValue(type, limit->Spec())));
  record.SetField(1, bytes.data());
  tEnterValueHandler dialog(GetDBConnection(), kValueCaption, 1, &record);
  if (!dialog.ShowForm()) RefuseEdit();
  std::fill(bytes.begin(), bytes.end(), '\0');
  dialog.GetRecord()->GetField(1, bytes.data());
  // The new spec takes over a width grown to the field's and keeps the upper half: width 8 with a
  // field of 20 is stored as 20.
  const uint32_t spec = sized ? ((limit->Spec() & 0xFFFF0000u) | width) : limit->Spec();
  // The error and virtual marks described the old value and are not carried over to the one just
  // entered.
  return new tLimit(static_cast<uint16_t>(limit->Flags() & ~(lfError | lfVirtual)), type, spec,
                    bytes.data());
}

// Counts the parameters that could supply a value of this type and size. Without the flag, a root
// request or a parameter record the count is 0.
int tReqEditor::CheckParam(DataType Type, int Size) const {
  if ((flags_ & kReqParams) == 0 || GetRootRequest() == nullptr) return 0;
  tIARecord* record = GetRootRequest()->ParamRec();
  if (record == nullptr) return 0;
  const TItemSet types = ItemSetOf({Type});
  int count = 0;
  // Record fields are numbered from 1, so the last one is FieldNum() itself.
  for (int16_t n = 1; n <= record->FieldNum(); ++n)
    if (TestTypeRecordField(record, n, types, Size)) ++count;
  return count;
}
