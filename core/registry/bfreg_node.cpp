// The binary registry's cursor and snapshot.
#include "core/registry/bfreg_node.h"

#include <deque>

#include "core/registry/reg_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

const char* const kMsgNoStreamData = "Нет потока данных на файл бинарного реестра.";
const char* const kMsgDeleted = "Ошибка. Попытка работы с удалённым элементом в бинарном реестре.";
const char* const kMsgValueInPath =
    "Попытка открыть узел %s:\r\nУ узла \"%s\" существует неузловой элемент \"%s\"";
const char* const kMsgNoSubnode = "Попытка открыть узел %s:\r\nНет подузла \"%s\" у узла \"%s\"";
const char* const kMsgNoPhysNum =
    "Ошибка. Невозможно открыть узел по физическому номеру %d. Элемент отсутствует в индексе.";
const char* const kMsgPhysNumNotNode =
    "Ошибка. Невозможно открыть узел по физическому номеру %d.\r\nЭлемент не является узловым.";
const char* const kMsgWrongClass =
    "Ошибка. В функцию tBFRegNode.New передан объект неверного класса.";
const char* const kMsgNoItem = "Нет элемента \"%s\" в узле \"%s\"";
const char* const kMsgTypeMismatch =
    "У элемента \"%s\" в узле \"%s\" тип не соответствует указанному (чтение данных в буфер)";
const char* const kMsgRenameExists =
    "Нельзя переименовать потомока \"%s\" узла \"%s\" в \"%s\", потому что такой уже есть.";
const char* const kMsgRenameMissing =
    "Нельзя переименовать несуществующего потомка \"%s\" узла \"%s\".";
const char* const kMsgDeleteMissing =
    "В узле \"%s\" не могу удалить элемент \"%s\", потому что его нет";
const char* const kMsgCopyIntoItself =
    "Нельзя скопировать узел \"%s\" внутрь самого себя (в \"%s\"). Операция копирования "
    "отменена.";
const char* const kMsgBadNodeName =
    "Недопустимое имя узла \"%s\" в узле \"%s\": имя узла не может быть пустым или содержать "
    "\"\\\".";
const char* const kMsgSelDeleted =
    "Ошибка в tBFRegSelection. Попытка работы с удалённым элементом в бинарном реестре.";
const char* const kMsgSelEmpty = "Ошибка. Недопустимая операция в снимке: он содержит 0 элементов.";
const char* const kMsgSelNoItems =
    "Ошибка. Недопустимая операция (запрос описания элемента %d) в реестре.\r\n Нет элементов в "
    "снимке.";
const char* const kMsgSelRange =
    "У текущего узла всего %d потомков. Было запрошено описание потомка №%d.";
const char* const kMsgSelChanged =
    "Ошибка. В узле элемент снимка №%d был изменён, и его физический номер получить невозможно.";

std::string JoinParts(const std::vector<std::string>& parts, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) s += kRegPathSeparator;
    s += parts[i];
  }
  return s;
}

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

// ---------------------------------------------------------------- cursor

tBFRegNode::tBFRegNode(tBFRegStorage* Storage) : tRegNode(Storage), element_(Storage->Root()) {
  HoldElement(element_);
  Storage->Attach(this);
}

tBFRegNode::~tBFRegNode() {
  if (storage_ != nullptr) BFStorage()->Detach(this);
  ReleaseElement(element_);
}

void tBFRegNode::StorageGone() { storage_ = nullptr; }

void tBFRegNode::DeleteSubNodes() {}

void tBFRegNode::CheckCurrent() const {
  if (storage_ == nullptr || element_->Deleted()) throw ERegException(kMsgDeleted);
}

void tBFRegNode::MoveTo(tRBFElement* element) {
  if (element == element_) return;
  HoldElement(element);
  ReleaseElement(element_);
  element_ = element;
}

void tBFRegNode::DoOpenNode(const std::string& Path, bool Create) {
  if (storage_ == nullptr) throw ERegException(kMsgDeleted);
  if (Trimmed(Path) == std::string(1, kRegPathSeparator)) {
    MoveTo(BFStorage()->Root());
    return;
  }
  CheckCurrent();
  tRegPathInfo info = ParseRegPath(Path);
  tRBFElement* walk = info.Relative ? element_ : BFStorage()->Root();
  for (size_t i = 0; i < info.Parts.size(); ++i) {
    const std::string& part = info.Parts[i];
    tRBFElement* child = BFStorage()->FindChild(walk, part);
    if (child != nullptr) {
      if (!child->IsNode) {
        throw ERegException(
            Format(kMsgValueInPath, Path.c_str(), JoinParts(info.Parts, i).c_str(), part.c_str()));
      }
      walk = child;
    } else if (Create) {
      walk = BFStorage()->AddNode(walk, part);
    } else {
      throw ERegException(
          Format(kMsgNoSubnode, Path.c_str(), part.c_str(), JoinParts(info.Parts, i).c_str()));
    }
  }
  MoveTo(walk);
}

