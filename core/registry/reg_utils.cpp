// Registry traversal, the pack handler and packing of binary registry files.
#include "core/registry/reg_utils.h"

#include "core/registry/bfreg_node.h"
#include "core/streams/cache_routines.h"
#include "core/streams/stream_routines.h"
#include "core/sys/files.h"
#include "platform/os/file.h"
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
  Owned<tRegSelection> snapshot(cursors_[0]->CreateSnapshot());
  enter_ = GetEventInfo(this, kEvRegTraverseEnter);
  leave_ = GetEventInfo(this, kEvRegTraverseLeave);
  TEntryLock enterLock(enter_);
  TEntryLock leaveLock(leave_);
  tRegItemDef self = snapshot->GetItemDef(0, 0);
  snapshot.reset();
  Visit(0, self, 0, nullptr);
}

void tRegTraverser::Visit(size_t Level, const tRegItemDef& ItemDef, int32_t Index,
                          tRegSelection* Shared) {
  bool isNode = ItemDef.TypeId == kRegTypeNode;
  Owned<tRegSelection> own;
  if (isNode) {
    if (Level > 0) {
      if (cursors_.size() <= Level) cursors_.push_back(nullptr);
      tRegNode* cursor = cursors_[Level];
      cursors_[Level - 1]->New(cursor, ItemDef.Name, false);
      cursors_[Level] = cursor;
    }
    own.reset(cursors_[Level]->CreateSnapshot());
  }
  tEvent_regTraversing rec;
  rec.Node = cursors_[Level];
  rec.Snapshot = isNode ? own.get() : Shared;
  rec.ItemDef = ItemDef;
  rec.ItemDef.Stream = nullptr;
  rec.Index = Index;
  SendEventDirectly(enter_, &rec);
  if (isNode) {
    int32_t count = own->GetCount();
    for (int32_t i = 1; i <= count; ++i) {
      tRegItemDef child = own->GetItemDef(i, 0);
      if (child.TypeId == kRegTypeNode) {
        Visit(Level + 1, child, 0, nullptr);
      } else {
        Visit(Level, child, i, own.get());
      }
    }
  }
  SendEventDirectly(leave_, &rec);
}

// ---------------------------------------------------------------- pack handler

tRegPackHandler::tRegPackHandler(tRegNode* TargetNode, tRegTraverser* Traverser)
    : target_(TargetNode) {
  if (TargetNode == nullptr) throw ERegException(kMsgNoTarget);
  if (Traverser == nullptr) throw ERegException(kMsgNoTraverser);
  InstallEventHandler(Traverser, kEvRegTraverseEnter,
                      TComEventHandler::Bind<&tRegPackHandler::hnd_Enter>(this));
}

void tRegPackHandler::hnd_Enter(TComEvent& event) {
  auto* rec = static_cast<tEvent_regTraversing*>(event.Data);
  std::string location = rec->Node->GetLocation();
  if (location != target_->GetLocation()) target_->OpenNode(location, true);
  if (rec->ItemDef.TypeId == kRegTypeNode) return;
  tRegItemDef def = rec->Snapshot->GetItemDef(rec->Index, kRegDefStream);
  TItemDefStreamGuard guard(def);
  target_->PutStream(def.Name, def.TypeId, def.Stream);
}

// ---------------------------------------------------------------- pack

void Pack(const std::string& FileName) {
  if (!SFileExistsE(FileName)) throw ERegException(Format(kMsgPackOpen, FileName.c_str()));
  Owned<TStream> source(CreateCache(new TFileStream(FileName, fmOpenReadWrite | fmShareExclusive),
                                    kPackCachePages, kPackCachePageSize, false, false));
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
