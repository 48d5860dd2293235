// `tBFRegStorage`: a typed registry held in memory over a stream in the
// binary registry file format (bfreg_format.h). Value writes append value
// records at once; structural changes live in memory until `Commit` appends
// a new tree image and points the header at it.
//
// Durability: a commit writes the image and makes it durable, and only then
// writes the header and makes that durable, so a crash at any point leaves
// the file at its last committed tree. Freeing the stream frees the storage
// (it listens to the stream's destruction), which commits once more; a
// failure there can only be logged, so callers that must know call Commit or
// CloseBFReg first.
//
// Loading checks every length and offset against the stream's size, reads
// the image without recursion and sorts each node's children again by the
// name comparison of this registry (AnsiCompareStr: case-sensitive, so "a"
// and "A" are two names), so files whose stored order differs still find
// every name. A corrupt file raises ERegException, never a huge allocation.
//
// Elements are plain records owned by the tree. Cursors and snapshots
// (bfreg_node.h) hold the element they stand on; an element removed from the
// tree while held stays in memory, marked deleted, until its last holder
// lets go. Main thread only.
//
// Several processes may open one file (the network configuration is opened
// read-write by every station just to read it). The first change (a value
// write, a new node, a rename or delete, the header of a new file, a
// rollback) takes the writer's lock on the file (bfreg_format.h), and the
// commit gives it back once its bytes are in the file. A change while another
// process holds the lock, or after another process committed since this one
// read the file, raises ERegException and changes nothing: the first caller
// may try again, the second must open the file anew. On a stream without a
// file underneath nothing is locked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/containers/avl_tree.h"
#include "core/containers/items_array.h"
#include "core/registry/reg_def.h"

// Sent to a stream to find the storage that stands on it; data: a
// tBFRegStorage** that the storage fills.
inline constexpr std::string_view kEvFindBFRegStorage = "HK7C4BGCJ";

// An interned name. RefCount counts the elements and snapshot entries that
// use it; FilePos is the offset of the name's length field in the file, 0
// while it has not been written.
struct tNameData {
  std::string Name;
  uint32_t FilePos = 0;
  uint32_t RefCount = 0;
};

class tElementCollection;

// One element of the tree.
struct tRBFElement {
  tNameData* Name = nullptr;  // nil once the element left the tree
  // Bit 0: deleted (left the tree while held); bits 1 .. 15: holders.
  uint16_t State = 0;
  int32_t PhysNum = 0;
  tRBFElement* Parent = nullptr;
  bool IsNode = false;
  tElementCollection* Children = nullptr;  // a node's children
  uint32_t DataOffset = 0;                 // a value's record

  bool Deleted() const { return (State & 1) != 0; }
  int Holders() const { return State >> 1; }
};

// Takes and gives up a hold on an element; the last release of a deleted
// element frees it. Neither needs the storage, so holders may outlive it.
void HoldElement(tRBFElement* element);
void ReleaseElement(tRBFElement* element);

// The children of a node, sorted by name (AnsiCompareStr). Holds the
// elements without owning them: the storage frees them.
class tElementCollection : public TSortedItemsArray {
  KALO_CLASS(tElementCollection, TSortedItemsArray)
 public:
  tElementCollection() : TSortedItemsArray(5, 5) {}
  // Empties the array through the override, which frees nothing.
  ~tElementCollection() override { FreeAll(); }
  tRBFElement* Item(int index) const { return static_cast<tRBFElement*>(At(index)); }
  // Binary search by name; `index` is the match or the insertion place.
  bool FindName(std::string_view name, int& index);

  void FreeItem(void*) override {}
  int Compare(const void* key1, const void* key2) override;
  const void* KeyOf(void* item) override;
};

// Whether a node may bear the name: every node below the root must be
// reachable by a path, so its name is not empty and holds no separator.
bool IsNodeName(std::string_view name);

// A cursor or snapshot attached to a storage: told when the storage goes.
class tBFRegClient {
 public:
  virtual void StorageGone() = 0;

 protected:
  ~tBFRegClient() = default;

 private:
  friend class tBFRegStorage;
  tBFRegClient* prev_ = nullptr;
  tBFRegClient* next_ = nullptr;
};

class tBFRegStorage : public tRegStorage {
  KALO_CLASS(tBFRegStorage, tRegStorage)
 public:
  // Opens the registry on Stream, which stays the caller's; the storage is
  // freed just before the stream is. A stream shorter than 4 bytes becomes a
  // new registry (4 zero bytes are written, the tree is an empty root, not
  // yet committed); a file never committed is an empty registry too. Raises
  // ERegException for a nil stream or a corrupt file, and the stream's
  // errors. A node holds at most kMaxItemsArrayLimit children: one more is
  // refused with ERegException, before anything is written.
  explicit tBFRegStorage(TStream* Stream);
  // Commits when modified; a failure is logged and the file rolled back.
  ~tBFRegStorage() override;

