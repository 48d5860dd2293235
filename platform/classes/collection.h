// `TCollection`, a list of items of one class that owns its items, and
// `TCollectionItem`, their base. A component publishes a collection as a
// read-only object property; streams store the items with their published
// properties.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
  KALO_CLASS(TCollectionItem, TPersistent)
 public:
  TCollectionItem() = default;
  // Leaves its collection.
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  // Moves the item from its collection (if any) to Value (if any).
  void SetCollection(TCollection* Value);
  int Index() const;
  void SetIndex(int Value);
  // A number unique in the collection for the item's life.
  int ID() const { return id_; }
  virtual std::string DisplayName() const { return ClassName(); }

 protected:
  // Tells the collection that the item changed (its Update).
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

class TCollection : public TPersistent {
  KALO_CLASS(TCollection, TPersistent)
 public:
  // ItemClass must derive from TCollectionItem and be default-constructible.
  explicit TCollection(TClass ItemClass, TPersistent* Owner = nullptr);
  // Frees the items.
  ~TCollection() override;

  TClass ItemClass() const { return itemClass_; }
  TPersistent* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError for an index out of range.
  TCollectionItem* Items(int Index) const;

  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  TCollectionItem* FindItemID(int ID) const;

  // Updates are told once, at the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Another collection: its items, copied with Assign, replace these.
  void Assign(TPersistent* Source) override;

 protected:
  // An item changed (nullptr: the collection as a whole). Nothing here.
  virtual void Update(TCollectionItem* Item);
  // Runs Update unless inside BeginUpdate.
  void Changed(TCollectionItem* Item);

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TClass itemClass_;
  TPersistent* owner_;
  std::vector<TCollectionItem*> items_;
  int nextId_ = 0;
  int updateCount_ = 0;
};
