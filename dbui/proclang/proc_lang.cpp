// The run loop of the machine, its plain instructions, stack and data access
// and the object table. The generic arithmetic, comparison and conversion
// commands are in proc_commands.cpp.
#include "dbui/proclang/proc_lang.h"

#include <limits>

#include "dbui/proclang/debug_info.h"
#include "dbui/proclang/proc_values.h"

namespace {
// Nested runs (calls of module routines) recurse on the native stack; a
// module that calls itself without end stops with a stack error instead.
constexpr int kMaxRunDepth = 256;
constexpr uint16_t kMinStackSize = 512;
constexpr uint16_t kDefaultStackSize = 1024;
}  // namespace

std::string ProcErrorText(int code) {
  switch (code) {
    case 1:
      return "Неизвестная команда";
    case 2:
      return "деление на ноль";
    case 3:
      return "переполнение стека";
    case 4:
      return "неверные параметры";
    case 7:
      return "ошибка таблицы";
    case 8:
      return "типы несовместимы";
    case 9:
      return "поле не найдено";
    case 10:
      return "файл не загружен";
    case 11:
      return "Ctrl-Break нажата";
    case 12:
      return "неверный запрос";
    case 13:
      return "ошибка объекта базы данных";
    case 14:
      return "Ошибка визуализатора процесса";
    case 17:
      return "Не определено значение";
    case 18:
      return "Повторное определение значения";
    case 19:
      return "Ошибка инициализации";
    case 20:
      return "Объект не передан";
    case 21:
      return "Нет такой функции";
    case 22:
      return "ошибка создания сегмента данных";
    case 23:
      return "ошибка создания сегмента кода";
    case 24:
      return "плохой сегмент данных";
    case 26:
      return "Ошибка создания экспортной таблицы";
    case 27:
      return "Ошибка встроенной функции";
    default:
      return "";
  }
}

TProcLang::TProcLang(uint16_t dataSize, uint16_t stackSize)
    : data_(dataSize, 0), stack_(stackSize < kMinStackSize ? kDefaultStackSize : stackSize, 0) {}

TProcLang::~TProcLang() {
  FreeAndNil(debugInfo_);
  UnBindWindow();
  // Later objects may refer to earlier ones (a document to its stream).
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    if (it->Owned && it->Object != nullptr) FreeObject(it->Object);
  }
}

void TProcLang::UnBindWindow() {
  if (boundWindow_ != nullptr && !(flags_ & kPlForeignWindow)) FreeObject(boundWindow_);
  boundWindow_ = nullptr;
}

void TProcLang::SetError(uint16_t code, const std::string& text) {
  errorCode_ = code;
  errorOffset_ = static_cast<uint16_t>(ip_);
  if (code >= kPeFirstStop && code <= kPeLastStop) throw EProcUserException();
  throw EProcException(code, errorOffset_, text);
}

void TProcLang::SetCode(std::vector<uint8_t> code) {
  code_.assign((code.size() + 1) / 2, 0);
  if (!code.empty()) std::memcpy(code_.data(), code.data(), code.size());
  ip_ = 0;
}

bool TProcLang::AllocData(uint16_t size) {
  data_.assign(size, 0);
  return size != 0;
}

void TProcLang::ClearData() { std::fill(data_.begin(), data_.end(), 0); }

void TProcLang::GetDebugInfo(uint16_t offset, std::string& name, uint16_t& line) const {
  name.clear();
  line = 0;
  if (debugInfo_ == nullptr || !debugInfo_->GetInfoFromOffset(offset, name, line)) {
    name.clear();
    line = 0;
  }
}

void TProcLang::SetDebugInfo(tDebugInfo* info) {
  FreeAndNil(debugInfo_);
  debugInfo_ = info;
}

// --- The run loop.

void TProcLang::Run(uint16_t start) {
  if (errorCode_ != 0) return;
  if (runDepth_ >= kMaxRunDepth) SetError(kPeStackOverflow, "");
  struct Saved {
    TProcLang* m;
    uint16_t instr, count;
    uint32_t ip;
    ~Saved() {
      m->curInstr_ = instr;
      m->opCount_ = count;
      m->ip_ = ip;
      --m->runDepth_;
    }
  } saved{this, curInstr_, opCount_, ip_};
  ++runDepth_;
  ip_ = start;
  MInterrupt();
  RunLoop();
}

