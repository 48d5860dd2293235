#include "dblayer/requests/req_api_build.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/arifm_op.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

constexpr const char* kBadLowValue =
    "Неверный вызов \"nNewRequestTrans\", не указана нижняя граница. Обратитесь к разработчику.";
constexpr const char* kBadHighValue =
    "Неверный вызов \"nNewRequestTrans\", не указана верхняя граница. Обратитесь к разработчику.";
constexpr const char* kBadValueType =
    "Неверный вызов \"nNewRequestTrans\", неверный тип параметра границы. Обратитесь к "
    "разработчику.";
// The attribute through which a chained node remembers the next node of
// its chain until the chain is attached; it dies with the node.
constexpr const char* kChainNextAttr = "ReqChainNext";

[[noreturn]] void RaiseLogged(const std::string& text) { throw ELog(EError(text), 1); }

// Runs `build` on a new node; when it raises, frees the node (and what was
// given to it) and passes the error on.
template <class Node, class F>
Node* Guarded(Node* node, F&& build) {
  Owned<Node> owned(node);
  build(node);
  return owned.release();
}

void TakePath(tRequest* node, PTransferInfo& path) {
  PTransferInfo taken = path;
  path = nullptr;
  node->SetUpTransfer(taken);
}

bool IsTextType(DataType t) { return t == indASCII || t == indChar || t == indMemo || t == indStr; }
bool IsNumericType(DataType t) {
  return (t >= indShortInt && t <= indExtended) || t == indLargeInt || t == indBcd ||
         t == indFMTBcd;
}

// Converts one element of a value list into the limit's value area, whose
// type `target` is the one the conversion writes (see MakeLimit).
bool ConvertValue(const tReqValue& v, DataType target, tLimit* limit) {
  void* dst = limit->Value();
  if (dst == nullptr) return false;
  if (v.kind == tReqValue::kVariant) {
    VariantAsValue(v.variant, limit->GetDataType(), static_cast<uint16_t>(limit->Size()), dst);
    return true;
  }
  char scratch[16] = {};
  std::string shortString;
  const void* src = nullptr;
  DataType srcType;
  switch (v.kind) {
    case tReqValue::kInteger: {
      auto i = static_cast<int32_t>(v.integer);
      std::memcpy(scratch, &i, 4);
      src = scratch;
      srcType = indLongInt;
      break;
    }
    case tReqValue::kBoolean:
      scratch[0] = v.integer != 0 ? 1 : 0;
      src = scratch;
      srcType = indBoolean;
      break;
    case tReqValue::kExtended:
      EncodeLongDouble80(scratch, v.extended);
      src = scratch;
      srcType = indExtended;
      break;
    case tReqValue::kShortString:
      shortString.assign(1, static_cast<char>(std::min<size_t>(v.text.size(), 255)));
      shortString.append(v.text, 0, 255);
      src = shortString.data();
      srcType = indStr;
      break;
    case tReqValue::kPointer:
      src = v.pointer;
      srcType = target;
      break;
    case tReqValue::kPChar:
      src = v.pointer;
      srcType = indASCII;
      break;
    case tReqValue::kInt64:
      EncodeFixed64(scratch, static_cast<uint64_t>(v.integer));
      src = scratch;
      srcType = indLargeInt;
      break;
    default:
      return false;
  }
  if (src == nullptr) return false;
  if (IsTextType(srcType)) {
    uint16_t max = static_cast<uint16_t>(limit->Spec() & 0xFFFF);
    return ArifmOp::StrConvert(src, srcType, dst, &max, target);
  }
  if (IsNumericType(srcType)) {
    // A float target takes the nearest value; an integer target fails when
    // the value had to be clamped or rounded, and so does a target that is
    // not numeric.
    bool exact = ArifmOp::NumericConvert(src, srcType, dst, target);
    return exact || (target >= indSingle && target <= indExtended && target != indComp);
  }
  if (srcType != target) return false;
  std::memcpy(dst, src, std::min<size_t>(LenArray[target], limit->Size()));
  return true;
}

