/*
 * Reads and writes trees of components as a binary stream: a signature, then a body, packed or
 * plain, that lists one record per component. The writer walks the tree from its root, numbers
 * each component it takes in and then writes the records, so a link between components is just a
 * number. The reader creates the components with their plain properties first and resolves events,
 * object properties and children in three later passes, because a link may point to a later
 * record. Each record starts with a table of offsets through which the passes find their sections.
 * When a read fails, the components it made are freed, but not a root given by the caller.
 */
#include "lib/components/filer.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "lib/components/class_registry.h"
#include "lib/compress/component_zlib_stream.h"
#include "lib/streams/memory_stream.h"
#include "lib/streams/stream_errors.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/text_compare.h"

// Asked by InRecord when a pass over one record raises. True gives up the rest of that pass for
// that record and goes on; false, or no handler, ends the whole read.
tLoaderExceptionHandler ComponentLoaderExceptionHandler;
// When set, WriteProperty takes the handlers of an event from here instead of from the property's
// getter, so one event can be written with several handlers.
tEventHandlersHook EventHandlersHook = nullptr;
// When set, ReadEventValue hands it each (component, method name) pair and no longer looks up the
// method or calls SetMethod itself.
tEventLinkHook EventLinkHook = nullptr;

namespace {

// Compressed bodies are unpacked in pieces of this size.
constexpr int32_t kUnpackPiece = 65536;

// Goes through TObject first, so a component gives the same key whatever static type it is reached
// by.
const void* Key(const TObject* obj) { return static_cast<const void*>(obj); }

// WriteInteger picks the shortest of these three forms, so wherever an integer may stand the
// reader has to accept all of them.
bool IsIntegerValue(tValueType v) { return v == vaInt8 || v == vaInt16 || v == vaInt32; }

// The components that a failed read is freeing; a component freed by its
// owner on the way leaves this set through the before-free hook, so nothing
// is freed twice.
thread_local std::unordered_set<TObject*>* tPendingFree = nullptr;
// The hook that FreeAll displaced. ForgetFreed asks it first, so its answer still counts while
// FreeAll runs.
thread_local TObjectBeforeFree tPreviousHook = nullptr;

// The before-free hook during FreeAll. An object that the earlier hook holds back stays in the
// pending set, since it is not being freed.
bool ForgetFreed(TObject* obj) {
  bool release = tPreviousHook == nullptr || tPreviousHook(obj);
  if (release && tPendingFree != nullptr) tPendingFree->erase(obj);
  return release;
}

}  // namespace

// ---------------------------------------------------------------- tReader

tReader::~tReader() = default;

// Lets functions that return a value end in this call without a return statement. That holds only
// as long as IOError raises; were it to return, the behaviour would be undefined.
void tReader::FormatError() {
  stream_->IOError(EReadError(_SInvalidStreamFormat));
  __builtin_unreachable();  // IOError always raises
}

// Checks the count that Read returns, so a stream of fewer than four bytes gives the same format
// error as a wrong signature.
void tReader::ReadSignature() {
  char sig[4];
  if (stream_->Read(sig, 4) != 4 || std::memcmp(sig, kComponentSignature, 4) != 0) FormatError();
}

// Does not check the range: an unknown byte is passed on and ends up in the default branch of the
// caller's switch.
tValueType tReader::ReadValue() {
  uint8_t v = 0;
  stream_->ReadBuffer(&v, 1);
  return static_cast<tValueType>(v);
}

// Peeks by stepping back one byte, so the stream has to be able to seek. A packed body meets this
// because it is read from memory.
tValueType tReader::NextValue() {
  tValueType v = ReadValue();
  stream_->Seek(-1, soFromCurrent);
  return v;
}

void tReader::ReadListBegin() {
  if (ReadValue() != vaList) FormatError();
}

void tReader::ReadListEnd() {
  if (ReadValue() != vaNull) FormatError();
}

// Leaves the end marker in the stream for ReadListEnd. In a property list the byte looked at is
// the length of the next name, so a name whose length equalled vaNull would end the list.
bool tReader::EndOfList() { return NextValue() == vaNull; }

// Checks a length taken from the stream against the bytes that are left, before anything is
// allocated or skipped. With 10 bytes left, 10 passes and 0xFFFFFFFF is a format error; a position
// past the end counts as 0 bytes left.
int32_t tReader::CheckedLength(uint32_t length) {
  int64_t left = int64_t{stream_->Size()} - stream_->Position();
  if (length > static_cast<uint64_t>(std::max<int64_t>(left, 0))) FormatError();
  return static_cast<int32_t>(length);
}

void tReader::SkipBytes(uint32_t count) { stream_->Seek(CheckedLength(count), soFromCurrent); }

// The casts to signed types restore the sign of the short forms: the single byte 0xFF gives -1,
// the two-byte value 0x0080 gives 128.
int32_t tReader::ReadInteger() {
  char buf[4];
  switch (ReadValue()) {
    case vaInt8:
      stream_->ReadBuffer(buf, 1);
      return static_cast<int8_t>(buf[0]);
    case vaInt16:
      stream_->ReadBuffer(buf, 2);
      return static_cast<int16_t>(DecodeFixed16(buf));
    case vaInt32:
      stream_->ReadBuffer(buf, 4);
      return static_cast<int32_t>(DecodeFixed32(buf));
    default:
      FormatError();
  }
}

// Takes whole numbers in integer form too. The type byte is only peeked at first, because
// ReadInteger reads it itself.
double tReader::ReadFloat() {
  tValueType v = NextValue();
  if (IsIntegerValue(v)) return ReadInteger();
  if (ReadValue() != vaExtended) FormatError();
  char buf[10];
  stream_->ReadBuffer(buf, 10);
  return DecodeExtended80(buf);
}

// The short form without a type byte: one length byte, then at most 255 characters. Property names
// and set elements are stored this way, as their place already tells what they are.
std::string tReader::ReadStr() {
  uint8_t len = 0;
  stream_->ReadBuffer(&len, 1);
  std::string s(len, '\0');
  stream_->ReadBuffer(s.data(), len);
  return s;
}

