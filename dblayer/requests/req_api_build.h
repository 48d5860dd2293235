// The request API, building: the node constructors, the value-list
// constructors for requests written in code, the chaining constructors that
// let nested calls build a whole tree, transfer paths, the shortcuts that
// build a condition from a record's field, and the packed spec of a schema
// field. Every other subsystem builds request trees through these (and the
// editing, property and execution routines beside them); nodes travel as
// core objects and are type-tested inside.
//
// Whoever receives a new node owns it and frees it with FreeReqHandle (or
// by handing it to a parent). A failed construction leaves no node behind.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "descriptions/db_const.h"
#include "platform/rtl/variant.h"

class TObject;
class tIARecord;
class tRequest;
class tLogicReq;
class tRootReq;
class tReqLimit;
class tLimit;
class IFieldSpec;

// rqAnd 0, rqOr 1, rqNotAnd 2, rqNotOr 3: negated when above 1, OR when odd.
enum ReqLogicOp : uint8_t { rqAnd, rqOr, rqNotAnd, rqNotOr };
inline bool ReqOpCompl(ReqLogicOp op) { return op > rqOr; }
inline lOperation ReqOpOper(ReqLogicOp op) { return (op & 1) != 0 ? opOr : opAnd; }
// The ReqLogicOp of a logical node's settings.
inline ReqLogicOp ReqOpOf(bool compl_, lOperation oper) {
  return static_cast<ReqLogicOp>((compl_ ? 2 : 0) + (oper == opOr ? 1 : 0));
}

// One element of a value list: element 0 is the low limit's value, element
// 1 the high one's. Integers and Booleans carry their value; the other kinds
// point at theirs (the data must outlive the call).
struct tReqValue {
  enum Kind : uint8_t {
    kInteger,  // int32
    kBoolean,
    kChar,      // not accepted as a limit value
    kExtended,  // long double
    kShortString,
    kPointer,     // raw bytes of the field's own type
    kPChar,       // zero-terminated text
    kObject,      // not accepted
    kWideString,  // not accepted
    kInt64,
    kVariant
  };
  Kind kind = kInteger;
  int64_t integer = 0;  // kInteger, kBoolean, kInt64
  long double extended = 0;
  std::string text;               // kShortString
  const void* pointer = nullptr;  // kPointer, kPChar
  Variant variant;

  static tReqValue Int(int32_t v) { return Of(kInteger).With(&tReqValue::integer, v); }
  static tReqValue Bool(bool v) { return Of(kBoolean).With(&tReqValue::integer, v); }
  static tReqValue Ext(long double v) { return Of(kExtended).With(&tReqValue::extended, v); }
  static tReqValue Str(const std::string& v) { return Of(kShortString).With(&tReqValue::text, v); }
  static tReqValue Ptr(const void* v) { return Of(kPointer).With(&tReqValue::pointer, v); }
  static tReqValue PChar(const char* v) { return Of(kPChar).With(&tReqValue::pointer, v); }
  static tReqValue Int64(int64_t v) { return Of(kInt64).With(&tReqValue::integer, v); }
  static tReqValue Var(const Variant& v) { return Of(kVariant).With(&tReqValue::variant, v); }
  static tReqValue Other(Kind kind) { return Of(kind); }

 private:
  static tReqValue Of(Kind k) {
    tReqValue r;
    r.kind = k;
    return r;
  }
  template <class M, class V>
  tReqValue With(M tReqValue::*member, const V& v) && {
    this->*member = v;
    return std::move(*this);
  }
};

// A root over the table description, set up.
tRootReq* NewRootReq(TObject* table, ReqLogicOp op);
// A logical node taking `path` (owned from now on); inserted first into
// `parent` when given.
tLogicReq* NewLogicReq(tRequest* parent, PTransferInfo path, ReqLogicOp op);
// A sub-request over `table` taking `path`.
tReqLimit* NewReqLimit(TObject* table, PTransferInfo path, ReqLogicOp op);
// A condition on field `fieldNo` holding `lo` and `hi` (owned from now
// on). With a path the field becomes the OutField of its last entry and
// the path is taken. Inserted first into `parent` when given. On failure
// the limits and the path are freed with the node.
tRequest* NewRequest(tRequest* parent, RequestType op, PTransferInfo path, int16_t fieldNo,
                     tLimit* lo, tLimit* hi);

// A condition on field `fieldName` (empty: the record number, field 0) of
// table `tableName` of `schema`, its limits made from `values`. Raises
// logged EErrors for a missing table or field, a missing low or high value,
// and a value of a kind or type that cannot become the limit; the node,
// the path and what was made are freed then. `schema` must be given.
tRequest* nNewRequest(TObject* schema, tRequest* parent, RequestType op,
                      const std::string& tableName, const std::string& fieldName,
                      const std::vector<tReqValue>& values);
tRequest* nNewRequestTrans(TObject* schema, tRequest* parent, RequestType op, PTransferInfo path,
                           const std::string& tableName, const std::string& fieldName,
                           const std::vector<tReqValue>& values);

// A path whose first link leaves table fromTable by field fromField and
// reaches table toTable at field toField; with `path` (always disposed),
// its entries follow, and a path that does not start at toTable gives nil.
// `schema` must be given.
PTransferInfo CreateTransInfo(TObject* schema, const std::string& fromTable,
                              const std::string& fromField, const std::string& toTable,
                              const std::string& toField, PTransferInfo path);

// Chaining constructors: each new node remembers `next` until the chain is
// attached, so that nested calls give one tree whose nodes keep the order
// of the calls. A failure frees the new node and the chain given to it.
tRequest* CreateRequest(TObject* schema, PTransferInfo path, RequestType op,
                        const std::string& tableName, const std::string& fieldName, tLimit* lo,
                        tLimit* hi, tRequest* next);
tLogicReq* CreateLogicReq(PTransferInfo path, ReqLogicOp op, tRequest* first, tRequest* next);
tRootReq* CreateRootReq(TObject* schema, const std::string& tableName, ReqLogicOp op,
                        tRequest* first);

// Conditions added first to `parent`: field = value of the named table's
// field (`value` holds the field's stored length; nil: nothing), field =
// the record's value of it (nothing without parent or record; the record
// has its table's layout), and the year of the record's date field
// (1 January to 31 December). A missing table raises "Не найден описатель
// таблицы"; a field of addReqDateYear that is no date "addReqDateYear:
// Неверный тип (table^field)!". Names are cut to 8 and 10 characters.
tRequest* addReqDescr(tRequest* parent, TObject* schema, const std::string& tableName,
                      PTransferInfo path, const std::string& fieldName, const void* value);
tRequest* addReqRec(tRequest* parent, PTransferInfo path, tIARecord* record,
                    const std::string& fieldName);
tRequest* addReqDateYear(tRequest* parent, PTransferInfo path, tIARecord* record,
                         const std::string& fieldName);

// The packed spec of a schema field: the size of its data type in the low
// 16 bits; a code's bytes per code and positions per part, a record
// identifier's bytes and network-address bits in bits 16-23 and 24-31; a
// float's precision in bits 16-23. 0 for nil.
uint32_t FieldSpec(IFieldSpec* fieldSpec);
