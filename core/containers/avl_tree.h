// A balanced binary search tree of records with cursors that survive changes.
//
// The tree (`tAVLTree`) does not know its records: an adapter
// (`tTreeDataAdapter`) orders them, tells their size and releases them. Each
// record lives in a node, either copied into it (inline trees) or as the
// caller's pointer (by-reference trees).
//
// Cursors (`tTreeEnumerator`) are the only way to walk and to delete. A cursor
// holds a reference on its node and on every node of the path that leads to
// it, so a node taken out of the tree stays in memory (marked deleted) until
// the last cursor lets it go; a path that rotations have made stale is rebuilt
// from the root before it is used. A cursor whose node was deleted still moves
// to the neighbours of the place where that record stood.
//
// The tree, its cursors and the node helper that they share are bus objects:
// cursors learn of the tree's destruction through "9XPB7LCKW" and keep only
// their nodes and the helper (which owns the adapter) from then on.
//
// Main thread only, like the bus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"

// All errors of the tree and its cursors.
class ETreeError : public EError {
  KALO_EXCEPTION(ETreeError, EError)
 public:
  using EError::EError;
};

// How a node keeps its record.
enum tNodeDataType : uint8_t {
  ndtCopy,       // a copy of DataLength(record) bytes
  ndtReference,  // the caller's pointer
};

// Direction codes of a path step.
inline constexpr uint8_t kTreeLeft = 0;   // towards smaller records
inline constexpr uint8_t kTreeRight = 1;  // towards greater records
// Direction codes of Next.
inline constexpr uint8_t kTreeForward = 0;   // ascending
inline constexpr uint8_t kTreeBackward = 1;  // descending

// Find modes (bits, combinable).
inline constexpr uint8_t kFindFirst = 1;    // the leftmost matching record
inline constexpr uint8_t kFindLast = 2;     // the rightmost matching record
inline constexpr uint8_t kFindEqual = 4;    // record key = Key
inline constexpr uint8_t kFindGreater = 8;  // record key > Key
inline constexpr uint8_t kFindLess = 16;    // record key < Key

// Orders, measures and releases the records of one tree. Owned by the tree's
// node helper, so it lives as long as the tree or any of its cursors.
class tTreeDataAdapter : public TSBaseClass {
  KALO_CLASS(tTreeDataAdapter, TSBaseClass)
 public:
  explicit tTreeDataAdapter(bool duplicates = false) : Duplicates(duplicates) {}

  // Records with equal keys are allowed when set.
  bool Duplicates;

  // Orders two records whose keys are equal (base: all such records equal).
  virtual int CompareData(const void* p1, const void* p2);
  // Orders two keys: negative, 0 or positive.
  virtual int CompareKey(const void* k1, const void* k2) = 0;
  // Bytes of a record for inline trees (base: 0, which inline trees refuse).
  virtual int DataLength(const void* p);
  // The key of a record.
  virtual const void* ExtractKey(const void* p) = 0;
  // A text for diagnostics (base: empty).
  virtual std::string Repr(const void* p);
  // Releases a record when its node is freed (base: nothing). For inline
  // trees `p` is the copy inside the node, freed right after this call.
  virtual void FreeItem(void* p);
};

// A node. Opaque outside the tree; its record is reached through a cursor.
struct tAVLNode;

// One step of a path: the node and the direction taken from it.
struct tPathStep {
  tAVLNode* Node;
  uint8_t Direction;
};
using tTreePath = std::vector<tPathStep>;

// Creates and releases the nodes of one tree and counts the references on
// them. Reference-counted itself: the tree and every cursor hold one; the last
// release frees the helper and its adapter.
class tNodeHelper : public TSBaseClass {
  KALO_CLASS(tNodeHelper, TSBaseClass)
 public:
  // Takes ownership of `adapter`.
  tNodeHelper(bool byReference, tTreeDataAdapter* adapter);

  tTreeDataAdapter* Adapter() const { return adapter_; }
  bool ByReference() const { return byReference_; }

  void AddRef() { ++refCount_; }
  // Frees the helper when the count drops below 1.
  void Release();

  // A new node holding `data`: the pointer, or DataLength(data) bytes copied
  // from it. A length of 0 or less raises ETreeError.
  tAVLNode* CreateNode(const void* data);
  // The record of a node (the copy, or the caller's pointer).
  void* NodeData(const tAVLNode* node) const;

  void ReferenceNode(tAVLNode* node);
  // Drops one reference; a deleted node whose last reference goes is handed
  // to FreeItem and freed.
  void ReleaseNode(tAVLNode* node);
  void ReferencePath(const tTreePath& path);
  void ReleasePath(const tTreePath& path);
  // Frees a node at once (FreeItem, then the memory); for the tree's own use.
  void FreeNode(tAVLNode* node);

 protected:
  ~tNodeHelper() override;

 private:
  tTreeDataAdapter* adapter_;
  int32_t refCount_ = 0;
  bool byReference_;
};

class tTreeEnumerator;

