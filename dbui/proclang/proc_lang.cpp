// The machine's life, its errors, stack and data access helpers and the
// object table. The run loop and the instructions are in proc_run.cpp.
#include "dbui/proclang/proc_lang.h"

#include <limits>

#include "dbui/proclang/debug_info.h"
#include "dbui/proclang/proc_objects.h"
#include "dbui/proclang/proc_values.h"

namespace {
// A request for 511 bytes gets 1024, while one for 512 is taken as it is.
constexpr uint16_t kMinStackSize = 512;
constexpr uint16_t kDefaultStackSize = 1024;
}  // namespace

// Codes with no case here, such as 5 or 224, give an empty string, so a caller showing the text
// must cope with none.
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

// `stackBase_` and `stackCap_` are read from `stack_`, so this relies on `stack_` being declared
// before them in the class.
TProcLang::TProcLang(uint16_t dataSize, uint16_t stackSize)
    : data_(dataSize, 0),
      stack_(stackSize < kMinStackSize ? kDefaultStackSize : stackSize, 0),
      stackBase_(stack_.data()),
      stackCap_(static_cast<uint32_t>(stack_.size())) {}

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

// Code and offset are stored before the throw so that they outlive the exception; `Run` starts
// nothing until the code is cleared. `ip_` must be current here, which is why the interpreter
// writes its local copy back before it fails.
void TProcLang::SetError(uint16_t code, const std::string& text) {
  errorCode_ = code;
  errorOffset_ = static_cast<uint16_t>(ip_);
  if (code >= kPeFirstStop && code <= kPeLastStop) throw EProcUserException();
  throw EProcException(code, errorOffset_, text);
}

void TProcLang::Fail(uint16_t code) {
  SetError(code, "");
  // SetError raises; an override that returned must still not let the
  // caller touch memory past the failed check.
  throw EProcException(code, errorOffset_, "");
}

void TProcLang::SetCode(std::vector<uint8_t> code) {
  // Rounds up to whole words: 5 bytes make 3 words, the last one padded with a zero byte.
  code_.assign((code.size() + 1) / 2, 0);
  if (!code.empty()) std::memcpy(code_.data(), code.data(), code.size());
  decoded_ = false;
  ip_ = 0;
}

bool TProcLang::AllocData(uint16_t size) {
  data_.assign(size, 0);
  // Decoded steps skip the data bounds check at run time, so steps checked against the old size
  // must not run on the new segment.
  decoded_ = false;
  return size != 0;
}

// The size stays the same, so the decoded steps remain valid.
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

// --- Stack and data.

void TProcLang::PushStr(const std::string& text) {
  // The slot takes 256 bytes whatever the text length, and zeroing it keeps old stack bytes out of
  // the tail. A text of 300 characters is stored with length byte 255.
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
  // The offset lies low byte first with the type on top: bytes 34 12 05 (hex) give Offset 0x1234
  // and Type 5.
  return TVarRef{static_cast<uint16_t>(p[0] | (p[1] << 8)), p[2]};
}

std::string TProcLang::VarStr(uint16_t offset) {
  // The length byte must be checked before it can be read, then the whole string: at offset 10
  // with length 5, bytes 10 to 15 must exist.
  const uint8_t* slot = DataAt(offset, 1);
  DataAt(offset, 1u + slot[0]);
  return std::string(reinterpret_cast<const char*>(slot + 1), slot[0]);
}

void TProcLang::SetVarStr(uint16_t offset, const std::string& text) {
  size_t n = text.size() > 255 ? 255 : text.size();
  // Only the length byte and the characters are checked and written; bytes after a shorter new
  // text keep their old content.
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
    // Index plus 1 must fit 16 bits, so 0xFFFE is the last usable index.
    if (objects_.size() >= 0xFFFF) {
      // Ownership has already passed to the machine, and the caller gets no handle to free it by.
      if (owned) FreeObject(object);
      SetError(kPeInit, "");
    }
    index = static_cast<uint16_t>(objects_.size());
    objects_.emplace_back();
  }
  ObjEntry& e = objects_[index];
  e.Object = object;
  e.Owned = owned;
  // Otherwise `ObjectIs` could return the cast cached for the slot's previous object.
  e.CastTag = nullptr;
  if (++e.Generation == 0) e.Generation = 1;
  return (static_cast<uint32_t>(e.Generation) << 16) | (index + 1u);
}

TProcLang::ObjEntry& TProcLang::EntryOf(uint32_t handle) {
  // A low half of 0 wraps to 0xFFFFFFFF and fails the range check below.
  uint32_t index = (handle & 0xFFFF) - 1;
  if (index >= objects_.size() || objects_[index].Object == nullptr ||
      objects_[index].Generation != handle >> 16) {
    SetError(kPeBadParams, "");
  }
  return objects_[index];
}

TObject* TProcLang::ObjectOf(uint32_t handle) {
  if (handle == 0) return nullptr;
  return EntryOf(handle).Object;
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
  // The entry is retired before the object is freed, so a destructor that comes back with this
  // handle finds it dead. The generation stays, for `AddObject` to count on from.
  e.Object = nullptr;
  freeSlots_.push_back(static_cast<uint16_t>(index));
  if (owned) FreeObject(object);
}

// The handle keeps its value, so variables holding it now reach the wrapped object.
void TProcLang::UnwrapObject(uint32_t handle) {
  if (handle == 0) return;
  ObjEntry& e = EntryOf(handle);
  auto* wrapper = dynamic_cast<TProcWrapper*>(e.Object);
  if (!e.Owned || wrapper == nullptr) return;
  // Must come before the wrapper is freed, since a wrapper that still owns the object would free
  // it too.
  TObject* wrapped = wrapper->TakeWrapped();
  if (wrapped == nullptr) return;
  e.Object = wrapped;
  e.CastTag = nullptr;
  FreeObject(wrapper);
}

// Slots are 4 bytes each from offset 0, so slot 63 covers bytes 252 to 255; a smaller data segment
// gives error 24.
uint32_t TProcLang::Slot(int k) {
  uint32_t v;
  std::memcpy(&v, DataAt(4u * k, 4), 4);
  return v;
}

void TProcLang::SetSlot(int k, uint32_t handle) { std::memcpy(DataAt(4u * k, 4), &handle, 4); }
