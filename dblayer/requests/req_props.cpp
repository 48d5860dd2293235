/*
 * Translates between polymorphic request trees and the flat tReqProperty and tLimProperty records.
 * Reading and writing both pick their branch by the class of a node or the style of a limit, so
 * the record does not choose the kind. Records carry pointers rather than copied objects;
 * SetReqProperty compares several of them with the node's current ones and installs those that
 * differ. A caller reads first, edits the record and writes it back to the same node, and SetUp
 * then judges the node again. Relative dates go through ReadRelative and WriteRelative, with the
 * base as sublimit 0 and the offset as sublimit 1.
 */
#include "dblayer/requests/req_props.h"

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/tbd_names.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

// A missing node counts as AND, the same default tRequest::ParentOper gives a node without a
// parent.
ReqLogicOp OpOf(const tLogicReq* node) {
  return node != nullptr ? ReqOpOf(node->Compl(), node->lOper()) : rqAnd;
}

// The result is signed, so a caller that needs the unsigned number casts it back: a stored 40000
// comes out as -25536, and the uint16_t cast in ReadRelative restores 40000. A limit without a
// value buffer reads as 0.
int16_t Get16(const tLimit* limit) {
  const void* v = limit->Value();
  return v != nullptr ? static_cast<int16_t>(DecodeFixed16(static_cast<const char*>(v))) : 0;
}
void Put16(tLimit* limit, uint16_t value) {
  if (void* v = limit->Value()) EncodeFixed16(static_cast<char*>(v), value);
}

// The kind of a relative date's base: -1 for a base of another style.
int BaseKindOf(const tLimit* base) {
  // A missing base means today, which lets WriteRelative express today by storing null as sublimit
  // 0.
  if (base == nullptr) return rlbtToday;
  if (dynamic_cast<const tGParamLimit*>(base) != nullptr) return rlbtGParam;
  if (dynamic_cast<const tParamLimit*>(base) != nullptr) return rlbtParam;
  // A value limit tied to a table is not a fixed date; it falls through to -1, which ReadRelative
  // rejects.
  if (base->Style() == lmValue && base->Table() == nullptr) return rlbtValue;
  return -1;
}

void ReadRelative(tRelLimit* rel, tLimProperty& prop) {
  prop.FromStart = rel->FromStart();
  prop.Period = rel->Period();
  prop.OffsetUnit = rel->OffsetUnit();
  // Without an offset sublimit the record keeps its defaults, an Offset of 0 and the kind lmValue.
  if (tLimit* offset = rel->GetSubLimit(1)) {
    prop.OffsetKind = static_cast<LimitStyle>(offset->Style());
    if (auto* param = dynamic_cast<taParamLimit*>(offset)) {
      prop.ParamName = param->ParamName();
      prop.Offset = rel->Backward() ? -1 : 1;
    } else {
      // The limit keeps amount and direction apart and the record merges them: an amount of 5 with
      // Backward set gives an Offset of -5. WriteRelative splits them again.
      int16_t amount = Get16(offset);
      prop.Offset = static_cast<int16_t>(rel->Backward() ? -amount : amount);
    }
  }
  tLimit* base = rel->GetSubLimit(0);
  switch (BaseKindOf(base)) {
    case rlbtToday:
      prop.BaseKind = rlbtToday;
      break;
    case rlbtValue:
      prop.BaseKind = rlbtValue;
      prop.BaseDate = static_cast<uint16_t>(Get16(base));
      break;
    case rlbtParam:
    case rlbtGParam:
      prop.BaseKind = static_cast<tRelLimitBaseType>(BaseKindOf(base));
      prop.BaseParamName = static_cast<taParamLimit*>(base)->ParamName();
      break;
    default:
      // The base cannot be null here, because a missing one was already classed as today, so
      // asking for its class name is possible.
      throw ELog(EError(Format("Относительная граница запроса: Неверный тип базовой границы: "
                               "\"%s\".",
                               base->ClassName().c_str())),
                 1);
  }
}

