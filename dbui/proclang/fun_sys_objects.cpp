// System functions on sets, object slots and references, program stops,
// message boxes, the bound window and progress windows.
#include "core/sys/message_box.h"
#include "dbui/proclang/fun_sys.h"
#include "lib/progress/progress.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {
// Slot numbers come from the module as a byte, so 64 to 255 are possible and end in kPeBadParams.
// Callers use the result as an index at once and rely on SetError not returning.
uint8_t CheckedSlot(TProcLang& m, uint8_t slot) {
  if (slot >= kObjectSlots) m.SetError(kPeBadParams, "");
  return slot;
}

uint32_t VarHandle(TProcLang& m, const TVarRef& v) {
  uint32_t h;
  // Copied bytewise because the module chooses the offset, which need not be a multiple of 4.
  std::memcpy(&h, m.DataAt(v.Offset, 4), 4);
  return h;
}
void SetVarHandle(TProcLang& m, const TVarRef& v, uint32_t h) {
  std::memcpy(m.DataAt(v.Offset, 4), &h, 4);
}

// Compares handles, not objects. An empty slot holds 0, so a caller must rule out a zero handle
// first, as ProcDispose does.
bool IsHostObject(TProcLang& m, uint32_t handle) {
  for (int k = kFirstHostSlot; k < kObjectSlots; ++k) {
    if (m.Slot(k) == handle) return true;
  }
  return false;
}

}  // namespace

// --- Sets.

void ProcAddToSet(TProcLang& m) {
  uint8_t e = m.Pop<uint8_t>();
  // A set is 32 bytes, one bit for each value 0 to 255. It is changed where it lies on the stack
  // and so is already the result. Element 10 sets bit 2 of byte 1, mask 4.
  m.PeekRaw(32)[e / 8] |= static_cast<uint8_t>(1 << (e % 8));
}

void ProcSubToSet(TProcLang& m) {
  uint8_t e = m.Pop<uint8_t>();
  m.PeekRaw(32)[e / 8] &= static_cast<uint8_t>(~(1 << (e % 8)));
}

void ProcInSet(TProcLang& m) {
  uint8_t e = m.Pop<uint8_t>();
  // Here the set itself is consumed, and the bit is taken out before the push can reuse its stack
  // bytes.
  uint8_t bit = (m.PopRaw(32)[e / 8] >> (e % 8)) & 1;
  m.Push<uint8_t>(bit);
}

void ProcClearSet(TProcLang& m) {
  TVarRef v = m.PopVar();
  // Unlike the three functions above, this one changes a variable in the data segment and leaves
  // no result.
  std::memset(m.DataAt(v.Offset, 32), 0, 32);
}

// --- Objects.

void FuncGetObject(TProcLang& m) { m.Push<uint32_t>(m.Slot(CheckedSlot(m, m.Pop<uint8_t>()))); }

void ProcSetObject(TProcLang& m) {
  uint32_t handle = m.Pop<uint32_t>();
  m.SetSlot(CheckedSlot(m, m.Pop<uint8_t>()), handle);
}

void FuncUnAssigned(TProcLang& m) { m.Push<uint8_t>(m.Pop<uint32_t>() == 0 ? 1 : 0); }

// Takes either one variable reference or a list. A list is n references followed by a mark of type
// 255 whose Offset holds n. Each object is freed once, and the variables that named it are set to
// 0.
void ProcDispose(TProcLang& m) {
  constexpr uint8_t kListMark = 255;
  TVarRef last = m.PopVar();
  std::vector<TVarRef> vars;
  bool list = last.Type == kListMark;
  if (list) {
    vars.resize(last.Offset);
    // Filled from the back so that vars keeps the order in which the module pushed them.
    for (size_t i = vars.size(); i-- > 0;) vars[i] = m.PopVar();
  } else {
    vars.push_back(last);
  }
  for (size_t i = 0; i < vars.size(); ++i) {
    // A string variable holds text, so its first four bytes must not be read as a handle.
    if (vars[i].Type == kVtString) continue;
    uint32_t handle = VarHandle(m, vars[i]);
    if (handle == 0) continue;
    if (IsHostObject(m, handle)) {
      // The host's objects are never freed here. The list form still clears the variable; the
      // single form leaves it pointing at the object.
      if (list) SetVarHandle(m, vars[i], 0);
      continue;
    }
    // Later names of the same object must not free it a second time.
    for (size_t j = i + 1; j < vars.size(); ++j) {
      if (vars[j].Type != kVtString && VarHandle(m, vars[j]) == handle) {
        // The outer loop skips a zero handle, so the later name is passed over when its turn
        // comes.
        SetVarHandle(m, vars[j], 0);
      }
    }
    // A wrapper is undone first, while its handle is still live.
    if (vars[i].Type == kVtWrapper) m.UnwrapObject(handle);
    m.FreeHandle(handle);
    // With the variable at 0, disposing of it again does nothing.
    SetVarHandle(m, vars[i], 0);
  }
}

