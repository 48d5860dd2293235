// The condition node: construction, set-up (which combinations are valid,
// fitting limits to the field), re-targeting, limit visits and its text.
// Application is in limit_req_apply.cpp.
#include "dblayer/requests/limit_req.h"

#include <cstring>

#include "core/bus/bus.h"
#include "dblayer/bindata/tbd_names.h"
#include "dblayer/requests/arifm_op.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_limit.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/logging.h"

namespace {

constexpr size_t kMaxFieldListText = 50;

bool IsCodeOp(RequestType op) { return op >= slCodeAll && op <= slRootVassal; }
bool IsMaskOp(RequestType op) { return op == slWildCard || op == slWildCase || op == slFullTextSearch; }
bool IsPropertyOp(RequestType op) { return op == slExistProperty || op == slAbsentProperty; }
bool IsEntryOp(RequestType op) { return op == slEntryInList || op == slNotEntryInList; }
bool IsListOp(RequestType op) { return op == slInList || op == slNotInList; }
// The operations taken over the records of a sub-request.
bool IsSubRequestOp(RequestType op) {
  return IsEntryOp(op) || op == slDistinct || op == slMin || op == slMax;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

tLimitReq::tLimitReq(uint16_t flags, RequestType op, int16_t fieldNo, tLimit* lo, tLimit* hi,
                     tReqLimit* reqLimit)
    : tRequest(flags), limitOp_(op), fieldNo_(fieldNo), hiLimit_(hi), loLimit_(lo) {
  SetReqLim(reqLimit);
  if (hiLimit_ != nullptr) hiLimit_->SetFlag(lfHigh, true);
}

tLimitReq::~tLimitReq() {
  DisposeFieldList(fieldList_);
  LogFailureOf("Условие запроса не освобождено", [&] {
    if (loLimit_ != nullptr) FreeObject(loLimit_);
    loLimit_ = nullptr;
    if (hiLimit_ != nullptr) FreeObject(hiLimit_);
    hiLimit_ = nullptr;
    SetReqLim(nullptr);
  });
}

void tLimitReq::SetReqLim(tReqLimit* reqLimit) {
  if (reqLimit == reqLimit_) return;
  const auto handler = TComEventHandler::Bind<&tLimitReq::hnd_ReqLimTerminate>(this);
  if (tReqLimit* old = reqLimit_) {
    RemoveEventHandler(old, kEvBeforeFree, handler);
    reqLimit_ = nullptr;
    FreeObject(old);
  }
  reqLimit_ = reqLimit;
  if (reqLimit_ != nullptr) {
    InstallEventHandler(reqLimit_, kEvBeforeFree, handler);
    reqLimit_->SetOwner(this);
  }
}

void tLimitReq::hnd_ReqLimTerminate(TComEvent& /*event*/) { reqLimit_ = nullptr; }

void tLimitReq::SetFieldList(PFieldList list) {
  if (list == fieldList_) return;
  DisposeFieldList(fieldList_);
  fieldList_ = list;
}

void tLimitReq::SetLoLimit(tLimit* limit) {
  if (limit == loLimit_) return;
  if (loLimit_ != nullptr) FreeObject(loLimit_);
  loLimit_ = limit;
}

void tLimitReq::SetHiLimit(tLimit* limit) {
  if (limit == hiLimit_) return;
  if (hiLimit_ != nullptr) FreeObject(hiLimit_);
  hiLimit_ = limit;
}

bool tLimitReq::NeedsLow() const {
  if (IsEntryOp(limitOp_) && groupField_ > 0) return groupFunc_ == fDistinct;
  return (limitOp_ >= slBetween && limitOp_ <= slNotInList) ||
         (limitOp_ >= slEntryInList && limitOp_ <= slSound) || limitOp_ == slOSK ||
         limitOp_ == slFullTextSearch;
}

bool tLimitReq::NeedsHigh() const {
  if (IsEntryOp(limitOp_) && groupField_ > 0) return groupFunc_ == fDistinct;
  switch (limitOp_) {
    case slBetween:
    case slInRange:
    case slNotBetween:
    case slNotInRange:
    case slEntryInList:
    case slNotEntryInList:
    case slSound:
      return true;
    default:
      return false;
  }
}

void tLimitReq::SetUpTransfer(PTransferInfo path) {
  const int16_t field = (path != nullptr && path->Count() > 0) ? path->Items.back().DstField : -1;
  tRequest::SetUpTransfer(path);
  fieldNo_ = field;
  SetUp();
}

bool tLimitReq::SetUpfList(const tFieldList* list) {
  if (list == nullptr) return true;
  for (int16_t n : list->Fields) {
    if (n < 1) return false;
  }
  return true;
}

bool tLimitReq::FieldAdmits(TObject* table) const {
  const TSubSchema* descr = mdbapi::DescrOf(table);
  if (descr != nullptr && IsTBDField(descr, fieldNo_)) return IsMaskOp(limitOp_);
  if (limitOp_ == slSound) return (mdbapi::FieldFlag(table, fieldNo_) & kFlagHasSound) != 0;
  if (limitOp_ == slOSK) return (mdbapi::FieldFlag(table, fieldNo_) & kFlagHasOSK) != 0;
  const DataType type = mdbapi::FieldType(table, fieldNo_);
  if (type == indMemo) return IsMaskOp(limitOp_);
  if (IsCodeOp(limitOp_)) return type == indCode;
  return true;
}

bool tLimitReq::FitLimit(tLimit*& limit, TObject* table) {
  const bool valueSet = limit->Table() != nullptr;
  if (IsListOp(limitOp_) != valueSet) return false;
  if (fieldNo_ == 0) {
    return !valueSet || (limit->Table() == table && limit->FieldName().empty());
  }
  DataType fieldType = indASCII;
  uint32_t fieldSpec = 255;
  const TSubSchema* descr = mdbapi::DescrOf(table);
  if (descr == nullptr || !IsTBDField(descr, fieldNo_)) {
    fieldType = mdbapi::FieldType(table, fieldNo_);
    fieldSpec = mdbapi::FieldSpec(table, fieldNo_);
  }
  const DataType type = LimitType(limitOp_, fieldType, &limit == &loLimit_);
  const uint32_t spec = LimitSpec(limitOp_, type, fieldSpec);
  if (valueSet) {
    return mdbapi::nFieldType(limit->Table(), limit->FieldName()) == type &&
           (mdbapi::nFieldSpec(limit->Table(), limit->FieldName()) & 0xFFFF) == (spec & 0xFFFF);
  }
  const bool fits = !((type != indNone && type != limit->GetDataType()) ||
                      (spec != 0 && (spec & 0xFFFF) != (limit->Spec() & 0xFFFF)));
  if (fits) return true;
  if (limit->Style() != lmValue || limit->ClassType() != tLimit::StaticClass()) return false;
  // A constant of another type or length: a converted constant replaces it.
  Owned<tLimit> fitted(NewVLimit(limit->Flags(), type, spec != 0 ? spec : 255, nullptr));
  fitted->SetValueIsParam(limit->ValueIsParam());
  if (limit->Value() != nullptr) {
    if (type != limit->GetDataType() || fitted->Size() < limit->Size()) {
      if (!ArifmOp::NumericConvert(limit->Value(), limit->GetDataType(), fitted->Value(), type)) {
        return false;
      }
    } else {
      std::memcpy(fitted->Value(), limit->Value(), limit->Size());
    }
  }
  FreeObject(limit);
  limit = fitted.release();
  return true;
}

bool tLimitReq::SetUpLimit(tLimit*& limit) {
  if (limit == nullptr) return false;
  tRootReq* root = GetRoot();
  tSetUpRec rec;
  rec.Root = root;
  rec.ParamRec = GetParamRec();
  if (root != nullptr) rec.FieldInfo = root->FieldInfo();
  bool ok = limit->SetUp(rec);
  if (ok) {
    TObject* table = GetTable();
    if (!FitLimit(limit, table)) {
      NotifyInvalid(root, "Тип границы запроса не совпадает с типом поля " +
                              Quoted(mdbapi::FieldName(table, fieldNo_)) + " таблицы " +
                              Quoted(mdbapi::GetName(table)) + ".");
      ok = false;
    }
  }
  limit->SetFlag(lfError, !ok);
  return ok;
}

void tLimitReq::SetUp() {
  tRequest::SetUp();
  if (Invalid()) return;
  auto check = [&]() -> bool {
    const RequestType op = limitOp_;
    if (IsPropertyOp(op) && !HasPath()) return false;
    const bool fieldless = op == slNone || IsPropertyOp(op) || IsEntryOp(op) || op == slDistinct;
    if (fieldNo_ < 0 && !fieldless) return false;
    if (fieldNo_ >= 0 && (op == slNone || IsPropertyOp(op) || op > slFullTextSearch)) return false;
    const bool listOp = IsEntryOp(op) || op == slDistinct;
    if (fieldList_ != nullptr && (!listOp || !SetUpfList(fieldList_))) return false;
    if (listOp && fieldNo_ < 0 && fieldList_ == nullptr) return false;
    if (fieldNo_ > 0) {
      TObject* table = GetTable();
      if (!FieldAdmits(table)) {
        NotifyInvalid(GetRoot(), "Операция сравнения запроса " + Quoted(OpValueWord(op)) +
                                     " неприменима для поля " +
                                     Quoted(mdbapi::FieldName(table, fieldNo_)) + " таблицы " +
                                     Quoted(mdbapi::GetName(table)) + ".");
        return false;
      }
    }
    if (NeedsLow() ? !SetUpLimit(loLimit_) : loLimit_ != nullptr) return false;
    if (NeedsHigh() ? !SetUpLimit(hiLimit_) : hiLimit_ != nullptr) return false;
    if (IsSubRequestOp(op)) {
      if (reqLimit_ == nullptr) return false;
      reqLimit_->SetUp();
      if (reqLimit_->Invalid()) return false;
    } else if (reqLimit_ != nullptr) {
      return false;
    }
    return true;
  };
  SetInvalid(!check());
}

void tLimitReq::TransferToTable(TObject* table) {
  tRequest::TransferToTable(table);
  if (HasPath()) return;
  TObject* old = GetTable();
  const int oldCount = mdbapi::FieldCount(old);
  const int newCount = mdbapi::FieldCount(table);
  auto byName = [&](int n) -> int16_t {
    return static_cast<int16_t>(mdbapi::FieldNum(table, mdbapi::FieldName(old, n)));
  };
  if (fieldNo_ > 0) {
    const TSubSchema* oldDescr = mdbapi::DescrOf(old);
    if (oldDescr != nullptr && IsTBDField(oldDescr, fieldNo_)) {
      const TSubSchema* newDescr = mdbapi::DescrOf(table);
      fieldNo_ = (newDescr != nullptr && IsTBDTable(newDescr)) ? static_cast<int16_t>(newCount + 1) : -1;
    } else {
      fieldNo_ = byName(fieldNo_);
    }
  }
  if (fieldList_ != nullptr) {
    for (int16_t& n : fieldList_->Fields) {
      if (n == 0) continue;
      if (n > oldCount) {
        n = static_cast<int16_t>(n - oldCount + newCount);
      } else if (n < 0) {
        n = static_cast<int16_t>(-byName(-n));
      } else {
        n = byName(n);
      }
    }
  }
  if (groupField_ > 0) {
    groupField_ = groupField_ > oldCount ? static_cast<int16_t>(groupField_ - oldCount + newCount)
                                         : byName(groupField_);
  }
  if (reqLimit_ != nullptr) reqLimit_->TransferToTable(table);
}

void tLimitReq::ForEachLimit(tLimitProc proc, void* data) {
  if (!proc(loLimit_, this, data)) return;
  if (!proc(hiLimit_, this, data)) return;
  if (hiLimit_ != nullptr) hiLimit_->SetFlag(lfHigh, true);
  if (reqLimit_ != nullptr) reqLimit_->ForEachLimit(proc, data);
}

bool tLimitReq::ValidateRequest() {
  if (reqLimit_ != nullptr && !reqLimit_->ValidateRequest()) return false;
  return tRequest::ValidateRequest();
}

void tLimitReq::GetWeightInfo(tWeightInfo& info) {
  info = tWeightInfo{};
  info.Table = Parent() != nullptr ? Parent()->GetTable() : nullptr;
  info.FieldNo = HasPath() ? TransInfo()->Items.front().DstField : fieldNo_;
  info.HasPath = HasPath();
  switch (limitOp_) {
    case slWildCard:
    case slWildCase:
    case slInList:
    case slNotInList:
    case slExistProperty:
    case slAbsentProperty:
    case slEntryInList:
    case slNotEntryInList:
    case slDistinct:
    case slMin:
    case slMax:
      info.Slow = true;
      break;
    default:
      info.Slow = HasPath();
  }
}

void tLimitReq::AppendFieldNames(std::string& text) {
  TObject* table = GetTable();
  const TSubSchema* descr = mdbapi::DescrOf(table);
  std::string names;
  for (size_t i = 0; i < fieldList_->Fields.size(); ++i) {
    const int n = fieldList_->Fields[i];
    const std::string name = descr != nullptr ? FieldNameEx(descr, n < 0 ? -n : n) : "";
    if (i == 0) {
      names = name.size() >= kMaxFieldListText ? name.substr(0, kMaxFieldListText - 3) + "..." : name;
      if (name.size() >= kMaxFieldListText) break;
      continue;
    }
    if (names.size() + 1 + name.size() >= kMaxFieldListText) {
      names += "...";
      break;
    }
    names += "," + name;
  }
  text += names;
}

TRequestVisParams tLimitReq::GetVisParams(bool /*flag*/) {
  TRequestVisParams vis = BaseVisParams();
  std::string& text = vis.Text;
  TObject* table = GetTable();
  const TSubSchema* descr = mdbapi::DescrOf(table);
  // 1. The sample the condition is taken over.
  if (IsSubRequestOp(limitOp_)) {
    text += "в выборке";
    text += kMark2;
    if (reqLimit_ != nullptr && !reqLimit_->Items().empty()) text += "* ";
    text += mdbapi::GetLongName(table);
    text += kMark3;
  }
  // 2. What is compared.
  AddMarker(text, kMark2);
  if (fieldList_ != nullptr) {
    text += groupField_ > 0 ? "в группе по" : "группа полей";
  } else {
    text += IsPropertyOp(limitOp_) ? "свойство" : "поле";
  }
  // 3. The field part.
  AddMarker(text, kMark1);
  if (fieldList_ != nullptr) {
    AppendFieldNames(text);
  } else if (!IsPropertyOp(limitOp_) && descr != nullptr) {
    text += FieldNameEx(descr, fieldNo_);
  }
  if (HasPath()) {
    if (!IsPropertyOp(limitOp_)) text += " ";
    text += "[" + GetSpecifyName() + "]";
  }
  // 4. The aggregated field.
  if (groupField_ > 0 && fieldList_ != nullptr && reqLimit_ != nullptr) {
    text += kMark3;
    text += "поле";
    AddMarker(text, kMark2);
    if (descr != nullptr && groupField_ <= mdbapi::FieldCount(table)) text += FieldNameEx(descr, groupField_);
  }
  // 5. The operation.
  AddMarker(text, kMark1);
  if (groupField_ > 0) {
    if (limitOp_ == slNotEntryInList) text += "не ";
    if (groupFunc_ == fMaximum) text += "максимально";
    if (groupFunc_ == fMinimum) text += "минимально";
    if (groupFunc_ == fDistinct) text += "принимает разных значений";
  } else {
    text += OpPhrase(limitOp_);
  }
  const bool closed = fieldList_ != nullptr || IsPropertyOp(limitOp_) || limitOp_ == slDistinct ||
                      limitOp_ == slMin || limitOp_ == slMax;
  text += closed ? kMark3 : kMark1;
  // 6, 7. The limits.
  if (loLimit_ != nullptr) {
    if (IsEntryOp(limitOp_)) {
      text.pop_back();
      text += kMark3;
      text += "от";
      text += kMark2;
    }
    text += OpValueWord(limitOp_);
    loLimit_->GetStrRepresentation(text);
  }
  if (hiLimit_ != nullptr) {
    text += IsEntryOp(limitOp_) ? "до" : (limitOp_ == slSound ? "с разбросом равным" : "и");
    text += kMark2;
    text += OpValueWord(limitOp_);
    hiLimit_->GetStrRepresentation(text);
  }
  // The element codes, then each limit's edit codes.
  const bool wholeSample = limitOp_ == slDistinct || limitOp_ == slMin || limitOp_ == slMax;
  if (wholeSample || (reqLimit_ != nullptr && groupField_ <= 0)) {
    vis.Attr = std::string("\x00\x01\x21\x22\x03\x04", 6);
  } else if (reqLimit_ == nullptr) {
    vis.Attr = std::string("\x00\x01\x22\x03\x04", 5);
  } else {
    vis.Attr = std::string("\x00\x01\x21\x22\x03\x23\x04", 7);
  }
  std::string codes;
  if (loLimit_ != nullptr) {
    loLimit_->GetEditParam(codes);
    vis.Attr += codes;
  }
  if (hiLimit_ != nullptr) {
    hiLimit_->GetEditParam(codes);
    vis.Attr += codes;
  }
  return vis;
}
