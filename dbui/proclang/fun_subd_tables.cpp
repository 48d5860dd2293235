// The database functions over a table's switches (and 141, whether it is
// shared), merges, aggregates and
// binary data: 118 and 152 (switches), 78 and 85 (merges through the
// table's handler), 160 (an aggregate of a field over the selection), 182
// (a selection by moments of change) and 186 (the binary data of the
// current record).
#include <cmath>
#include <cstring>
#include <string>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_dates.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/ks_table.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/proclang/fun_subd.h"
#include "dbui/proclang/fun_subd_args.h"
#include "dbui/proclang/pconst.h"
#include "engine/ks.h"
#include "platform/classes/stream.h"
#include "platform/rtl/object.h"

using namespace funsubd;

namespace {

// The switch bits of 118.
constexpr uint16_t kFlagRefreshSelection = 1;
constexpr uint16_t kFlagNotConvertEdit = 2;
constexpr uint16_t kFlagNoUpdateSignal = 4;

template <class T>
T* As(TProcLang& m, tTable* table) {
  auto* t = dynamic_cast<T*>(table);
  if (t == nullptr) m.SetError(kPeNoCapability, "");
  return t;
}

// P table, S a, S b, S c: the table and its handler, found by the name of
// the table's record in the table's database (nil: none).
struct MergeArgs {
  tTable* Table = nullptr;
  tAHandler* Handler = nullptr;
  std::string A, B, C;
};

MergeArgs PopMerge(TProcLang& m) {
  MergeArgs g;
  g.C = PopName(m);
  g.B = PopName(m);
  g.A = PopName(m);
  g.Table = PopTable(m);
  tASubd* db = mdbapi::GetOwnDataBase(g.Table);
  if (db != nullptr) g.Handler = db->SubSchemaOpen(g.Table->Record()->DataFName());
  return g;
}

}  // namespace

void ProcSetTableFlag(TProcLang& m) {
  // The arguments stay on the stack: modules pop them themselves.
  const uint8_t* args = m.PeekRaw(7);
  uint32_t handle;
  uint16_t what;
  std::memcpy(&handle, args, 4);
  std::memcpy(&what, args + 4, 2);
  const bool value = args[6] != 0;
  auto* table = m.ObjectAs<tTable>(handle);
  if (table == nullptr) m.SetError(kPeEmptyObject, "Неверный параметр (таблица)");
  if ((what & kFlagRefreshSelection) != 0) As<TKsTable>(m, table)->SetRefreshSelection(value);
  if ((what & kFlagNotConvertEdit) != 0) As<TAKsTable>(m, table)->NotConvertEdit = value;
  if ((what & kFlagNoUpdateSignal) != 0) table->NoUpdateSignal = value;
}

void FuncTabIsShare(TProcLang& m) { PushBool(m, (PopTable(m)->TableFlag() & kTfShared) != 0); }

void ProcSetSendUpdateSignal(TProcLang& m) {
  const bool send = m.Pop<uint8_t>() != 0;
  PopTable(m)->NoUpdateSignal = !send;
}

void FuncMerge(TProcLang& m) {
  const MergeArgs g = PopMerge(m);
  if (g.Handler != nullptr) g.Handler->MergePrimitive(g.Table, g.A, g.B, g.C, "");
  PushBool(m, g.Handler != nullptr);
}

void FuncNewMerge(TProcLang& m) {
  const MergeArgs g = PopMerge(m);
  auto* handler = dynamic_cast<TKsHandler*>(g.Handler);
  if (handler != nullptr) handler->fnKsMergePrimitive(g.Table, g.A, g.B, g.C);
  PushBool(m, handler != nullptr);
}

void ProcFunFromField(TProcLang& m) {
  const TVarRef var = m.PopVar();
  const uint16_t function = m.Pop<uint16_t>();
  const FieldRef ref = PopFieldRef(m);
  auto* table = As<TAKsTable>(m, PopTable(m));
  tIARecord* record = table->Record();
  const int16_t n = FieldOf(m, record, ref);
  const DataType type = record->FieldType(n);
  // The module's numbering of the engine's aggregates: 1 average, 2 sum,
  // 4 smallest, 5 largest.
  int32_t engine = 0;
  bool number = true;
  switch (function) {
    case 1: engine = 3; break;
    case 2: engine = 2; break;
    case 4: engine = 5; number = false; break;
    case 5: engine = 4; number = false; break;
    default: m.SetError(kPeEmptyObject, "");
  }
  const bool real = type > indLongInt;
  if (number ? var.Type != (real ? kVtDouble : kVtLongInt) : CTA[var.Type] != type)
    m.SetError(kPeBadParams, "");
  const uint16_t size = m.ValueSize(var.Type);
  uint8_t* out = m.DataAt(var.Offset, size);
  // The engine writes a value of its own width: a double for an average
  // and for sums of floating fields, an int32 for other sums, the field's
  // stored bytes for the extremes.
  alignas(8) char buffer[512] = {};
  if (!number && record->FieldLen(n) > sizeof buffer - 1) m.SetError(kPeBadParams, "");
  const int16_t status = ksCalcKeyValues(table->GetPBCB(), ColNum(n, 0), engine, buffer);
  if (status < 0) table->RaiseAccError(status);
  if (!number) {
    std::memcpy(out, buffer, std::min<size_t>(size, record->FieldLen(n)));
    return;
  }
  if (engine == 3 || real) {
    double value;
    std::memcpy(&value, buffer, sizeof value);
    if (real) {
      std::memcpy(out, &value, sizeof value);
    } else {
      const int32_t whole = static_cast<int32_t>(std::lround(value));
      std::memcpy(out, &whole, sizeof whole);
    }
    return;
  }
  std::memcpy(out, buffer, sizeof(int32_t));
}

void FuncSelInDateTimeDiap(TProcLang& m) {
  const bool subordinates = m.Pop<uint8_t>() != 0;
  const int32_t time2 = m.Pop<int32_t>();
  const int32_t time1 = m.Pop<int32_t>();
  const uint16_t date2 = m.Pop<uint16_t>();
  const uint16_t date1 = m.Pop<uint16_t>();
  auto* table = As<tTabSelect>(m, PopTable(m));
  PushBool(m, mdbapi::SelInDateTimeDiap(table, date1, date2, time1, time2, subordinates));
}

void FuncGetBinDataStream(TProcLang& m) {
  auto* table = m.ObjectAs<tTable>(m.Pop<uint32_t>());
  if (table == nullptr) {
    m.Push<uint32_t>(0);
    return;
  }
  m.Push<uint32_t>(m.AddObject(GetBinDataStream(table->Record()), true));
}