void tBFRegNode::hnd_OpenNode(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegOpenNode*>(event.Data);
  DoOpenNode(rec->Path, rec->Create);
}

void tBFRegNode::hnd_OpenNodeByPhysNum(TComEvent& event) {
  int32_t physNum = static_cast<tEvent_RegOpenNodeByPhysNum*>(event.Data)->PhysNum;
  if (storage_ == nullptr) throw ERegException(kMsgDeleted);
  tRBFElement* e = BFStorage()->ElementByPhysNum(physNum);
  if (e == nullptr) throw ERegException(Format(kMsgNoPhysNum, physNum));
  if (!e->IsNode) throw ERegException(Format(kMsgPhysNumNotNode, physNum));
  MoveTo(e);
}

void tBFRegNode::hnd_New(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegNew*>(event.Data);
  // A cursor of another storage would end up holding this storage's
  // elements while attached to its own: refused like a foreign class.
  if (rec->Node != nullptr &&
      (!rec->Node->Is<tBFRegNode>() || rec->Node->GetStorage() != storage_)) {
    throw ERegException(kMsgWrongClass);
  }
  if (storage_ == nullptr) throw ERegException(kMsgDeleted);
  Owned<tRegNode> created;
  auto* node = static_cast<tBFRegNode*>(rec->Node);
  if (node == nullptr) {
    created.reset(storage_->GetRegNode());
    node = static_cast<tBFRegNode*>(created.get());
  }
  node->MoveTo(element_);
  node->DoOpenNode(rec->Name, rec->Create);
  created.release();
  rec->Node = node;
}

void tBFRegNode::hnd_GetLocation(TComEvent& event) {
  CheckCurrent();
  static_cast<tEvent_RegGetLocation*>(event.Data)->Location =
      BFStorage()->ElementLocation(element_);
}

void tBFRegNode::hnd_FindItemDef(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegFindItemDef*>(event.Data);
  CheckCurrent();
  tRBFElement* child = BFStorage()->FindChild(element_, rec->Name);
  rec->NotFound = child == nullptr;
  if (child == nullptr) {
    event.Handled = true;
    return;
  }
  BFStorage()->FillItemDef(child, *rec->ItemDef, rec->Flags);
}

void tBFRegNode::hnd_GetData(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegBufferIO*>(event.Data);
  if (rec->Size == 0) return;
  CheckCurrent();
  tRBFElement* child = BFStorage()->FindChild(element_, rec->Name);
  // The location goes into the messages only: a read costs the same at any
  // depth.
  auto fail = [&](const char* message) {
    throw ERegException(
        Format(message, rec->Name.c_str(), BFStorage()->ElementLocation(element_).c_str()));
  };
  if (child == nullptr) fail(kMsgNoItem);
  tRegItemDef def;
  TItemDefStreamGuard guard(def);
  BFStorage()->FillItemDef(child, def, kRegDefStream);
  if (def.TypeId != rec->TypeId) fail(kMsgTypeMismatch);
  if (def.Stream == nullptr) throw EReadError("Stream read error");
  def.Stream->ReadBuffer(rec->Buffer, rec->Size);
}

void tBFRegNode::hnd_PutData(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegBufferIO*>(event.Data);
  CheckCurrent();
  BFStorage()->PutValue(element_, rec->Name, rec->TypeId, rec->Size, rec->Buffer, nullptr);
}

void tBFRegNode::hnd_GetStream(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegStreamIO*>(event.Data);
  CheckCurrent();
  tRBFElement* child = BFStorage()->FindChild(element_, rec->Name);
  if (child == nullptr) {
    throw ERegException(
        Format(kMsgNoItem, rec->Name.c_str(), BFStorage()->ElementLocation(element_).c_str()));
  }
  tRegItemDef def;
  BFStorage()->FillItemDef(child, def, kRegDefStream);
  rec->Stream = def.Stream;
}

void tBFRegNode::hnd_PutStream(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegStreamIO*>(event.Data);
  CheckCurrent();
  auto size = static_cast<int32_t>(rec->Stream->Size());
  BFStorage()->PutValue(element_, rec->Name, rec->TypeId, size, nullptr, rec->Stream);
}