std::string tReader::ReadString() {
  switch (ReadValue()) {
    case vaString:
    case vaIdent:
      return ReadStr();
    // The length is checked before the string is made, so a damaged one cannot ask for gigabytes.
    case vaLString: {
      char buf[4];
      stream_->ReadBuffer(buf, 4);
      std::string s(CheckedLength(DecodeFixed32(buf)), '\0');
      stream_->ReadBuffer(s.data(), static_cast<int32_t>(s.size()));
      return s;
    }
    default:
      FormatError();
  }
}

// WriteIdent stores these three words as bare markers. They become words again here, so callers
// can compare each result with the names of an enumeration.
std::string tReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent:
      return ReadStr();
    case vaFalse:
      return "False";
    case vaTrue:
      return "True";
    case vaNil:
      return "nil";
    default:
      FormatError();
  }
}

// Consumes the whole string even if it is longer than one character; an empty one gives the zero
// character.
char tReader::ReadChar() {
  std::string s = ReadString();
  return s.empty() ? '\0' : s[0];
}

bool tReader::ReadBoolean() {
  tValueType v = ReadValue();
  if (v != vaTrue && v != vaFalse) FormatError();
  return v == vaTrue;
}

// Element names follow one another until an empty one. Each sets the bit of its ordinal, so the
// names of elements 0 and 3 give 1 + 8 = 9. Unknown names are ignored, and with a null `type` the
// names are still consumed and the result is 0. Ordinals from 32 up have no bit.
uint32_t tReader::ReadSet(const TTypeInfo* type) {
  if (ReadValue() != vaSet) FormatError();
  uint32_t bits = 0;
  for (std::string name = ReadStr(); !name.empty(); name = ReadStr()) {
    if (type == nullptr) continue;
    for (size_t i = 0; i < type->EnumNames.size() && i < 32; ++i) {
      if (SameText(type->EnumNames[i], name)) bits |= uint32_t{1} << i;
    }
  }
  return bits;
}

// Has to consume exactly one value, because the caller goes on reading right behind it. A kind it
// does not know has no known length and is therefore a format error.
void tReader::SkipValue() {
  char buf[4];
  switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      return;
    case vaInt8:
      return SkipBytes(1);
    case vaInt16:
      return SkipBytes(2);
    case vaInt32:
      return SkipBytes(4);
    case vaExtended:
      return SkipBytes(10);
    case vaString:
    case vaIdent: {
      uint8_t len = 0;
      stream_->ReadBuffer(&len, 1);
      return SkipBytes(len);
    }
    case vaBinary:
    case vaLString:
      stream_->ReadBuffer(buf, 4);
      return SkipBytes(DecodeFixed32(buf));
    case vaSet:
      while (!ReadStr().empty()) {
      }
      return;
    case vaList:
      // Lists and collections share this count, which bounds the recursion on a damaged stream. It
      // is not lowered when something below raises; ReadProperty sets it back to 0 before it goes
      // on.
      if (++depth_ > kMaxNestingDepth) FormatError();
      while (!EndOfList()) SkipValue();
      ReadValue();
      --depth_;
      return;
    // Items up to the end marker, each an optional integer followed by a list of properties. The
    // property names have no type byte, hence ReadStr for the name and SkipValue for the value
    // only.
    case vaCollection:
      if (++depth_ > kMaxNestingDepth) FormatError();
      while (!EndOfList()) {
        if (IsIntegerValue(NextValue())) SkipValue();  // the item's order value
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadValue();
      --depth_;
      return;
    default:
      FormatError();
  }
}

// Called back from the target's DefineProperties, once for each property it declares. Only the one
// named propName_ is read; once that is done, propHandled_ makes the remaining calls return at
// once.
void tReader::DefineProperty(const std::string& name, tReaderProc readProc, tWriterProc, bool) {
  if (!readProc || propHandled_ || !SameText(name, propName_)) return;
  // An exception from a defined property's own reader is not offered to
  // OnError: the reader knows nothing of how far that routine got.
  bool saved = canHandle_;
  canHandle_ = false;
  try {
    readProc(this);
  } catch (...) {
    canHandle_ = saved;
    throw;
  }
  canHandle_ = saved;
  // Set last, because `readProc` may read properties of other objects and ReadProperty leaves this
  // flag false.
  propHandled_ = true;
}

void tReader::DefineBinaryProperty(const std::string& name, tStreamProc readProc, tStreamProc,
                                   bool) {
  if (!readProc || propHandled_ || !SameText(name, propName_)) return;
  // The value counts as claimed even if it is not binary: it is skipped right here, and
  // ReadProperty must not skip another one.
  propHandled_ = true;
  if (NextValue() != vaBinary) {
    SkipValue();  // not binary data: nothing for readProc to read
    return;
  }
  ReadValue();
  char buf[4];
  stream_->ReadBuffer(buf, 4);
  int32_t size = CheckedLength(DecodeFixed32(buf));
  // `readProc` gets a copy of just its own bytes. However much or little of it is read, the reader
  // already stands behind the value.
  auto data = MakeOwned<tMemoryStream>();
  data->SetSize(size);
  stream_->ReadBuffer(data->Memory(), size);
  data->SetPosition(0);
  readProc(data.get());
}

// Without an OnError handler the answer is false, and the exception goes on.
bool tReader::Error(const Exception& e) {
  bool handled = false;
  if (OnError) OnError(this, e.Message(), handled);
  return handled;
}

void tReader::ReadProperties(tPersistent* instance) {
  ReadListBegin();
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
}