void TProcLang::RunLoop() {
  for (;;) {
    if (ip_ >= code_.size()) SetError(kPeUnknownCommand, "");
    curInstr_ = code_[ip_];
    opCount_ = curInstr_ >> 12;
    if (ip_ + opCount_ >= code_.size()) SetError(kPeUnknownCommand, "");
    NMInterrupt();
    try {
      Working();
      if (errorCode_ != 0) HandleFailure(nullptr);
    } catch (const EProcException&) {
      if (!(flags_ & kPlIgnoreErrors)) throw;
      errorCode_ = 0;
    } catch (const Exception& e) {
      if (!RemovableException(e)) throw;
      HandleFailure(&e.Message());
    } catch (const std::exception& e) {
      std::string text = e.what();
      HandleFailure(&text);
    }
    bool end = curInstr_ == 0;
    ip_ += opCount_ + 1;
    MInterrupt();
    if (end) return;
  }
}

// A pending error after an instruction (text nullptr) or a foreign
// exception out of it: dropped with kPlIgnoreErrors, raised otherwise.
void TProcLang::HandleFailure(const std::string* text) {
  if (flags_ & kPlIgnoreErrors) {
    errorCode_ = 0;
    return;
  }
  if (text == nullptr) SetError(errorCode_, "");
  SetError(kPeBuiltIn, text->substr(0, 255));
}

void TProcLang::MInterrupt() {
  if ((flags_ & kPlCheckStack) && sp_ + kStackReserve > stack_.size()) {
    SetError(kPeStackOverflow, "");
  }
}

void TProcLang::NMInterrupt() {
  if (flags_ & kPlTrace) {
    WriteText("Cur ea : " + std::to_string(ip_) + " Stack " + std::to_string(sp_) + "\r\n");
  }
}

void TProcLang::Jump(uint16_t target) {
  if (target >= code_.size()) SetError(kPeUnknownCommand, "");
  // The advance after the command lands on the target.
  ip_ = static_cast<uint32_t>(target) - (opCount_ + 1u);
}

void TProcLang::Working() {
  switch (curInstr_) {
    case 0x0000:
      break;
    case 0x1001:
      Push<uint8_t>(static_cast<uint8_t>(Op(1)));
      break;
    case 0x1002: {
      uint16_t words = Op(1);
      if (ip_ + 1ull + words >= code_.size() || words == 0) SetError(kPeUnknownCommand, "");
      const auto* bytes = reinterpret_cast<const uint8_t*>(&code_[ip_ + 2]);
      // The length byte must not claim characters beyond the inline words.
      if (bytes[0] + 1u > words * 2u) SetError(kPeUnknownCommand, "");
      uint8_t* slot = PushRaw(256);
      std::memset(slot, 0, 256);
      std::memcpy(slot, bytes, bytes[0] + 1u);
      opCount_ += words;
      break;
    }
    case 0x1003:
      CallFunction(Op(1));
      break;
    case 0x1004:
      Jump(Op(1));
      break;
    case 0x1005:
      if (Pop<uint8_t>() == 1) Jump(Op(1));
      break;
    case 0x1006:
      if (Pop<uint8_t>() == 0) Jump(Op(1));
      break;
    case 0x1007:
      ++*DataAt(Op(1), 1);
      break;
    case 0x1008: {
      uint8_t* p = DataAt(Op(1), 2);
      uint16_t v;
      std::memcpy(&v, p, 2);
      ++v;
      std::memcpy(p, &v, 2);
      break;
    }
    case 0x1009: {
      uint8_t* p = DataAt(Op(1), 4);
      uint32_t v;
      std::memcpy(&v, p, 4);
      ++v;
      std::memcpy(p, &v, 4);
      break;
    }
    case 0x100A:
      Push<uint16_t>(Op(1));
      break;
    case 0x1012:
      flags_ &= static_cast<uint16_t>(~Op(1));
      break;
    case 0x1013:
      flags_ |= Op(1);
      break;
    case 0x1016: {
      uint16_t target = Op(1);
      if (target >= code_.size()) SetError(kPeUnknownCommand, "");
      Run(target);
      break;
    }
    case 0x200B: {
      const uint8_t* src = DataAt(Op(1), Op(2));
      std::memcpy(PushRaw(Op(2)), src, Op(2));
      break;
    }
    case 0x200C: {
      uint8_t* dst = DataAt(Op(1), Op(2));
      std::memcpy(dst, PopRaw(Op(2)), Op(2));
      break;
    }
    case 0x200D:
      Push<uint32_t>(Op(1) | (static_cast<uint32_t>(Op(2)) << 16));
      break;
    case 0x200E:
      CmdConv(Op(1), Op(2));
      break;
    case 0x200F:
      CmdFun(Op(1), Op(2));
      break;
    case 0x2010:
      CmdComp(Op(1), Op(2));
      break;
    case 0x3011: {
      uint8_t* p = PushRaw(6);
      for (int i = 0; i < 3; ++i) {
        p[2 * i] = static_cast<uint8_t>(Op(i + 1));
        p[2 * i + 1] = static_cast<uint8_t>(Op(i + 1) >> 8);
      }
      break;
    }
    default:
      SetError(kPeUnknownCommand, "");
  }
}