// The limit of one side made from a value, for a field of `type` and `spec`.
tLimit* MakeLimit(RequestType op, DataType type, uint32_t spec, bool isLow, const tReqValue& v) {
  DataType limitType = LimitType(op, type, isLow);
  uint32_t limitSpec = LimitSpec(op, type, spec);
  if (limitSpec == 0) {
    if (op == slWildCard || op == slWildCase) {
      limitSpec = 255;
    } else if (limitType == indASCII || limitType == indCode || limitType == indRecordId) {
      limitSpec = limitType == type ? spec : 255;
    } else {
      limitSpec = LenArray[limitType];
    }
  }
  const void* raw = v.kind == tReqValue::kPointer ? v.pointer : nullptr;
  Owned<tLimit> limit(NewVLimit(0, limitType, limitSpec, raw));
  DataType written = limitType;
  if (limitType == indDate || limitType == indPeriod) written = indInteger;
  if (limitType == indTime) written = indLongInt;
  if (!ConvertValue(v, written, limit.get())) RaiseLogged(kBadValueType);
  return limit.release();
}

TObject* FindTableDescr(TObject* schema, const std::string& name, bool withDot) {
  TObject* descr = mdbapi::GetTableDescr(schema, name);
  if (descr == nullptr) {
    RaiseLogged(Format(
        withDot ? "Не найден описатель таблицы \"%s\"." : "Не найден описатель таблицы \"%s\"",
        name.c_str()));
  }
  return descr;
}

void Chain(tRequest* node, tRequest* next) {
  if (next != nullptr) {
    node->set_Attr(kChainNextAttr,
                   Variant(static_cast<long long>(reinterpret_cast<intptr_t>(next))));
  }
}

tRequest* TakeChainNext(tRequest* node) {
  Variant v = node->get_Attr(kChainNextAttr);
  if (v.IsNull()) return nullptr;
  node->DeleteAttr(kChainNextAttr);
  return reinterpret_cast<tRequest*>(static_cast<intptr_t>(v.ToInt64()));
}

// Frees a chain that could not be attached.
void FreeChain(tRequest* first) {
  while (first != nullptr) {
    tRequest* next = TakeChainNext(first);
    FreeObject(first);
    first = next;
  }
}

// Appends the nodes of the chain starting at `first` to `parent`, in the
// chain's order.
void AttachChain(tLogicReq* parent, tRequest* first) {
  while (first != nullptr) {
    tRequest* next = TakeChainNext(first);
    parent->InsertBefore(first, nullptr);
    first = next;
  }
}

// Frees the chain of `first` and passes the error on when `build` raises.
template <class F>
auto WithChain(tRequest* chain, F&& build) {
  try {
    return build();
  } catch (...) {
    FreeChain(chain);
    throw;
  }
}

}  // namespace

tRootReq* NewRootReq(TObject* table, ReqLogicOp op) {
  return Guarded(new tRootReq(0, ReqOpCompl(op), ReqOpOper(op), table),
                 [](tRootReq* root) { root->SetUp(); });
}

tLogicReq* NewLogicReq(tRequest* parent, PTransferInfo path, ReqLogicOp op) {
  try {
    return Guarded(new tLogicReq(0, ReqOpCompl(op), ReqOpOper(op)), [&](tLogicReq* node) {
      TakePath(node, path);
      if (auto* p = dynamic_cast<tLogicReq*>(parent)) p->Insert(node);
    });
  } catch (...) {
    DisposeTransInfo(path);
    throw;
  }
}

tReqLimit* NewReqLimit(TObject* table, PTransferInfo path, ReqLogicOp op) {
  try {
    return Guarded(new tReqLimit(0, ReqOpCompl(op), ReqOpOper(op)), [&](tReqLimit* node) {
      node->SetTable(table);
      TakePath(node, path);
    });
  } catch (...) {
    DisposeTransInfo(path);
    throw;
  }
}

tRequest* NewRequest(tRequest* parent, RequestType op, PTransferInfo path, int16_t fieldNo,
                     tLimit* lo, tLimit* hi) {
  try {
    return Guarded(new tLimitReq(0, op, fieldNo, lo, hi, nullptr), [&](tLimitReq* node) {
      if (path != nullptr && path->Count() > 0) path->Items.back().DstField = fieldNo;
      if (path != nullptr) TakePath(node, path);
      if (auto* p = dynamic_cast<tLogicReq*>(parent)) p->Insert(node);
    });
  } catch (...) {
    DisposeTransInfo(path);
    throw;
  }
}

