/*
 * Copies chosen subtrees of a registry table into a private binary registry and answers lookups
 * from that copy. The storage constructor does all the copying; afterwards nodes and snapshots
 * each wrap a counterpart from the private registry and forward calls to it. Item definitions that
 * come back describe cache entries, so they go through ToRealItemDef, which restores the real type
 * and size and can open the real data. That step fills one record shared by the whole storage and
 * asks the source storage for its binary-data definition, so the source has to outlive the cache.
 */
#include "dblayer/registry/db_reg_cache.h"

#include <array>

#include "core/exceptions/exceptions.h"
#include "core/registry/bfreg_node.h"
#include "core/registry/bfreg_storage.h"
#include "core/registry/reg_types.h"
#include "core/streams/cache_routines.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/tables/tab_select.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

// One type byte plus five 4-byte descriptors: 1 + 5 * 4 = 21. CopySubtree writes this layout and
// ToRealItemDef reads it, so both must change together with this size.
constexpr int32_t kEntrySize = 21;
constexpr int kDescriptors = 5;  // volume, start, size, stored size, CRC

[[noreturn]] void RaiseReg(const std::string& message) { throw ELog(ERegException(message), 1); }

// The descriptor fields in entry order; 0 where the table has none.
std::array<int16_t, kDescriptors> DescriptorFields(tBinDataDef* def) {
  return {def->VolumeField(), def->StartField(), def->SizeField(), def->StoredSizeField(), def->CrcField()};
}

// Strict prefix test on whole path parts: {A} is a prefix of {A, B}, but neither {A, B} of itself
// nor {A} of {AB, C}.
bool IsPrefix(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() >= b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Paths not lying inside another, in the order given.
std::vector<tRegPathInfo> Reduce(const std::vector<tRegPathInfo>& paths) {
  std::vector<tRegPathInfo> kept;
  for (const tRegPathInfo& p : paths) {
    bool covered = false, replaced = false;
    for (size_t k = 0; k < kept.size() && !covered;) {
      // The new path encloses a kept one. It takes the place of the first such entry, and further
      // enclosed entries are erased: with A\B and A\C kept, adding A overwrites A\B, then removes
      // A\C, leaving just A.
      if (IsPrefix(p.Parts, kept[k].Parts)) {
        if (!replaced) {
          kept[k] = p;
          replaced = true;
          ++k;
        } else {
          // The index stays put after an erase, because the next entry has moved into this
          // position.
          kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
        }
      } else if (IsPrefix(kept[k].Parts, p.Parts)) {
        covered = true;
      } else {
        ++k;
      }
    }
    // A path that replaced an entry is already in the list; appending it as well would copy its
    // subtree twice.
    if (!covered && !replaced) kept.push_back(p);
  }
  return kept;
}

// Rebuilds an absolute path from its parts: {A, B} gives \A\B, and an empty list gives the root, a
// single backslash.
std::string Location(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += "\\" + part;
  return path.empty() ? "\\" : path;
}

}  // namespace

tDBCacheStorage::tDBCacheStorage(tDBRegStorage* source, const std::vector<std::string>& paths)
    : source_(source) {
  if (paths.empty())
    RaiseReg("Ошибка создания кэша реестра на БД. Не подан массив путей кэшированных узлов.");
  std::vector<tRegPathInfo> parsed;
  for (const std::string& path : paths) {
    parsed.push_back(ParseRegPath(path));
    if (parsed.back().Relative)
      throw ELog(EError(Format("Ошибка создания кэша реестра на БД. Ошибка создания кэша реестра на БД. "
                               "Нельзя использовать относительные пути. (Путь \"%s\").",
                               path.c_str())),
                 1);
  }
  // The paths are all parsed and checked by now, so a bad argument raises before a table object or
  // a temporary file exists.
  reader_.reset(source->GetRegTable());
  stream_ = CreateTempFileStream(16, 2048);
  try {
    root_ = CreateBFReg(stream_);
    for (const tRegPathInfo& p : Reduce(parsed)) CopySubtree(Location(p.Parts));
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the raw pointers must
    // be freed here.
    FreeCache();
    throw;
  }
}