// --- Stops and message boxes.

void ProcHalt(TProcLang& m) {
  // Stop codes lie above kPeFirstStop: Halt(0) gives kPeFirstStop itself and Halt(3) the third
  // number after it.
  m.SetError(static_cast<uint16_t>(kPeFirstStop + m.Pop<uint16_t>()), "");
}

void ProcHaltMessage(TProcLang& m) {
  uint16_t code = m.Pop<uint16_t>();
  std::string text = m.PopStr();
  // The module's text is already OEM, so only the suffix added here is converted. The code appears
  // in the message alone; the stop raised below is always kPeFirstStop.
  MessageBox(text + os::AnsiToOem(Format(" (ошибка %d)", code)), kMbKindError | kMbOk);
  m.SetError(kPeFirstStop, "");
}

void FuncMessageBox(TProcLang& m) {
  uint16_t kind = m.Pop<uint16_t>();
  std::string text = m.PopStr();
  // Only bits 8 to 11 of kind pass, so a module chooses within those bits but the box stays an
  // information box.
  int answer = MessageBox(text, kMbKindInformation | (kind & 0xF00));
  bool known = answer == kMbResultOk || answer == kMbResultCancel || answer == kMbResultYes ||
               answer == kMbResultNo;
  m.Push<uint16_t>(known ? static_cast<uint16_t>(answer) : 0);
}

void FuncBindWindow(TProcLang& /*m*/) {}

void ProcUnBindWindow(TProcLang& m) { m.UnBindWindow(); }

// --- Progress windows.

namespace {
tProgress* ProgressOf(TProcLang& m, uint32_t handle) {
  auto* p = m.ObjectAs<tProgress>(handle);
  if (p == nullptr) m.SetError(kPeProgressView, "Неверный параметр (визуализатор процесса)");
  return p;
}

bool UpdateProgress(TProcLang& m) {
  // The ratio was pushed after the handle and has to be popped in a statement of its own before
  // it.
  float ratio = static_cast<float>(m.PopReal());
  return ProgressOf(m, m.Pop<uint32_t>())->UpdateRatio(ratio);
}
}  // namespace

void ProcCreateProcView(TProcLang& m) {
  // The two topmost strings are not used, but they must be popped to reach the text and caption
  // below them.
  m.PopStr();
  m.PopStr();
  std::string text = m.PopStr();
  std::string caption = m.PopStr();
  TVarRef v = m.PopVar();
  Owned<tProgress> p =
      CreateProgressWindowDef(os::OemToAnsi(caption), os::OemToAnsi(text), true, 0);
  // The machine takes ownership through release. If no window was created the variable gets 0.
  SetVarHandle(m, v, p ? m.AddObject(p.release(), true) : 0);
}

void FuncpvUpDate(TProcLang& m) { m.Push<uint8_t>(UpdateProgress(m) ? 1 : 0); }

void FuncReDrawProcView(TProcLang& m) {
  bool goOn = UpdateProgress(m);
  // FuncpvUpDate leaves the decision to the module, but here a false answer ends the program, so
  // the value pushed afterwards can only be 1.
  if (!goOn) m.SetError(kPeFirstStop, "");
  m.Push<uint8_t>(1);
}

void ProcpvSetButton(TProcLang& m) {
  bool on = m.Pop<uint8_t>() != 0;
  ProgressOf(m, m.Pop<uint32_t>())->SetSwitch(2, on);
}
