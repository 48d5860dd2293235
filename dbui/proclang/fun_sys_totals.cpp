// Totals objects: group totals whose module routines run when records are
// accumulated and when a group is finished, with two value areas that
// `FuncCompareValue` compares group keys against.
#include <vector>

#include "dbui/proclang/fun_sys.h"

namespace {
constexpr uint16_t kArea2Mark = 0x1000;

class ItogObj : public TObject {
  KALO_CLASS(ItogObj, TObject)
 public:
  uint16_t Count = 0;
  // a1 .. a7 of FuncInitItog; a5 without its area-2 mark.
  uint16_t A[8] = {};
  std::vector<uint8_t> Area1, Area2;
};

ItogObj& Totals(TProcLang& m, uint32_t handle) {
  auto* t = m.ObjectAs<ItogObj>(handle);
  if (t == nullptr) m.SetError(kPeBadParams, "");
  return *t;
}

// Makes `handle` the current totals object for the lifetime of the guard.
struct CurrentTotals {
  CurrentTotals(TProcLang& m, uint32_t handle) : m(m), prev(m.CurrentTotals()) {
    m.SetCurrentTotals(handle);
  }
  ~CurrentTotals() { m.SetCurrentTotals(prev); }
  TProcLang& m;
  uint32_t prev;
};

// An entry of 0 names no routine.
void RunEntry(TProcLang& m, uint16_t entry) {
  if (entry != 0) m.Run(entry);
}

void CopyFromVar(TProcLang& m, std::vector<uint8_t>& area, const TVarRef& v) {
  if (area.empty()) return;
  std::memcpy(area.data(), m.DataAt(v.Offset, static_cast<uint32_t>(area.size())), area.size());
}
}  // namespace

void FuncInitItog(TProcLang& m) {
  auto* t = new ItogObj;
  for (int i = 7; i >= 1; --i) t->A[i] = m.Pop<uint16_t>();
  if (t->A[5] < kArea2Mark) {
    FreeObject(t);
    m.SetError(kPeBadParams, "");
  }
  t->A[5] -= kArea2Mark;
  t->Area1.assign(t->A[2], 0);
  t->Area2.assign(t->A[5], 0);
  m.Push<uint32_t>(m.AddObject(t, true));
}

void ProcAccumItog(TProcLang& m) {
  uint32_t handle = m.Pop<uint32_t>();
  ItogObj& t = Totals(m, handle);
  CurrentTotals current(m, handle);
  if (t.Count == 0) RunEntry(m, t.A[3]);
  RunEntry(m, t.A[7]);
  RunEntry(m, t.A[4]);
  RunEntry(m, t.A[1]);
  ++Totals(m, handle).Count;
}

void ProcFinishItog(TProcLang& m) {
  uint32_t handle = m.Pop<uint32_t>();
  ItogObj& t = Totals(m, handle);
  CurrentTotals current(m, handle);
  RunEntry(m, t.A[6]);
  RunEntry(m, t.A[3]);
  // A routine may have freed the object: the handle is asked again.
  Totals(m, handle).Count = 0;
}

void FuncCompareValue(TProcLang& m) {
  uint16_t w = m.Pop<uint16_t>();
  uint32_t n = w & 0x0FFF;
  const uint8_t* value = m.PopRaw(n);
  ItogObj& t = Totals(m, m.CurrentTotals());
  std::vector<uint8_t>& area = (w & kArea2Mark) ? t.Area2 : t.Area1;
  if (n > area.size()) m.SetError(kPeBadParams, "");
  bool differ = n > 0 && std::memcmp(area.data(), value, n) != 0;
  if (differ) std::memcpy(area.data(), value, n);
  m.Push<uint8_t>(differ ? 1 : 0);
}

void FuncNumCall(TProcLang& m) { m.Push<uint16_t>(Totals(m, m.Pop<uint32_t>()).Count); }

void ProcSetValue(TProcLang& m) {
  TVarRef b = m.PopVar();
  TVarRef a = m.PopVar();
  ItogObj& t = Totals(m, m.Pop<uint32_t>());
  CopyFromVar(m, t.Area1, a);
  CopyFromVar(m, t.Area2, b);
}