// Finds the object that the name leads to and tries its published property first, then the ones it
// defines itself, and skips the value if neither takes it. Streams with properties that a class no
// longer has can thus still be read.
void tReader::ReadProperty(tPersistent* instance) {
  std::string path = ReadStr();
  int32_t valueStart = stream_->Position();
  try {
    // A dotted name walks object properties down to the one it names.
    tPersistent* target = instance;
    std::string name = path;
    // For "Font.Size" the first round moves `target` to the object in Font and leaves "Size" as
    // the name. A part that is not a readable object property makes `target` null, which ends the
    // walk and has the value skipped.
    for (size_t dot = name.find('.'); target != nullptr && dot != std::string::npos;
         dot = name.find('.')) {
      const TPropInfo* p = GetPropInfo(target->ClassType(), name.substr(0, dot));
      target = p != nullptr && p->GetObject ? As<tPersistent>(p->GetObject(target)) : nullptr;
      name.erase(0, dot + 1);
    }
    // Only the last part of the path, since that is what the two Define methods compare their
    // names with.
    propName_ = name;
    if (target != nullptr) {
      const TPropInfo* p = GetPropInfo(target->ClassType(), name);
      if (p != nullptr && p->Writable()) {
        ReadPropValue(target, *p);
        return;
      }
      propHandled_ = false;
      target->DefineProperties(this);
      bool handled = propHandled_;
      propHandled_ = false;
      if (handled) return;
    }
    SkipValue();  // nobody claims it
  } catch (const Exception& e) {
    propHandled_ = false;
    // An error inside a defined property's reader, or one that OnError does not take, leaves
    // through here and reaches InRecord.
    if (!canHandle_ || !Error(e)) throw;
    // The failure may have come from deep inside nested lists and from the middle of the value, so
    // both the depth and the position start over before the value is skipped.
    depth_ = 0;
    stream_->SetPosition(valueStart);
    SkipValue();
  }
}

// Chooses by the property's type and by the kind of value, which is only peeked at. A branch that
// breaks must not have read anything, because SkipValue then starts at the type byte.
void tReader::ReadPropValue(tPersistent* instance, const TPropInfo& prop) {
  const TTypeInfo* type = prop.PropType;
  tValueType v = NextValue();
  // A value of a kind the property does not take is skipped.
  switch (type->Kind) {
    case tkInteger:
    case tkInt64:
      // A named constant, translated by the function registered for this type. If there is none or
      // it does not know the name, the value is consumed and the property keeps what it had.
      if (v == vaIdent && type->Kind == tkInteger) {
        std::string ident = ReadIdent();
        int32_t value = 0;
        TIdentToInt convert = components::FindIdentToInt(type);
        if (convert != nullptr && convert(ident, value) && prop.SetOrd)
          prop.SetOrd(instance, value);
        return;
      }
      if (IsIntegerValue(v) && prop.SetOrd) return prop.SetOrd(instance, ReadInteger());
      break;
    case tkChar:
    case tkWChar:
      if ((v == vaString || v == vaLString) && prop.SetOrd) {
        // Goes through uint8_t so that codes above 127 stay positive where char is signed: 0xC0
        // arrives as 192, not -64.
        return prop.SetOrd(instance, static_cast<uint8_t>(ReadChar()));
      }
      break;
    case tkEnumeration:
      if ((v == vaIdent || v == vaFalse || v == vaTrue || v == vaNil) && prop.SetOrd) {
        std::string ident = ReadIdent();
        // A name the type does not have is dropped without an error; ReadIdent has already
        // consumed it.
        for (size_t i = 0; i < type->EnumNames.size(); ++i) {
          if (SameText(type->EnumNames[i], ident)) return prop.SetOrd(instance, int64_t(i));
        }
        return;
      }
      break;
    case tkFloat:
      if ((v == vaExtended || IsIntegerValue(v)) && prop.SetFloat) {
        return prop.SetFloat(instance, ReadFloat());
      }
      break;
    case tkString:
    case tkLString:
    case tkWString:
      if ((v == vaString || v == vaLString) && prop.SetStr) {
        return prop.SetStr(instance, ReadString());
      }
      break;
    case tkSet:
      if (v == vaSet && prop.SetOrd) return prop.SetOrd(instance, ReadSet(type));
      break;
    case tkClass:
      if (v == vaNil && prop.SetObject) {
        ReadValue();
        return prop.SetObject(instance, nullptr);
      }
      if (IsIntegerValue(v) && prop.SetObject) {
        // A link is two integers, and both have to be read although the flags are not used. If the
        // component was not created, Loaded gives null and the property is set to null.
        int32_t index = ReadInteger();
        ReadInteger();  // flags
        return prop.SetObject(instance, Loaded(index));
      }
      break;
    case tkMethod:
      if (v == vaNil || IsIntegerValue(v)) return ReadEventValue(instance, prop);
      break;
    default:
      break;
  }
  SkipValue();
}

// The value is a run of (component index, method name) pairs closed by vaNil. Both halves are read
// before anything is decided, so `continue` lands on the next pair.
void tReader::ReadEventValue(tPersistent* instance, const TPropInfo& prop) {
  while (NextValue() != vaNil) {
    int32_t index = ReadInteger();
    std::string method = ReadString();
    tSComponent* target = Loaded(index);
    if (target == nullptr) continue;
    try {
      if (EventLinkHook != nullptr) {
        EventLinkHook(instance, target, prop.Name, method);
      } else {
        TMethod m = MethodAddress(target, method);
        if (m.Code != nullptr && prop.SetMethod) prop.SetMethod(instance, m);
      }
    } catch (const Exception&) {
      // One handler that cannot be linked does not stop the others.
    }
  }
  ReadValue();
}

// Null is a normal answer: before a list exists, for an index out of range, and for a slot that is
// not filled yet or was cleared by RemoveFromLoaded.
tSComponent* tReader::Loaded(int32_t index) const {
  if (!loaded_ || index < 0 || index >= loaded_->Count()) return nullptr;
  return As<tSComponent>(loaded_->GetObject(index));
}

// Clears entries instead of deleting them. A position in loaded_ is the index that links in the
// stream use, and the passes count through records_, so nothing may move up.
void tReader::RemoveFromLoaded(TObject* obj) {
  heldBy_.erase(static_cast<const tSComponent*>(obj));
  towardsTop_.clear();  // none may lead through a component that goes
  if (loaded_) {
    int index = loaded_->IndexOf(static_cast<void*>(obj));
    if (index >= 0) loaded_->Put(index, nullptr);
  }
  for (Record& rec : records_) {
    if (rec.component == obj) rec.component = nullptr;
  }
}

// The list grows up to `index`, leaving empty slots below it, so records may come in any order of
// their indexes.
void tReader::SetName(tSComponent* c, int32_t index, const std::string& name) {
  if (index >= loaded_->Count()) loaded_->SetCount(index + 1);
  loaded_->Put(index, static_cast<TObject*>(c));
  loaded_->PutName(index, name);
}