void tBFRegNode::hnd_Rename(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegRename*>(event.Data);
  CheckCurrent();
  std::string location = BFStorage()->ElementLocation(element_);
  if (BFStorage()->FindChild(element_, rec->NewName) != nullptr) {
    throw ERegException(
        Format(kMsgRenameExists, rec->OldName.c_str(), location.c_str(), rec->NewName.c_str()));
  }
  tRBFElement* child = BFStorage()->FindChild(element_, rec->OldName);
  if (child == nullptr) {
    throw ERegException(Format(kMsgRenameMissing, rec->OldName.c_str(), location.c_str()));
  }
  if (child->IsNode && !IsNodeName(rec->NewName)) {
    throw ERegException(Format(kMsgBadNodeName, rec->NewName.c_str(), location.c_str()));
  }
  BFStorage()->RenameElement(child, rec->NewName);
}

void tBFRegNode::hnd_Delete(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegDelete*>(event.Data);
  CheckCurrent();
  tRBFElement* child = BFStorage()->FindChild(element_, rec->Name);
  if (child == nullptr) {
    throw ERegException(Format(kMsgDeleteMissing, BFStorage()->ElementLocation(element_).c_str(),
                               rec->Name.c_str()));
  }
  BFStorage()->DeleteElement(child);
}

void tBFRegNode::hnd_CreateSnapshot(TComEvent& event) {
  CheckCurrent();
  static_cast<tEvent_RegCreateSnapshot*>(event.Data)->Selection =
      new tBFRegSelection(BFStorage(), element_);
}

void tBFRegNode::hnd_Copy(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegCopy*>(event.Data);
  CheckCurrent();
  // A target inside the source's subtree would see its own new children in
  // the source and copy for ever: refuse it before anything changes.
  if (auto* source = dynamic_cast<tBFRegNode*>(rec->Source);
      source != nullptr && source->BFStorage() == BFStorage()) {
    for (tRBFElement* e = element_->Parent; e != nullptr; e = e->Parent) {
      if (e == source->CurrentElement()) {
        throw ERegException(
            Format(kMsgCopyIntoItself, source->GetLocation().c_str(), GetLocation().c_str()));
      }
    }
  }
  std::string location = BFStorage()->ElementLocation(element_);
  BFStorage()->Commit();
  try {
    CopyTree(rec->Source, rec->ConflictSolve);
  } catch (...) {
    // Back to the state at the start of the copy; a failure here is logged
    // so that the copy's own error reaches the caller.
    LogFailureOf("Бинарный реестр: откат копирования не выполнен", [&] {
      BFStorage()->Rollback();
      DoOpenNode(std::string(1, kRegPathSeparator), false);
      DoOpenNode(location, false);
    });
    throw;
  }
}

void tBFRegNode::CopyTree(tRegNode* Source, tRegConflictSolve ConflictSolve) {
  // One level per node being copied, kept on the heap so that a deep tree
  // needs no deep stack. Each level has its own source cursor (Source itself
  // at the top, so it never moves) and holds its target element, on which
  // this cursor stands while the level's children are copied.
  struct Level {
    Level(tRegNode* source, tRBFElement* target) : source(source), target(target) {
      HoldElement(target);
    }
    ~Level() { ReleaseElement(target); }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    tRegNode* source;
    Owned<tRegNode> ownSource;
    Owned<tRegSelection> snapshot;
    int32_t count = 0;
    int32_t next = 0;
    tRBFElement* target;
  };
  std::deque<Level> levels;
  auto enter = [&](tRegNode* source, Owned<tRegNode> own) {
    Level& level = levels.emplace_back(source, element_);
    level.ownSource = std::move(own);
    level.snapshot.reset(source->CreateSnapshot());
    level.count = level.snapshot->GetCount();
  };
  enter(Source, nullptr);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next >= level.count) {
      levels.pop_back();
      if (!levels.empty()) {
        MoveTo(levels.back().target);
        CheckCurrent();
      }
      continue;
    }
    int32_t i = ++level.next;
    tRegItemDef def = level.snapshot->GetItemDef(i, kRegDefStream);
    TItemDefStreamGuard guard(def);
    bool isNode = def.TypeId == kRegTypeNode;
    tRBFElement* existing = BFStorage()->FindChild(element_, def.Name);
    if (existing != nullptr && !(existing->IsNode && isNode)) {
      if (ConflictSolve == rcsRaise) {
        RaiseCopyError(existing->Name->Name, level.source->GetLocation(), GetLocation());
      }
      if (ConflictSolve == rcsSkip) continue;
      if (ConflictSolve == rcsReplace) Delete(def.Name);
    }
    if (!isNode) {
      PutStream(def.Name, def.TypeId, def.Stream);
      continue;
    }
    // Both sides open the child by its exact name: the source by physical
    // number, the target by element, since a name is not always a valid
    // path (leading spaces are trimmed from one).
    tRegNode* cursor = nullptr;
    level.source->New(cursor, std::string(), false);
    Owned<tRegNode> own(cursor);
    cursor->OpenNodeByPhysNum(level.snapshot->GetItemDef(i, kRegDefPhysNum).PhysNum);
    tRBFElement* child = BFStorage()->FindChild(element_, def.Name);
    if (child != nullptr && !child->IsNode) {  // a value the policy copies over
      throw ERegException(Format(kMsgValueInPath, def.Name.c_str(), "", def.Name.c_str()));
    }
    MoveTo(child != nullptr ? child : BFStorage()->AddNode(element_, def.Name));
    enter(cursor, std::move(own));
  }
}