// Sublimits that already have the wanted kind are edited in place, others are replaced. ReCalc
// runs last so that it works from the finished parts.
void WriteRelative(tRelLimit* rel, const tLimProperty& prop) {
  tLimit* base = rel->GetSubLimit(0);
  if (BaseKindOf(base) != prop.BaseKind) {
    tLimit* fresh = nullptr;
    switch (prop.BaseKind) {
      case rlbtValue: {
        char date[2];
        EncodeFixed16(date, prop.BaseDate);
        fresh = NewVLimit(0, indDate, 0, date);
        break;
      }
      case rlbtParam:
        fresh = NewPLimit(0, prop.BaseParamName);
        break;
      case rlbtGParam:
        fresh = NewGPLimit(0, prop.BaseParamName);
        break;
      // For today no limit is made, and the null stored below is what BaseKindOf reads back as
      // today.
      default:
        break;
    }
    rel->SetSublimit(0, fresh);
  } else if (prop.BaseKind == rlbtValue) {
    Put16(base, prop.BaseDate);
  } else if (auto* param = dynamic_cast<taParamLimit*>(base)) {
    param->SetParamName(prop.BaseParamName);
  }
  rel->SetFromStart(prop.FromStart);
  rel->SetPeriod(prop.Period);
  rel->SetOffsetUnit(prop.OffsetUnit);
  rel->SetBackward(prop.Offset < 1);
  // Widening to int before abs keeps the most negative offset intact: -32768 becomes 32768, which
  // fits uint16_t but not int16_t.
  const auto amount = static_cast<uint16_t>(std::abs(int{prop.Offset}));
  tLimit* offset = rel->GetSubLimit(1);
  // An OffsetKind that neither matches the present style nor is one of the three kinds handled
  // below leaves the offset sublimit as it is.
  if (offset != nullptr && offset->Style() == prop.OffsetKind) {
    if (auto* param = dynamic_cast<taParamLimit*>(offset)) {
      param->SetParamName(prop.ParamName);
    } else {
      Put16(offset, amount);
    }
  } else if (prop.OffsetKind == lmValue) {
    char bytes[2];
    EncodeFixed16(bytes, amount);
    rel->SetSublimit(1, NewVLimit(0, indInteger, 0, bytes));
  } else if (prop.OffsetKind == lmParam) {
    rel->SetSublimit(1, NewPLimit(0, prop.ParamName));
  } else if (prop.OffsetKind == lmGParam) {
    rel->SetSublimit(1, NewGPLimit(0, prop.ParamName));
  }
  rel->ReCalc();
}

// Takes `path` for a node, keeping a condition's field.
void TakePath(tRequest* node, PTransferInfo path) {
  auto* cond = dynamic_cast<tLimitReq*>(node);
  // The field is read before SetUpTransfer frees the old path, then put both into the last entry
  // of the new path and into the condition, so a new route to the table does not change which
  // field is tested.
  const int16_t field = cond != nullptr ? cond->FieldNo() : 0;
  if (cond != nullptr && path != nullptr && path->Count() > 0) path->Items.back().DstField = field;
  node->SetUpTransfer(path);
  if (cond != nullptr) cond->SetFieldNo(field);
}

}  // namespace

void GetReqProperty(TObject* node, tReqProperty& prop) {
  // Clearing first means that properties foreign to this kind of node hold defaults, not leftovers
  // from an earlier read into the same record.
  prop = tReqProperty{};
  auto* req = dynamic_cast<tRequest*>(node);
  if (req == nullptr) {
    prop.FieldNo = -1;
    return;
  }
  prop.Flags = req->Flags();
  prop.Root = req->GetRoot();
  if (prop.Root != nullptr) {
    prop.IgnoreAccess = prop.Root->IgnoreAccess();
    prop.FieldInfo = prop.Root->FieldInfo();
  }
  tLogicReq* parent = req->Parent();
  prop.Parent = parent;
  if (parent != nullptr) {
    const auto& items = parent->Items();
    auto at = std::find(items.begin(), items.end(), req);
    // At the ends of the list the neighbour stays null: among a, b, c, node a gets Next b and no
    // Prior.
    if (at != items.end() && at != items.begin()) prop.Prior = *(at - 1);
    if (at != items.end() && at + 1 != items.end()) prop.Next = *(at + 1);
  }
  prop.ParamRec = req->GetParamRec();
  prop.Table = req->GetTable();
  prop.TransInfo = const_cast<tTransferInfo*>(req->TransInfo());
  if (auto* cond = dynamic_cast<tLimitReq*>(req)) {
    // Conditions and user requests report the operation of their parent, since that is what joins
    // them to their siblings, while a logical node reports its own. SetReqProperty writes LogicOp
    // back for logical nodes only.
    prop.LogicOp = OpOf(parent);
    prop.FieldNo = cond->FieldNo();
    prop.FieldList = const_cast<tFieldList*>(cond->FieldList());
    prop.GroupField = cond->GroupField();
    prop.GroupFunc = cond->GroupFunc();
    const TSubSchema* descr = mdbapi::DescrOf(prop.Table);
    // Such a field is shown as text with a spec of 255, without asking mdbapi for its type in the
    // table.
    if (descr != nullptr && IsTBDField(descr, cond->FieldNo())) {
      prop.FieldType = indASCII;
      prop.FieldSpec = 255;
    } else {
      prop.FieldType = mdbapi::FieldType(prop.Table, cond->FieldNo());
      prop.FieldSpec = mdbapi::FieldSpec(prop.Table, cond->FieldNo());
    }
    prop.LimitOp = cond->LimitOp();
    prop.LoLimit = cond->LoLimit();
    prop.HiLimit = cond->HiLimit();
    prop.ReqLimit = cond->ReqLimit();
  } else if (auto* user = dynamic_cast<tUserReq*>(req)) {
    prop.LogicOp = OpOf(parent);
    prop.UserReq = user;
  } else if (auto* logic = dynamic_cast<tLogicReq*>(req)) {
    // A sub-request hangs from a condition, not from a list of children, so its owner replaces the
    // tree parent stored above.
    if (auto* sub = dynamic_cast<tReqLimit*>(req)) prop.Parent = sub->Owner();
    prop.FirstChild = logic->pFirst();
    prop.LogicOp = OpOf(logic);
    if (auto* sup = dynamic_cast<tSupLogicReq*>(req)) prop.RSList = sup->RSList();
  }
}

