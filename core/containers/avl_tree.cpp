// The AVL tree: nodes and their references, insertion and deletion with
// rebalancing, paths, in-order moves, searches, and the cursors.
#include "core/containers/avl_tree.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/rtl/format.h"

// A node: status word, reference count, children, then the record (the copy
// of its bytes, or the caller's pointer). Only in memory, never stored.
struct tAVLNode {
  // Bits 0-1: balance (0 even, 1 right subtree one deeper, 2 left subtree one
  // deeper); bit 2: deleted (no longer in the tree).
  uint16_t Status;
  // Cursors positioned on the node or holding it in their path. Kept apart
  // from the status word so that many cursors cannot wrap it.
  uint32_t RefCount;
  tAVLNode* Left;
  tAVLNode* Right;
};

namespace {

constexpr uint16_t kBalanceMask = 0x3;
constexpr uint16_t kDeletedBit = 0x4;

char* RecordArea(const tAVLNode* node) {
  return reinterpret_cast<char*>(const_cast<tAVLNode*>(node)) + sizeof(tAVLNode);
}

bool IsDeletedNode(const tAVLNode* node) { return (node->Status & kDeletedBit) != 0; }

// -1, 0 or +1 (+1: right side deeper).
int Balance(const tAVLNode* node) {
  switch (node->Status & kBalanceMask) {
    case 1:
      return 1;
    case 2:
      return -1;
    default:
      return 0;
  }
}

void SetBalance(tAVLNode* node, int balance) {
  uint16_t bits = balance > 0 ? 1 : balance < 0 ? 2 : 0;
  node->Status = static_cast<uint16_t>((node->Status & ~kBalanceMask) | bits);
}

// The child on side `s` (+1 right, -1 left).
tAVLNode*& Side(tAVLNode* node, int s) { return s > 0 ? node->Right : node->Left; }
tAVLNode*& Child(tAVLNode* node, uint8_t direction) {
  return direction == kTreeRight ? node->Right : node->Left;
}

// Single rotation of `node` with its child on side `s`; the child takes the
// node's place in `link`. Balances are the caller's.
tAVLNode* RotateSingle(tAVLNode*& link, tAVLNode* node, int s) {
  tAVLNode* c = Side(node, s);
  Side(node, s) = Side(c, -s);
  Side(c, -s) = node;
  link = c;
  return c;
}

// Double rotation through the inner child G of the child C on side `s`; G
// takes the node's place and the three balances are set.
void RotateDouble(tAVLNode*& link, tAVLNode* node, int s) {
  tAVLNode* c = Side(node, s);
  tAVLNode* g = Side(c, -s);
  Side(c, -s) = Side(g, s);
  Side(g, s) = c;
  Side(node, s) = Side(g, -s);
  Side(g, -s) = node;
  int gb = Balance(g);
  SetBalance(node, gb == s ? -s : 0);
  SetBalance(c, gb == -s ? s : 0);
  SetBalance(g, 0);
  link = g;
}

[[noreturn]] void TreeGone(int id) {
  throw ETreeError(Format("tTreeEnumerator: Дерево не существует. Id = %d.", id));
}

}  // namespace

// ---------------------------------------------------------------- adapter

int tTreeDataAdapter::CompareData(const void*, const void*) { return 0; }
int tTreeDataAdapter::DataLength(const void*) { return 0; }
std::string tTreeDataAdapter::Repr(const void*) { return std::string(); }
void tTreeDataAdapter::FreeItem(void*) {}

// ---------------------------------------------------------------- node helper

tNodeHelper::tNodeHelper(bool byReference, tTreeDataAdapter* adapter)
    : adapter_(adapter), byReference_(byReference) {}

tNodeHelper::~tNodeHelper() { FreeObject(adapter_); }

void tNodeHelper::Release() {
  if (--refCount_ < 1) FreeObject(this);
}

