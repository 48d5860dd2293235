// Registry traversal, the pack handler and packing of binary registry files.
#include "core/registry/reg_utils.h"

#include <algorithm>
#include <deque>

#include "core/registry/bfreg_node.h"
#include "core/streams/cache_routines.h"
#include "core/streams/stream_routines.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "platform/os/file.h"
#include "platform/os/handle.h"
#include "platform/rtl/format.h"

namespace {

const char* const kMsgPackOpen = "Ошибка. Невозможно открыть файл реестра \"%s\" для упаковки.";
const char* const kMsgNoTarget = "Ошибка при упаковке бинарного реестра: нет временного реестра.";
const char* const kMsgNoTraverser = "Ошибка при упаковке бинарного реестра: нет обходчика.";
const char* const kMsgCopyConflict =
    "Обнаружены элементы с одинаковым именем \"%s\".\r\nПути к элементам:\r\nисточник: "
    "\"%s\";\r\nприёмник: \"%s\".\r\nОперация копирования отменена.";

// Pack reads the source through a cache of 4 pages of 32 KB.
constexpr int32_t kPackCachePages = 4;
constexpr int32_t kPackCachePageSize = 32768;

std::string WithoutTrailingSeparator(const std::string& path) {
  return !path.empty() && path.back() == kRegPathSeparator ? path.substr(0, path.size() - 1) : path;
}

// Whether `name` is a copy name of a file named `file` in the same folder:
// file.copy or file.copy.N.
bool IsCopyName(const std::string& name, const std::string& file) {
  const std::string copy = file + ".copy";
  if (name.compare(0, copy.size(), copy) != 0) return false;
  if (name.size() == copy.size()) return true;
  std::string_view rest = std::string_view(name).substr(copy.size());
  return rest.size() > 1 && rest[0] == '.' &&
         std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Removes the copies that packs killed before their rename left beside
// FileName. The caller holds FileName open exclusively, so no live pack of
// it can be under way; a copy that an open still holds (a pack's copy is
// open without sharing until it is renamed) is left alone all the same.
void RemoveStaleCopies(const std::string& fileName) {
  const std::string folder = ParentOf(fileName);
  const std::string file = fileName.substr(fileName.find_last_of('/') + 1);
  std::vector<os::DirEntry> entries;
  if (os::CurrentFileSystem()->ListDir(folder, &entries) != 0) return;  // nothing to clean then
  for (const os::DirEntry& entry : entries) {
    if (entry.type != os::FileType::kFile || !IsCopyName(entry.name, file)) continue;
    const std::string path = folder == "/" ? "/" + entry.name : folder + "/" + entry.name;
    os::FileHandle handle = os::kInvalidHandle;
    if (os::OpenWithMode(path, fmOpenReadWrite | fmShareExclusive, &handle) != 0) continue;
    // Removed while held, so that nobody can take it up in between.
    SDeleteFile(path);
    os::CloseFileHandle(handle);
  }
}

// The first free name of FileName.copy, FileName.copy.0, FileName.copy.1 ...
std::string CopyName(const std::string& fileName) {
  std::string name = fileName + ".copy";
  for (int32_t n = 0; SFileExistsE(name); ++n) {
    if (n == 0x7FFFFFFF) throw ERegException(Format(kMsgPackOpen, fileName.c_str()));
    name = fileName + ".copy." + std::to_string(n);
  }
  return name;
}

// Locks the entry of an event for the length of a walk, so that a handler
// removed meanwhile cannot free it under the walk.
class TEntryLock {
 public:
  explicit TEntryLock(TEventInfo* entry) : entry_(entry) {
    if (entry_ != nullptr) entry_->Lock();
  }
  ~TEntryLock() {
    if (entry_ != nullptr) entry_->Unlock();
  }
  TEntryLock(const TEntryLock&) = delete;
  TEntryLock& operator=(const TEntryLock&) = delete;

 private:
  TEventInfo* entry_;
};

}  // namespace

// ---------------------------------------------------------------- traverser

tRegTraverser::tRegTraverser(tRegNode* Node) : cursors_{Node} {}

tRegTraverser::~tRegTraverser() {
  for (size_t i = 1; i < cursors_.size(); ++i) FreeObject(cursors_[i]);
}

void tRegTraverser::Traverse() {
  Owned<tRegSelection> start(cursors_[0]->CreateSnapshot());
  enter_ = GetEventInfo(this, kEvRegTraverseEnter);
  leave_ = GetEventInfo(this, kEvRegTraverseLeave);
  TEntryLock enterLock(enter_);
  TEntryLock leaveLock(leave_);
  // One frame per node entered and not yet left; its record is the one sent
  // on entering and on leaving it. A deque keeps the records in place.
  struct Frame {
    tEvent_regTraversing rec;
    Owned<tRegSelection> snapshot;
    int32_t count = 0;
    int32_t next = 0;
  };
  std::deque<Frame> stack;
  auto enterNode = [&](tRegItemDef def) {
    size_t level = stack.size();
    Frame& f = stack.emplace_back();
    f.snapshot.reset(cursors_[level]->CreateSnapshot());
    f.rec.Node = cursors_[level];
    f.rec.Snapshot = f.snapshot.get();
    f.rec.ItemDef = std::move(def);
    SendEventDirectly(enter_, &f.rec);
    f.count = f.snapshot->GetCount();
  };
  enterNode(start->GetItemDef(0, 0));
  start.reset();
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.count) {
      SendEventDirectly(leave_, &top.rec);
      stack.pop_back();
      continue;
    }
    int32_t i = ++top.next;
    tRegItemDef child = top.snapshot->GetItemDef(i, 0);
    if (child.TypeId == kRegTypeNode) {
      PlaceCursor(stack.size(), top.snapshot.get(), i);
      enterNode(std::move(child));
      continue;
    }
    tEvent_regTraversing rec;
    rec.Node = top.rec.Node;
    rec.Snapshot = top.snapshot.get();
    rec.ItemDef = std::move(child);
    rec.Index = i;
    SendEventDirectly(enter_, &rec);
    SendEventDirectly(leave_, &rec);
  }
}