tRequest* nNewRequest(TObject* schema, tRequest* parent, RequestType op,
                      const std::string& tableName, const std::string& fieldName,
                      const std::vector<tReqValue>& values) {
  return nNewRequestTrans(schema, parent, op, nullptr, tableName, fieldName, values);
}

tRequest* nNewRequestTrans(TObject* schema, tRequest* parent, RequestType op, PTransferInfo path,
                           const std::string& tableName, const std::string& fieldName,
                           const std::vector<tReqValue>& values) {
  try {
    Contract(schema != nullptr, "nNewRequestTrans: схема не задана");
    TObject* descr = FindTableDescr(schema, tableName, true);
    int fieldNo = fieldName.empty() ? 0 : mdbapi::FieldNum(descr, fieldName);
    if (fieldNo < 0) {
      RaiseLogged(Format("Не найдено поле \"%s\" в описателе таблицы \"%s\".", fieldName.c_str(),
                         tableName.c_str()));
    }
    DataType type = fieldNo == 0 ? indLargeInt : mdbapi::FieldType(descr, fieldNo);
    uint32_t spec = fieldNo == 0 ? 8 : mdbapi::FieldSpec(descr, fieldNo);
    return Guarded(new tLimitReq(0, op, static_cast<int16_t>(fieldNo), nullptr, nullptr, nullptr),
                   [&](tLimitReq* node) {
                     if (node->NeedsLow() && values.empty()) RaiseLogged(kBadLowValue);
                     if (node->NeedsHigh() && values.size() < 2) RaiseLogged(kBadHighValue);
                     if (node->NeedsLow())
                       node->SetLoLimit(MakeLimit(op, type, spec, true, values[0]));
                     if (node->NeedsHigh()) {
                       tLimit* hi = MakeLimit(op, type, spec, false, values[1]);
                       hi->SetFlag(lfHigh, true);
                       node->SetHiLimit(hi);
                     }
                     if (path != nullptr) {
                       if (path->Count() > 0)
                         path->Items.back().DstField = static_cast<int16_t>(fieldNo);
                       TakePath(node, path);
                     }
                     if (auto* p = dynamic_cast<tLogicReq*>(parent)) p->Insert(node);
                   });
  } catch (...) {
    DisposeTransInfo(path);
    throw;
  }
}

PTransferInfo CreateTransInfo(TObject* schema, const std::string& fromTable,
                              const std::string& fromField, const std::string& toTable,
                              const std::string& toField, PTransferInfo path) {
  struct Dispose {
    PTransferInfo& path;
    ~Dispose() { DisposeTransInfo(path); }
  } dispose{path};
  Contract(schema != nullptr, "CreateTransInfo: схема не задана");
  TObject* from = mdbapi::GetTableDescr(schema, fromTable);
  TObject* to = mdbapi::GetTableDescr(schema, toTable);
  if (path != nullptr && (path->Count() == 0 || path->Items.front().Table != to)) return nullptr;
  PTransferInfo out = NewTransInfo(path != nullptr ? path->Count() + 1 : 2);
  if (path != nullptr) std::copy(path->Items.begin(), path->Items.end(), out->Items.begin() + 1);
  out->Items[0].Table = from;
  out->Items[0].DstField = static_cast<int16_t>(mdbapi::FieldNum(from, fromField));
  out->Items[1].Table = to;
  out->Items[1].SrcField = static_cast<int16_t>(mdbapi::FieldNum(to, toField));
  return out;
}

tRequest* CreateRequest(TObject* schema, PTransferInfo path, RequestType op,
                        const std::string& tableName, const std::string& fieldName, tLimit* lo,
                        tLimit* hi, tRequest* next) {
  return WithChain(next, [&] {
    TObject* descr = mdbapi::GetTableDescr(schema, tableName.substr(0, 8));
    int n = mdbapi::FieldNum(descr, fieldName.substr(0, 10));
    tRequest* node = NewRequest(nullptr, op, path, static_cast<int16_t>(n), lo, hi);
    Chain(node, next);
    return node;
  });
}

