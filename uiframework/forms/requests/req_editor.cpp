#include "uiframework/forms/requests/req_editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/sys/message_box.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/components/component_utils.h"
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
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/forms/requests/value_kind.h"
#include "uiframework/requests/condition_edits.h"
#include "uiframework/requests/item_rights.h"
#include "uiframework/requests/limit_kinds.h"
#include "uiframework/requests/param_lists.h"
#include "uiframework/requests/req_utils.h"
#include "uiframework/requests/tree_ops.h"

namespace {

constexpr uint32_t kListOps = 1056;
constexpr uint32_t kLimitKinds = 1184;
constexpr uint32_t kFunctionOps = 1236;
constexpr uint32_t kConditionKinds = 1296;
constexpr uint32_t kComparisonTexts = 1600;
constexpr int kComparisonCount = 35;
constexpr char kOracleCaption[] = "Опции трансляции в sql-запрос Oracle";
constexpr char kPathLocked[] = "Изменение невозможно.";
constexpr char kValueCaption[] = "Введите значение";
constexpr char kValueTitle[] = "Значение";

tLimitReq* AsCondition(TObject* Node) {
  auto* condition = dynamic_cast<tLimitReq*>(Node);
  if (condition == nullptr) RefuseEdit();
  return condition;
}

// The master link sources come with the request designer; until a designer
// hands them over, no limit takes its value from a master.
constexpr int kNoMasters = 0;

}  // namespace

tReqEditor::tReqEditor(TTreeView* Tree, uint16_t Flags) : tree_(Tree), flags_(Flags) {}

void tReqEditor::EditItem(TObject* Node, int Code, TPoint Point) {
  tRequest* req = EditedNode(Node);
  const bool rootMenu = Code == 1 && req == root_;
  if (!rootMenu && (req->Flags() >> 8) < UserAccessLevel) RefuseEdit();
  switch (Code) {
    case 0:
      RefuseEdit();
    case 1:
      EditItemNumber(req, Point);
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
    case 5: case 6: case 7: case 9: case 10:
      EditLimit(req, false);
      break;
    case 8:
      EditLimitType(req, false, Point);
      break;
    case 21: case 22: case 23: case 25: case 26:
      EditLimit(req, true);
      break;
    case 24:
      EditLimitType(req, true, Point);
      break;
    case 34:
      EditTypeOp(req, Point);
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
      auto* user = dynamic_cast<tUserReq*>(req);
      if (Code < 128 || user == nullptr ||
          !user->EditRequest(Point.X, Point.Y, static_cast<int16_t>(Code - 128), this))
        RefuseEdit();
    }
  }
  if (root_ != nullptr) ReSetRequest(root_);
}

void tReqEditor::EditItemNumber(TObject* Node, TPoint Point) {
  const tNodeMenu menu = NodeMenu(Node);
  TStringList lines;
  const auto& kinds = UserReqKinds();
  for (int place : menu.Places)
    lines.Add(place < menu.Count ? FormsString(menu.First + static_cast<uint32_t>(place))
                                 : kinds[static_cast<size_t>(place - menu.Count)].Caption);
  const int chosen = ShowSelectItemForm(Point, &lines, -1);
  if (chosen < 0) RefuseEdit();
  RunNodeMenu(Node, menu, menu.Places[static_cast<size_t>(chosen)]);
}

void tReqEditor::EditLogicRequest(TObject* Node, TPoint Point) {
  tLogicReq* list = EditedList(Node);
  const int current = ReqOpOf(list->Compl(), list->lOper());
  const int chosen = SelectAction(Point, kListOps, 4, current, ItemSetOf({0, 1, 2, 3}));
  if (chosen < 0) RefuseEdit();
  const auto op = static_cast<ReqLogicOp>(chosen);
  list->SetCompl(ReqOpCompl(op));
  list->SetlOper(ReqOpOper(op));
  if (ReqOpOper(op) != opOr) list->SetUseUnion(false);
}