tAVLNode* tNodeHelper::CreateNode(const void* data) {
  size_t length = sizeof(void*);
  if (!byReference_) {
    int n = adapter_->DataLength(data);
    if (n <= 0)
      throw ETreeError(
          "tNodeHelper.CreateNode: попытка создания узла с нулевым размером области данных.");
    length = static_cast<size_t>(n);
  }
  void* memory = ::operator new(sizeof(tAVLNode) + length);
  std::memset(memory, 0, sizeof(tAVLNode) + length);
  auto* node = new (memory) tAVLNode{};
  if (byReference_) {
    std::memcpy(RecordArea(node), &data, sizeof data);
  } else {
    std::memcpy(RecordArea(node), data, length);
  }
  return node;
}

void* tNodeHelper::NodeData(const tAVLNode* node) const {
  if (!byReference_) return RecordArea(node);
  void* p;
  std::memcpy(&p, RecordArea(node), sizeof p);
  return p;
}

void tNodeHelper::ReferenceNode(tAVLNode* node) {
  if (node != nullptr) ++node->RefCount;
}

void tNodeHelper::ReleaseNode(tAVLNode* node) {
  if (node == nullptr) return;
  uint32_t old = node->RefCount;
  if (old > 0) --node->RefCount;
  if (old <= 1 && IsDeletedNode(node)) FreeNode(node);
}

void tNodeHelper::ReferencePath(const tTreePath& path) {
  for (const tPathStep& step : path) ReferenceNode(step.Node);
}

void tNodeHelper::ReleasePath(const tTreePath& path) {
  for (const tPathStep& step : path) ReleaseNode(step.Node);
}

void tNodeHelper::FreeNode(tAVLNode* node) {
  struct Deallocate {
    tAVLNode* node;
    ~Deallocate() { ::operator delete(node); }
  } deallocate{node};
  adapter_->FreeItem(NodeData(node));
}

// ---------------------------------------------------------------- tree

tAVLTree::tAVLTree(tNodeDataType dataType, tTreeDataAdapter* adapter)
    : helper_(new tNodeHelper(dataType == ndtReference, adapter)) {
  helper_->AddRef();
}

tAVLTree::~tAVLTree() {
  std::vector<tAVLNode*> stack;
  if (root_ != nullptr) stack.push_back(root_);
  root_ = nullptr;
  while (!stack.empty()) {
    tAVLNode* node = stack.back();
    stack.pop_back();
    if (node->Left != nullptr) stack.push_back(node->Left);
    if (node->Right != nullptr) stack.push_back(node->Right);
    node->Left = node->Right = nullptr;
    node->Status |= kDeletedBit;
    if (node->RefCount == 0) helper_->FreeNode(node);
  }
  helper_->Release();
}

int tAVLTree::CompareItems(const void* a, const void* b, bool duplicateCheck) {
  tTreeDataAdapter* adapter = helper_->Adapter();
  int c = adapter->CompareKey(adapter->ExtractKey(a), adapter->ExtractKey(b));
  if (c != 0) return c;
  if (duplicateCheck && !adapter->Duplicates)
    throw ETreeError("Ошибка (tAVLTree): дублирование уникального ключа.");
  c = adapter->CompareData(a, b);
  if (c == 0 && duplicateCheck) throw ETreeError("Ошибка (tAVLTree): дублирование элемента.");
  return c;
}

bool tAVLTree::InsertInto(tAVLNode*& link, const void* data, tAVLNode*& created) {
  if (link == nullptr) {
    link = created = helper_->CreateNode(data);
    return true;
  }
  tAVLNode* node = link;
  int s = CompareItems(data, helper_->NodeData(node), true) < 0 ? -1 : 1;
  if (!InsertInto(Side(node, s), data, created)) return false;
  int b = Balance(node);
  if (b == -s) {
    SetBalance(node, 0);
    return false;
  }
  if (b == 0) {
    SetBalance(node, s);
    return true;
  }
  tAVLNode* c = Side(node, s);
  if (Balance(c) == s) {
    RotateSingle(link, node, s);
    SetBalance(node, 0);
    SetBalance(c, 0);
  } else {
    RotateDouble(link, node, s);
  }
  return false;
}

tAVLNode* tAVLTree::Insert(const void* data) {
  tAVLNode* created = nullptr;
  InsertInto(root_, data, created);
  return created;
}