void tRegTraverser::PlaceCursor(size_t Level, tRegSelection* Parent, int32_t Index) {
  if (cursors_.size() <= Level) cursors_.push_back(nullptr);
  tRegNode* cursor = cursors_[Level];
  cursors_[Level - 1]->New(cursor, std::string(), false);
  cursors_[Level] = cursor;
  cursor->OpenNodeByPhysNum(Parent->GetItemDef(Index, kRegDefPhysNum).PhysNum);
}

// ---------------------------------------------------------------- pack handler

tRegPackHandler::tRegPackHandler(tRegNode* TargetNode, tRegTraverser* Traverser)
    : levels_{TargetNode} {
  if (TargetNode == nullptr) throw ERegException(kMsgNoTarget);
  if (Traverser == nullptr) throw ERegException(kMsgNoTraverser);
  InstallEventHandler(Traverser, kEvRegTraverseEnter,
                      TComEventHandler::Bind<&tRegPackHandler::hnd_Enter>(this));
  InstallEventHandler(Traverser, kEvRegTraverseLeave,
                      TComEventHandler::Bind<&tRegPackHandler::hnd_Leave>(this));
}

tRegPackHandler::~tRegPackHandler() {
  for (size_t i = 1; i < levels_.size(); ++i) FreeObject(levels_[i]);
}

void tRegPackHandler::hnd_Enter(TComEvent& event) {
  auto* rec = static_cast<tEvent_regTraversing*>(event.Data);
  if (rec->ItemDef.TypeId != kRegTypeNode) {
    tRegItemDef def = rec->Snapshot->GetItemDef(rec->Index, kRegDefStream);
    TItemDefStreamGuard guard(def);
    levels_[depth_ - 1]->PutStream(def.Name, def.TypeId, def.Stream);
    return;
  }
  if (depth_ == 0) {
    // The start node: the target takes the same location once.
    std::string location = rec->Node->GetLocation();
    if (location != levels_[0]->GetLocation()) levels_[0]->OpenNode(location, true);
  } else {
    // A child node: one step down from the parent's cursor, so the walk
    // costs the same at any depth. The separator after the name keeps its
    // trailing blanks; a leading blank would still be trimmed from a
    // relative path, so such a name is reached by its full location.
    const std::string& name = rec->ItemDef.Name;
    if (levels_.size() <= depth_) levels_.push_back(nullptr);
    tRegNode* cursor = levels_[depth_];
    bool relative = !name.empty() && static_cast<unsigned char>(name.front()) > ' ';
    levels_[depth_ - 1]->New(cursor, relative ? name + kRegPathSeparator : rec->Node->GetLocation(),
                             true);
    levels_[depth_] = cursor;
  }
  ++depth_;
}

void tRegPackHandler::hnd_Leave(TComEvent& event) {
  if (static_cast<tEvent_regTraversing*>(event.Data)->ItemDef.TypeId == kRegTypeNode) --depth_;
}

// ---------------------------------------------------------------- pack

void Pack(const std::string& FileName) {
  if (!SFileExistsE(FileName)) throw ERegException(Format(kMsgPackOpen, FileName.c_str()));
  Owned<TStream> source(CreateCache(new TFileStream(FileName, fmOpenReadWrite | fmShareExclusive),
                                    kPackCachePages, kPackCachePageSize, false, false));
  RemoveStaleCopies(FileName);
  std::string copyName = CopyName(FileName);
  auto* copyFile = new TFileStream(copyName, fmCreate);
  Owned<TStream> copy(CreateCache(copyFile, kPackCachePages, kPackCachePageSize, false, false));
  try {
    {
      Owned<tRegNode> sourceRoot(CreateBFReg(source.get()));
      Owned<tRegNode> copyRoot(CreateBFReg(copy.get()));
      Owned<tRegTraverser> traverser(new tRegTraverser(sourceRoot.get()));
      Owned<tRegPackHandler> handler(new tRegPackHandler(copyRoot.get(), traverser.get()));
      traverser->Traverse();
    }
    // The copy is complete and durable before it replaces the original, in
    // one atomic rename: a crash leaves either file whole.
    CloseBFReg(copy.get());
    Flush(copy.get());
    copyFile->Close();
    copy.reset();
    if (int err = os::CurrentFileSystem()->Rename(copyName, FileName, true)) {
      RaiseLastOSError(err);
    }
    // The rename itself lives in the folder: make it durable as well.
    if (int err = os::CurrentFileSystem()->SyncDir(ParentOf(FileName))) RaiseLastOSError(err);
  } catch (...) {
    DiscardBFReg(copy.get());  // nothing of a failed copy is worth writing
    copy.reset();
    SDeleteFile(copyName);
    throw;
  }
}

[[noreturn]] void RaiseCopyError(const std::string& Name, const std::string& SourcePath,
                                 const std::string& TargetPath) {
  throw EError(Format(kMsgCopyConflict, Name.c_str(), WithoutTrailingSeparator(SourcePath).c_str(),
                      WithoutTrailingSeparator(TargetPath).c_str()));
}