void TProcLang::CallFunction(uint16_t number) {
  if (rom_ == nullptr || number >= rom_->size() || (*rom_)[number] == nullptr) {
    SetError(kPeNoFunction, "");
  }
  (*rom_)[number](*this);
}

// --- Stack and data.

uint8_t* TProcLang::DataAt(uint32_t offset, uint32_t size) {
  if (static_cast<uint64_t>(offset) + size > data_.size()) SetError(kPeBadData, "");
  return data_.data() + offset;
}

uint8_t* TProcLang::PushRaw(uint32_t size) {
  if (static_cast<uint64_t>(sp_) + size > stack_.size()) SetError(kPeStackOverflow, "");
  uint8_t* p = stack_.data() + sp_;
  sp_ += size;
  return p;
}

uint8_t* TProcLang::PopRaw(uint32_t size) {
  if (size > sp_) SetError(kPeStackOverflow, "");
  sp_ -= size;
  return stack_.data() + sp_;
}

uint8_t* TProcLang::PeekRaw(uint32_t size) {
  if (size > sp_) SetError(kPeStackOverflow, "");
  return stack_.data() + sp_ - size;
}

void TProcLang::PushStr(const std::string& text) {
  uint8_t* slot = PushRaw(256);
  size_t n = text.size() > 255 ? 255 : text.size();
  std::memset(slot, 0, 256);
  slot[0] = static_cast<uint8_t>(n);
  std::memcpy(slot + 1, text.data(), n);
}

std::string TProcLang::PopStr() {
  const uint8_t* slot = PopRaw(256);
  return std::string(reinterpret_cast<const char*>(slot + 1), slot[0]);
}

void TProcLang::PushReal(long double value) {
  EncodeReal48(reinterpret_cast<char*>(PushRaw(6)), static_cast<double>(value));
}

long double TProcLang::PopReal() { return DecodeReal48(reinterpret_cast<const char*>(PopRaw(6))); }

void TProcLang::PushExtended(long double value) { StoreExtended(PushRaw(10), value); }

long double TProcLang::PopExtended() { return LoadExtended(PopRaw(10)); }

TVarRef TProcLang::PopVar() {
  const uint8_t* p = PopRaw(3);
  return TVarRef{static_cast<uint16_t>(p[0] | (p[1] << 8)), p[2]};
}

std::string TProcLang::VarStr(uint16_t offset) {
  const uint8_t* slot = DataAt(offset, 1);
  DataAt(offset, 1u + slot[0]);
  return std::string(reinterpret_cast<const char*>(slot + 1), slot[0]);
}

void TProcLang::SetVarStr(uint16_t offset, const std::string& text) {
  size_t n = text.size() > 255 ? 255 : text.size();
  uint8_t* slot = DataAt(offset, static_cast<uint32_t>(n + 1));
  slot[0] = static_cast<uint8_t>(n);
  std::memcpy(slot + 1, text.data(), n);
}

// --- Objects.

uint32_t TProcLang::AddObject(TObject* object, bool owned) {
  uint16_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    if (objects_.size() >= 0xFFFF) {
      if (owned) FreeObject(object);
      SetError(kPeInit, "");
    }
    index = static_cast<uint16_t>(objects_.size());
    objects_.emplace_back();
  }
  ObjEntry& e = objects_[index];
  e.Object = object;
  e.Owned = owned;
  if (++e.Generation == 0) e.Generation = 1;
  return (static_cast<uint32_t>(e.Generation) << 16) | (index + 1u);
}

TObject* TProcLang::ObjectOf(uint32_t handle) {
  if (handle == 0) return nullptr;
  uint32_t index = (handle & 0xFFFF) - 1;
  if (index >= objects_.size() || objects_[index].Object == nullptr ||
      objects_[index].Generation != handle >> 16) {
    SetError(kPeBadParams, "");
  }
  return objects_[index].Object;
}

void TProcLang::FreeHandle(uint32_t handle) {
  if (handle == 0) return;
  uint32_t index = (handle & 0xFFFF) - 1;
  if (index >= objects_.size() || objects_[index].Object == nullptr ||
      objects_[index].Generation != handle >> 16) {
    return;
  }
  ObjEntry& e = objects_[index];
  TObject* object = e.Object;
  bool owned = e.Owned;
  e.Object = nullptr;
  freeSlots_.push_back(static_cast<uint16_t>(index));
  if (owned) FreeObject(object);
}

uint32_t TProcLang::Slot(int k) {
  uint32_t v;
  std::memcpy(&v, DataAt(4u * k, 4), 4);
  return v;
}

void TProcLang::SetSlot(int k, uint32_t handle) { std::memcpy(DataAt(4u * k, 4), &handle, 4); }