void tAVLTree::InsertCursor(const void* data, tEnumerator*& cursor) {
  tAVLNode* node = Insert(data);
  auto* own = As<tTreeEnumerator>(cursor);
  if (own == nullptr || own->tree_ != this) {
    FreeAndNil(cursor);
    own = CreateEnumerator();
    cursor = own;
  }
  own->SetPosition(node, BuildPath(node));
}

tTreeEnumerator* tAVLTree::CreateEnumerator() { return new tTreeEnumerator(this); }

tTreeEnumerator* tAVLTree::CheckedCursor(tEnumerator* cursor, const char* anotherTree,
                                         const char* anotherClass) {
  auto* own = As<tTreeEnumerator>(cursor);
  if (own == nullptr) throw ETreeError(anotherClass);
  if (own->tree_ != this) throw ETreeError(anotherTree);
  return own;
}

bool tAVLTree::Matches(tAVLNode* node, uint8_t mode, const void* key) {
  if ((mode & (kFindEqual | kFindGreater | kFindLess)) == 0) return true;
  tTreeDataAdapter* adapter = helper_->Adapter();
  int c = adapter->CompareKey(adapter->ExtractKey(helper_->NodeData(node)), key);
  return ((mode & kFindEqual) && c == 0) || ((mode & kFindGreater) && c > 0) ||
         ((mode & kFindLess) && c < 0);
}

tAVLNode* tAVLTree::FindNode(uint8_t mode, const void* key) {
  auto walkSide = [&](uint8_t side) {
    tAVLNode* n = root_;
    while (n != nullptr && !Matches(n, mode, key)) n = Child(n, side);
    return n;
  };
  tAVLNode* found;
  bool greater = (mode & kFindGreater) != 0, less = (mode & kFindLess) != 0;
  if (greater && less) {
    uint8_t side = (mode & kFindLast) ? kTreeRight : kTreeLeft;
    found = walkSide(side);
    if (found == nullptr) found = walkSide(1 - side);
  } else if (less) {
    found = walkSide(kTreeLeft);
  } else if (greater) {
    found = walkSide(kTreeRight);
  } else if (mode & kFindEqual) {
    tTreeDataAdapter* adapter = helper_->Adapter();
    found = root_;
    while (found != nullptr) {
      int c = adapter->CompareKey(adapter->ExtractKey(helper_->NodeData(found)), key);
      if (c == 0) break;
      found = c > 0 ? found->Left : found->Right;
    }
  } else {
    found = root_;
  }
  if (found != nullptr && (mode & (kFindFirst | kFindLast))) {
    uint8_t d = (mode & kFindFirst) ? kTreeLeft : kTreeRight;
    tAVLNode* n = Child(found, d);
    while (n != nullptr) {
      if (Matches(n, mode, key)) {
        found = n;
        n = Child(n, d);
      } else {
        n = Child(n, 1 - d);
      }
    }
  }
  return found;
}

tTreeEnumerator* tAVLTree::Find(uint8_t mode, const void* key) {
  tAVLNode* node = FindNode(mode, key);
  if (node == nullptr) return nullptr;
  Owned<tTreeEnumerator> cursor(CreateEnumerator());
  cursor->SetPosition(node, BuildPath(node));
  return cursor.release();
}

bool tAVLTree::FindCursor(uint8_t mode, const void* key, tEnumerator*& cursor) {
  tTreeEnumerator* own =
      cursor == nullptr
          ? nullptr
          : CheckedCursor(cursor,
                          "Ошибка при поиске данных в дереве: передан курсор на другое дерево.",
                          "Ошибка при поиске данных в дереве: курсор не предназначен для "
                          "работы с деревом tAVLTree.");
  tAVLNode* node = FindNode(mode, key);
  if (own == nullptr) {
    own = CreateEnumerator();
    cursor = own;
  }
  if (node == nullptr) return false;
  own->SetPosition(node, BuildPath(node));
  return true;
}

tTreeEnumerator* tAVLTree::FindData(const void* data) {
  tAVLNode* node = root_;
  while (node != nullptr) {
    int c = CompareItems(helper_->NodeData(node), data, false);
    if (c == 0) break;
    node = c > 0 ? node->Left : node->Right;
  }
  if (node == nullptr) return nullptr;
  Owned<tTreeEnumerator> cursor(CreateEnumerator());
  cursor->SetPosition(node, BuildPath(node));
  return cursor.release();
}