tDBCacheStorage::~tDBCacheStorage() { FreeCache(); }

// Serves both the destructor and the failed constructor, where root_ may still be null. The
// discard comes first because it is keyed by the stream, which must still exist at that point.
void tDBCacheStorage::FreeCache() {
  // The private registry dies with its temporary file: nothing to commit.
  DiscardBFReg(stream_);
  FreeAndNil(root_);
  FreeAndNil(stream_);
}

// Walks the source breadth first, starting from the node at `path`. Each pair in `level` joins a
// source Id to the open private node that receives its children, so at most two levels of node
// objects are held at a time.
void tDBCacheStorage::CopySubtree(const std::string& path) {
  Owned<tRegNode> start(source_->GetRegNode());
  start->OpenNode(path, false);
  const int32_t first = static_cast<tDBRegNode*>(start.get())->Number();
  tRegNode* top = nullptr;
  // Creates the node at the same path as in the source, so locations read from the cache match the
  // original ones. The pair added below takes ownership of it.
  root_->New(top, path, true);
  std::vector<std::pair<int32_t, Owned<tRegNode>>> level;
  level.emplace_back(first, Owned<tRegNode>(top));
  tBinDataDef* def = source_->BinDataDef();
  const auto fields = DescriptorFields(def);
  // In a proper tree each row is met at most once, so the row count is enough. With 3 rows, a
  // fourth visit takes the budget to -1 and raises, where a circle would otherwise loop forever.
  int32_t budget = source_->RowCount();  // a circle of parents ends here
  while (!level.empty()) {
    std::vector<std::pair<int32_t, Owned<tRegNode>>> next;
    for (auto& [id, cacheNode] : level) {
      // The descriptor fields are taken from the row as the children are
      // read: one pass over the table.
      source_->ForEachChild(id, [&, node = cacheNode.get()](tDBRegRow& row, tTabSelect* table) {
        if (--budget < 0)
          RaiseReg("Ошибка кэширования реестра. Элементы реестра замыкаются в круг.");
        if (row.IsNode()) {
          tRegNode* child = nullptr;
          node->New(child, row.Name, true);
          // Child nodes are queued in `next` and not in `level`, which is being iterated and would
          // have its references invalidated by growth.
          next.emplace_back(row.Id, Owned<tRegNode>(child));
          return;
        }
        tIARecord* r = table->Record();
        char entry[kEntrySize] = {};
        entry[0] = static_cast<char>(row.TypeCode);
        for (int i = 0; i < kDescriptors; ++i) {
          int64_t value = fields[i] > 0 ? r->GetAsIntegerByNumber(fields[i]) : 0;
          // Descriptor i starts at byte 1 + 4 * i: volume at 1, start at 5, size at 9, stored size
          // at 13, CRC at 17. The low 32 bits are kept and read back as a signed int32.
          EncodeFixed32(entry + 1 + 4 * i, static_cast<uint32_t>(value));
        }
        node->PutData(row.Name, kRegTypeBinary, entry, kEntrySize);
      });
    }
    level = std::move(next);
  }
}

// Consumes the entry stream in `def`: it is freed on each path, including the one that raises.
// Name and physical number survive; type, size and stream are replaced.
void tDBCacheStorage::ToRealItemDef(tRegItemDef& def, bool withStream) {
  std::string name = def.Name;
  int32_t physNum = def.PhysNum;
  if (def.TypeId == kRegTypeNode) {
    FreeAndNil(def.Stream);
    def = tRegItemDef{name, std::string(kRegTypeNode), 0, physNum, nullptr};
    return;
  }
  char entry[kEntrySize];
  // A value definition must arrive with its entry, so callers request the stream from the private
  // registry even when they want none themselves.
  if (def.Stream == nullptr || def.Stream->Size() != kEntrySize) {
    FreeAndNil(def.Stream);
    RaiseReg(Format("Ошибка при доступе к элементу кэша \"%s\". Отсутствуют данные об элементе.", name.c_str()));
  }
  def.Stream->Seek(0, soBeginning);
  def.Stream->ReadBuffer(entry, kEntrySize);
  FreeAndNil(def.Stream);
  tBinDataDef* bin = source_->BinDataDef();
  const auto fields = DescriptorFields(bin);
  for (int i = 0; i < kDescriptors; ++i) {
    // The same field list that guided the writing guides the reading, so a descriptor the table
    // lacks is skipped here and stays 0 in the entry.
    if (fields[i] > 0)
      reader_->Record()->SetAsIntegerByNumber(fields[i], static_cast<int32_t>(DecodeFixed32(entry + 1 + 4 * i)));
  }
  def.Name = name;
  def.PhysNum = physNum;
  def.TypeId = Code2TypeId(static_cast<uint8_t>(entry[0]));
  // Descriptor 2 is the size, at byte 9. It is the size of the real value, not the 21 bytes of the
  // entry.
  def.Size = static_cast<int32_t>(DecodeFixed32(entry + 1 + 4 * 2));
  if (withStream) def.Stream = bin->GetData(reader_->Record(), false);
}