// The offsets count from the start of the record. All are checked here, once, to lie between the
// end of the header and the end of the record, so SeekSection can use them as they are.
void tReader::ReadHeader(Record& rec) {
  rec.start = stream_->Position();
  char buf[kRecordHeaderSize];
  stream_->ReadBuffer(buf, kRecordHeaderSize);
  for (int i = 0; i < kHdrWords; ++i) rec.header[i] = DecodeFixed32(buf + 4 * i);
  uint32_t end = rec.header[kHdrEnd];
  // The header has just been read, so at least its size is left behind `start` and the cast to
  // unsigned cannot wrap.
  if (end < kRecordHeaderSize || end > static_cast<uint32_t>(stream_->Size() - rec.start)) {
    FormatError();
  }
  for (int i = kHdrCreation; i < kHdrEnd; ++i) {
    if (rec.header[i] < kRecordHeaderSize || rec.header[i] > end) FormatError();
  }
}

void tReader::SeekSection(const Record& rec, int word) {
  stream_->SetPosition(rec.start + static_cast<int32_t>(rec.header[word]));
}

// Reads the creation section. An index that is already taken is refused, since a second component
// in that slot would draw the links meant for the first.
tSComponent* tReader::ReadAndCreate(size_t record) {
  std::string name = ReadString();
  int32_t index = ReadInteger();
  std::string className1 = ReadString();
  std::string className2 = ReadString();
  ReadInteger();
  // Every record takes at least a header, which bounds a sound index.
  if (index < 0 || index > stream_->Size() / kRecordHeaderSize || Loaded(index) != nullptr) {
    FormatError();
  }
  tSComponent* c = nullptr;
  // The first record fills the caller's root instead of making a new object. The root's class is
  // not compared with the one named in the record.
  if (record == 0 && givenRoot_ != nullptr) {
    components::FindClass(className1);
    c = givenRoot_;
  } else {
    // The second class name is tried first and the first one is the fallback. WriteComponentOnly
    // writes the same name in both places.
    TClass cls = components::GetClass(className2);
    if (cls == nullptr) cls = components::FindClass(className1);
    // The cast below is valid only for descendants of tSComponent, so other classes are refused
    // before an instance is made.
    if (!cls->InheritsFrom(tSComponent::StaticClass())) FormatError();
    c = static_cast<tSComponent*>(cls->CreateInstance());
  }
  c->SetComponentState(csLoading, true);
  // Entered in the record before its properties are read, so that FreeLoaded finds it if one of
  // them raises.
  records_[record].component = c;
  records_[record].name = name;
  SetName(c, index, name);
  return c;
}

// If ReadState raises and the handler lets the read go on, the component stays in its record, and
// the later passes still run for it.
void tReader::ReadComponentOnly(size_t record) {
  SeekSection(records_[record], kHdrCreation);
  tSComponent* c = ReadAndCreate(record);
  SeekSection(records_[record], kHdrProperties);
  c->ReadState(this);
}

// Runs only after all records went through creation, so a handler may belong to a component that
// comes later in the stream.
void tReader::ReadMethods(size_t record) {
  SeekSection(records_[record], kHdrEvents);
  ReadProperties(records_[record].component);
}

void tReader::ReadSubObjects(size_t record) {
  SeekSection(records_[record], kHdrObjects);
  ReadProperties(records_[record].component);
}

// Puts the children into `parent` in the order they were written. A list takes them as items and
// records itself in heldBy_; another component takes them through InsertComponent, which sets
// their owner if they have none.
void tReader::AddSubObjects(size_t record) {
  tSComponent* parent = records_[record].component;
  SeekSection(records_[record], kHdrChildren);
  ReadListBegin();
  // Entries that are passed over count too, so `ordinal` stays the place an item had in the
  // stream.
  for (int ordinal = 0; !EndOfList(); ++ordinal) {
    int32_t index = ReadInteger();
    int32_t flags = ReadInteger();
    tSComponent* child = Loaded(index);
    if (child == nullptr || (flags & kChildPlaceBit) == 0) continue;
    // A sound stream never places a component inside itself, nor into two
    // containers that would both free it; a damaged one must not make a
    // component free itself or be freed twice. A component in a container
    // is the top of no tree, so only the top of the parent's tree could be
    // an ancestor that becomes its own descendant.
    const bool taken = ContainerOf(child) != nullptr;
    // If A already holds B, an entry that puts A into B finds that the top of B is A and is
    // refused. `parent` itself is compared separately because a child that is taken skips the
    // TopOf check.
    if (child == parent || (!taken && TopOf(parent) == child)) FormatError();
    tList* list = As<tList>(parent);
    if (list != nullptr) {
      // An owning list frees its items by their type: only a list of a
      // class type may own a component.
      const TTypeInfo* type = list->ItemType();
      const bool classItems = type != nullptr && type->Kind == tkClass;
      if (!list->Temporal() && (taken || !classItems)) FormatError();
      int at = ordinal;
      // A named list that already has an entry at this place gets the item there instead of a
      // further entry.
      if (list->Named() && ordinal < list->Count()) {
        list->Put(ordinal, static_cast<TObject*>(child));
      } else {
        at = list->InsertComponent(child);
      }
      // Where it went, unless a change handler moved it.
      const bool kept = (at >= 0 && at < list->Count() && list->Get(at) == child) ||
                        list->IndexOf(static_cast<void*>(child)) >= 0;
      // An item gets no owner from its list, so this map is how ContainerOf knows about it. An
      // item the list did not keep must not be entered: FreeLoaded would leave it to the list, and
      // nobody would free it.
      if (!list->Temporal() && kept) heldBy_[child] = list;
    } else {
      // The child has no owner but sits in an owning list. Inserting it would make `parent` its
      // owner as well, and both would free it. A child with another owner is fine, as it is merely
      // listed.
      if (child->Owner() == nullptr && heldBy_.count(child) != 0) FormatError();
      parent->InsertComponent(child);
    }
    const TFieldEntry* field = FieldAddress(parent->ClassType(), loaded_->GetName(index));
    if (field != nullptr && child->InheritsFrom(field->FieldClass)) field->Set(parent, child);
  }
  ReadListEnd();
}