bool tAVLTree::KeyExists(const void* key) { return FindNode(kFindEqual, key) != nullptr; }

tAVLNode*& tAVLTree::LinkOf(const tTreePath& path, size_t depth) {
  return depth == 0 ? root_ : Child(path[depth - 1].Node, path[depth - 1].Direction);
}

bool tAVLTree::PathLeadsTo(const tAVLNode* node, const tTreePath& path) const {
  const tAVLNode* n = root_;
  for (const tPathStep& step : path) {
    if (n != step.Node || n == nullptr) return false;
    n = step.Direction == kTreeRight ? n->Right : n->Left;
  }
  return n == node;
}

tTreePath tAVLTree::BuildPath(const tAVLNode* node) {
  if (node == nullptr) throw ETreeError("tAVLTree: Невозможно построить путь.\r\nНе задан узел.");
  bool deleted = IsDeletedNode(node);
  const void* data = helper_->NodeData(node);
  tTreePath path;
  for (tAVLNode* n = root_; n != nullptr;) {
    if (n == node) return path;
    // A deleted record is placed where it would be inserted; an equal record
    // that took its place comes after it.
    int c = CompareItems(data, helper_->NodeData(n), !deleted);
    uint8_t d = c <= 0 ? kTreeLeft : kTreeRight;
    path.push_back({n, d});
    n = Child(n, d);
  }
  if (deleted) return path;
  throw ETreeError("tAVLTree: Невозможно построить путь.\r\nВ дереве не найден указанный узел.");
}

void tAVLTree::Delete(tEnumerator* cursor) {
  tTreeEnumerator* own = CheckedCursor(
      cursor, "Ошибка при удалении данных из дерева: передан курсор на другое дерево.",
      "Ошибка.\r\nТолько tTreeEnumerator и его потомки могут использоваться для удаления.\r\n"
      "Однако в процедуру удаления был передан объект другого класса.\r\n"
      "Обратитесь к разработчику.");
  tAVLNode* x = own->node_;
  if (x == nullptr || IsDeletedNode(x)) return;
  tTreePath path = PathLeadsTo(x, own->path_) ? own->path_ : BuildPath(x);
  own->ReleasePath();

  size_t xDepth = path.size();
  tAVLNode*& xLink = LinkOf(path, xDepth);
  if (x->Right == nullptr) {
    xLink = x->Left;
  } else if (x->Left == nullptr) {
    xLink = x->Right;
  } else {
    // The largest node of the left subtree takes X's place.
    path.push_back({x, kTreeLeft});
    tAVLNode* m = x->Left;
    while (m->Right != nullptr) {
      path.push_back({m, kTreeRight});
      m = m->Right;
    }
    LinkOf(path, path.size()) = m->Left;
    m->Left = x->Left;
    m->Right = x->Right;
    SetBalance(m, Balance(x));
    path[xDepth].Node = m;
    xLink = m;
  }
  x->Left = x->Right = nullptr;
  SetBalance(x, 0);
  x->Status |= kDeletedBit;

  // Walk up while the subtree below shrank.
  for (size_t i = path.size(); i-- > 0;) {
    tAVLNode* n = path[i].Node;
    int s = path[i].Direction == kTreeLeft ? 1 : -1;
    int b = Balance(n);
    if (b == -s) {
      SetBalance(n, 0);
      continue;
    }
    if (b == 0) {
      SetBalance(n, s);
      break;
    }
    tAVLNode*& link = LinkOf(path, i);
    tAVLNode* c = Side(n, s);
    int cb = Balance(c);
    if (cb == -s) {
      RotateDouble(link, n, s);
      continue;
    }
    RotateSingle(link, n, s);
    if (cb == 0) {
      SetBalance(n, s);
      SetBalance(c, -s);
      break;
    }
    SetBalance(n, 0);
    SetBalance(c, 0);
  }
}

uint8_t tAVLTree::InverseDirection(uint8_t direction) {
  if (direction > 1)
    throw ETreeError(
        Format("tAVLTree.InverseDirection: недопустимое направление поиска: %d.", direction));
  return static_cast<uint8_t>(1 - direction);
}