// ---------------------------------------------------------------- snapshot

tBFRegSelection::tBFRegSelection(tBFRegStorage* Storage, tRBFElement* Element)
    : tRegSelection(Storage), element_(Element) {
  HoldElement(element_);
  Storage->Attach(this);
  try {
    Touch();
  } catch (...) {
    Storage->Detach(this);
    ReleaseElement(element_);
    throw;
  }
}

tBFRegSelection::~tBFRegSelection() {
  ReleaseEntries();
  if (storage_ != nullptr) BFStorage()->Detach(this);
  ReleaseElement(element_);
}

void tBFRegSelection::StorageGone() {
  // The names die with the storage's dictionary.
  entries_.clear();
  storage_ = nullptr;
}

void tBFRegSelection::ReleaseEntries() {
  if (storage_ != nullptr) {
    for (Entry& entry : entries_) BFStorage()->ReleaseName(entry.Name);
  }
  entries_.clear();
}

void tBFRegSelection::hnd_Touch(TComEvent&) {
  if (storage_ == nullptr || element_->Deleted()) throw ERegException(kMsgSelDeleted);
  ReleaseEntries();
  tElementCollection* children = element_->Children;
  entries_.reserve(static_cast<size_t>(children->Count()) + 1);
  auto add = [&](tRBFElement* e) {
    BFStorage()->AddNameRef(e->Name);
    entries_.push_back({e->IsNode, e->PhysNum, e->IsNode ? 0 : e->DataOffset, e->Name});
  };
  add(element_);
  for (int i = 0; i < children->Count(); ++i) add(children->Item(i));
}

void tBFRegSelection::hnd_GetCount(TComEvent& event) {
  if (entries_.empty()) throw ERegException(kMsgSelEmpty);
  static_cast<tEvent_RegGetCount*>(event.Data)->Count = static_cast<int32_t>(entries_.size()) - 1;
}

void tBFRegSelection::hnd_GetItemDef(TComEvent& event) {
  auto* rec = static_cast<tEvent_RegGetItemDef*>(event.Data);
  if (entries_.empty()) throw ERegException(Format(kMsgSelNoItems, rec->Index));
  int32_t last = static_cast<int32_t>(entries_.size()) - 1;
  if (rec->Index < 0 || rec->Index > last) {
    throw ERegException(Format(kMsgSelRange, last, rec->Index));
  }
  const Entry& entry = entries_[static_cast<size_t>(rec->Index)];
  tRegItemDef& def = *rec->ItemDef;
  if ((rec->Flags & kRegDefPhysNum) != 0) {
    tRBFElement* live = nullptr;
    if (element_->Deleted()) {
      live = nullptr;
    } else if (rec->Index == 0) {
      live = element_;
    } else {
      live = BFStorage()->FindChild(element_, entry.Name->Name);
      if (live != nullptr && live->PhysNum != entry.PhysNum) live = nullptr;
    }
    if (live == nullptr) throw ERegException(Format(kMsgSelChanged, rec->Index));
    BFStorage()->FillItemDef(live, def, rec->Flags);
    return;
  }
  def.Name = entry.Name->Name;
  if (entry.IsNode) {
    def.TypeId = std::string(kRegTypeNode);
    def.Size = 0;
    def.Stream = nullptr;
  } else {
    BFStorage()->DescribeValue(entry.DataOffset, def, (rec->Flags & kRegDefStream) != 0);
  }
}

// ---------------------------------------------------------------- opening

tBFRegNode* CreateBFReg(TStream* Stream) {
  if (Stream == nullptr) throw ERegException(kMsgNoStreamData);
  tBFRegStorage* storage = FindBFRegStorage(Stream);
  if (storage == nullptr) storage = new tBFRegStorage(Stream);
  return static_cast<tBFRegNode*>(storage->GetRegNode());
}