// After an error that the handler accepts, the stream may stand anywhere, so whatever runs next
// has to seek first. ReadBody and all the passes do.
template <class F>
void tReader::InRecord(size_t record, F pass) {
  try {
    pass(record);
  } catch (const Exception& e) {
    if (!ComponentLoaderExceptionHandler || !ComponentLoaderExceptionHandler(this, e)) throw;
  }
}

void tReader::ReadBody() {
  ReadListBegin();
  while (!EndOfList()) {
    size_t record = records_.size();
    records_.emplace_back();
    // Stays outside InRecord: without sound offsets the next record cannot be found, so a bad
    // header ends the read whatever the handler says.
    ReadHeader(records_[record]);
    InRecord(record, [this](size_t r) { ReadComponentOnly(r); });
    // Uses the offset from the header, not the place where reading stopped. This passes over the
    // sections kept for later and over what a failed record left unread.
    stream_->SetPosition(records_[record].start +
                         static_cast<int32_t>(records_[record].header[kHdrEnd]));
  }
  ReadListEnd();
  // The passes below jump back into the records; the stream is put back here afterwards, just
  // behind the body.
  int32_t end = stream_->Position();

  for (size_t r = 0; r < records_.size(); ++r) {
    if (records_[r].component) InRecord(r, [this](size_t i) { ReadMethods(i); });
  }
  for (size_t r = 0; r < records_.size(); ++r) {
    if (records_[r].component) InRecord(r, [this](size_t i) { ReadSubObjects(i); });
  }
  for (size_t r = 0; r < records_.size(); ++r) {
    if (records_[r].component) InRecord(r, [this](size_t i) { AddSubObjects(i); });
  }
  stream_->SetPosition(end);

  // Components named like a published field of the first one fill it.
  tSComponent* first = records_.empty() ? nullptr : records_[0].component;
  if (first != nullptr) {
    for (const Record& rec : records_) {
      if (rec.component == nullptr) continue;
      const TFieldEntry* field = FieldAddress(first->ClassType(), rec.name);
      if (field != nullptr && rec.component->InheritsFrom(field->FieldClass)) {
        field->Set(first, rec.component);
      }
    }
  }
  // Comes last, so that each Loaded sees the whole tree with its links, children and fields in
  // place.
  for (const Record& rec : records_) {
    if (rec.component != nullptr) rec.component->Loaded();
  }
}

// An owner comes before a list. Null means that the component is the top of its tree.
tSComponent* tReader::ContainerOf(const tSComponent* c) const {
  if (c->Owner() != nullptr) return c->Owner();
  auto it = heldBy_.find(c);
  return it == heldBy_.end() ? nullptr : it->second;
}

// Ends only because containers never form a ring, which AddSubObjects checks before each
// insertion. With A in B and B in C, the first walk from A notes C for both A and B; if C later
// goes into D, the next walk takes A, C, D.
const tSComponent* tReader::TopOf(const tSComponent* c) {
  // Containers, once set, stay for the whole read, so a component found
  // above another stays above it: a walk takes the shortcuts of earlier
  // walks and leaves one from every component it passed straight to the
  // top. Long chains so cost little more than their length.
  auto step = [this](const tSComponent* p) -> const tSComponent* {
    auto it = towardsTop_.find(p);
    return it != towardsTop_.end() ? it->second : ContainerOf(p);
  };
  const tSComponent* top = c;
  for (const tSComponent* up = step(top); up != nullptr; up = step(top)) top = up;
  for (const tSComponent* p = c; p != top;) {
    // Read before the shortcut is stored, or the loop would jump straight to the top and leave the
    // components in between without one.
    const tSComponent* up = step(p);
    towardsTop_[p] = top;
    p = up;
  }
  return top;
}

// The outermost components are collected first, because ContainerOf needs heldBy_, which is
// cleared right after. Those held by the given root are among them, since the root itself is not
// freed.
void tReader::FreeLoaded() {
  // Only the outermost ones: a list frees what it holds, an owner what it
  // owns, and neither hears of an item freed before it.
  std::vector<TObject*> pending;
  for (const Record& rec : records_) {
    tSComponent* c = rec.component;
    if (c == nullptr || c == givenRoot_) continue;
    tSComponent* container = ContainerOf(c);
    if (container == nullptr || container == givenRoot_) pending.push_back(c);
  }
  records_.clear();
  heldBy_.clear();
  towardsTop_.clear();
  if (loaded_) loaded_->Clear();
  // The given root stays: a list must not keep items freed here (an owner
  // loses its children through their destructors).
  if (auto* rootList = As<tList>(givenRoot_)) {
    for (TObject* obj : pending) {
      // Repeated until Remove finds nothing more, as the list may hold the same object several
      // times.
      while (rootList->Remove(static_cast<void*>(obj)) >= 0) {
      }
    }
  }
  FreeAll(std::move(pending));
}

// Freeing one object can free others in `objects`. ForgetFreed takes those out of `pending`, and
// the loop then passes over their pointers, which are no longer valid. An object named twice is
// freed once for the same reason.
void tReader::FreeAll(std::vector<TObject*> objects) {
  std::unordered_set<TObject*> pending(objects.begin(), objects.end());
  std::unordered_set<TObject*>* savedPending = tPendingFree;
  TObjectBeforeFree savedPrevious = tPreviousHook;
  tPendingFree = &pending;
  tPreviousHook = SetObjectBeforeFree(&ForgetFreed);
  // Last first; one that went with another is no longer pending.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    if (pending.erase(*it) != 0) FreeObject(*it);
  }
  // The displaced hook has to go back before tPreviousHook is overwritten two lines down.
  SetObjectBeforeFree(tPreviousHook);
  tPendingFree = savedPending;
  tPreviousHook = savedPrevious;
}

