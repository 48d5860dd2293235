// The binary registry storage: interned names, the element tree, loading,
// durable commits, rollback and the value records.
#include "core/registry/bfreg_storage.h"

#include <limits>
#include <unordered_map>
#include <vector>

#include "core/registry/bfreg_format.h"
#include "core/registry/bfreg_node.h"
#include "core/streams/part_stream.h"
#include "core/streams/stream_routines.h"
#include "core/sys/files.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/errors.h"
#include "platform/os/handle.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

const char* const kMsgNoStream = "Нет потока на файл с бинарным реестром.";
const char* const kMsgBadFile =
    "Файл \"%s\" либо повреждён, либо не является файлом бинарного реестра.";
const char* const kMsgBadStream = "Данные потока не являются бинарным реестром.";
const char* const kMsgCorrupt = "Испорченный файл бинарного реестра (mbr)";
const char* const kMsgCommitNoRoot =
    "Попытка записать изменения в файл бинарного реестра: нет корневого узла.";
const char* const kMsgRollbackPos =
    "Неправильно задана позиция для отката в файле бинарного реестра.";
const char* const kMsgNoIndex =
    "Бинарный реестр: ошибка. Попытка получить элемент, физический номер которого не "
    "запрашивался.";
const char* const kMsgNotIndexed =
    "Ошибка. Попытка получить описание по физическому номеру (%d) для элемента, который не "
    "индексировался.";
const char* const kMsgReplaceNode =
    "Ошибка. Попытка замены узлового подэлемента \"%s\" элемента \"%s\" неузловым.";
const char* const kMsgWriterBusy =
    "Файл бинарного реестра \"%s\" сейчас изменяет другой процесс. Повторите попытку позже.";
const char* const kMsgChangedByOther =
    "Файл бинарного реестра \"%s\" изменён другим процессом после чтения. Откройте его заново.";
const char* const kMsgNodeFull =
    "Бинарный реестр: в узле \"%s\" не может быть больше %d элементов.";

// Offsets are 32-bit: the file may not grow past this.
constexpr uint64_t kMaxFileSize = std::numeric_limits<uint32_t>::max();

// The name dictionary: tNameData records by reference, keyed by the name.
// Only equality matters here, so the keys compare as bytes (cheaper than
// the collation, and equal exactly when the collation says equal).
class ttdaNameData : public tTreeDataAdapter {
  KALO_CLASS(ttdaNameData, tTreeDataAdapter)
 public:
  int CompareKey(const void* k1, const void* k2) override {
    return static_cast<const std::string*>(k1)->compare(*static_cast<const std::string*>(k2));
  }
  const void* ExtractKey(const void* p) override { return &static_cast<const tNameData*>(p)->Name; }
  // The dictionary owns its records, so dropping an entry frees the name. Element and snapshot
  // pointers to it stay valid only while their references are counted in RefCount.
  void FreeItem(void* p) override { delete static_cast<tNameData*>(p); }
};

