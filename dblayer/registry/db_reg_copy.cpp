// Copying a subtree of any registry into a registry table: the whole plan
// (what is added, merged, kept or replaced) is made before anything is
// written, so conflict mode 0 raises with the table untouched; then every
// change runs in one transaction.
#include <memory>

#include "core/registry/reg_types.h"
#include "core/registry/reg_utils.h"
#include "dblayer/registry/db_reg.h"
#include "dblayer/registry/db_reg_write.h"
#include "platform/classes/memory_stream.h"

namespace {

constexpr int32_t kCopyTimeOut = 65535;
constexpr int32_t kNoRow = -1;  // the destination parent is itself new

struct Planned {
  std::string Name;
  std::string TypeId;
  std::string Bytes;
  int32_t MergeInto = 0;  // the existing node the element's children join
  std::vector<Planned> Children;
};

struct Plan {
  std::vector<int32_t> Deletes;  // record numbers
  std::vector<Planned> Adds;     // under the destination node
};

std::string ReadAll(TStream* stream) {
  std::string bytes;
  if (stream == nullptr) return bytes;
  Owned<TStream> owned(stream);
  stream->Seek(0, soBeginning);
  bytes.resize(static_cast<size_t>(stream->Size()));
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

class Planner {
 public:
  Planner(tDBRegStorage* storage, tRegConflictSolve mode, const std::string& sourceRoot,
          const std::string& targetRoot)
      : storage_(storage), mode_(mode), sourceRoot_(sourceRoot), targetRoot_(targetRoot) {}

  // The children of `source` going under destination node `parent`
  // (kNoRow: a node being made).
  void Level(tRegNode* source, int32_t parent, std::vector<Planned>& out, Plan& plan) {
    std::unique_ptr<tRegSelection, void (*)(tRegSelection*)> snapshot(source->CreateSnapshot(),
                                                                      [](tRegSelection* s) { FreeObject(s); });
    for (int32_t i = 1; i <= snapshot->GetCount(); ++i) {
      tRegItemDef def = snapshot->GetItemDef(i, kRegDefStream);
      Planned item{def.Name, def.TypeId, ReadAll(def.Stream), 0, {}};
      bool isNode = def.TypeId == kRegTypeNode;
      int32_t childParent = kNoRow;
      tDBRegRow existing;
      if (parent != kNoRow && storage_->Child(parent, def.Name, existing)) {
        if (isNode && existing.IsNode()) {
          item.MergeInto = existing.Id;
          childParent = existing.Id;
        } else if (mode_ == rcsRaise) {
          RaiseCopyError(def.Name, sourceRoot_, targetRoot_);
        } else if (mode_ == rcsSkip) {
          continue;
        } else {
          plan.Deletes.push_back(existing.RecNo);
          if (existing.IsNode())
            for (const tDBRegRow& row : storage_->Subtree(existing.Id)) plan.Deletes.push_back(row.RecNo);
        }
      }
      if (isNode) {
        tRegNode* child = nullptr;
        source->New(child, def.Name, false);
        Owned<tRegNode> owned(child);
        Level(child, childParent, item.Children, plan);
      }
      out.push_back(std::move(item));
    }
  }

 private:
  tDBRegStorage* storage_;
  tRegConflictSolve mode_;
  std::string sourceRoot_, targetRoot_;
};

// New rows are numbered on from the largest "Id" read before the copy: the
// table's next key would not see the rows this transaction added.
void Write(tDBRegStorage::Writer& writer, int32_t parent, const std::vector<Planned>& items,
           int32_t& lastId) {
  for (const Planned& item : items) {
    int32_t id = item.MergeInto;
    if (id == 0) {
      tDBRegRow row;
      row.ParentId = parent;
      row.Name = item.Name;
      row.TypeCode = TypeId2Code(item.TypeId);
      row.Id = ++lastId;
      TMemoryStream value;
      bool isNode = item.TypeId == kRegTypeNode;
      if (!isNode && !item.Bytes.empty()) value.WriteBuffer(item.Bytes.data(), static_cast<int32_t>(item.Bytes.size()));
      id = writer.Write(row, isNode ? nullptr : &value, false);
    }
    Write(writer, id, item.Children, lastId);
  }
}

}  // namespace

void tDBRegNode::hnd_Copy(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegCopy*>(event.Data);
  tRegNode* source = nullptr;
  rec->Source->New(source, "", false);  // the caller's node stays where it is
  Owned<tRegNode> ownedSource(source);
  Planner planner(DBStorage(), rec->ConflictSolve, source->GetLocation(), GetLocation());
  Plan plan;
  planner.Level(source, number_, plan.Adds, plan);
  tDBRegStorage::Writer writer(DBStorage(), kCopyTimeOut);
  int32_t lastId = DBStorage()->MaxId();
  for (int32_t recNo : plan.Deletes) writer.Delete(recNo);
  Write(writer, number_, plan.Adds, lastId);
  writer.Commit();
}