// Clears what an earlier read left behind and returns the components at their stream indexes. The
// list moves out to the caller, so Loaded answers null afterwards; records_ stays filled for
// ReadComponent.
Owned<tList> tReader::ReadComponentList(tSComponent* root) {
  givenRoot_ = root;
  root_ = root;
  records_.clear();
  heldBy_.clear();
  towardsTop_.clear();
  loaded_ = MakeOwned<tList>();
  // The list serves only as an index and must not free the components, which belong to their
  // containers or to the caller. Names may repeat, so duplicates are accepted.
  loaded_->SetTemporal(true);
  loaded_->SetNamed(true);
  loaded_->SetDuplicates(dupAccept);
  loaded_->SetDupNames(dupAccept);

  // A compressed body is unpacked whole and read from memory.
  tStream* source = stream_;
  Owned<tMemoryStream> unpacked;
  int32_t start = source->Position();
  char marker[4];
  if (source->Read(marker, 4) == 4 && std::memcmp(marker, kCompressedMarker, 4) == 0) {
    auto packed = MakeOwned<szlib::TDecompressionStream>(source);
    unpacked = MakeOwned<tMemoryStream>();
    const int32_t size = packed->GetSize();
    if (size < 0) FormatError();
    // Piece by piece: memory follows the data that is really there, not a
    // size that a damaged header claims.
    std::vector<char> piece(kUnpackPiece);
    // For 150000 bytes this reads 65536, 65536 and 18928. A piece that brings nothing means the
    // data ended early.
    for (int32_t done = 0, n; done < size; done += n) {
      n = packed->Read(piece.data(), std::min(size - done, kUnpackPiece));
      if (n <= 0) FormatError();
      unpacked->WriteBuffer(piece.data(), n);
    }
    // The data must end where its header says: reading on checks that.
    if (packed->Read(piece.data(), 1) != 0) FormatError();
    unpacked->SetPosition(0);
    stream_ = unpacked.get();
  } else {
    // Without the marker the four bytes already belong to the body and have to be read again.
    source->SetPosition(start);
  }
  try {
    ReadBody();
  } catch (...) {
    // `unpacked` goes away with this function, so stream_ must point to the caller's stream again
    // on both ways out. Errors before the try need no clean-up, as no component exists yet.
    stream_ = source;
    FreeLoaded();
    throw;
  }
  stream_ = source;
  return std::move(loaded_);
}

// Makes sure that everything that was read can be reached from the result: a component without a
// container becomes a child of the first one. With no first component, because the body is empty
// or its creation failed, the result is null and the leftovers are freed.
tSComponent* tReader::ReadComponent(tSComponent* root) {
  Owned<tList> loaded = ReadComponentList(root);
  tSComponent* first = records_.empty() ? nullptr : records_[0].component;
  std::vector<TObject*> orphans;
  for (const Record& rec : records_) {
    tSComponent* c = rec.component;
    if (c == nullptr || c == first || c == givenRoot_ || ContainerOf(c) != nullptr) continue;
    if (first != nullptr) {
      // One that holds the first component is reached through its owner;
      // having no container itself, it can only be the first one's top.
      if (TopOf(first) == c) continue;
      // The base's insertion: a list as first component must not take it
      // as an item.
      first->tSComponent::InsertComponent(c);
    } else {
      orphans.push_back(c);
    }
  }
  FreeAll(std::move(orphans));
  return first;
}

// ---------------------------------------------------------------- tWriter

void tWriter::WriteSignature() { stream_->WriteBuffer(kComponentSignature, 4); }

void tWriter::WriteValue(tValueType value) {
  auto byte = static_cast<uint8_t>(value);
  stream_->WriteBuffer(&byte, 1);
}

// Picks the shortest form behind the type byte: 127 takes one byte, 128 takes two, 40000 takes
// four.
void tWriter::WriteInteger(int32_t value) {
  char buf[4];
  if (value >= INT8_MIN && value <= INT8_MAX) {
    WriteValue(vaInt8);
    buf[0] = static_cast<char>(value);
    stream_->WriteBuffer(buf, 1);
  } else if (value >= INT16_MIN && value <= INT16_MAX) {
    WriteValue(vaInt16);
    EncodeFixed16(buf, static_cast<uint16_t>(value));
    stream_->WriteBuffer(buf, 2);
  } else {
    WriteValue(vaInt32);
    EncodeFixed32(buf, static_cast<uint32_t>(value));
    stream_->WriteBuffer(buf, 4);
  }
}

// Writes the ten-byte form for whole numbers too; the integer forms that ReadFloat accepts do not
// come from here.
void tWriter::WriteFloat(double value) {
  char buf[10];
  EncodeExtended80(buf, value);
  WriteValue(vaExtended);
  stream_->WriteBuffer(buf, 10);
}

// The length is a single byte. A longer text raises instead of being cut, which would turn a name
// into a different one.
void tWriter::WriteStr(const std::string& s) {
  if (s.size() > 255) stream_->IOError(EWriteError(_SWriteError));
  auto len = static_cast<uint8_t>(s.size());
  stream_->WriteBuffer(&len, 1);
  stream_->WriteBuffer(s.data(), len);
}

// 255 characters still go into the short form; from 256 on the length takes four bytes.
void tWriter::WriteString(const std::string& s) {
  if (s.size() < 256) {
    WriteValue(vaString);
    WriteStr(s);
    return;
  }
  char buf[4];
  EncodeFixed32(buf, static_cast<uint32_t>(s.size()));
  WriteValue(vaLString);
  stream_->WriteBuffer(buf, 4);
  stream_->WriteBuffer(s.data(), static_cast<int32_t>(s.size()));
}

void tWriter::WriteIdent(const std::string& ident) {
  if (SameText(ident, "False")) return WriteValue(vaFalse);
  if (SameText(ident, "True")) return WriteValue(vaTrue);
  if (SameText(ident, "nil")) return WriteValue(vaNil);
  WriteValue(vaIdent);
  WriteStr(ident);
}

void tWriter::WriteChar(char c) { WriteString(std::string(1, c)); }

// The size stands before the data, so the data is collected in memory first. A null `writeData`
// gives a block of size 0.
void tWriter::WriteBinary(tStreamProc writeData) {
  auto data = MakeOwned<tMemoryStream>();
  if (writeData) writeData(data.get());
  int32_t size = data->Size();
  char buf[4];
  EncodeFixed32(buf, static_cast<uint32_t>(size));
  WriteValue(vaBinary);
  stream_->WriteBuffer(buf, 4);
  stream_->WriteBuffer(data->Memory(), size);
}