bool tAVLTree::Next(tAVLNode*& node, tTreePath& path, uint8_t direction) {
  if (direction > 1)
    throw ETreeError(Format("tAVLTree.Next: недопустимое направление поиска: %d.", direction));
  tTreePath p = node != nullptr && PathLeadsTo(node, path) ? path : BuildPath(node);
  uint8_t forward = direction == kTreeForward ? kTreeRight : kTreeLeft;
  uint8_t back = 1 - forward;
  tAVLNode* n = node;
  if (Child(n, forward) != nullptr) {
    p.push_back({n, forward});
    n = Child(n, forward);
    while (Child(n, back) != nullptr) {
      p.push_back({n, back});
      n = Child(n, back);
    }
  } else {
    while (!p.empty() && p.back().Direction == forward) p.pop_back();
    if (p.empty()) return false;
    n = p.back().Node;
    p.pop_back();
  }
  node = n;
  path = std::move(p);
  return true;
}

int tAVLTree::Height() const {
  struct Walk {
    static int Of(const tAVLNode* n) {
      if (n == nullptr) return 0;
      int l = Of(n->Left), r = Of(n->Right);
      return 1 + (l > r ? l : r);
    }
  };
  return Walk::Of(root_);
}

bool tAVLTree::CheckInvariants() {
  struct Walk {
    tAVLTree* tree;
    bool ok = true;
    int Of(tAVLNode* n) {
      if (n == nullptr) return 0;
      if (IsDeletedNode(n)) ok = false;
      void* d = tree->helper_->NodeData(n);
      if (n->Left && tree->CompareItems(tree->helper_->NodeData(n->Left), d, false) >= 0)
        ok = false;
      if (n->Right && tree->CompareItems(tree->helper_->NodeData(n->Right), d, false) <= 0)
        ok = false;
      int l = Of(n->Left), r = Of(n->Right);
      if (r - l != Balance(n)) ok = false;
      return 1 + (l > r ? l : r);
    }
  } walk{this};
  walk.Of(root_);
  return walk.ok;
}

// ---------------------------------------------------------------- cursor

tTreeEnumerator::tTreeEnumerator(tAVLTree* tree) : tree_(tree), helper_(nullptr) {
  if (tree == nullptr) TreeGone(1);
  helper_ = tree->helper_;
  helper_->AddRef();
  InstallEventHandler(tree, kEvBeforeFree,
                      TComEventHandler::Bind<&tTreeEnumerator::hnd_TreeFree>(this));
}

tTreeEnumerator::~tTreeEnumerator() {
  if (tree_ != nullptr)
    RemoveEventHandler(tree_, kEvBeforeFree,
                       TComEventHandler::Bind<&tTreeEnumerator::hnd_TreeFree>(this));
  ReleasePath();
  helper_->ReleaseNode(std::exchange(node_, nullptr));
  helper_->Release();
}

void tTreeEnumerator::hnd_TreeFree(TComEvent&) { tree_ = nullptr; }

void* tTreeEnumerator::Current() { return node_ == nullptr ? nullptr : helper_->NodeData(node_); }

bool tTreeEnumerator::IsDeleted() const { return node_ != nullptr && IsDeletedNode(node_); }

bool tTreeEnumerator::Next(uint8_t direction) {
  if (tree_ == nullptr) TreeGone(6);
  tAVLNode* node = node_;
  tTreePath path = path_;
  if (!tree_->Next(node, path, direction)) return false;
  SetPosition(node, path);
  return true;
}

void tTreeEnumerator::SetPosition(tAVLNode* node, const tTreePath& path) {
  if (tree_ == nullptr) TreeGone(2);
  // References first, so nodes shared by the old and the new position live on.
  helper_->ReferenceNode(node);
  helper_->ReferencePath(path);
  tAVLNode* oldNode = std::exchange(node_, node);
  tTreePath oldPath = std::exchange(path_, path);
  helper_->ReleasePath(oldPath);
  helper_->ReleaseNode(oldNode);
}

void tTreeEnumerator::ReleasePath() {
  tTreePath old = std::exchange(path_, tTreePath());
  helper_->ReleasePath(old);
}