// The cursor base.
class tEnumerator : public TSBaseClass {
  KALO_CLASS(tEnumerator, TSBaseClass)
 public:
  // The current record, nullptr when there is none.
  virtual void* Current() = 0;
  // Moves to the neighbour in `direction`; false at the end.
  virtual bool Next(uint8_t direction) = 0;
};

class tAVLTree : public TSBaseClass {
  KALO_CLASS(tAVLTree, TSBaseClass)
 public:
  // The tree owns `adapter` (through its node helper).
  tAVLTree(tNodeDataType dataType, tTreeDataAdapter* adapter);

  // Inserts a record and returns its node. An equal key raises ETreeError
  // unless duplicates are allowed; with duplicates, a record that CompareData
  // also finds equal raises. A failed insertion changes nothing.
  tAVLNode* Insert(const void* data);
  // Inserts and positions `cursor` on the new record; a nil cursor, or one of
  // another tree or class, is replaced by a new cursor (the old one freed).
  void InsertCursor(const void* data, tEnumerator*& cursor);
  // A new cursor (owned by the caller) on the record that `mode` selects, or
  // nullptr when there is none.
  tTreeEnumerator* Find(uint8_t mode, const void* key);
  // The same into `cursor` (created when nil). Returns false, leaving the
  // cursor where it was, when nothing matches. A cursor of another tree or
  // class raises ETreeError.
  bool FindCursor(uint8_t mode, const void* key, tEnumerator*& cursor);
  // A new cursor on the record equal to `data` (key, then CompareData), or
  // nullptr.
  tTreeEnumerator* FindData(const void* data);
  bool KeyExists(const void* key);
  // Takes the cursor's record out of the tree. The cursor keeps the node
  // (marked deleted) until it moves or is freed. A deleted node or an
  // unpositioned cursor does nothing; a cursor of another class or tree
  // raises ETreeError.
  void Delete(tEnumerator* cursor);
  // Moves `node` to its in-order neighbour: direction 0 ascending, 1
  // descending, with `path` kept leading to it. False at the end (both
  // unchanged). Takes no references: that is the cursor's business.
  bool Next(tAVLNode*& node, tTreePath& path, uint8_t direction);
  static uint8_t InverseDirection(uint8_t direction);

  // A new cursor (owned by the caller), not positioned.
  tTreeEnumerator* CreateEnumerator();
  bool IsEmpty() const { return root_ == nullptr; }
  tTreeDataAdapter* Adapter() const { return helper_->Adapter(); }
  tNodeHelper* Helper() const { return helper_; }

  // Depth of the tree (0 when empty), and whether every node's balance and
  // order are right; for tests and diagnostics.
  int Height() const;
  bool CheckInvariants();

 protected:
  // Frees every node no cursor references and marks the others deleted.
  ~tAVLTree() override;

 private:
  friend class tTreeEnumerator;

  int CompareItems(const void* a, const void* b, bool duplicateCheck);
  bool InsertInto(tAVLNode*& link, const void* data, tAVLNode*& created);
  // Whether `path` leads from the root to `node`.
  bool PathLeadsTo(const tAVLNode* node, const tTreePath& path) const;
  // The path from the root to `node`; for a deleted node, to the place its
  // record would take.
  tTreePath BuildPath(const tAVLNode* node);
  tAVLNode* FindNode(uint8_t mode, const void* key);
  bool Matches(tAVLNode* node, uint8_t mode, const void* key);
  tAVLNode*& LinkOf(const tTreePath& path, size_t depth);
  tTreeEnumerator* CheckedCursor(tEnumerator* cursor, const char* anotherTree,
                                 const char* anotherClass);

  tAVLNode* root_ = nullptr;
  tNodeHelper* helper_;
};

// A cursor on one tree. Created by the tree (or directly with a tree) and
// owned by its creator's caller; released with FreeObject.
class tTreeEnumerator : public tEnumerator {
  KALO_CLASS(tTreeEnumerator, tEnumerator)
 public:
  // A nil tree raises ETreeError ("... Id = 1.").
  explicit tTreeEnumerator(tAVLTree* tree);

  void* Current() override;
  // Raises ETreeError ("... Id = 6.") once the tree is gone.
  bool Next(uint8_t direction) override;

  // nullptr once the tree was destroyed.
  tAVLTree* Tree() const { return tree_; }
  tAVLNode* Node() const { return node_; }
  // Whether the current node was taken out of the tree.
  bool IsDeleted() const;

  // Releases the old node and path and references the new ones. Raises
  // ETreeError once the tree is gone.
  void SetPosition(tAVLNode* node, const tTreePath& path);
  // Drops the path (keeping the node); used by Delete.
  void ReleasePath();

 protected:
  ~tTreeEnumerator() override;

 private:
  friend class tAVLTree;
  void hnd_TreeFree(TComEvent& event);

  tAVLTree* tree_;
  tAVLNode* node_ = nullptr;
  tTreePath path_;
  tNodeHelper* helper_;
};