void tReqEditor::EditLogicPath(TObject* Node, TPoint Point) {
  tLogicReq* list = EditedList(Node);
  if (list->Parent() == nullptr) RefuseEdit();
  if (!list->Items().empty()) {
    MessageBox(os::AnsiToOem(kPathLocked), kMbKindWarning | kMbOk);
    RefuseEdit();
  }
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
  try {
    form.reset(BuildSimpleDialogWithFrame(frame, kOracleCaption));
  } catch (...) {
    FreeObject(frame);
    throw;
  }
  auto* box = FindComponentOfClass<TCheckBox>(frame, "UnionCheckBox");
  box->SetChecked(list->UseUnion());
  if (form->ShowModal() != mrOk) RefuseEdit();
  list->SetUseUnion(box->Checked());
}

void tReqEditor::EditReqLimit(TObject* Node) {
  auto* condition = dynamic_cast<tLimitReq*>(Node);
  if (condition == nullptr || condition->ReqLimit() == nullptr) RefuseEdit();
  if (!ExecReqJoinEditor(GetDBConnection(), flags_, condition)) RefuseEdit();
  CorrectLimits(condition);
}

void tReqEditor::EditTypeOp(TObject* Node, TPoint Point) {
  tLimitReq* condition = AsCondition(Node);
  const int current = ConditionKind(condition);
  const int chosen = SelectAction(Point, kConditionKinds, 4, current, ItemSetOf({0, 1, 2, 3}));
  if (chosen < 0 || chosen == current) RefuseEdit();
  if (!ChangeConditionKind(condition, static_cast<tConditionKind>(chosen))) RefuseEdit();
}

void tReqEditor::EditFields(TObject* Node, TPoint Point) {
  tLimitReq* condition = AsCondition(Node);
  tLogicReq* list = condition->Parent();
  TObject* table = list != nullptr ? list->GetTable() : condition->GetTable();
  const std::string tableName = table != nullptr ? mdbapi::GetName(table) : "";
  TItemSet types;
  for (int t = indASCII; t < kDataTypeCount; ++t)
    if (t != indSet && t != indBinary) types.set(t);
  if (IsGroupCondition(condition)) {
    // The fields of a join are picked in the join's own picker, which comes
    // with the request designer.
    tReqLimit* sub = condition->ReqLimit();
    if (sub != nullptr && sub->RSList() != nullptr && sub->RSList()->Count() > 1) RefuseEdit();
    if (condition->GroupField() > 0) types.reset(indMemo);
    tFieldGroupData data;
    if (!SelectFieldGroup(data, GetDBConnection(), Point, tableName, types, false, true, ""))
      RefuseEdit();
    condition->SetUpTransfer(data.Path);
    condition->SetFieldList(data.Fields);
    RefitGroupFunction(condition);
  } else {
    PTransferInfo path =
        SelectFieldFromTree(GetDBConnection(), Point, tableName, condition->FieldNo(), types,
                            condition->TransInfo(), true, false, true, "");
    if (path == nullptr) RefuseEdit();
    condition->SetUpTransfer(path);
  }
  FitConditionToField(condition, kNoMasters);
}

void tReqEditor::EditLimitOp(TObject* Node, TPoint Point) {
  tLimitReq* condition = AsCondition(Node);
  if (HasGroupFunction(condition)) {
    const int chosen = SelectAction(Point, kFunctionOps, 4, FunctionComparison(condition),
                                    ItemSetOf({0, 1, 2, 3}));
    if (chosen < 0) RefuseEdit();
    SetFunctionComparison(condition, chosen);
  } else {
    const TItemSet ops = AllowedLimitOps(condition, kNoMasters);
    TItemSet shown;
    for (int op = 0; op <= slFullTextSearch; ++op)
      if (ops.test(op)) shown.set(op2st(static_cast<RequestType>(op), false));
    const int chosen = SelectAction(Point, kComparisonTexts, kComparisonCount,
                                    op2st(condition->LimitOp(), false), shown);
    if (chosen < 0) RefuseEdit();
    condition->SetLimitOp(st2op(chosen));
  }
  condition->SetUp();
  const RequestType op = condition->LimitOp();
  if (condition->Invalid())
    CorrectLimits(condition);
  else if (op == slWildCard || op == slWildCase || op == slFullTextSearch)
    CorrectStrOpLimit(condition);
}