  void hnd_GetItemDefByPhysNum(TComEvent& event) override;
  void hnd_GetRegNode(TComEvent& event) override;
  // Answers kEvFindBFRegStorage on the stream.
  void hnd_FindStorage(TComEvent& event);

  // Writes the tree when modified: appends the image, makes it durable,
  // then writes and syncs the header. Raises on failure (the tree stays in
  // memory, still modified; the file still holds the last committed tree).
  void Commit();
  // Cuts the stream back to its committed size and reloads the committed
  // tree; every cursor and snapshot then holds a deleted element. A
  // registry that was never committed goes back to an empty root.
  void Rollback();

  bool Modified() const { return modified_; }
  TStream* Stream() const { return stream_; }
  tRBFElement* Root() const { return root_; }
  uint32_t CommittedSize() const { return committedSize_; }

  // For cursors and snapshots.
  tRBFElement* FindChild(tRBFElement* parent, std::string_view name);
  // A new node child (the name must be free).
  tRBFElement* AddNode(tRBFElement* parent, const std::string& name);
  // Describes an element; flags of reg_def.h.
  void FillItemDef(tRBFElement* element, tRegItemDef& def, uint8_t flags);
  // Describes the value record at `dataOffset` (name left alone).
  void DescribeValue(uint32_t dataOffset, tRegItemDef& def, bool withStream);
  // Appends a value record (the bytes from `data`, or `size` bytes from
  // `source`'s position) and points the child `name` at it, creating it
  // when absent. A failed write leaves the child as it was.
  void PutValue(tRBFElement* parent, const std::string& name, std::string_view typeId, int32_t size,
                const void* data, TStream* source);
  void RenameElement(tRBFElement* element, const std::string& newName);
  // Removes the element and its subtree from the tree.
  void DeleteElement(tRBFElement* element);
  // The element of an indexed physical number, or nil; raises when no number
  // was ever indexed.
  tRBFElement* ElementByPhysNum(int32_t physNum);
  // "\" for the root, otherwise "\A\B\".
  std::string ElementLocation(const tRBFElement* element) const;

  void AddNameRef(tNameData* name) { ++name->RefCount; }
  void ReleaseName(tNameData* name);

  void Attach(tBFRegClient* client);
  void Detach(tBFRegClient* client);

 private:
  tNameData* InternName(std::string_view name, uint32_t filePos);
  tRBFElement* NewElement(std::string_view name, bool isNode, uint32_t filePos);
  // Frees the subtree; held elements are marked deleted. With dropIndex the
  // elements also leave the physical-number index.
  void FreeSubtree(tRBFElement* top, bool dropIndex);
  // Raises the registry's error when `parent` cannot take one more child
  // (its collection holds at most kMaxItemsArrayLimit).
  void CheckRoom(tRBFElement* parent) const;
  // Makes the new element `e` a child of `parent`; when that fails, `e` is
  // freed and the error passes on.
  void AttachNew(tRBFElement* parent, tRBFElement* e);
  void FreeTree();
  void LoadTree();
  // The name whose length field is at `pos`, bounded by the stream's size.
  std::string ReadNameAt(uint32_t pos, uint64_t streamSize);
  void IndexElement(tRBFElement* element);
  void UnindexElement(tRBFElement* element);
  void WriteHeader(uint32_t treeOffset);
  // Takes the writer's lock unless held; raises when another process holds
  // it or changed the file since it was read by this storage.
  void BeginChange();
  // Gives the writer's lock back, after flushing what was written under it
  // (unless `flushed`). Never raises: a failure is logged.
  void EndChange(bool flushed) noexcept;
  [[noreturn]] void RaiseCorrupt() const;
  friend void CloseBFReg(TStream* Stream);
  friend void DiscardBFReg(TStream* Stream);
  // Frees the storage open on Stream without writing anything more (what is
  // not committed is lost). Nothing happens when no storage is open.
  void DiscardBFReg(TStream* Stream);

  int32_t lastPhysNum_ = 0;
  bool commitOnFree_ = true;
  bool writing_ = false;  // a change is under way: the writer's lock is held
  bool modified_ = false;
  TStream* stream_;
  tRBFElement* root_ = nullptr;
  uint32_t committedSize_ = 0;
  uint32_t committedTreeOffset_ = 0;
  tEnumerator* nameCursor_ = nullptr;
  tAVLTree* names_ = nullptr;
  tEnumerator* indexCursor_ = nullptr;
  tAVLTree* index_ = nullptr;
  tBFRegClient* clients_ = nullptr;
};

// The storage open on Stream, or nil.
tBFRegStorage* FindBFRegStorage(TStream* Stream);

// Commits the storage open on Stream (raising on failure, after which the
// file holds its last committed tree) and frees it, so that freeing the
// stream later writes nothing. Nothing happens when no storage is open.
void CloseBFReg(TStream* Stream);
// Frees the storage open on Stream without writing anything more (what is
// not committed is lost). Nothing happens when no storage is open.
void DiscardBFReg(TStream* Stream);
