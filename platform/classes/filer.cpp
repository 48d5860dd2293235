/*
 * Stores component trees in a binary stream and rebuilds them, driven by the property information
 * of their classes. A component is an optional prefix, class name, name, a property list and a
 * child list; ReadData and WriteData handle the two lists and go back to ReadComponent and
 * WriteComponent for children. References are collected as names while reading and set once the
 * objects exist; names still unresolved move to a global list kept per thread. Loaded calls follow
 * the reader's own fix-ups. Objects freed midway are cleared from these lists, so loops over them
 * go by index and recheck entries.
 */
#include "platform/classes/filer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "core/containers/avl_tree.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/collection.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

using enum TValueType;

namespace {

// The streaming state of one thread: every list that holds objects while
// they are read (a freed object is forgotten in each, see
// ForgetStreamedObject), the global fix-ups and the lists of global loading
// (innermost last). Created when the thread first reads; gone at its end, so
// objects freed after that find nothing to forget.
struct StreamingState {
  std::vector<TFixupList*> fixupLists;
  std::vector<TLoadedList*> loadedLists;
  TFixupList globalFixups;
  std::vector<TLoadedList*> globalLoaded;
};
// A plain pointer, so it can be tested without creating the state. ForgetStreamedObject depends on
// that: it returns at once when this thread has no state.
thread_local StreamingState* tState = nullptr;

StreamingState& State() {
  struct Holder {
    ~Holder() {
      delete tState;
      tState = nullptr;
    }
  };
  // Constructed before the state it guards, so the state is deleted at thread exit. Resetting the
  // pointer there lets later calls of ForgetStreamedObject see that nothing is left.
  static thread_local Holder holder;
  if (tState == nullptr) {
    tState = new StreamingState;
    // The global list is registered like any reader's list, so an object freed while its reference
    // still waits there is cleared too.
    tState->fixupLists.push_back(&tState->globalFixups);
  }
  return *tState;
}
std::vector<TFixupList*>& FixupLists() { return State().fixupLists; }
std::vector<TLoadedList*>& LoadedLists() { return State().loadedLists; }
TFixupList& GlobalFixups() { return State().globalFixups; }
std::vector<TLoadedList*>& GlobalLoadedStack() { return State().globalLoaded; }

// Takes the list out of the registry without freeing it. This has to happen before the list is
// deleted, or ForgetStreamedObject would walk freed memory.
template <class L>
void Untrack(std::vector<L*>& lists, L* list) {
  std::erase(lists, list);
}

// Orders components by their address, for the Loaded calls.
class tLoadedAdapter : public tTreeDataAdapter {
  KALO_CLASS(tLoadedAdapter, tTreeDataAdapter)
 public:
  // Compares the addresses as integers, since relational operators on pointers to unrelated
  // objects give no order one can rely on.
  int CompareKey(const void* k1, const void* k2) override {
    auto a = reinterpret_cast<uintptr_t>(k1);
    auto b = reinterpret_cast<uintptr_t>(k2);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  const void* ExtractKey(const void* p) override { return p; }
};

// The kinds that ReadInteger accepts, and so the ones that may stand as a number before a
// collection item. vaInt64 is left out because ReadInteger rejects it.
bool IsIntValue(TValueType v) { return v == vaInt8 || v == vaInt16 || v == vaInt32; }

// Gives the position of the first name that matches under SameText, or -1. For enumerations the
// position is the ordinal value, for sets the bit number.
int IndexOfName(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameText(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

// Whether the reader can set the property from a stored value of its kind.
bool CanSet(const TPropInfo& prop) {
  switch (prop.PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64:
      return static_cast<bool>(prop.SetOrd);
    case tkFloat:
      return static_cast<bool>(prop.SetFloat);
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      return static_cast<bool>(prop.SetStr);
    case tkClass:
      return static_cast<bool>(prop.SetObject);
    case tkMethod:
      return static_cast<bool>(prop.SetMethod);
    default:
      return false;
  }
}

// Splits at the first dot: "Data1.Sub.Table" gives root "Data1" and name "Sub.Table", and "Table"
// gives an empty root. The root is written before the name because DoFixupReferences passes the
// same string as ident and name.
void SplitReference(const std::string& ident, std::string* rootName, std::string* name) {
  size_t dot = ident.find('.');
  if (dot == std::string::npos) {
    rootName->clear();
    *name = ident;
  } else {
    *rootName = ident.substr(0, dot);
    *name = ident.substr(dot + 1);
  }
}

// Last step of the chain begun by GetComponentValue: the writer is asked first, then the
// component, and this rule applies as the component's default.
void ComponentNameDefault(void*, TComEvent& event) {
  auto* d = static_cast<TEvent_Component_GetPersistentName*>(event.Data);
  d->Name = DefaultPersistentName(d->Component, d->Writer);
}

// The writer's question goes on to the referenced component.
void WriterNameDefault(void*, TComEvent& event) {
  auto* d = static_cast<TEvent_Component_GetPersistentName*>(event.Data);
  SendEventEx(d->Component, kEvGetPersistentName, d, ProcToEventHandler(&ComponentNameDefault));
}

}  // namespace

// Counts one level of nesting of the stream being read or written.
struct TNestingGuard {
  // Refers to the filer's own counter, so nested calls of different methods share one limit.
  int& depth;
  TNestingGuard(int& d, const std::function<void()>& tooDeep) : depth(d) {
    if (++depth > kMaxStreamNesting) {
      // A constructor that throws gets no destructor call, so the level has to be given back here
      // before tooDeep throws.
      --depth;
      tooDeep();
    }
  }
  ~TNestingGuard() { --depth; }
};

// Clears each reference to an object that is going away, on the current thread. A fix-up is also
// dropped when its root dies, since its name could no longer be looked up. Entries are set to null
// and not erased, because a loop may be standing in the same list.
void ForgetStreamedObject(TPersistent* Obj) {
  if (tState == nullptr) return;  // nothing read on this thread
  for (TFixupList* list : FixupLists()) {
    for (TPropFixup& f : *list) {
      if (f.Instance == Obj || f.InstanceRoot == Obj) f.Instance = nullptr;
    }
  }
  for (TLoadedList* list : LoadedLists()) {
    for (TComponent*& c : *list) {
      if (static_cast<TPersistent*>(c) == Obj) c = nullptr;
    }
  }
}

// Calls Loaded once for a component listed several times, at its last position. Walking backwards,
// [A, B, A] keeps the A at index 2, keeps B and clears index 0, so B is loaded before A.
void CallLoaded(TLoadedList& List) {
  Owned<tAVLTree> seen(new tAVLTree(ndtReference, new tLoadedAdapter));
  for (size_t i = List.size(); i-- > 0;) {
    TComponent* c = List[i];
    if (c == nullptr) continue;
    if (seen->KeyExists(c)) {
      List[i] = nullptr;
    } else {
      seen->Insert(c);
    }
  }
  // Loaded may free components (their entries turn nullptr) or read more.
  for (size_t i = 0; i < List.size(); ++i) {
    if (TComponent* c = List[i]) c->Loaded();
  }
}

// --- global loading and fix-ups ---

void BeginGlobalLoading() {
  // Readers started between here and EndGlobalLoading add their components to this list unless
  // they already have one, so their Loaded calls wait for NotifyGlobalLoading. Calls may nest; the
  // innermost list is used.
  auto* list = new TLoadedList;
  LoadedLists().push_back(list);
  GlobalLoadedStack().push_back(list);
}

// Runs the Loaded calls of the innermost global loading but keeps the list, which EndGlobalLoading
// removes. Without a global loading it does nothing.
void NotifyGlobalLoading() {
  if (!GlobalLoadedStack().empty()) CallLoaded(*GlobalLoadedStack().back());
}

// Drops the innermost list without calling Loaded, so NotifyGlobalLoading has to come first if
// those calls are wanted. An unmatched call does nothing.
void EndGlobalLoading() {
  auto& stack = GlobalLoadedStack();
  if (stack.empty()) return;
  TLoadedList* list = stack.back();
  stack.pop_back();
  Untrack(LoadedLists(), list);
  delete list;
}

// Tries the waiting references again: the event handlers get the first chance, then the named root
// is searched, or the instance's own root when no root name was stored. What stays unresolved is
// kept for a later call.
void GlobalFixupReferences() {
  TFixupList& list = GlobalFixups();
  if (list.empty()) return;
  TEventInfo* entry = ResolveReferenceEntry();
  // Handlers may read more (appending) or free instances (clearing them).
  for (size_t i = 0; i < list.size(); ++i) {
    // A copy, because handlers may append to the list and invalidate a reference into it. The list
    // entry itself is still consulted below, to see whether the instance was freed meanwhile.
    TPropFixup f = list[i];
    if (f.Instance == nullptr) continue;
    TEvent_ResolveReference data;
    data.RootName = f.RootName;
    data.Name = f.Name;
    data.Instance = f.Instance;
    data.InstanceRoot = f.InstanceRoot;
    data.PropInfo = f.PropInfo;
    SendEventDirectly(entry, &data);
    TComponent* ref = data.Result;
    if (ref == nullptr && list[i].Instance != nullptr) {
      TComponent* root = f.RootName.empty() ? f.InstanceRoot : FindGlobalComponent(f.RootName);
      if (root != nullptr) ref = FindNestedComponent(root, f.Name);
    }
    if (ref != nullptr && list[i].Instance != nullptr) {
      // The entry is retired before the setter runs, so a setter that throws does not leave the
      // reference to be applied a second time.
      list[i].Instance = nullptr;
      f.PropInfo->SetObject(f.Instance, ref);
    }
  }
  std::erase_if(list, [](const TPropFixup& f) { return f.Instance == nullptr; });
}

// Freed instances leave null entries until the next GlobalFixupReferences, so the live ones are
// counted instead of taking the list's size.
int GlobalFixupCount() {
  return static_cast<int>(std::count_if(GlobalFixups().begin(), GlobalFixups().end(),
                                        [](const TPropFixup& f) { return f.Instance != nullptr; }));
}

// --- TFiler ---

TFiler::TFiler(TStream* Stream, int BufSize) : stream_(Stream), buffer_(std::max(BufSize, 16)) {}

// --- TReader ---

TReader::TReader(TStream* Stream, int BufSize)
    : TFiler(Stream, BufSize), created_(std::make_unique<TLoadedList>()) {
  // Registered as a loaded list so that a created component freed by someone else turns into null
  // here, and FreeCreated does not free it twice.
  LoadedLists().push_back(created_.get());
}

TReader::~TReader() {
  // The buffer usually runs ahead of what was consumed. With 4096 bytes buffered and 100 used, the
  // stream is moved back by 3996, so the next user starts right after the data read here. A
  // failure is logged because a destructor must not throw.
  if (bufPos_ < bufEnd_) {
    LogFailureOf("Поток компонентов: позиция не возвращена",
                 [&] { stream_->Seek(bufPos_ - bufEnd_, soCurrent); });
  }
  EndReferences();
  Untrack(LoadedLists(), created_.get());
}

// Both positions are cleared before the read. If it throws, the buffer counts as empty and the
// destructor does not move the stream back by an outdated amount.
void TReader::FillBuffer() {
  bufPos_ = 0;
  bufEnd_ = 0;
  bufEnd_ = stream_->Read(buffer_.data(), static_cast<int32_t>(buffer_.size()));
}

// Copies in pieces, so a value may span several fills. It refills only when the buffer is used up,
// which leaves the last byte read in the buffer; the methods that step back with --bufPos_ depend
// on this.
void TReader::Read(void* Buf, int32_t Count) {
  char* out = static_cast<char*>(Buf);
  while (Count > 0) {
    if (bufPos_ == bufEnd_) {
      FillBuffer();
      // A stream that ends inside a value counts as a damaged format.
      if (bufEnd_ <= 0) FormatError();
    }
    int32_t n = std::min(Count, bufEnd_ - bufPos_);
    std::memcpy(out, buffer_.data() + bufPos_, n);
    bufPos_ += n;
    out += n;
    Count -= n;
  }
}

// Counts the bytes already buffered as well as those still in the stream, whose position is ahead
// of the reader's.
int64_t TReader::Remaining() {
  return (bufEnd_ - bufPos_) + std::max<int64_t>(0, stream_->Size() - stream_->Position());
}

// Checks a stored length against the data that is really left before anyone allocates for it.
// Dividing the limit avoids an overflow in the multiplication. With 10 bytes left and units of 2,
// a length of 5 passes and 6 is rejected.
int32_t TReader::CheckedLength(int64_t Length, int64_t UnitSize) {
  if (Length < 0 || Length > std::numeric_limits<int32_t>::max() / UnitSize ||
      Length * UnitSize > Remaining()) {
    FormatError();
  }
  return static_cast<int32_t>(Length);
}

// Always throws. The damaged mark tells ReadProperty that the position in the stream can no longer
// be relied on, so the error may not be passed over.
void TReader::FormatError() {
  damaged_ = true;
  throw EReadError(_SInvalidStreamFormat);
}

void TReader::ReadSignature() {
  char signature[4];
  Read(signature, 4);
  if (std::memcmp(signature, kFilerSignature, 4) != 0) FormatError();
}

// The prefix is optional, since WritePrefix writes nothing for zero flags. A byte without the mark
// is therefore put back as the start of the class name. AChildPos is -1 when no position is
// stored.
void TReader::ReadPrefix(TFilerFlags& Flags, int& AChildPos) {
  uint8_t b;
  Read(&b, 1);
  Flags = 0;
  AChildPos = -1;
  if ((b & 0xF0) != kPrefixMark) {
    --bufPos_;  // the length byte of the class name
    return;
  }
  Flags = b & 0x0F;
  // The low four bits can hold a flag this reader does not know. Its data could not be skipped, so
  // the stream is refused.
  if ((Flags & ~(ffInherited | ffChildPos | ffInline)) != 0) FormatError();
  if ((Flags & ffChildPos) != 0) AChildPos = ReadInteger();
}

TValueType TReader::ReadValue() {
  uint8_t b;
  Read(&b, 1);
  if (b > kLastValueType) FormatError();
  return static_cast<TValueType>(b);
}

// Looks at the kind without consuming it, so callers can choose a method that reads the kind byte
// itself.
TValueType TReader::NextValue() {
  TValueType v = ReadValue();
  --bufPos_;  // the byte just read is still in the buffer
  return v;
}

void TReader::CheckValue(TValueType Value) {
  if (ReadValue() != Value) FormatError();
}

void TReader::ReadListBegin() { CheckValue(vaList); }

void TReader::ReadListEnd() { CheckValue(vaNull); }

// True at the zero byte that closes a list. It is not consumed, so ReadListEnd has to follow. In a
// property list the same byte would be the length of an empty name, which is why a property name
// cannot be empty.
bool TReader::EndOfList() {
  // The next byte may open an object (a prefix byte), not only a value.
  uint8_t b;
  Read(&b, 1);
  --bufPos_;
  return b == 0;
}

// The writer stores the smallest kind that fits, so all three widths are accepted. The signed
// casts restore negative numbers: the byte 0xFF in vaInt8 becomes -1.
int32_t TReader::ReadInteger() {
  char b[4];
  switch (ReadValue()) {
    case vaInt8:
      Read(b, 1);
      return static_cast<int8_t>(b[0]);
    case vaInt16:
      Read(b, 2);
      return static_cast<int16_t>(DecodeFixed16(b));
    case vaInt32:
      Read(b, 4);
      return static_cast<int32_t>(DecodeFixed32(b));
    default:
      FormatError();
  }
}

// Falls back to ReadInteger for the narrower kinds, because WriteInteger uses vaInt64 only for
// values outside the 32-bit range.
int64_t TReader::ReadInt64() {
  if (NextValue() != vaInt64) return ReadInteger();
  ReadValue();
  char b[8];
  Read(b, 8);
  return static_cast<int64_t>(DecodeFixed64(b));
}

// Peeks first because integers are accepted too and ReadInt64 wants to read the kind byte itself.
double TReader::ReadFloat() {
  char b[10];
  switch (NextValue()) {
    case vaExtended:
      ReadValue();
      Read(b, 10);
      return DecodeExtended80(b);
    case vaSingle: {
      ReadValue();
      Read(b, 4);
      uint32_t bits = DecodeFixed32(b);
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    case vaCurrency:
      ReadValue();
      Read(b, 8);
      // Currency is stored as a whole number of ten-thousandths: 12345 gives 1.2345.
      return static_cast<double>(static_cast<int64_t>(DecodeFixed64(b))) / 10000.0;
    case vaDate:
      ReadValue();
      Read(b, 8);
      return DecodeDouble(b);
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      return static_cast<double>(ReadInt64());
    default:
      FormatError();
  }
}

// A string with one length byte and no kind byte, used for names and as the body of vaString and
// vaIdent. The length cannot exceed 255, so no check against the remaining data is made before
// allocating.
std::string TReader::ReadStr() {
  uint8_t length;
  Read(&length, 1);
  std::string s(length, '\0');
  if (length > 0) Read(s.data(), length);
  return s;
}

// An empty name is allowed, as components may have none. Anything else must be a valid identifier.
std::string TReader::ReadName() {
  std::string name = ReadStr();
  if (!name.empty() && !IsValidIdent(name)) FormatError();
  return name;
}

// Returns text in code page 1251 whatever kind is stored. Wide strings go to ReadWideString, which
// sends the other kinds back here; the two never loop, because each handles itself what the other
// hands over.
std::string TReader::ReadString() {
  if (NextValue() == vaWString) {
    std::string s;
    // The value has been consumed by now, so a failed conversion leaves the reader in step and is
    // thrown without the damaged mark.
    if (!os::TryUtf16ToCp1251(ReadWideString(), &s)) throw EReadError(_SWideStringNotAnsi);
    return s;
  }
  char b[4];
  switch (ReadValue()) {
    case vaString:
      return ReadStr();
    case vaLString: {
      Read(b, 4);
      std::string s(CheckedLength(DecodeFixed32(b), 1), '\0');
      Read(s.data(), static_cast<int32_t>(s.size()));
      return s;
    }
    case vaUTF8String: {
      Read(b, 4);
      std::string utf8(CheckedLength(DecodeFixed32(b), 1), '\0');
      Read(utf8.data(), static_cast<int32_t>(utf8.size()));
      std::string s;
      if (!os::TryUtf8ToCp1251(utf8, &s)) throw EReadError(_SWideStringNotAnsi);
      return s;
    }
    default:
      FormatError();
  }
}

// The stored count is in UTF-16 units, not bytes: six letters have the count 6 and take 12 bytes.
// Narrow kinds are read by ReadString and widened from code page 1251.
std::u16string TReader::ReadWideString() {
  if (NextValue() != vaWString) return os::Cp1251ToUtf16(ReadString());
  ReadValue();
  char b[4];
  Read(b, 4);
  int32_t count = CheckedLength(DecodeFixed32(b), 2);
  std::string bytes(static_cast<size_t>(count) * 2, '\0');
  Read(bytes.data(), count * 2);
  std::u16string units(count, u'\0');
  for (int32_t i = 0; i < count; ++i) units[i] = DecodeFixed16(bytes.data() + 2 * i);
  return units;
}

// UTF-8 is decoded straight to UTF-16 here. Going through ReadString would fail on characters that
// code page 1251 lacks.
std::u16string TReader::ReadUnicodeString() {
  if (NextValue() != vaUTF8String) return ReadWideString();
  ReadValue();
  char b[4];
  Read(b, 4);
  std::string utf8(CheckedLength(DecodeFixed32(b), 1), '\0');
  Read(utf8.data(), static_cast<int32_t>(utf8.size()));
  std::u16string units;
  if (!os::TryUtf8ToUtf16(utf8, &units)) throw EReadError(_SWideStringNotAnsi);
  return units;
}

// Undoes WriteIdent, which stores four words as bare kinds. They come back in one fixed spelling,
// so an enumeration value given as "TRUE" is read as "True".
std::string TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent:
      return ReadStr();
    case vaFalse:
      return "False";
    case vaTrue:
      return "True";
    case vaNil:
      return "nil";
    case vaNull:
      return "Null";
    default:
      FormatError();
  }
}

bool TReader::ReadBoolean() {
  TValueType v = ReadValue();
  if (v != vaTrue && v != vaFalse) FormatError();
  return v == vaTrue;
}

char TReader::ReadChar() {
  std::string s = ReadString();
  if (s.size() != 1) throw EReadError(Format(_SInvalidPropertyValue, propName_.c_str()));
  return s[0];
}

// Sets one bit for each name, by its position in Names: with names A, B, C, a stored A and C give
// 1 | 4 = 5.
uint64_t TReader::ReadSet(const std::vector<std::string>& Names) {
  CheckValue(vaSet);
  // The names are collected up to the closing empty string before they are checked. An unknown
  // name is then reported with the whole set consumed, and reading can go on with the next
  // property.
  std::vector<std::string> members;
  for (std::string s = ReadStr(); !s.empty(); s = ReadStr()) members.push_back(std::move(s));
  uint64_t bits = 0;
  for (const std::string& m : members) {
    int i = IndexOfName(Names, m);
    if (i < 0 || i >= 64) throw EReadError(Format(_SInvalidPropertyValue, propName_.c_str()));
    bits |= uint64_t{1} << i;
  }
  return bits;
}

std::string TReader::ReadBinary() {
  CheckValue(vaBinary);
  char b[4];
  Read(b, 4);
  std::string bytes(CheckedLength(DecodeFixed32(b), 1), '\0');
  Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// Passes over one value of any kind without knowing the property's type. Callers use it before
// throwing, so that the error can be ignored and reading resumed at the next name.
void TReader::SkipValue() {
  char b[16];
  auto skip = [&](int64_t count) {
    // The length is checked before skipping; the bytes then go through the small buffer in parts
    // of at most 16.
    int32_t n = CheckedLength(count, 1);
    while (n > 0) {
      int32_t part = std::min<int32_t>(n, sizeof b);
      Read(b, part);
      n -= part;
    }
  };
  TValueType v = ReadValue();
  switch (v) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      return;
    case vaList: {
      TNestingGuard nesting(depth_, [this] { FormatError(); });
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    }
    case vaInt8:
      return skip(1);
    case vaInt16:
      return skip(2);
    case vaInt32:
    case vaSingle:
      return skip(4);
    case vaExtended:
      return skip(10);
    case vaCurrency:
    case vaDate:
    case vaInt64:
      return skip(8);
    case vaString:
    case vaIdent:
      ReadStr();
      return;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
      Read(b, 4);
      return skip(DecodeFixed32(b));
    case vaWString:
      Read(b, 4);
      // Widened before doubling: a count of 2147483648 would wrap to 0 in 32 bits and pass as an
      // empty string, leaving the reader in the wrong place.
      return skip(int64_t{DecodeFixed32(b)} * 2);
    case vaSet:
      while (!ReadStr().empty()) {
      }
      return;
    case vaCollection: {
      TNestingGuard nesting(depth_, [this] { FormatError(); });
      while (!EndOfList()) {
        // An item may carry a number in front of its property list. It is optional, so its kind
        // has to be looked at first.
        if (IsIntValue(NextValue())) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      return;
    }
  }
}

// Asks whether an error may be passed over. OnError serves as the default handler of the event,
// and with nobody to set Handled the answer is no.
bool TReader::Error(const std::string& Message) {
  TEvent_Reader_Error data{Message, false};
  auto proc = [](void* self, TComEvent& event) {
    auto* reader = static_cast<TReader*>(self);
    auto* d = static_cast<TEvent_Reader_Error*>(event.Data);
    if (reader->OnError) reader->OnError(reader, d->Message, d->Handled);
  };
  SendEventEx(this, kEvReaderError, &data, ProcToEventHandler(this, proc));
  return data.Handled;
}

// The filter is asked before the class is looked up, so a refused class is never instantiated.
// Failures mark the stream as damaged, because the reader stands in the middle of a component that
// it cannot pass over.
TComponent* TReader::CreateComponent(const std::string& ClassName) {
  if (ClassAllowed && !ClassAllowed(ClassName)) {
    damaged_ = true;
    throw EReadError(Format(_SStreamClassNotAllowed, ClassName.c_str()));
  }
  TClass cls = FindClass(ClassName);
  if (!cls->InheritsFrom(TComponent::StaticClass())) {
    damaged_ = true;
    throw EReadError(Format(_SNotComponentClass, ClassName.c_str()));
  }
  auto* c = static_cast<TComponent*>(cls->CreateInstance());
  // Remembered until the read succeeds, so that FreeCreated can undo a failed one.
  created_->push_back(c);
  return c;
}

// Frees in reverse order of creation. Freeing one component may take others with it; their entries
// are then null. The size is checked again on each pass in case the list has become shorter.
void TReader::FreeCreated() {
  for (size_t i = created_->size(); i-- > 0;) {
    if (i >= created_->size()) continue;
    if (TComponent* c = (*created_)[i]) FreeObject(c);  // clears its entries
  }
  created_->clear();
}

// Reads a whole tree into Root, or into a new component when Root is null. Lists already set by
// BeginReferences or SetMasterReader are used as they are, and then their fix-ups and Loaded calls
// are left to whoever set them. Only lists made here are processed here.
TComponent* TReader::ReadRootComponent(TComponent* Root) {
  ReadSignature();
  bool ownFixups = fixups_ == nullptr;
  if (ownFixups) {
    ownFixups_ = std::make_unique<TFixupList>();
    FixupLists().push_back(ownFixups_.get());
    fixups_ = ownFixups_.get();
  }
  bool ownLoaded = false;
  if (loaded_ == nullptr) {
    if (!GlobalLoadedStack().empty()) {
      // During global loading the components join the shared list, so their Loaded calls wait
      // until everything in that loading has been read.
      loaded_ = GlobalLoadedStack().back();
    } else {
      ownLoaded_ = std::make_unique<TLoadedList>();
      LoadedLists().push_back(ownLoaded_.get());
      loaded_ = ownLoaded_.get();
      ownLoaded = true;
    }
  }
  TComponent* result = Root;
  try {
    TFilerFlags flags;
    int position;
    ReadPrefix(flags, position);
    std::string className = ReadStr();
    // The class name is used only to create a component; it is not compared with the class of a
    // Root passed in.
    if (result == nullptr) result = CreateComponent(className);
    std::string name = ReadName();
    result->SetComponentState(csLoading | csReading, true);
    result->SetName(name);
    root_ = result;
    lookupRoot_ = result;
    owner_ = result;
    loaded_->push_back(result);
    result->ReadState(this);
    result->SetComponentState(csReading, false);
    // References first, Loaded second, so that Loaded finds the references inside the tree already
    // set.
    if (ownFixups) DoFixupReferences();
    if (ownLoaded) CallLoaded(*loaded_);
  } catch (...) {
    // Must precede EndReferences, which empties the created list without freeing anything; the
    // components would be lost. A Root passed by the caller is not in that list and survives.
    FreeCreated();
    if (Root != nullptr) Root->SetComponentState(csReading, false);
    EndReferences();
    throw;
  }
  // From here on the components belong to the caller, so a later failure must not free them.
  created_->clear();
  if (ownFixups || ownLoaded) EndReferences();
  if (!ownFixups) return result;
  // Runs after this reader has let go of its lists. The new tree may supply names that earlier
  // streams were waiting for, and the reverse.
  GlobalFixupReferences();
  return result;
}

// Reads one component with all it contains. A null Component means create it, or for ffInherited
// find the existing one by name in the current owner. Expects the lists to be set up, as ReadData
// requires a fix-up list.
TComponent* TReader::ReadComponent(TComponent* Component) {
  TNestingGuard nesting(depth_, [this] { FormatError(); });
  try {
    TFilerFlags flags;
    int position;
    ReadPrefix(flags, position);
    std::string className = ReadStr();
    std::string name = ReadName();
    TComponent* result = Component;
    if (result == nullptr) {
      if ((flags & ffInherited) != 0) {
        // An inherited component was made by its ancestor, so the stream holds only changes to it.
        // Without the ancestor's object there is nothing to apply them to.
        result = owner_ != nullptr ? owner_->FindComponent(name) : nullptr;
        if (result == nullptr) {
          damaged_ = true;
          throw EReadError(Format(_SAncestorNotFound, name.c_str()));
        }
      } else {
        result = CreateComponent(className);
        result->SetComponentState(csLoading, true);
        if ((flags & ffInline) != 0) result->SetComponentState(csInline, true);
        result->SetName(name);
        if (owner_ != nullptr) owner_->InsertComponent(result);
        if (parent_ != nullptr) result->SetParentComponent(parent_);
      }
    }
    if ((flags & ffChildPos) != 0 && parent_ != nullptr) parent_->SetChildOrder(result, position);
    // The same component can be added more than once when several streams are applied to it;
    // CallLoaded removes the repeats.
    if (loaded_ != nullptr) loaded_->push_back(result);
    // An inline component is the root of the names inside it.
    struct RootGuard {
      TReader* r;
      TComponent* root;
      TComponent* lookup;
      ~RootGuard() {
        r->root_ = root;
        r->lookupRoot_ = lookup;
      }
    } rootGuard{this, root_, lookupRoot_};
    if ((flags & ffInline) != 0) {
      root_ = result;
      lookupRoot_ = result;
    }
    result->SetComponentState(csReading, true);
    result->ReadState(this);
    result->SetComponentState(csReading, false);
    return result;
  } catch (...) {
    // Inner calls only pass the exception on; the outermost one frees, so no component is deleted
    // while an outer call still works with it. The nesting guard lives outside the try block, so
    // the depth still includes this call.
    if (depth_ == 1) FreeCreated();
    throw;
  }
}

// Reads the body of a component: properties up to a zero byte, then children up to another.
// WriteData produces the same order.
void TReader::ReadData(TComponent* Instance) {
  Contract(fixups_ != nullptr, "Чтение компонента без списка ссылок");
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  struct OwnerGuard {
    TReader* r;
    TComponent* owner;
    TComponent* parent;
    ~OwnerGuard() {
      r->owner_ = owner;
      r->parent_ = parent;
    }
  } guard{this, owner_, parent_};
  // The properties have been read by now, so they can affect which parent and owner the children
  // get. The guard brings back the previous pair for this component's siblings.
  parent_ = Instance->GetChildParent();
  owner_ = Instance->GetChildOwner();
  // Without an owner of its own choice, children belong to the current root, which is the inline
  // component inside one.
  if (owner_ == nullptr) owner_ = root_;
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

// Opens lists that last over several ReadComponent calls, so that components read separately can
// refer to each other. The order is BeginReferences, the reads, FixupReferences, EndReferences.
void TReader::BeginReferences() {
  EndReferences();
  ownFixups_ = std::make_unique<TFixupList>();
  FixupLists().push_back(ownFixups_.get());
  fixups_ = ownFixups_.get();
  ownLoaded_ = std::make_unique<TLoadedList>();
  LoadedLists().push_back(ownLoaded_.get());
  loaded_ = ownLoaded_.get();
}

// Sets this reader's references, retries the global ones and only then calls Loaded, so that
// Loaded meets as many set references as possible.
void TReader::FixupReferences() {
  if (fixups_ != nullptr) DoFixupReferences();
  GlobalFixupReferences();
  if (loaded_ != nullptr) CallLoaded(*loaded_);
}

// Releases the lists this reader made and forgets created components without freeing them. A list
// borrowed from global loading is dropped too, since it can end before the reader does. Lists
// borrowed from a master stay until SetMasterReader(nullptr). Safe to repeat: the second call
// finds nothing to release.
void TReader::EndReferences() {
  if (ownFixups_ != nullptr) {
    Untrack(FixupLists(), ownFixups_.get());
    if (fixups_ == ownFixups_.get()) fixups_ = nullptr;
    ownFixups_.reset();
  }
  if (ownLoaded_ != nullptr) {
    Untrack(LoadedLists(), ownLoaded_.get());
    if (loaded_ == ownLoaded_.get()) loaded_ = nullptr;
    ownLoaded_.reset();
  }
  if (loaded_ != nullptr && std::find(GlobalLoadedStack().begin(), GlobalLoadedStack().end(),
                                      loaded_) != GlobalLoadedStack().end()) {
    loaded_ = nullptr;
  }
  created_->clear();
}

// Lets several readers collect into the master's lists, so references between their streams are
// settled together. Only the pointers are copied, so this reader must be detached before the
// master ends its references.
void TReader::SetMasterReader(TReader* Master) {
  if (Master == nullptr) {
    fixups_ = nullptr;
    loaded_ = nullptr;
    return;
  }
  Contract(fixups_ == nullptr && loaded_ == nullptr,
           "Читатель компонентов уже собирает ссылки или загруженные компоненты");
  fixups_ = Master->fixups_;
  loaded_ = Master->loaded_;
}

// Works after reading because a reference may name a component that comes later in the stream.
// Each name is looked up under the root recorded with it, then offered to OnFindComponentInstance,
// and otherwise handed to the global list.
void TReader::DoFixupReferences() {
  TFixupList& list = *fixups_;
  auto findInstance = [](void* self, TComEvent& event) {
    auto* reader = static_cast<TReader*>(self);
    auto* d = static_cast<TEvent_Reader_FindComponentInstance*>(event.Data);
    if (reader->OnFindComponentInstance)
      reader->OnFindComponentInstance(reader, d->Name, d->Instance);
  };
  for (size_t i = 0; i < list.size(); ++i) {
    TPropFixup f = list[i];
    if (f.Instance == nullptr) continue;
    TComponent* ref = FindNestedComponent(f.InstanceRoot, f.Name);
    if (ref == nullptr) {
      TEvent_Reader_FindComponentInstance data{f.Name, nullptr};
      SendEventEx(this, kEvReaderFindComponentInstance, &data,
                  ProcToEventHandler(this, findInstance));
      ref = data.Instance;
    }
    if (list[i].Instance == nullptr) continue;  // freed by a handler
    if (ref != nullptr) {
      f.PropInfo->SetObject(f.Instance, ref);
    } else {
      // A name not found here may begin with another root: "Data1.Table1" waits for a global
      // component "Data1" that contains "Table1".
      SplitReference(f.Name, &f.RootName, &f.Name);
      GlobalFixups().push_back(f);
    }
  }
  list.clear();
}

// Reads a name and its value. A dotted name such as "Font.Size" leads through the sub-objects:
// "Font" is fetched from the instance, then "Size" is set on it. Names that are not published
// properties are offered to DefineProperties.
void TReader::ReadProperty(TPersistent* Instance) {
  propName_ = ReadStr();
  try {
    TPersistent* obj = Instance;
    std::string name = propName_;
    for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.')) {
      const TPropInfo* p = GetPropInfo(obj->ClassType(), name.substr(0, dot));
      TObject* sub = p != nullptr && p->PropType->Kind == tkClass && p->GetObject
                         ? p->GetObject(obj)
                         : nullptr;
      obj = As<TPersistent>(sub);
      if (obj == nullptr) {
        // The value is consumed before throwing, so that a handled error leaves the reader at the
        // next property name.
        SkipValue();
        throw EReadError(Format(_SUnknownProperty, propName_.c_str()));
      }
      name.erase(0, dot + 1);
    }
    if (const TPropInfo* prop = GetPropInfo(obj->ClassType(), name)) {
      ReadPropValue(obj, *prop);
      return;
    }
    definedName_ = name;
    propHandled_ = false;
    // The object answers by calling DefineProperty or DefineBinaryProperty on this reader for each
    // name it knows; the one equal to definedName_ reads the value and sets propHandled_.
    obj->DefineProperties(this);
    if (!propHandled_) {
      SkipValue();
      throw EReadError(Format(_SUnknownProperty, propName_.c_str()));
    }
  } catch (const Exception& e) {
    // Only a failure that left the stream in step can be passed over.
    if (damaged_ || !Error(e.Message())) throw;
  }
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo& Prop) {
  const TTypeInfo* type = Prop.PropType;
  // A collection needs no setter, because it is filled in place. Every other value of a property
  // that cannot be set is skipped and reported.
  if (!CanSet(Prop) && !(type->Kind == tkClass && NextValue() == vaCollection)) {
    SkipValue();
    throw EReadError(Format(_SReadOnlyProperty, propName_.c_str()));
  }
  switch (type->Kind) {
    case tkInteger:
    case tkWChar:
      // A named constant is translated through the type's table; a type without one goes on to
      // ReadInteger, which rejects an identifier.
      if (NextValue() == vaIdent && type->IntIdents != nullptr) {
        std::string ident = ReadIdent();
        for (const auto& [name, value] : *type->IntIdents)
          if (SameText(name, ident)) {
            Prop.SetOrd(Instance, value);
            return;
          }
        throw EReadError(Format(_SInvalidPropertyValue, propName_.c_str()));
      }
      Prop.SetOrd(Instance, ReadInteger());
      return;
    case tkChar:
      // Printable characters are stored as one-character strings, the others as numbers. The cast
      // keeps the upper half positive: the byte 0xC0 becomes 192, not -64.
      Prop.SetOrd(Instance,
                  NextValue() == vaString ? static_cast<uint8_t>(ReadChar()) : ReadInteger());
      return;
    case tkInt64:
      Prop.SetOrd(Instance, ReadInt64());
      return;
    case tkEnumeration: {
      int value = IndexOfName(type->EnumNames, ReadIdent());
      if (value < 0) throw EReadError(Format(_SInvalidPropertyValue, propName_.c_str()));
      Prop.SetOrd(Instance, value);
      return;
    }
    case tkSet:
      Prop.SetOrd(Instance, static_cast<int64_t>(ReadSet(type->EnumNames)));
      return;
    case tkFloat:
      Prop.SetFloat(Instance, ReadFloat());
      return;
    case tkString:
    case tkLString:
    case tkWString:
      Prop.SetStr(Instance, ReadString());
      return;
    case tkUString: {
      std::u16string text = ReadUnicodeString();
      std::string bytes;
      // The property holds bytes in its own code page, so the text is converted to that page. A
      // character missing there is an invalid value, not damage to the stream.
      bool ok = type->CodePage == 866 ? os::TryUtf16ToCp866(text, &bytes)
                                      : os::TryUtf16ToCp1251(text, &bytes);
      if (!ok) throw EReadError(Format(_SInvalidPropertyValue, propName_.c_str()));
      Prop.SetStr(Instance, bytes);
      return;
    }
    case tkClass:
      ReadObjectReference(Instance, Prop);
      return;
    case tkMethod:
      ReadMethodValue(Instance, Prop);
      return;
    default:
      SkipValue();
      throw EReadError(Format(_SInvalidPropertyValue, propName_.c_str()));
  }
}

// Handles the three forms of an object value: a collection is filled at once, nil is set at once,
// and a name is only noted as a fix-up.
void TReader::ReadObjectReference(TPersistent* Instance, const TPropInfo& Prop) {
  TValueType next = NextValue();
  if (next == vaCollection) {
    auto* collection = Prop.GetObject ? As<TCollection>(Prop.GetObject(Instance)) : nullptr;
    if (collection == nullptr) {
      SkipValue();
      throw EReadError(Format(_SInvalidPropertyValue, propName_.c_str()));
    }
    ReadValue();
    ReadCollection(collection);
    return;
  }
  if (next == vaNil) {
    ReadValue();
    Prop.SetObject(Instance, nullptr);
    return;
  }
  std::string name = ReadIdent();
  TClass cls = Prop.PropType->ClassType;
  if (cls == nullptr || !cls->InheritsFrom(TComponent::StaticClass())) {
    throw EReadError(Format(_SInvalidPropertyValue, propName_.c_str()));
  }
  // Records the current root, so a name inside an inline component is looked up there first. The
  // address of Prop is kept, so the property information has to outlive the list.
  fixups_->push_back(TPropFixup{Instance, root_, &Prop, std::string(), name});
}

void TReader::ReadMethodValue(TPersistent* Instance, const TPropInfo& Prop) {
  if (NextValue() == vaNil) {
    ReadValue();
    Prop.SetMethod(Instance, TMethod{});
    return;
  }
  std::string name = ReadIdent();
  // Methods are looked up immediately, unlike components, because they belong to the class of the
  // lookup root, which exists already. The signature takes part in the lookup.
  TMethod method = MethodAddress(lookupRoot_, name, Prop.Signature);
  if (!method) throw EMethodNotFound(Format(_SMethodNotFound, name.c_str()));
  Prop.SetMethod(Instance, method);
}

// Expects the vaCollection byte to be consumed already. Each item is an optional number and a list
// of properties.
void TReader::ReadCollection(TCollection* Collection) {
  TNestingGuard nesting(depth_, [this] { FormatError(); });
  Collection->BeginUpdate();
  struct UpdateGuard {
    TCollection* c;
    ~UpdateGuard() {
      // EndUpdate has to match BeginUpdate even when reading fails. Its own failure is logged,
      // since an exception leaving a destructor during unwinding would end the program.
      LogFailureOf("Коллекция: обновление не завершено", [&] { c->EndUpdate(); });
    }
  } guard{Collection};
  if (!EndOfList()) Collection->Clear();
  while (!EndOfList()) {
    // The number is read to stay in step and then dropped; items are placed in stream order by
    // Add.
    if (IsIntValue(NextValue())) ReadInteger();
    TCollectionItem* item = Collection->Add();
    ReadListBegin();
    while (!EndOfList()) ReadProperty(item);
    ReadListEnd();
  }
  ReadListEnd();
}

// Called back from DefineProperties for each name the object knows. Only the first match that has
// a read procedure runs, and it must consume exactly one value, or the next name would be read
// from the wrong place.
void TReader::DefineProperty(const std::string& Name, TReaderProc ReadProc, TWriterProc, bool) {
  if (propHandled_ || !ReadProc || !SameText(Name, definedName_)) return;
  propHandled_ = true;
  ReadProc(this);
}

void TReader::DefineBinaryProperty(const std::string& Name, TStreamProc ReadProc, TStreamProc,
                                   bool) {
  if (propHandled_ || !ReadProc || !SameText(Name, definedName_)) return;
  propHandled_ = true;
  // The block is copied out first, so a procedure that reads less than all of it does not put the
  // reader out of step.
  std::string bytes = ReadBinary();
  auto data = MakeOwned<TMemoryStream>();
  data->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  data->SetPosition(0);
  ReadProc(data.get());
}

// --- TWriter ---

TWriter::TWriter(TStream* Stream, int BufSize) : TFiler(Stream, BufSize) {}

TWriter::~TWriter() {
  // Only the last resort: a failure here is logged and the caller never hears of it. Code that has
  // to know must flush before, as WriteDescendent does.
  LogFailureOf("Поток компонентов: буфер не записан", [&] { FlushBuffer(); });
}

void TWriter::FlushBuffer() {
  if (bufPos_ == 0) return;
  int32_t count = bufPos_;
  // Reset before writing, so that if the stream throws, the destructor does not send the same
  // bytes again.
  bufPos_ = 0;
  stream_->WriteBuffer(buffer_.data(), count);
}

void TWriter::Write(const void* Buf, int32_t Count) {
  const char* in = static_cast<const char*>(Buf);
  while (Count > 0) {
    if (bufPos_ == static_cast<int32_t>(buffer_.size())) FlushBuffer();
    int32_t n = std::min(Count, static_cast<int32_t>(buffer_.size()) - bufPos_);
    std::memcpy(buffer_.data() + bufPos_, in, n);
    bufPos_ += n;
    in += n;
    Count -= n;
  }
}

// Keeps the writer's position in the tree while a nested object is written, and marks the
// component, if one is given, as being written. The destructor undoes both on every way out.
TWriter::SavedState::SavedState(TWriter* writer, TComponent* writing)
    : w(writer),
      path(writer->propPath_),
      ancestor(writer->ancestor_),
      root(writer->root_),
      lookupRoot(writer->lookupRoot_),
      component(writing) {
  if (writing != nullptr) writing->SetComponentState(csWriting, true);
}

TWriter::SavedState::~SavedState() {
  if (component != nullptr) component->SetComponentState(csWriting, false);
  w->propPath_ = path;
  w->ancestor_ = ancestor;
  w->root_ = root;
  w->lookupRoot_ = lookupRoot;
}

void TWriter::WriteSignature() { Write(kFilerSignature, 4); }

void TWriter::WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }

// Writes Root as differences from Ancestor, or in full when Ancestor is null. The flush at the end
// makes a write error reach the caller as an exception.
void TWriter::WriteDescendent(TComponent* Root, TComponent* Ancestor) {
  rootAncestor_ = Ancestor;
  ancestor_ = Ancestor;
  root_ = Root;
  lookupRoot_ = Root;
  WriteSignature();
  WriteComponent(Root);
  FlushBuffer();
}

bool TWriter::WriteLoadedContent() { return !get_Attr(kAttrWriteLoadedContent).IsNull(); }

void TWriter::WriteComponent(TComponent* Component) {
  // The root itself is always written: a stream without it is no stream.
  if (Component != root_ && Component->ContentLoaded() && !WriteLoadedContent()) return;
  TNestingGuard nesting(depth_, [] { throw EWriteError(_SInvalidStreamFormat); });
  TComponent* ancestor = nullptr;
  if (rootAncestor_ != nullptr) {
    ancestor = Component == root_ ? rootAncestor_ : rootAncestor_->FindComponent(Component->Name());
    // A component of the same name but another class is no ancestor. It is written as a new
    // component, because its properties cannot be compared.
    if (ancestor != nullptr && ancestor->ClassType() != Component->ClassType()) ancestor = nullptr;
  }
  SavedState saved(this, Component);
  TFilerFlags flags = 0;
  if (ancestor != nullptr) flags |= ffInherited;
  if ((Component->ComponentState() & csInline) != 0) flags |= ffInline;
  // The writer sets no child position, so the 0 passed here is never stored.
  WritePrefix(flags, 0);
  WriteStr(Component->ClassName());
  WriteStr(Component->Name());
  // Changed only after SavedState has copied the old values; the guard puts them back for the next
  // sibling.
  ancestor_ = ancestor;
  if ((flags & ffInline) != 0) {
    root_ = Component;
    lookupRoot_ = Component;
  }
  Component->WriteState(this);
}

// Two lists in a row, each closed by its own zero byte even when empty. ReadData counts on both.
void TWriter::WriteData(TComponent* Instance) {
  WriteProperties(Instance);
  WriteListEnd();
  TComponent* root = root_;
  Instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, root);
  WriteListEnd();
}

void TWriter::WritePrefix(TFilerFlags Flags, int AChildPos) {
  if (Flags == 0) return;
  uint8_t b = kPrefixMark | Flags;
  Write(&b, 1);
  if ((Flags & ffChildPos) != 0) WriteInteger(AChildPos);
}

namespace {
// The stream's name of an integer value, nil when its type names none.
const std::string* IntIdentOf(const TTypeInfo& type, int64_t value) {
  if (type.IntIdents == nullptr) return nullptr;
  for (const auto& [name, v] : *type.IntIdents)
    if (v == value) return &name;
  return nullptr;
}
}  // namespace

// Published properties come first, then the ones the object defines itself. The reader accepts
// them in any order, as it finds each by name.
void TWriter::WriteProperties(TPersistent* Instance) {
  for (const TPropInfo* p : GetPropList(Instance->ClassType())) WriteProperty(Instance, *p);
  Instance->DefineProperties(this);
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& Prop) {
  if (!Prop.IsStored(Instance)) return;
  // The ancestor's value when it is an object of the same class.
  TPersistent* ancestor =
      ancestor_ != nullptr && ancestor_->ClassType() == Instance->ClassType() ? ancestor_ : nullptr;
  const TTypeInfo* type = Prop.PropType;
  switch (type->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64: {
      if (!Prop.GetOrd || !Prop.SetOrd) return;
      int64_t value = Prop.GetOrd(Instance);
      // With an ancestor the comparison is with its value, not the default. If the default is 0,
      // the ancestor has 5 and the value is 0, then 0 must be written, or the reader would leave
      // the inherited 5.
      if (ancestor != nullptr ? value == Prop.GetOrd(ancestor) : value == Prop.Default) return;
      WritePropName(Prop.Name);
      if (type->Kind == tkEnumeration) {
        if (type == TypeInfoOf<bool>()) {
          WriteBoolean(value != 0);
        } else if (value >= 0 && value < static_cast<int64_t>(type->EnumNames.size())) {
          WriteIdent(type->EnumNames[value]);
        } else {
          WriteInteger(value);
        }
      } else if (type->Kind == tkInteger && IntIdentOf(*type, value) != nullptr) {
        WriteIdent(*IntIdentOf(*type, value));
      } else if (type->Kind == tkSet) {
        WriteValue(vaSet);
        // Stores the names of the set bits and ends with an empty one: the value 5 gives the names
        // at positions 0 and 2.
        for (size_t i = 0; i < type->EnumNames.size() && i < 64; ++i) {
          if ((static_cast<uint64_t>(value) >> i) & 1) WriteStr(type->EnumNames[i]);
        }
        WriteStr(std::string());
      } else if (type->Kind == tkChar && value >= 32 && value < 256) {
        WriteChar(static_cast<char>(value));
      } else {
        WriteInteger(value);
      }
      return;
    }
    case tkFloat: {
      // A property lacking a getter or a setter is not stored, since the reader could not set it
      // again.
      if (!Prop.GetFloat || !Prop.SetFloat) return;
      double value = Prop.GetFloat(Instance);
      if (ancestor != nullptr ? value == Prop.GetFloat(ancestor) : value == 0) return;
      WritePropName(Prop.Name);
      WriteFloat(value);
      return;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: {
      if (!Prop.GetStr || !Prop.SetStr) return;
      std::string value = Prop.GetStr(Instance);
      if (ancestor != nullptr ? value == Prop.GetStr(ancestor) : value.empty()) return;
      WritePropName(Prop.Name);
      if (type->Kind == tkWString)
        WriteUnicodeString(value);
      else if (type->Kind == tkUString)
        WriteUnicodeText(type->CodePage == 866 ? os::Cp866ToUtf16(value)
                                               : os::Cp1251ToUtf16(value));
      else
        WriteString(value);
      return;
    }
    case tkMethod: {
      if (!Prop.GetMethod || !Prop.SetMethod) return;
      // Only methods bound to the given root have a name in the stream. Others count as empty, as
      // does an unassigned one.
      auto nameOf = [](const TMethod& m, TComponent* root) {
        return m && root != nullptr && m.Data == static_cast<TObject*>(root)
                   ? MethodName(root->ClassType(), m)
                   : std::string();
      };
      std::string name = nameOf(Prop.GetMethod(Instance), lookupRoot_);
      std::string ancestorName =
          ancestor != nullptr ? nameOf(Prop.GetMethod(ancestor), rootAncestor_) : std::string();
      if (name == ancestorName) return;
      WritePropName(Prop.Name);
      // Reached only when the ancestor has a method and this object does not; nil makes the reader
      // remove the inherited one.
      if (name.empty()) {
        WriteValue(vaNil);
      } else {
        WriteIdent(name);
      }
      return;
    }
    case tkClass:
      WriteObjectProperty(Instance, Prop);
      return;
    default:
      return;
  }
}

// The declared class decides first: component types are stored as references by name, while
// collections and other persistent objects are stored with their contents.
void TWriter::WriteObjectProperty(TPersistent* Instance, const TPropInfo& Prop) {
  if (!Prop.GetObject) return;
  TPersistent* ancestor =
      ancestor_ != nullptr && ancestor_->ClassType() == Instance->ClassType() ? ancestor_ : nullptr;
  TObject* value = Prop.GetObject(Instance);
  TObject* ancestorValue = ancestor != nullptr ? Prop.GetObject(ancestor) : nullptr;
  TClass cls = Prop.PropType->ClassType;
  if (cls != nullptr && cls->InheritsFrom(TComponent::StaticClass())) {
    if (!Prop.SetObject) return;
    auto* component = As<TComponent>(value);
    auto* ancestorComponent = As<TComponent>(ancestorValue);
    if (component == nullptr) {
      if (ancestorComponent == nullptr) return;
      WritePropName(Prop.Name);
      WriteValue(vaNil);
      return;
    }
    // Root and ancestor hold different objects, so they are compared by name. Equal names mean the
    // reference is inherited and need not be stored.
    if (ancestorComponent != nullptr && SameText(ancestorComponent->Name(), component->Name())) {
      return;
    }
    std::string name = GetComponentValue(component);
    if (name.empty()) return;
    WritePropName(Prop.Name);
    WriteIdent(name);
    return;
  }
  if (auto* collection = As<TCollection>(value)) {
    auto* ancestorCollection = As<TCollection>(ancestorValue);
    if (collection->Count() == 0 &&
        (ancestorCollection == nullptr || ancestorCollection->Count() == 0)) {
      return;
    }
    WritePropName(Prop.Name);
    WriteCollection(collection);
    return;
  }
  if (auto* sub = As<TPersistent>(value)) {
    TNestingGuard nesting(depth_, [] { throw EWriteError(_SInvalidStreamFormat); });
    SavedState saved(this);
    // A sub-object has no list of its own; its properties appear in the owner's list under dotted
    // names. "Font." is put before "Size", and ReadProperty follows that path back.
    propPath_ += Prop.Name + ".";
    auto* ancestorSub = As<TPersistent>(ancestorValue);
    ancestor_ = ancestorSub != nullptr && ancestorSub->ClassType() == sub->ClassType() ? ancestorSub
                                                                                       : nullptr;
    WriteProperties(sub);
  }
}

void TWriter::WriteCollection(TCollection* Value) {
  TNestingGuard nesting(depth_, [] { throw EWriteError(_SInvalidStreamFormat); });
  SavedState saved(this);
  // Inside an item names start afresh, relative to the item. With the path "Grid." kept, the
  // reader would look for "Grid" in the item. Items are compared with defaults, not with an
  // ancestor's items.
  propPath_.clear();
  ancestor_ = nullptr;
  WriteValue(vaCollection);
  for (int i = 0; i < Value->Count(); ++i) {
    WriteListBegin();
    WriteProperties(Value->Items(i));
    WriteListEnd();
  }
  WriteListEnd();
}

// Asks for the name under which a component can be found again when read. An empty answer makes
// WriteObjectProperty leave the property out.
std::string TWriter::GetComponentValue(TComponent* Component) {
  TEvent_Component_GetPersistentName data{Component, this, std::string()};
  SendEventEx(this, kEvWriterGetPersistentName, &data, ProcToEventHandler(&WriterNameDefault));
  return data.Name;
}

// Names a component as seen from the lookup root. Owned by the root, it is "Edit1"; inside a frame
// of that root, "Frame1.Edit1"; in another tree, "Data1.Table1". The root itself is "Owner", and a
// named component without a usable owner gets ".Owner" after its name.
std::string DefaultPersistentName(TComponent* Component, TWriter* Writer) {
  TComponent* root = Writer->LookupRoot();
  TComponent* owner = Component->Owner();
  if (owner != nullptr && owner == root) return Component->Name();
  if (Component == root) return "Owner";
  if (owner != nullptr && !owner->Name().empty() && !Component->Name().empty()) {
    bool rootAbove = false;
    for (TComponent* o = owner->Owner(); o != nullptr && !rootAbove; o = o->Owner()) {
      rootAbove = o == root;
    }
    // When the owner lies below the root, its own name is asked for in the same way, so deeper
    // nesting yields the whole path. Otherwise the owner's plain name serves as the root name.
    std::string ownerName = rootAbove ? Writer->GetComponentValue(owner) : owner->Name();
    return ownerName + "." + Component->Name();
  }
  if (!Component->Name().empty()) return Component->Name() + ".Owner";
  return std::string();
}

void TWriter::WriteValue(TValueType Value) {
  auto b = static_cast<uint8_t>(Value);
  Write(&b, 1);
}

void TWriter::WriteListBegin() { WriteValue(vaList); }

void TWriter::WriteListEnd() { WriteValue(vaNull); }

// Uses the narrowest signed kind: 100 takes one byte, 200 is above 127 and takes two, 40000 is
// above 32767 and takes four.
void TWriter::WriteInteger(int64_t Value) {
  char b[8];
  if (Value >= INT8_MIN && Value <= INT8_MAX) {
    WriteValue(vaInt8);
    b[0] = static_cast<char>(Value);
    Write(b, 1);
  } else if (Value >= INT16_MIN && Value <= INT16_MAX) {
    WriteValue(vaInt16);
    EncodeFixed16(b, static_cast<uint16_t>(Value));
    Write(b, 2);
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    WriteValue(vaInt32);
    EncodeFixed32(b, static_cast<uint32_t>(Value));
    Write(b, 4);
  } else {
    WriteValue(vaInt64);
    EncodeFixed64(b, static_cast<uint64_t>(Value));
    Write(b, 8);
  }
}

void TWriter::WriteFloat(long double Value) {
  char b[10];
  EncodeLongDouble80(b, Value);
  WriteValue(vaExtended);
  Write(b, 10);
}

void TWriter::WriteSingle(float Value) {
  uint32_t bits;
  std::memcpy(&bits, &Value, 4);
  char b[4];
  EncodeFixed32(b, bits);
  WriteValue(vaSingle);
  Write(b, 4);
}

// Amount is already in ten-thousandths, so 1.5 is passed as 15000.
void TWriter::WriteCurrency(int64_t Amount) {
  char b[8];
  EncodeFixed64(b, static_cast<uint64_t>(Amount));
  WriteValue(vaCurrency);
  Write(b, 8);
}

void TWriter::WriteDate(double Value) {
  char b[8];
  EncodeDouble(b, Value);
  WriteValue(vaDate);
  Write(b, 8);
}

void TWriter::WriteStr(const std::string& Value) {
  // The length has one byte. Property names include their path here, so deeply nested sub-objects
  // also count towards the 255.
  if (Value.size() > 255) {
    throw EWriteError(Format("Имя длиннее 255 символов: %s", Value.substr(0, 64).c_str()));
  }
  auto length = static_cast<uint8_t>(Value.size());
  Write(&length, 1);
  Write(Value.data(), length);
}

void TWriter::WriteString(const std::string& Value) {
  // 255 bytes still fit the short form; from 256 on, the length takes four bytes.
  if (Value.size() <= 255) {
    WriteValue(vaString);
    WriteStr(Value);
    return;
  }
  if (Value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw EWriteError(_SWriteError);
  }
  char b[4];
  EncodeFixed32(b, static_cast<uint32_t>(Value.size()));
  WriteValue(vaLString);
  Write(b, 4);
  Write(Value.data(), static_cast<int32_t>(Value.size()));
}

void TWriter::WriteWideString(const std::u16string& Value) {
  if (Value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) {
    throw EWriteError(_SWriteError);
  }
  std::string bytes;
  PutFixed32(&bytes, static_cast<uint32_t>(Value.size()));
  for (char16_t unit : Value) PutFixed16(&bytes, unit);
  WriteValue(vaWString);
  Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TWriter::WriteUnicodeString(const std::string& Value) {
  WriteUtf8OrUtf16(os::Cp1251ToUtf8(Value), os::Cp1251ToUtf16(Value));
}

void TWriter::WriteUnicodeText(const std::u16string& Value) {
  // ASCII characters have the same byte in the code pages used here, so the plain string form
  // holds them without loss at one byte each.
  if (std::all_of(Value.begin(), Value.end(), [](char16_t c) { return c < 0x80; })) {
    return WriteString(std::string(Value.begin(), Value.end()));
  }
  WriteUtf8OrUtf16(os::Utf16ToUtf8(Value), Value);
}

void TWriter::WriteUtf8OrUtf16(const std::string& utf8, const std::u16string& utf16) {
  // UTF-16 on a tie (Cyrillic text takes two bytes a letter either way).
  if (utf8.size() >= utf16.size() * 2) return WriteWideString(utf16);
  if (utf8.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EWriteError(_SWriteError);
  std::string bytes;
  PutFixed32(&bytes, static_cast<uint32_t>(utf8.size()));
  bytes += utf8;
  WriteValue(vaUTF8String);
  Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TWriter::WriteIdent(const std::string& Ident) {
  // These four words have kinds of their own and take a single byte; ReadIdent turns them back
  // into words.
  if (SameText(Ident, "False")) {
    WriteValue(vaFalse);
  } else if (SameText(Ident, "True")) {
    WriteValue(vaTrue);
  } else if (SameText(Ident, "nil")) {
    WriteValue(vaNil);
  } else if (SameText(Ident, "Null")) {
    WriteValue(vaNull);
  } else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }

void TWriter::WriteChar(char Value) {
  WriteValue(vaString);
  WriteStr(std::string(1, Value));
}

void TWriter::WriteBinary(const std::string& Bytes) {
  if (Bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw EWriteError(_SWriteError);
  }
  char b[4];
  EncodeFixed32(b, static_cast<uint32_t>(Bytes.size()));
  WriteValue(vaBinary);
  Write(b, 4);
  Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

void TWriter::WritePropName(const std::string& Name) { WriteStr(propPath_ + Name); }

// Where the reader looks for one name, the writer stores every defined property that has data.
// WriteProc must write exactly one value after the name.
void TWriter::DefineProperty(const std::string& Name, TReaderProc, TWriterProc WriteProc,
                             bool HasData) {
  if (!HasData || !WriteProc) return;
  WritePropName(Name);
  WriteProc(this);
}

void TWriter::DefineBinaryProperty(const std::string& Name, TStreamProc, TStreamProc WriteProc,
                                   bool HasData) {
  if (!HasData || !WriteProc) return;
  auto data = MakeOwned<TMemoryStream>();
  // The data is gathered in memory first because its length precedes it in the stream. If
  // WriteProc throws, nothing of this property has been written yet.
  WriteProc(data.get());
  WritePropName(Name);
  // An empty stream may have no memory block, and a string must not be built from a null pointer
  // even with length 0.
  WriteBinary(std::string(data->Memory() == nullptr ? "" : data->Memory(),
                          static_cast<size_t>(data->Size())));
}

void WriteComponentToStream(TStream* Stream, TComponent* Instance) {
  auto writer = MakeOwned<TWriter>(Stream);
  writer->WriteRootComponent(Instance);
}

// Fills Instance, or creates the component when it is null and hands it to the caller. Destroying
// the reader moves the stream back to just behind the component, so several can be read in a row.
TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Instance) {
  auto reader = MakeOwned<TReader>(Stream);
  return reader->ReadRootComponent(Instance);
}