void tDBCacheStorage::hnd_GetRegNode(TComEvent& event) {
  static_cast<tEvent_RegGetRegNode*>(event.Data)->Node = new tDBCacheRegNode(this);
}

void tDBCacheStorage::hnd_GetItemDefByPhysNum(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegGetItemDefByPhysNum*>(event.Data);
  *rec->ItemDef = root_->GetStorage()->GetItemDefByPhysNum(rec->PhysNum, true);
  // The private registry was asked with the stream forced on, since the entry is needed to rebuild
  // type and size; the caller's own WithStream decides about the real data.
  ToRealItemDef(*rec->ItemDef, rec->WithStream);
}

// ---- Node ----

tDBCacheRegNode::tDBCacheRegNode(tDBCacheStorage* storage) : tRegNode(storage) {
  if (storage == nullptr) RaiseReg("Не определено хранилище кэшированной информации для создания узла реестра.");
  // Each node owns its own private node, so moving one cache node leaves the position of the
  // others alone.
  storage->CacheRoot()->New(cache_, "\\", false);
}

tDBCacheRegNode::~tDBCacheRegNode() { FreeAndNil(cache_); }

namespace {
[[noreturn]] void ReadOnly() { RaiseReg("Кэш реестра на базе данных только для чтения."); }
}  // namespace

void tDBCacheRegNode::hnd_Copy(TComEvent&) { ReadOnly(); }
void tDBCacheRegNode::hnd_Delete(TComEvent&) { ReadOnly(); }
void tDBCacheRegNode::hnd_PutData(TComEvent&) { ReadOnly(); }
void tDBCacheRegNode::hnd_PutStream(TComEvent&) { ReadOnly(); }
void tDBCacheRegNode::hnd_Rename(TComEvent&) { ReadOnly(); }

void tDBCacheRegNode::hnd_OpenNode(TComEvent& event) {
  cache_->OpenNode(static_cast<tEvent_RegOpenNode*>(event.Data)->Path, false);
}

void tDBCacheRegNode::hnd_OpenNodeByPhysNum(TComEvent& event) {
  cache_->OpenNodeByPhysNum(static_cast<tEvent_RegOpenNodeByPhysNum*>(event.Data)->PhysNum);
}

void tDBCacheRegNode::hnd_New(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegNew*>(event.Data);
  // A node handed in for reuse must be of this class. One of the right class but from another
  // storage is dropped below and a new one made instead.
  if (rec->Node != nullptr && !rec->Node->Is<tDBCacheRegNode>()) {
    FreeAndNil(rec->Node);
    RaiseReg("В функцию tDBCacheRegNode.New передан объект неверного класса.");
  }
  if (rec->Node != nullptr && rec->Node->GetStorage() != storage_) FreeAndNil(rec->Node);
  Owned<tRegNode> node(rec->Node != nullptr ? rec->Node : new tDBCacheRegNode(Cache()));
  // Ownership has moved to `node`. Clearing the event's pointer keeps it from dangling if the
  // private New raises and `node` is destroyed.
  rec->Node = nullptr;
  auto* target = static_cast<tDBCacheRegNode*>(node.get());
  tRegNode* moved = target->cache_;
  cache_->New(moved, rec->Name, rec->Create);
  // New takes the pointer by reference and may hand back a different object, so the result is
  // stored again.
  target->cache_ = moved;
  rec->Node = node.release();
}