void tReqEditor::EditLimitType(TObject* Node, bool High, TPoint Point) {
  tLimitReq* condition = AsCondition(Node);
  tLimit* old = High ? condition->HiLimit() : condition->LoLimit();
  const tReqProperty prop = GetReqProperty(condition);
  const RequestType op = condition->LimitOp();
  const DataType type = LimitType(op, prop.FieldType, !High);
  const uint32_t size = LimitSpec(op, type, prop.FieldSpec) & 0xFFFF;
  tLimitKindContext context;
  context.Op = op;
  context.ValueType = type;
  context.Masters = kNoMasters;
  context.ParamFields = CheckParam(type, static_cast<int>(size));
  context.Flags = flags_;
  if ((flags_ & kReqGlobalParams) != 0 && root_ != nullptr) {
    int index = -1;
    context.GlobalParams = static_cast<int>(
        GetGParamList(root_->FieldInfo(), ItemSetOf({type}), static_cast<int>(size), index, "")
            .size());
  }
  const int current = old != nullptr ? old->Style() : lmValue;
  const int chosen = SelectAction(Point, kLimitKinds, 6, current, EnabledLimitType(context));
  if (chosen < 0 || chosen == current) RefuseEdit();
  tLimit* fresh = CreateDefLimit(op, High, static_cast<LimitStyle>(chosen), size, type);
  if (fresh == nullptr) RefuseEdit();  // parameter and master limits come with their pickers
  if (High)
    condition->SetHiLimit(fresh);
  else
    condition->SetLoLimit(fresh);
}

void tReqEditor::EditLimit(TObject* Node, bool High) {
  tLimitReq* condition = AsCondition(Node);
  tLimit* limit = High ? condition->HiLimit() : condition->LoLimit();
  if (limit == nullptr) RefuseEdit();
  if (limit->Style() == lmValue) {
    tLimit* fresh = EnterValue(condition, limit);
    if (High)
      condition->SetHiLimit(fresh);
    else
      condition->SetLoLimit(fresh);
    return;
  }
  if (limit->Style() != lmRel) RefuseEdit();  // parameter and master values come with their pickers
  tRelLimitForm form(root_, flags_, GetLimProperty(limit));
  if (!form.ShowForm()) RefuseEdit();
  SetLimProperty(limit, form.LimProperty());
}

tLimit* tReqEditor::EnterValue(tLimitReq* Condition, tLimit* Limit) const {
  TObject* table = Condition->GetTable();
  const int field = Condition->FieldNo();
  const DataType type = Limit->GetDataType();
  const bool sized = type == indASCII || type == indCode || type == indRecordId;
  uint32_t width = sized ? (Limit->Spec() & 0xFFFF) : (type == indDate ? 10 : LenStrArray[type]);
  // The schema field's own width, when it is longer, grows the value.
  if (field > 0 && mdbapi::FieldType(table, field) == type && sized)
    width = std::max(width, mdbapi::FieldSpec(table, field) & 0xFFFF);
  tMemRecord record(1, kValueTitle, "");
  record.AddField(type, static_cast<uint16_t>(width),
                  field > 0 ? mdbapi::FieldName(table, field) : "1", kValueTitle, "");
  record.AllocateRecord();
  std::vector<char> bytes(record.FieldLen(1) + 1u, '\0');
  if (const void* value = Limit->GetValueAddr())
    std::memcpy(bytes.data(), value,
                std::min<size_t>(bytes.size() - 1, SizeOfLimitValue(type, Limit->Spec())));
  record.SetField(1, bytes.data());
  tEnterValueHandler dialog(GetDBConnection(), kValueCaption, 1, &record);
  if (!dialog.ShowForm()) RefuseEdit();
  std::fill(bytes.begin(), bytes.end(), '\0');
  dialog.GetRecord()->GetField(1, bytes.data());
  const uint32_t spec = sized ? ((Limit->Spec() & 0xFFFF0000u) | width) : Limit->Spec();
  return new tLimit(static_cast<uint16_t>(Limit->Flags() & ~(lfError | lfVirtual)), type, spec,
                    bytes.data());
}

int tReqEditor::CheckParam(DataType Type, int Size) const {
  if ((flags_ & kReqParams) == 0 || root_ == nullptr) return 0;
  tIARecord* record = root_->ParamRec();
  if (record == nullptr) return 0;
  const TItemSet types = ItemSetOf({Type});
  int count = 0;
  for (int16_t n = 1; n <= record->FieldNum(); ++n)
    if (TestTypeRecordField(record, n, types, Size)) ++count;
  return count;
}