tReqProperty GetReqProperty(TObject* node) {
  tReqProperty prop;
  GetReqProperty(node, prop);
  return prop;
}

void SetReqProperty(TObject* node, tReqProperty& prop) {
  auto* req = dynamic_cast<tRequest*>(node);
  if (req == nullptr) return;
  // Low byte from the node, high byte from the record: node flags 0x0312 and record flags 0x0501
  // give 0x0512.
  req->SetFlags(static_cast<uint16_t>((req->Flags() & 0x00FF) | (prop.Flags & 0xFF00)));
  if (auto* sub = dynamic_cast<tReqLimit*>(req)) {
    sub->SetOwner(dynamic_cast<tRequest*>(prop.Parent));
    if (prop.RSList != sub->RSList()) sub->SetRSList(prop.RSList);
  }
  // An unchanged path must not reach SetUpTransfer, which frees the node's current path before
  // storing the one it is given.
  const bool newPath = prop.TransInfo != req->TransInfo();
  if (auto* logic = dynamic_cast<tLogicReq*>(req)) {
    logic->SetCompl(ReqOpCompl(prop.LogicOp));
    logic->SetlOper(ReqOpOper(prop.LogicOp));
    if (newPath) {
      if (prop.TransInfo != nullptr && prop.TransInfo->Count() == 1)
        DisposeTransInfo(prop.TransInfo);
      TakePath(req, prop.TransInfo);
    }
  } else if (dynamic_cast<tUserReq*>(req) != nullptr) {
    if (newPath) TakePath(req, prop.TransInfo);
  } else if (auto* cond = dynamic_cast<tLimitReq*>(req)) {
    if (prop.LoLimit != cond->LoLimit()) cond->SetLoLimit(prop.LoLimit);
    if (prop.HiLimit != cond->HiLimit()) {
      cond->SetHiLimit(prop.HiLimit);
      if (prop.HiLimit != nullptr) prop.HiLimit->SetFlag(lfHigh, true);
    }
    if (prop.ReqLimit != cond->ReqLimit()) cond->SetReqLim(prop.ReqLimit);
    if (prop.ReqLimit != nullptr) {
      // The owner has to be in place before SetUp, because a tReqLimit with a table but no owner
      // marks itself invalid. This also runs when the sub-request itself was not replaced.
      prop.ReqLimit->SetOwner(cond);
      prop.ReqLimit->SetUp();
    }
    cond->SetLimitOp(prop.LimitOp);
    if (newPath) TakePath(req, prop.TransInfo);
    if (prop.FieldList != cond->FieldList()) cond->SetFieldList(prop.FieldList);
    cond->SetGroupField(prop.GroupField);
    cond->SetGroupFunc(prop.GroupFunc);
  }
  // This compares the exact class, so a class derived from tRootReq would take the other branch.
  if (typeid(*req) == typeid(tRootReq)) {
    auto* root = static_cast<tRootReq*>(req);
    root->SetFieldInfo(prop.FieldInfo);
    if (prop.ParamRec != root->ParamRec()) root->SetParamRec(prop.ParamRec);
    root->SetTable(prop.Table);
  } else if (req->GetRoot() == nullptr && prop.ParamRec != nullptr) {
    FreeAndNil(prop.ParamRec);
  }
  // SetUp comes last because it judges the path and the children as they stand after the writes
  // above.
  req->SetUp();
}