// The counterpart of the reader's method, so one DefineProperties serves both directions.
// `writeProc` has to write exactly one value, because a reader that does not know the name skips
// just one.
void tWriter::DefineProperty(const std::string& name, tReaderProc, tWriterProc writeProc,
                             bool hasData) {
  if (!hasData || !writeProc) return;
  WritePropName(name);
  writeProc(this);
}

void tWriter::DefineBinaryProperty(const std::string& name, tStreamProc, tStreamProc writeProc,
                                   bool hasData) {
  if (!hasData || !writeProc) return;
  WritePropName(name);
  WriteBinary(writeProc);
}

// Null gives -1 as well, since AddReference never enters it; callers use -1 to leave a link out.
int32_t tWriter::IndexOfReference(const void* obj) const {
  auto it = referenceIndex_.find(obj);
  return it == referenceIndex_.end() ? -1 : it->second;
}

bool tWriter::IsWrittenChild(const tSComponent* parent, const tSComponent* child) const {
  // A list holds its items without owning them as a component does, so an
  // item without an owner belongs to the list that holds it.
  return child->Owner() == parent || child->Owner() == nullptr;
}

// Gives each component to be written its number, starting with 0 for the root, by following
// children and object properties.
void tWriter::AddReference(tSComponent* c) {
  // Depth first, without recursion (an ownership chain may be long): the
  // stack holds what is still to be reached, the next one on top, so the
  // order is the one a recursive walk would give.
  std::vector<tSComponent*> pending{c};
  std::vector<tSComponent*> next;
  while (!pending.empty()) {
    c = pending.back();
    pending.pop_back();
    // The check for a known number gives a component reached by several ways a single record, and
    // it ends rings of object properties.
    if (c == nullptr || IndexOfReference(Key(c)) >= 0) continue;
    // A component of an unregistered class is left out together with what can be reached only
    // through it, because a reader could not create it.
    if (!WriteAllClasses && !components::IsClassRegistered(c->ClassType())) continue;
    // The number is the position in references_, so WriteBody writes the records in the order of
    // their numbers.
    referenceIndex_[Key(c)] = static_cast<int32_t>(references_.size());
    references_.push_back(c);
    next.clear();
    for (int i = 0; i < c->GetComponentCount(); ++i) {
      tSComponent* child = c->GetComponent(i);
      if (child == nullptr || !IsWrittenChild(c, child)) continue;
      subComponents_.insert(child);
      next.push_back(child);
    }
    for (const TPropInfo* p : GetPropList(c->ClassType(), true)) {
      if (p->PropType->Kind != tkClass || !p->GetObject || !p->Writable()) continue;
      next.push_back(As<tSComponent>(p->GetObject(c)));
    }
    // Pushed in reverse: for children X and Y the stack ends with Y, X, and X with all that hangs
    // on it is numbered before Y.
    pending.insert(pending.end(), next.rbegin(), next.rend());
  }
}

// Each case writes the name only once it is certain that a value follows, since a name alone would
// shift everything behind it in the list.
void tWriter::WriteProperty(tPersistent* instance, const TPropInfo& prop) {
  const TTypeInfo* type = prop.PropType;
  switch (type->Kind) {
    case tkInteger: {
      auto value = static_cast<int32_t>(prop.GetOrd(instance));
      std::string ident;
      TIntToIdent convert = components::FindIntToIdent(type);
      WritePropName(prop.Name);
      if (convert != nullptr && convert(value, ident)) {
        WriteIdent(ident);
      } else {
        WriteInteger(value);
      }
      return;
    }
    case tkChar:
    case tkWChar:
      WritePropName(prop.Name);
      WriteChar(static_cast<char>(prop.GetOrd(instance)));
      return;
    case tkEnumeration: {
      int64_t ord = prop.GetOrd(instance);
      // An ordinal without a name cannot be written. The property is left out, and after reading
      // it has what the constructor gave it.
      if (ord < 0 || ord >= static_cast<int64_t>(type->EnumNames.size())) return;
      WritePropName(prop.Name);
      WriteIdent(type->EnumNames[ord]);
      return;
    }
    case tkFloat:
      WritePropName(prop.Name);
      WriteFloat(prop.GetFloat(instance));
      return;
    case tkString:
    case tkLString:
    case tkWString: {
      std::string s = prop.GetStr(instance);
      if (s.empty()) return;
      WritePropName(prop.Name);
      WriteString(s);
      return;
    }
    case tkSet: {
      auto bits = static_cast<uint32_t>(prop.GetOrd(instance));
      WritePropName(prop.Name);
      WriteValue(vaSet);
      // Written by name, not as a number, so the elements may change their order between writing
      // and reading. The value 5 writes the names of elements 0 and 2.
      for (size_t i = 0; i < 32 && i < type->EnumNames.size(); ++i) {
        if ((bits & (uint32_t{1} << i)) != 0) WriteStr(type->EnumNames[i]);
      }
      WriteStr(std::string());
      return;
    }
    case tkClass: {
      auto* obj = As<tSComponent>(prop.GetObject(instance));
      int32_t index = obj == nullptr ? -1 : IndexOfReference(Key(obj));
      // Null and components without a record are left out, as there is no number to refer to them
      // by.
      if (index < 0) return;
      // Tells whether the object belongs to `instance`, to nobody, or is placed elsewhere, such as
      // an item of a list that has no owner.
      int32_t flags = obj->Owner() == instance ? kObjOwnedByWritten
                      : obj->Owner() == nullptr && subComponents_.count(obj) == 0 ? kObjUnowned
                                                                                  : kObjOther;
      WritePropName(prop.Name);
      WriteInteger(index);
      WriteInteger(flags);
      return;
    }
    case tkMethod: {
      std::vector<TMethod> handlers;
      if (EventHandlersHook != nullptr) {
        handlers = EventHandlersHook(instance, prop);
      } else if (TMethod m = prop.GetMethod(instance); m.Code != nullptr) {
        handlers.push_back(m);
      }
      std::vector<std::pair<int32_t, std::string>> pairs;
      // Keeps only handlers whose object has a record and whose method has a name. They are
      // collected first, so an event with none left writes nothing at all.
      for (const TMethod& m : handlers) {
        int32_t index = IndexOfReference(m.Data);
        if (index < 0) continue;
        std::string name = MethodName(references_[index]->ClassType(), m);
        if (!name.empty()) pairs.emplace_back(index, name);
      }
      if (pairs.empty()) return;
      WritePropName(prop.Name);
      for (const auto& [index, name] : pairs) {
        WriteInteger(index);
        WriteString(name);
      }
      WriteValue(vaNil);
      return;
    }
    default:
      return;  // kinds a component stream does not carry
  }
}