// The physical-number index: elements by reference, keyed by PhysNum.
class ttdaRBFElement : public tTreeDataAdapter {
  KALO_CLASS(ttdaRBFElement, tTreeDataAdapter)
 public:
  int CompareKey(const void* k1, const void* k2) override {
    int32_t a = *static_cast<const int32_t*>(k1);
    int32_t b = *static_cast<const int32_t*>(k2);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  const void* ExtractKey(const void* p) override {
    return &static_cast<const tRBFElement*>(p)->PhysNum;
  }
};

// Walks the tree depth first with its own stack, so a deep tree cannot exhaust the call stack.
// `start` is the file offset where `out` will be written, and it turns positions in the buffer
// into file offsets. Names defined here are collected in `named`, so that the caller can take
// their positions back if the write fails.
void AppendImage(tRBFElement* root, uint32_t start, std::string& out,
                 std::vector<tNameData*>& named) {
  struct Frame {
    tRBFElement* node;
    int next;
  };
  std::vector<Frame> stack;
  auto emit = [&](tRBFElement* e) {
    tNameData* name = e->Name;
    // Offset 0 belongs to the header, so no written name can have it and 0 can mean "not in the
    // file yet". The answer is kept in `defined` because FilePos changes just below, while the
    // reference after the tag depends on the old state.
    bool defined = name->FilePos == 0;
    if (defined) {
      PutFixed8(&out, kBFRegNameDefinition);
      // The position is that of the length field, one byte past the marker. With start 100 and a
      // first name of 2 bytes, the marker is at 100, FilePos becomes 101, the length fills 101 to
      // 104, the text 105 and 106, and the tag lands at 107.
      name->FilePos = start + static_cast<uint32_t>(out.size());
      named.push_back(name);
      PutFixed32(&out, static_cast<uint32_t>(name->Name.size()));
      out.append(name->Name);
    }
    PutFixed8(&out, e->IsNode ? kBFRegTagNode : kBFRegTagValue);
    // A name already in the file is stored as its offset, which may lie in the image of an earlier
    // commit. A new image therefore depends on bytes before it, and older images cannot simply be
    // cut out of the file.
    if (!defined) PutFixed32(&out, name->FilePos);
    if (e->IsNode) {
      stack.push_back({e, 0});
    } else {
      PutFixed32(&out, e->DataOffset);
    }
  };
  emit(root);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.node->Children->Count()) {
      // `emit` may push a frame and move the vector's storage, which leaves `top` dangling. The
      // index is advanced before the call and `top` is not used after it; keep it so.
      emit(top.node->Children->Item(top.next++));
    } else {
      // Every node gets its end mark, the root included, and the loader stops at the mark that
      // closes the root.
      PutFixed8(&out, kBFRegEndOfNode);
      stack.pop_back();
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- elements

void HoldElement(tRBFElement* element) { element->State += 2; }

// Holders are counted in steps of 2 because bit 0 is the deleted mark. State 3 is a deleted
// element with one holder: it drops to 1, no holder is left, and the element is freed. State 2
// drops to 0 and the element stays, since the tree still owns it.
void ReleaseElement(tRBFElement* element) {
  element->State -= 2;
  if (element->Deleted() && element->Holders() == 0) delete element;
}

bool IsNodeName(std::string_view name) {
  return !name.empty() && name.find(kRegPathSeparator) == std::string_view::npos;
}

// Must order names exactly as Compare does, because the binary search runs over an array sorted by
// Compare.
bool tElementCollection::FindName(std::string_view name, int& index) {
  return SearchBy(
      [&](void* item) { return AnsiCompareStr(static_cast<tRBFElement*>(item)->Name->Name, name); },
      index);
}

int tElementCollection::Compare(const void* key1, const void* key2) {
  return AnsiCompareStr(*static_cast<const std::string*>(key1),
                        *static_cast<const std::string*>(key2));
}

const void* tElementCollection::KeyOf(void* item) {
  return &static_cast<tRBFElement*>(item)->Name->Name;
}

// ---------------------------------------------------------------- life

tBFRegStorage::tBFRegStorage(TStream* Stream) : stream_(Stream) {
  // Checked before anything is allocated, so there is nothing to undo.
  if (Stream == nullptr) throw ERegException(kMsgNoStream);
  names_ = new tAVLTree(ndtReference, new ttdaNameData);
  try {
    if (stream_->Size() < kBFRegHeaderSize) {
      // Set before BeginChange, which compares the real file size and tree offset with what this
      // storage remembers. For an empty file both sizes are 0 and both offsets are 0, so the
      // change may go on.
      committedSize_ = static_cast<uint32_t>(stream_->Size());
      BeginChange();
      WriteHeader(0);
      root_ = NewElement(kBFRegRootName, true, 0);
      // Taken again after the header is written, so a rollback keeps the header and cuts what
      // follows it.
      committedSize_ = static_cast<uint32_t>(stream_->Size());
      modified_ = true;
    } else {
      LoadTree();
    }
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the lock and the memory are
    // given up here. The tree goes before the dictionary because freeing elements releases their
    // names through it.
    EndChange(false);
    FreeTree();
    FreeObject(nameCursor_);
    FreeObject(names_);
    throw;
  }
  // Installed last: a failed constructor leaves nothing on the stream.
  InstallEventHandler(stream_, kEvFindBFRegStorage,
                      TComEventHandler::Bind<&tBFRegStorage::hnd_FindStorage>(this));
  InstallEventHandler(
      stream_, kEvBeforeFree,
      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(static_cast<TSBaseClass*>(this)));
}

tBFRegStorage::~tBFRegStorage() {
  if (commitOnFree_ && modified_) {
    try {
      Commit();
    } catch (const std::exception& e) {
      LogMessage(std::string("Бинарный реестр: изменения не записаны: ") + e.what());
      LogFailureOf("Бинарный реестр: откат не выполнен", [&] { Rollback(); });
    }
  }
  // Does nothing after a successful commit. It matters when changes are discarded or the commit
  // failed, because the writer's lock may still be held then.
  EndChange(false);
  // Clients are told while the tree and the dictionary still exist. The next link is read and the
  // client's own links are cleared before the call, so a client that detaches or frees itself
  // inside StorageGone does not break the walk.
  for (tBFRegClient* c = clients_; c != nullptr;) {
    tBFRegClient* next = c->next_;
    c->prev_ = c->next_ = nullptr;
    c->StorageGone();
    c = next;
  }
  clients_ = nullptr;
  FreeTree();
  FreeObject(nameCursor_);
  FreeObject(names_);
}

void tBFRegStorage::Attach(tBFRegClient* client) {
  client->prev_ = nullptr;
  client->next_ = clients_;
  if (clients_ != nullptr) clients_->prev_ = client;
  clients_ = client;
}

// A client with no neighbours that is not the head of the list is left as it is, so detaching
// twice does no harm.
void tBFRegStorage::Detach(tBFRegClient* client) {
  if (client->prev_ != nullptr) {
    client->prev_->next_ = client->next_;
  } else if (clients_ == client) {
    clients_ = client->next_;
  }
  if (client->next_ != nullptr) client->next_->prev_ = client->prev_;
  client->prev_ = client->next_ = nullptr;
}

void tBFRegStorage::hnd_FindStorage(TComEvent& event) {
  *static_cast<tBFRegStorage**>(event.Data) = this;
  event.Handled = true;
}

void tBFRegStorage::hnd_GetRegNode(TComEvent& event) {
  static_cast<tEvent_RegGetRegNode*>(event.Data)->Node = new tBFRegNode(this);
}

void tBFRegStorage::hnd_GetItemDefByPhysNum(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegGetItemDefByPhysNum*>(event.Data);
  tRBFElement* element = ElementByPhysNum(rec->PhysNum);
  if (element == nullptr) throw ERegException(Format(kMsgNotIndexed, rec->PhysNum));
  // The physical number is not asked for again, as the element was just found through the index.
  FillItemDef(element, *rec->ItemDef, rec->WithStream ? kRegDefStream : 0);
}

// ---------------------------------------------------------------- names

tNameData* tBFRegStorage::InternName(std::string_view name, uint32_t filePos) {
  // The tree's key comparison casts its key pointers to std::string, so the view has to be copied
  // into one before the search.
  std::string key(name);
  if (names_->FindCursor(kFindEqual, &key, nameCursor_)) {
    auto* data = static_cast<tNameData*>(nameCursor_->Current());
    // A known position is kept, so when a file defines one name twice the first place read stays
    // in use. A position is taken over only by a record that has none.
    if (data->FilePos == 0) data->FilePos = filePos;
    ++data->RefCount;
    return data;
  }
  // The count starts at 1 for the caller, who must give that reference back through ReleaseName.
  auto* data = new tNameData{std::move(key), filePos, 1};
  try {
    names_->Insert(data);
  } catch (...) {
    delete data;
    throw;
  }
  return data;
}

void tBFRegStorage::ReleaseName(tNameData* name) {
  // When the last reference goes, the name's file position is forgotten with the record. If the
  // same name is used again later, the next commit writes a new definition of it.
  if (--name->RefCount > 0) return;
  // The dictionary owns the record: deleting it through the cursor frees it
  // once the cursor moves on.
  if (names_->FindCursor(kFindEqual, &name->Name, nameCursor_)) names_->Delete(nameCursor_);
}

// ---------------------------------------------------------------- tree

tRBFElement* tBFRegStorage::NewElement(std::string_view name, bool isNode, uint32_t filePos) {
  auto* e = new tRBFElement;
  // The counter is not reset when the tree is reloaded, so elements read after a rollback get new
  // numbers and not those of the elements they replace.
  e->PhysNum = ++lastPhysNum_;
  e->IsNode = isNode;
  try {
    e->Name = InternName(name, filePos);
    if (isNode) e->Children = new tElementCollection;
  } catch (...) {
    // A name that is set here means that creating the child collection failed, so the reference
    // just taken has to be returned.
    if (e->Name != nullptr) ReleaseName(e->Name);
    delete e;
    throw;
  }
  return e;
}

// Works on a flat list, without recursion. It does not take `top` out of its parent's collection,
// so the caller must have removed it or never inserted it. `dropIndex` is false where the whole
// index is already gone or the elements were never indexed.
void tBFRegStorage::FreeSubtree(tRBFElement* top, bool dropIndex) {
  std::vector<tRBFElement*> all{top};
  // The vector grows while it is walked, so the loop uses an index; iterators would become
  // invalid. The whole subtree is listed before anything is freed, because the children are
  // reachable only through the collections freed below.
  for (size_t i = 0; i < all.size(); ++i) {
    tRBFElement* e = all[i];
    if (e->IsNode) {
      for (int k = 0; k < e->Children->Count(); ++k) all.push_back(e->Children->Item(k));
    }
  }
  for (tRBFElement* e : all) {
    if (dropIndex) UnindexElement(e);
    ReleaseName(e->Name);
    e->Name = nullptr;
  }
  for (tRBFElement* e : all) {
    FreeAndNil(e->Children);
    e->Parent = nullptr;
    if (e->Holders() == 0) {
      delete e;
    } else {
      // A held element survives without name, parent or children. ReleaseElement frees it when the
      // last hold ends.
      e->State |= 1;
    }
  }
}

void tBFRegStorage::FreeTree() {
  // The index refers to the elements, so it goes before them, and its cursor goes before the
  // index.
  FreeAndNil(indexCursor_);
  FreeAndNil(index_);
  if (root_ != nullptr) {
    tRBFElement* root = root_;
    root_ = nullptr;
    FreeSubtree(root, false);
  }
}

// `parent` must be a node, since values have no child collection.
tRBFElement* tBFRegStorage::FindChild(tRBFElement* parent, std::string_view name) {
  int index = 0;
  return parent->Children->FindName(name, index) ? parent->Children->Item(index) : nullptr;
}

void tBFRegStorage::CheckRoom(tRBFElement* parent) const {
  if (parent->Children->Count() >= kMaxItemsArrayLimit) {
    throw ERegException(Format(kMsgNodeFull, ElementLocation(parent).c_str(), kMaxItemsArrayLimit));
  }
}

void tBFRegStorage::AttachNew(tRBFElement* parent, tRBFElement* e) {
  e->Parent = parent;
  // Until the insertion succeeds no collection refers to `e`, so it can be freed here without
  // leaving a stale entry behind.
  try {
    CheckRoom(parent);
    parent->Children->Insert(e);
  } catch (...) {
    FreeSubtree(e, false);
    throw;
  }
}

tRBFElement* tBFRegStorage::AddNode(tRBFElement* parent, const std::string& name) {
  // Checked before BeginChange, so a full node is refused without taking the writer's lock.
  CheckRoom(parent);
  BeginChange();
  tRBFElement* e = NewElement(name, true, 0);
  AttachNew(parent, e);
  modified_ = true;
  return e;
}

// The element must not be the root, which has no parent and no siblings.
void tBFRegStorage::RenameElement(tRBFElement* element, const std::string& newName) {
  BeginChange();
  tElementCollection* siblings = element->Parent->Children;
  // The collection is sorted by name, so the element leaves it under the old name and comes back
  // at its new place. Changing the name in place would break the order the binary search relies
  // on.
  siblings->Delete(element);
  tNameData* old = element->Name;
  try {
    element->Name = InternName(newName, 0);
  } catch (...) {
    // The element still has its old name here, because the assignment did not happen, so it
    // returns to where it was.
    siblings->Insert(element);
    throw;
  }
  // Released only after the new name is taken. Renaming to the same name thus moves the count from
  // 1 to 2 and back to 1, and the record keeps its file position.
  ReleaseName(old);
  siblings->Insert(element);
  modified_ = true;
}

void tBFRegStorage::DeleteElement(tRBFElement* element) {
  BeginChange();
  // Done while the element still has its name, because the collection reads its sort keys through
  // it and FreeSubtree clears it.
  element->Parent->Children->Delete(element);
  FreeSubtree(element, true);
  modified_ = true;
}

// Climbs to the root and writes the names in reverse, leaving out the root's own. For B inside A
// the list is B, A and the result is "\A\B\". An element that has left the tree has no parent and
// gives just "\".
std::string tBFRegStorage::ElementLocation(const tRBFElement* element) const {
  std::vector<const std::string*> names;
  for (const tRBFElement* e = element; e->Parent != nullptr; e = e->Parent) {
    names.push_back(&e->Name->Name);
  }
  std::string location(1, kRegPathSeparator);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    location += **it;
    location += kRegPathSeparator;
  }
  return location;
}

// ---------------------------------------------------------------- index

void tBFRegStorage::IndexElement(tRBFElement* element) {
  // Created on the first request. ElementByPhysNum takes a missing index as a sign that no number
  // was handed out.
  if (index_ == nullptr) index_ = new tAVLTree(ndtReference, new ttdaRBFElement);
  if (!index_->KeyExists(&element->PhysNum)) index_->Insert(element);
}

void tBFRegStorage::UnindexElement(tRBFElement* element) {
  if (index_ != nullptr && index_->FindCursor(kFindEqual, &element->PhysNum, indexCursor_)) {
    index_->Delete(indexCursor_);
  }
}

tRBFElement* tBFRegStorage::ElementByPhysNum(int32_t physNum) {
  if (index_ == nullptr) throw ERegException(kMsgNoIndex);
  if (!index_->FindCursor(kFindEqual, &physNum, indexCursor_)) return nullptr;
  return static_cast<tRBFElement*>(indexCursor_->Current());
}

// ---------------------------------------------------------------- descriptions

void tBFRegStorage::FillItemDef(tRBFElement* element, tRegItemDef& def, uint8_t flags) {
  def.Name = element->Name->Name;
  // Without this flag def.PhysNum keeps the value the caller had in it. With it, the element is
  // also indexed, so the number can be looked up later.
  if ((flags & kRegDefPhysNum) != 0) {
    def.PhysNum = element->PhysNum;
    IndexElement(element);
  }
  if (element->IsNode) {
    def.TypeId = std::string(kRegTypeNode);
    def.Size = 0;
    def.Stream = nullptr;
  } else {
    DescribeValue(element->DataOffset, def, (flags & kRegDefStream) != 0);
  }
}

// Moves the stream's position. The length stored in the record is checked here, when the value is
// described; loading only checks that the record's header fits.
void tBFRegStorage::DescribeValue(uint32_t dataOffset, tRegItemDef& def, bool withStream) {
  uint64_t size = static_cast<uint64_t>(stream_->Size());
  if (uint64_t{dataOffset} + kBFRegValueHeaderSize > size) RaiseCorrupt();
  char header[kBFRegValueHeaderSize];
  stream_->SetPosition(dataOffset);
  stream_->ReadBuffer(header, sizeof header);
  uint32_t valueSize = DecodeFixed32(header + 1);
  // The check above guarantees that this subtraction cannot wrap. In a stream of 100 bytes with a
  // record at 90, the header takes 5 bytes and 5 are left, so a stored length of 6 is corrupt. The
  // second limit keeps the length within the signed def.Size.
  if (valueSize > size - dataOffset - kBFRegValueHeaderSize ||
      valueSize > uint32_t{std::numeric_limits<int32_t>::max()}) {
    RaiseCorrupt();
  }
  def.TypeId = Code2TypeId(static_cast<uint8_t>(header[0]));
  def.Size = static_cast<int32_t>(valueSize);
  def.Stream =
      withStream ? new TPartStream(stream_, int64_t{dataOffset} + kBFRegValueHeaderSize, valueSize)
                 : nullptr;
}

// ---------------------------------------------------------------- value writes

void tBFRegStorage::PutValue(tRBFElement* parent, const std::string& name, std::string_view typeId,
                             int32_t size, const void* data, TStream* source) {
  tRBFElement* existing = FindChild(parent, name);
  // Storing a node "value" would turn an element into something no reader
  // understands, so it is refused like a value over a node.
  if ((existing != nullptr && existing->IsNode) || typeId == kRegTypeNode) {
    throw ERegException(Format(kMsgReplaceNode, name.c_str(), parent->Name->Name.c_str()));
  }
  uint8_t code = TypeId2Code(typeId);
  // Replacing a value adds no child, so a full node still accepts it. This check, like those above
  // it, comes before the lock is taken and before bytes are appended.
  if (existing == nullptr) CheckRoom(parent);
  BeginChange();
  // The record always goes to the end, and this offset becomes the child's DataOffset. A replaced
  // record is not overwritten: the committed tree still points at it, and Rollback depends on
  // that.
  int64_t end = stream_->Seek(0, soEnd);
  if (static_cast<uint64_t>(end) + kBFRegValueHeaderSize + static_cast<uint32_t>(size) >
      kMaxFileSize) {
    throw EWriteError("Бинарный реестр: файл превысил бы 4 ГБ.");
  }
  // The element changes only after its record is written whole, so a
  // failed write (a full disk) leaves the old value in place.
  if (source == nullptr) {
    std::string record;
    record.reserve(kBFRegValueHeaderSize + static_cast<size_t>(size));
    PutFixed8(&record, code);
    PutFixed32(&record, static_cast<uint32_t>(size));
    record.append(static_cast<const char*>(data), static_cast<size_t>(size));
    stream_->WriteBuffer(record.data(), static_cast<int32_t>(record.size()));
  } else {
    char header[kBFRegValueHeaderSize];
    header[0] = static_cast<char>(code);
    EncodeFixed32(header + 1, static_cast<uint32_t>(size));
    stream_->WriteBuffer(header, sizeof header);
    // An empty value is a header alone, and the source is not touched.
    if (size > 0) stream_->CopyFrom(source, size);
  }
  modified_ = true;
  if (existing != nullptr) {
    existing->DataOffset = static_cast<uint32_t>(end);
    return;
  }
  // If creating or attaching the child fails, the record just written stays in the file with no
  // element pointing at it.
  tRBFElement* e = NewElement(name, false, 0);
  e->DataOffset = static_cast<uint32_t>(end);
  AttachNew(parent, e);
}

// ---------------------------------------------------------------- load

void tBFRegStorage::RaiseCorrupt() const { throw ERegException(kMsgCorrupt); }

void tBFRegStorage::WriteHeader(uint32_t treeOffset) {
  char header[kBFRegHeaderSize];
  EncodeFixed32(header, treeOffset);
  stream_->SetPosition(0);
  stream_->WriteBuffer(header, sizeof header);
}

std::string tBFRegStorage::ReadNameAt(uint32_t pos, uint64_t streamSize) {
  if (uint64_t{pos} + 4 > streamSize) RaiseCorrupt();
  char bytes[4];
  stream_->SetPosition(pos);
  stream_->ReadBuffer(bytes, 4);
  uint32_t length = DecodeFixed32(bytes);
  // The check above ensures that 4 bytes follow `pos`, so the subtraction cannot wrap. It also
  // comes before the allocation, so a damaged length cannot ask for more memory than the stream
  // has bytes.
  if (length > streamSize - pos - 4) RaiseCorrupt();
  std::string name(length, '\0');
  if (length > 0) stream_->ReadBuffer(name.data(), static_cast<int32_t>(length));
  return name;
}

void tBFRegStorage::LoadTree() {
  // The old tree goes first and root_ stays nil until the new one is complete. After a failed load
  // Commit therefore finds no root, rather than half a tree.
  FreeTree();
  uint64_t size = static_cast<uint64_t>(stream_->Size());
  committedSize_ = static_cast<uint32_t>(std::min(size, kMaxFileSize));
  char header[kBFRegHeaderSize];
  stream_->SetPosition(0);
  stream_->ReadBuffer(header, sizeof header);
  uint32_t treeOffset = DecodeFixed32(header);
  // A writer that never committed (killed before its first commit, or
  // rolled back) leaves the zero header and maybe some value records: that
  // is an empty registry, not a damaged one.
  if (treeOffset == 0) {
    root_ = NewElement(kBFRegRootName, true, 0);
    committedTreeOffset_ = 0;
    modified_ = false;
    return;
  }
  if (treeOffset >= size) {
    if (auto* file = As<TFileStream>(stream_)) {
      throw ERegException(Format(kMsgBadFile, file->FileName().c_str()));
    }
    throw ERegException(kMsgBadStream);
  }
  // The image lies between TreeOffset and the end (what follows it is
  // garbage of uncommitted writes): read it at once, bounded by the size.
  std::string image(size - treeOffset, '\0');
  stream_->SetPosition(treeOffset);
  stream_->ReadBuffer(image.data(), static_cast<int32_t>(image.size()));
  ByteReader in(image);
  // Maps the offset of a name's length field to its record, so repeated references need no further
  // reads. The pointers stay valid during the load because the elements already read hold
  // references to the names.
  std::unordered_map<uint32_t, tNameData*> namesByPos;
  std::vector<tRBFElement*> parents;
  tRBFElement* root = nullptr;
  try {
    do {
      uint8_t tag = 0;
      if (!in.ReadU8(&tag)) RaiseCorrupt();
      if (tag == kBFRegEndOfNode) {
        if (parents.empty()) RaiseCorrupt();
        parents.pop_back();
        // In a do-while loop this jumps to the condition. The mark that closes the root empties
        // `parents` and so ends the loop, and the bytes after it are not parsed.
        continue;
      }
      tRBFElement* e = nullptr;
      if (tag == kBFRegNameDefinition) {
        // The tag has just been read, so the reader stands on the length field. With the tree at
        // 100 and one byte read this gives 101, the same position AppendImage recorded.
        uint32_t pos = treeOffset + static_cast<uint32_t>(in.position());
        uint32_t length = 0;
        std::string name;
        if (!in.ReadU32(&length) || !in.ReadBytes(length, &name) || !in.ReadU8(&tag)) {
          RaiseCorrupt();
        }
        if (tag != kBFRegTagNode && tag != kBFRegTagValue) RaiseCorrupt();
        e = NewElement(name, tag == kBFRegTagNode, pos);
        namesByPos.emplace(pos, e->Name);
      } else {
        if (tag != kBFRegTagNode && tag != kBFRegTagValue) RaiseCorrupt();
        uint32_t namePos = 0;
        if (!in.ReadU32(&namePos)) RaiseCorrupt();
        auto known = namesByPos.find(namePos);
        if (known != namesByPos.end()) {
          e = NewElement(known->second->Name, tag == kBFRegTagNode, namePos);
        } else {
          // The name lies outside the definitions read so far, usually in an earlier image. Moving
          // the stream here does not disturb the parsing, which runs over the copy in memory.
          e = NewElement(ReadNameAt(namePos, size), tag == kBFRegTagNode, namePos);
          namesByPos.emplace(namePos, e->Name);
        }
      }
      // Only the first record can meet an empty stack, since the loop ends once the stack is empty
      // again. That record becomes the root and has to be a node.
      if (parents.empty()) {
        if (root != nullptr || !e->IsNode) {
          FreeSubtree(e, false);
          RaiseCorrupt();
        }
        root = e;
      } else {
        e->Parent = parents.back();
        // Sorted insertion: the stored order is not trusted. Two equal
        // names in one node cannot come from a sound file.
        int placed = -1;
        try {
          // The naming rule covers nodes below the root. The root is handled above, and values are
          // not checked.
          if (e->IsNode && !IsNodeName(e->Name->Name)) RaiseCorrupt();
          CheckRoom(e->Parent);
          placed = e->Parent->Children->InsertSorted(e);
        } catch (...) {
          FreeSubtree(e, false);
          throw;
        }
        // Stands outside the try block above, so that the raise here does not free `e` a second
        // time.
        if (placed < 0) {
          FreeSubtree(e, false);
          RaiseCorrupt();
        }
      }
      // From here on `e` hangs from the root, so the outer handler frees it together with the rest
      // if a later record is bad.
      if (e->IsNode) {
        parents.push_back(e);
      } else {
        uint32_t dataOffset = 0;
        if (!in.ReadU32(&dataOffset)) RaiseCorrupt();
        if (dataOffset < kBFRegHeaderSize || uint64_t{dataOffset} + kBFRegValueHeaderSize > size) {
          RaiseCorrupt();
        }
        e->DataOffset = dataOffset;
      }
    } while (!parents.empty());
  } catch (...) {
    if (root != nullptr) FreeSubtree(root, false);
    throw;
  }
  root_ = root;
  committedTreeOffset_ = treeOffset;
  modified_ = false;
}

// ---------------------------------------------------------------- commit and rollback

void tBFRegStorage::Commit() {
  if (!modified_) {
    EndChange(false);  // a change that failed half-way may have taken the lock
    return;
  }
  if (root_ == nullptr) throw ERegException(kMsgCommitNoRoot);
  BeginChange();
  int64_t end = stream_->Seek(0, soEnd);
  std::string image;
  std::vector<tNameData*> named;
  try {
    // Sets the file positions of new names before a single byte is written, which is why the
    // handler below has to reset them.
    AppendImage(root_, static_cast<uint32_t>(end), image, named);
    if (static_cast<uint64_t>(end) + image.size() > kMaxFileSize) {
      throw EWriteError("Бинарный реестр: файл превысил бы 4 ГБ.");
    }
    stream_->WriteBuffer(image.data(), static_cast<int32_t>(image.size()));
    Flush(stream_);  // the image is durable before the header points at it
    WriteHeader(static_cast<uint32_t>(end));
    Flush(stream_);
  } catch (...) {
    // The names written in this image may not have reached the file.
    for (tNameData* name : named) name->FilePos = 0;
    throw;
  }
  committedTreeOffset_ = static_cast<uint32_t>(end);
  // The next BeginChange compares the file with this size and offset, so both must describe the
  // state just written.
  committedSize_ = static_cast<uint32_t>(stream_->Size());
  modified_ = false;
  EndChange(true);
}

void tBFRegStorage::Rollback() {
  // A stream shorter than the committed size has lost committed data, and SetSize would only pad
  // it.
  if (uint64_t{committedSize_} > static_cast<uint64_t>(stream_->Size())) {
    throw ERegException(kMsgRollbackPos);
  }
  BeginChange();  // the cut must not reach what another process committed
  stream_->SetSize(committedSize_);
  // A commit that failed after writing its header leaves the header pointing
  // at the image just cut off: put the committed one back.
  char header[kBFRegHeaderSize];
  stream_->SetPosition(0);
  stream_->ReadBuffer(header, sizeof header);
  if (DecodeFixed32(header) != committedTreeOffset_) {
    WriteHeader(committedTreeOffset_);
  }
  // Has to follow the header repair, because it finds the tree through the header. It also clears
  // modified_.
  LoadTree();
  EndChange(false);
}

namespace {

// The file stream at the bottom of a stack, or nil.
THandleStream* FileUnder(TStream* stream) {
  return As<THandleStream>(
      FindInWrapperChain(stream, [](TStream* s) { return As<THandleStream>(s) != nullptr; }));
}

}  // namespace

void tBFRegStorage::BeginChange() {
  // The first change takes the lock and later ones return here, so the comparison with the file
  // runs once, before this storage has appended anything of its own.
  if (writing_) return;
  THandleStream* file = FileUnder(stream_);
  if (file == nullptr) {
    // The flag is set without a file too, so EndChange still flushes the stream.
    writing_ = true;
    return;
  }
  std::shared_ptr<os::File> osFile = os::FileOfHandle(file->Handle());
  if (osFile == nullptr) RaiseLastOSError(EBADF);
  if (int err = wFileLock(file->Handle(), kBFRegWriterLockOffset, int64_t{1})) {
    if (os::IsBusyError(err)) {
      throw ERegException(Format(kMsgWriterBusy, osFile->Name().c_str()));
    }
    RaiseLastOSError(err);
  }
  // Set before the checks below, because EndChange gives back the lock only when this flag is set.
  writing_ = true;
  // What this storage read must still be what the file holds: another
  // process may have committed in between, and writing over that would cut
  // it off or overwrite it. A cache above the file cannot tell: ask the file.
  uint64_t size = 0;
  char header[kBFRegHeaderSize] = {};
  size_t done = 0;
  int err = osFile->Size(&size);
  // A file shorter than the header leaves the array at zero, which matches the zero tree offset of
  // a registry that was never committed.
  if (err == 0 && size >= kBFRegHeaderSize) err = osFile->PRead(0, header, sizeof header, &done);
  if (err != 0) {
    // Nothing has been written under the lock yet, so there is nothing to flush.
    EndChange(true);
    RaiseLastOSError(err);
  }
  // Both are compared because either may change alone. A writer that appended a value and stopped
  // before its commit changes the size but not the offset.
  if (size != committedSize_ || DecodeFixed32(header) != committedTreeOffset_) {
    EndChange(true);
    throw ERegException(Format(kMsgChangedByOther, osFile->Name().c_str()));
  }
}

void tBFRegStorage::EndChange(bool flushed) noexcept {
  // Calling this without a change under way does nothing, so the error paths and the destructor
  // need not know whether the lock was taken.
  if (!writing_) return;
  writing_ = false;
  // Everything written under the lock reaches the file before another
  // process may write.
  if (!flushed) LogFailureOf("Бинарный реестр: данные не записаны", [&] { Flush(stream_); });
  LogFailureOf("Бинарный реестр: блокировка записи не снята", [&] {
    THandleStream* file = FileUnder(stream_);
    if (file == nullptr) return;
    if (int err = FileUnLock(file->Handle(), kBFRegWriterLockOffset, int64_t{1})) {
      RaiseLastOSError(err);
    }
  });
}

// ---------------------------------------------------------------- routines

tBFRegStorage* FindBFRegStorage(TStream* Stream) {
  tBFRegStorage* storage = nullptr;
  // When no storage answers the event, the pointer stays nil, and that is the result.
  if (Stream != nullptr) SendEvent(Stream, kEvFindBFRegStorage, &storage);
  return storage;
}

void CloseBFReg(TStream* Stream) {
  tBFRegStorage* storage = FindBFRegStorage(Stream);
  if (storage == nullptr) return;
  // Keeps the destructor from trying the commit again after it has failed here.
  storage->commitOnFree_ = false;
  try {
    storage->Commit();
  } catch (...) {
    // A failed rollback is only logged, so the caller gets the commit's own error from the rethrow
    // below.
    LogFailureOf("Бинарный реестр: откат не выполнен", [&] { storage->Rollback(); });
    FreeObject(storage);
    throw;
  }
  FreeObject(storage);
}

void DiscardBFReg(TStream* Stream) {
  if (tBFRegStorage* storage = FindBFRegStorage(Stream)) {
    // The destructor then skips the commit but still gives back the lock. Value records already
    // appended stay in the file, but the header keeps pointing at the last committed tree, which
    // does not refer to them.
    storage->commitOnFree_ = false;
    FreeObject(storage);
  }
}