void GetLimProperty(tLimit* limit, tLimProperty& prop) {
  prop = tLimProperty{};
  if (limit == nullptr) {
    prop.Style = 0xFF;
    prop.Flags = lfError;
    return;
  }
  prop.Style = limit->Style();
  prop.Flags = limit->Flags();
  prop.Size = static_cast<uint16_t>(limit->Size());
  prop.Value = limit->Value();
  prop.DataType = limit->GetDataType();
  prop.Spec = limit->Spec();
  // An owned text takes its spec from its size, so a Size of 21 gives a Spec of 20. A virtual
  // limit keeps the spec it reports.
  if (prop.DataType == indASCII && !limit->HasFlag(lfVirtual)) prop.Spec = prop.Size - 1u;
  switch (limit->Style()) {
    case lmRel:
      ReadRelative(static_cast<tRelLimit*>(limit), prop);
      break;
    case lmParam:
      prop.ParamName = static_cast<tParamLimit*>(limit)->ParamName();
      prop.ParamRec = static_cast<tParamLimit*>(limit)->ParamRec();
      break;
    case lmGParam:
      prop.ParamName = static_cast<tGParamLimit*>(limit)->ParamName();
      prop.FieldInfoCode = static_cast<tGParamLimit*>(limit)->FieldInfo().Code;
      break;
    case lmLink:
      limit->GetLimitProperty(prop);
      break;
    default:
      break;
  }
}

tLimProperty GetLimProperty(tLimit* limit) {
  tLimProperty prop;
  GetLimProperty(limit, prop);
  return prop;
}

void SetLimProperty(tLimit* limit, const tLimProperty& prop) {
  if (limit == nullptr) return;
  // The limit's own style selects the branch and the record's Style is not consulted here, so the
  // static casts match the object and not the caller's edits.
  switch (limit->Style()) {
    case lmValue:
      // A limit that references its value keeps the address it was made
      // with; an owned value is resized to the new format.
      if (!limit->HasFlag(lfVirtual)) limit->SetSpec(prop.Spec);
      break;
    case lmRel:
      WriteRelative(static_cast<tRelLimit*>(limit), prop);
      break;
    case lmParam:
    case lmGParam:
      static_cast<taParamLimit*>(limit)->SetParamName(prop.ParamName);
      break;
    case lmLink:
      limit->SetLimitProperty(prop);
      break;
    default:
      break;
  }
}

void SetReqRPL(TObject* node, uint8_t level) {
  if (auto* req = dynamic_cast<tRequest*>(node)) {
    // Only flags change here; SetUp is not run, and the low byte is carried over.
    req->SetFlags(static_cast<uint16_t>((req->Flags() & 0x00FF) | (uint16_t{level} << 8)));
  }
}

void GetEditParam(TObject* node, bool flag, std::string& codes) {
  auto* req = dynamic_cast<tRequest*>(node);
  // The codes built by BaseVisParams start with a nul byte, so they must be handled by length;
  // substr copies embedded nuls.
  codes = req != nullptr ? req->GetVisParams(flag).Attr.substr(0, 255) : std::string();
}

void DrawReq(TObject* node, bool flag, std::string& text) {
  auto* req = dynamic_cast<tRequest*>(node);
  text = req != nullptr ? req->GetVisParams(flag).Text : std::string();
  text.erase(std::remove(text.begin(), text.end(), '~'), text.end());
}

void GetReadyForEdit(TObject* node) {
  auto* logic = dynamic_cast<tLogicReq*>(node);
  if (logic == nullptr) {
    throw EError(Format("GetReadyForEdit: Некорректный тип запроса - \"%s\".",
                        node != nullptr ? node->ClassName().c_str() : "nil"));
  }
  // GetIndent builds labels such as 1.2 from the stored numbers, so they have to be renewed after
  // nodes were added, moved or removed.
  logic->Enumerate();
}

void reqSubName(TObject* node, std::string& name) {
  auto* req = dynamic_cast<tRequest*>(node);
  name = req != nullptr ? mdbapi::GetName(req->GetTable()) : std::string();
}
