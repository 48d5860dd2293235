// The cursor (`tBFRegNode`) and the snapshot (`tBFRegSelection`) of the
// binary registry: the default handlers of every registry operation
// (reg_def.h) over a tBFRegStorage, and `CreateBFReg`, which opens a registry
// on a stream.
//
// A cursor stands on a node element and holds it; when the element leaves
// the tree (deleted, or replaced by a rollback) every operation raises the
// deleted-element message until OpenNode("\") or OpenNodeByPhysNum moves the
// cursor. Values are read through windows on the registry's stream and
// written by appending records; structural changes reach the file at the
// next commit. Copy commits first and rolls back when it fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/registry/bfreg_storage.h"
#include "core/registry/reg_def.h"

class tBFRegNode : public tRegNode, public tBFRegClient {
  KALO_CLASS(tBFRegNode, tRegNode)
 public:
  // Stands on the storage's root.
  explicit tBFRegNode(tBFRegStorage* Storage);
  ~tBFRegNode() override;

  // Does nothing: Delete removes whole subtrees here.
  void DeleteSubNodes() override;

  void hnd_Copy(TComEvent& event) override;
  void hnd_CreateSnapshot(TComEvent& event) override;
  void hnd_Delete(TComEvent& event) override;
  void hnd_FindItemDef(TComEvent& event) override;
  void hnd_GetData(TComEvent& event) override;
  void hnd_GetLocation(TComEvent& event) override;
  void hnd_GetStream(TComEvent& event) override;
  void hnd_New(TComEvent& event) override;
  void hnd_OpenNode(TComEvent& event) override;
  void hnd_OpenNodeByPhysNum(TComEvent& event) override;
  void hnd_PutData(TComEvent& event) override;
  void hnd_PutStream(TComEvent& event) override;
  void hnd_Rename(TComEvent& event) override;

  // The element the cursor stands on (held).
  tRBFElement* CurrentElement() const { return element_; }

 private:
  void StorageGone() override;
  tBFRegStorage* BFStorage() const { return static_cast<tBFRegStorage*>(storage_); }
  // Raises the deleted-element message when the cursor cannot be used.
  void CheckCurrent() const;
  void MoveTo(tRBFElement* element);
  // The open of hnd_OpenNode, without the event.
  void DoOpenNode(const std::string& Path, bool Create);
  void CopyTree(tRegNode* Source, tRegConflictSolve ConflictSolve);

  tRBFElement* element_;
};

class tBFRegSelection : public tRegSelection, public tBFRegClient {
  KALO_CLASS(tBFRegSelection, tRegSelection)
 public:
  // Holds Element and takes the snapshot.
  tBFRegSelection(tBFRegStorage* Storage, tRBFElement* Element);
  ~tBFRegSelection() override;

  void hnd_GetCount(TComEvent& event) override;
  void hnd_GetItemDef(TComEvent& event) override;
  void hnd_Touch(TComEvent& event) override;

 private:
  struct Entry {
    bool IsNode;
    int32_t PhysNum;
    uint32_t DataOffset;  // 0 for a node
    tNameData* Name;      // counted in the name's RefCount
  };
  void StorageGone() override;
  void ReleaseEntries();
  tBFRegStorage* BFStorage() const { return static_cast<tBFRegStorage*>(storage_); }

  std::vector<Entry> entries_;
  tRBFElement* element_;
};

// Opens a registry on Stream: the storage already open on it is reused,
// otherwise a new one is created (tBFRegStorage). Returns a new cursor on the
// root, owned by the caller. The stream stays the caller's; freeing it ends
// the storage (CloseBFReg first to see a failing commit).
tBFRegNode* CreateBFReg(TStream* Stream);