tLogicReq* CreateLogicReq(PTransferInfo path, ReqLogicOp op, tRequest* first, tRequest* next) {
  return WithChain(next, [&] {
    tLogicReq* node = WithChain(first, [&] { return NewLogicReq(nullptr, path, op); });
    AttachChain(node, first);
    Chain(node, next);
    return node;
  });
}

tRootReq* CreateRootReq(TObject* schema, const std::string& tableName, ReqLogicOp op,
                        tRequest* first) {
  tRootReq* root =
      WithChain(first, [&] { return NewRootReq(mdbapi::GetTableDescr(schema, tableName), op); });
  AttachChain(root, first);
  return Guarded(root, [](tRootReq* r) { r->SetUp(); });
}

tRequest* addReqDescr(tRequest* parent, TObject* schema, const std::string& tableName,
                      PTransferInfo path, const std::string& fieldName, const void* value) {
  if (value == nullptr) {
    DisposeTransInfo(path);
    return nullptr;
  }
  TObject* descr = FindTableDescr(schema, tableName.substr(0, 8), false);
  int n = mdbapi::FieldNum(descr, fieldName.substr(0, 10));
  tLimit* limit = NewVLimit(0, mdbapi::FieldType(descr, n), mdbapi::FieldSpec(descr, n), value);
  return NewRequest(parent, slEqual, path, static_cast<int16_t>(n), limit, nullptr);
}

tRequest* addReqRec(tRequest* parent, PTransferInfo path, tIARecord* record,
                    const std::string& fieldName) {
  if (parent == nullptr || record == nullptr) {
    DisposeTransInfo(path);
    return nullptr;
  }
  int16_t n = record->FieldFromNameE(fieldName.substr(0, 10));
  uint32_t spec = mdbapi::FieldSpec(record, n);
  tLimit* limit = NewVLimit(0, record->FieldType(n), spec, record->GetFieldAddr(n));
  return NewRequest(parent, slEqual, path, n, limit, nullptr);
}

tRequest* addReqDateYear(tRequest* parent, PTransferInfo path, tIARecord* record,
                         const std::string& fieldName) {
  if (record == nullptr) {
    DisposeTransInfo(path);
    return nullptr;
  }
  int16_t n = record->FieldFromName(fieldName.substr(0, 10));
  if (n <= 0 || record->FieldType(n) != indDate) {
    DisposeTransInfo(path);
    throw EError(Format("addReqDateYear: Неверный тип (%s^%s)!", record->DataFName().c_str(),
                        fieldName.c_str()));
  }
  int d = 0, m = 0, y = 0;
  DateToDMY(record->GetAsDateByNumber(n), d, m, y);
  SDate first = DMYtoDate(1, 1, y), last = DMYtoDate(31, 12, y);
  Owned<tLimit> lo(NewVLimit(0, indDate, 2, &first));
  Owned<tLimit> hi(NewVLimit(0, indDate, 2, &last));
  return NewRequest(parent, slInRange, path, n, lo.release(), hi.release());
}

uint32_t FieldSpec(IFieldSpec* fieldSpec) {
  if (fieldSpec == nullptr) return 0;
  ComPtr<IDataTypeSpec> type = fieldSpec->GetDataTypeSpec();
  if (!type) return 0;
  uint32_t spec = static_cast<uint32_t>(type->GetSize()) & 0xFFFF;
  ComPtr<ICodeTypeSpec> code;
  ComPtr<IRecordIdTypeSpec> id;
  ComPtr<IFloatTypeSpec> real;
  if (Supports(type.get(), ICodeTypeSpec::IID, code)) {
    spec |= uint32_t{code->GetBytesForCode()} << 16 | uint32_t{code->GetPosPerPart()} << 24;
  } else if (Supports(type.get(), IRecordIdTypeSpec::IID, id)) {
    spec |= uint32_t{id->GetBytesForIdentifier()} << 16 | uint32_t{id->GetBitsForNetAddr()} << 24;
  } else if (Supports(type.get(), IFloatTypeSpec::IID, real)) {
    spec |= uint32_t{real->GetPrecision()} << 16;
  }
  return spec;
}