namespace {
// Published properties of `instance` that are written: with a write accessor
// and stored, sorted by name; `pick` chooses the kinds.
template <class Pick>
std::vector<const TPropInfo*> WrittenProperties(const tPersistent* instance, Pick pick) {
  std::vector<const TPropInfo*> list;
  for (const TPropInfo* p : GetPropList(instance->ClassType(), true)) {
    if (p->Writable() && p->IsStored(instance) && pick(p->PropType->Kind)) list.push_back(p);
  }
  return list;
}
}  // namespace

// Links to components and events go to sections of their own, since they can be resolved only
// after all components exist. Defined properties share this list and so come before its end
// marker.
void tWriter::WriteProperties(tPersistent* instance) {
  WriteListBegin();
  auto plain = [](TTypeKind k) { return k != tkClass && k != tkMethod; };
  for (const TPropInfo* p : WrittenProperties(instance, plain)) WriteProperty(instance, *p);
  instance->DefineProperties(this);
  WriteListEnd();
}

void tWriter::WriteMethods(tSComponent* c) {
  WriteListBegin();
  auto events = [](TTypeKind k) { return k == tkMethod; };
  for (const TPropInfo* p : WrittenProperties(c, events)) WriteProperty(c, *p);
  WriteListEnd();
}

void tWriter::WriteSubObjects(tSComponent* c) {
  WriteListBegin();
  auto objects = [](TTypeKind k) { return k == tkClass; };
  for (const TPropInfo* p : WrittenProperties(c, objects)) WriteProperty(c, *p);
  WriteListEnd();
}

// Children without a number are left out, so the places a reader counts are those among the
// written children.
void tWriter::WriteChildren(tSComponent* c) {
  WriteListBegin();
  for (int i = 0; i < c->GetComponentCount(); ++i) {
    tSComponent* child = c->GetComponent(i);
    int32_t index = child == nullptr ? -1 : IndexOfReference(Key(child));
    if (index < 0) continue;
    WriteInteger(index);
    WriteInteger(IsWrittenChild(c, child) ? kChildOwned : kChildListed);
  }
  WriteListEnd();
}

// The offsets are known only at the end, so zeros hold the place of the header until it is written
// over them. The target must therefore be able to seek, which the memory stream from
// WriteComponent can.
void tWriter::WriteComponentOnly(tSComponent* c) {
  int32_t start = stream_->Position();
  uint32_t header[kHdrWords] = {};
  char buf[kRecordHeaderSize] = {};
  stream_->WriteBuffer(buf, kRecordHeaderSize);  // filled in last
  auto offset = [&] { return static_cast<uint32_t>(stream_->Position() - start); };

  header[kHdrCreation] = offset();
  int32_t index = IndexOfReference(Key(c));
  std::string className = c->ClassName();
  // The name is made up from the class and the number, such as "tSComponent3" for number 3.
  WriteString(className + std::to_string(index));
  WriteInteger(index);
  WriteString(className);
  WriteString(className);
  WriteInteger(0);
  header[kHdrProperties] = offset();
  c->WriteState(this);
  header[kHdrEvents] = offset();
  WriteMethods(c);
  header[kHdrObjects] = offset();
  WriteSubObjects(c);
  header[kHdrChildren] = offset();
  WriteChildren(c);
  header[kHdrEnd] = offset();

  int32_t end = stream_->Position();
  for (int i = 0; i < kHdrWords; ++i) EncodeFixed32(buf + 4 * i, header[i]);
  stream_->SetPosition(start);
  stream_->WriteBuffer(buf, kRecordHeaderSize);
  stream_->SetPosition(end);
}

void tWriter::WriteBody() {
  WriteListBegin();
  for (tSComponent* c : references_) WriteComponentOnly(c);
  WriteListEnd();
}

// The body is built in memory because records seek back into themselves and because its size may
// decide whether it is packed. The root gets number 0 and hence the first record, which
// ReadComponent returns.
void tWriter::WriteComponent(tSComponent* c) {
  root_ = c;
  references_.clear();
  referenceIndex_.clear();
  subComponents_.clear();
  AddReference(c);

  auto body = MakeOwned<tMemoryStream>();
  tStream* target = stream_;
  stream_ = body.get();
  try {
    WriteBody();
  } catch (...) {
    stream_ = target;
    throw;
  }
  stream_ = target;

  int32_t size = body->Size();
  // coDefault packs whatever the size, coSizeBased only above the limit. In all other cases the
  // body follows the signature directly, without a marker.
  bool pack =
      Compress == coDefault || (Compress == coSizeBased && size > MaxResourceSizeForPacking);
  if (!pack) {
    stream_->WriteBuffer(body->Memory(), size);
    return;
  }
  stream_->WriteBuffer(kCompressedMarker, 4);
  auto packed = MakeOwned<szlib::TCompressionStream>(clDefault, stream_);
  packed->WriteBuffer(body->Memory(), size);
  packed->Close();
}

// ---------------------------------------------------------------- streams

void WriteComponent(tStream& stream, tSComponent* c, tCompressOption compress, bool allClasses) {
  auto writer = MakeOwned<tWriter>(&stream);
  writer->Compress = compress;
  writer->WriteAllClasses = allClasses;
  writer->WriteSignature();
  writer->WriteComponent(c);
}

// The stream has to stand at the signature. With a `root` the first record is read into it; if the
// read fails, the exception passes through after the new components were freed.
tSComponent* ReadComponent(tStream& stream, tSComponent* root) {
  auto reader = MakeOwned<tReader>(&stream);
  reader->ReadSignature();
  return reader->ReadComponent(root);
}