void tDBCacheRegNode::hnd_GetLocation(TComEvent& event) {
  static_cast<tEvent_RegGetLocation*>(event.Data)->Location = cache_->GetLocation();
}

void tDBCacheRegNode::hnd_FindItemDef(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegFindItemDef*>(event.Data);
  // The stream flag is forced on because ToRealItemDef needs the entry, while the physical number
  // is passed on as requested.
  if (!cache_->FindItemDef(rec->Name, *rec->ItemDef, kRegDefStream | (rec->Flags & kRegDefPhysNum))) {
    rec->NotFound = true;
    event.Handled = true;
    return;
  }
  Cache()->ToRealItemDef(*rec->ItemDef, (rec->Flags & kRegDefStream) != 0);
  rec->NotFound = false;
}

tRegItemDef tDBCacheRegNode::Child(const std::string& name) {
  tRegItemDef def;
  if (!cache_->FindItemDef(name, def, kRegDefStream))
    RaiseReg(Format("Нет элемента \"%s\" в узле \"%s\"", name.c_str(), cache_->GetLocation().c_str()));
  return def;
}

void tDBCacheRegNode::hnd_GetData(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegBufferIO*>(event.Data);
  // Nothing to read means no lookup either, so a missing name or a wrong type goes unreported for
  // size 0.
  if (rec->Size == 0) return;
  tRegItemDef def = Child(rec->Name);
  Cache()->ToRealItemDef(def, true);
  TItemDefStreamGuard guard(def);
  // The type can be compared only after ToRealItemDef; until then the definition carries the
  // private registry's binary type.
  if (def.TypeId != rec->TypeId)
    RaiseReg(Format("У элемента \"%s\" в узле \"%s\" тип не соответствует указанному (чтение данных в буфер)",
                    rec->Name.c_str(), cache_->GetLocation().c_str()));
  if (def.Stream != nullptr) def.Stream->Read(rec->Buffer, rec->Size);
}

void tDBCacheRegNode::hnd_GetStream(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegStreamIO*>(event.Data);
  tRegItemDef def = Child(rec->Name);
  Cache()->ToRealItemDef(def, true);
  // The opened stream goes out through the event, so no guard is placed on the definition here.
  rec->Stream = def.Stream;
}

void tDBCacheRegNode::hnd_CreateSnapshot(TComEvent& event) {
  static_cast<tEvent_RegCreateSnapshot*>(event.Data)->Selection = new tDBCacheSelection(this);
}

// ---- Snapshot ----

tDBCacheSelection::tDBCacheSelection(tDBCacheRegNode* node) : tRegSelection(node ? node->GetStorage() : nullptr) {
  // The base initializer tolerates a null node precisely so that this check can raise a readable
  // error.
  if (node == nullptr)
    throw ELog(EError("Ошибка при создании экземпляра класса tDBCacheSelection. Узел иерархии не определён."), 1);
  snapshot_ = node->CacheNode()->CreateSnapshot();
}

tDBCacheSelection::~tDBCacheSelection() { FreeAndNil(snapshot_); }

void tDBCacheSelection::hnd_GetCount(TComEvent& event) {
  static_cast<tEvent_RegGetCount*>(event.Data)->Count = snapshot_->GetCount();
}

void tDBCacheSelection::hnd_GetItemDef(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegGetItemDef*>(event.Data);
  int32_t count = snapshot_->GetCount();
  if (rec->Index > count)
    RaiseReg(Format("У текущего узла всего %d потомков. Было запрошено описание потомка №%d.", count, rec->Index));
  *rec->ItemDef = snapshot_->GetItemDef(rec->Index, kRegDefStream | (rec->Flags & kRegDefPhysNum));
  // The cast holds because a selection is built from a tDBCacheRegNode, which in turn accepts only
  // a tDBCacheStorage.
  static_cast<tDBCacheStorage*>(storage_)->ToRealItemDef(*rec->ItemDef, (rec->Flags & kRegDefStream) != 0);
}
