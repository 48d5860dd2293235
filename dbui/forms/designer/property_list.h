// The report designer's property lists (unit frDsgnIntf): the published
// properties of an object, one row (item) per property with its editor,
// sub-lists for sets and persistent sub-objects, and the merged list of a
// selection that edits the common properties of every selected object.
#pragma once

#include <memory>
#include <vector>

#include "dbui/forms/designer/property_editors.h"

class tfrPropertyList;

class tfrPropertyItem {
 public:
  tfrPropertyItem();
  ~tfrPropertyItem();
  tfrPropertyItem(const tfrPropertyItem&) = delete;
  tfrPropertyItem& operator=(const tfrPropertyItem&) = delete;

  tfrPropertyEditor* RowEditor() const { return editor_.get(); }
  void SetRowEditor(tfrPropertyEditor* Value) { editor_.reset(Value); }
  bool Expanded = false;
  // The property's own properties, or nil.
  tfrPropertyList* SubList() const { return subList_.get(); }
  void SetSubList(tfrPropertyList* Value);

 private:
  Owned<tfrPropertyEditor> editor_;
  std::unique_ptr<tfrPropertyList> subList_;
};

class tfrPropertyList {
 public:
  explicit tfrPropertyList(TObject* Designer = nullptr);
  ~tfrPropertyList();
  tfrPropertyList(const tfrPropertyList&) = delete;
  tfrPropertyList& operator=(const tfrPropertyList&) = delete;

  TObject* Designer() const { return designer_; }
  TObject* ListedObject() const { return listed_; }
  tfrPropertyList* ParentList() const { return parent_; }
  void SetParentList(tfrPropertyList* Value) { parent_ = Value; }

  int Count() const { return static_cast<int>(items_.size()); }
  tfrPropertyItem* GetPropertyItem(int Index) const { return items_.at(Index).get(); }
  tfrPropertyItem* Add();
  void Delete(int Index);
  void Clear();
  // Takes the item out of the list (the caller's), or puts one at the end.
  std::unique_ptr<tfrPropertyItem> Extract(int Index);
  void Append(std::unique_ptr<tfrPropertyItem> Item);

  // Clears the list and fills it from Object.
  void SetComponent(TObject* Object);
  // Appends the published properties of Object (none for nil), by name.
  void FillProperties(TObject* Object);
  // Keeps only the multi-select items that Other has with the same kind
  // and name (case-sensitive). Sub-lists are left as they are.
  void FillCommonProperties(const tfrPropertyList& Other);
  // Appends Other's object and descriptor to the editor of the item at the
  // same position, and so through the sub-lists.
  void AddProperties(const tfrPropertyList& Other);

 private:
  TObject* designer_;
  TObject* listed_ = nullptr;
  tfrPropertyList* parent_ = nullptr;
  std::vector<std::unique_ptr<tfrPropertyItem>> items_;
};

// The merged list of the objects' common properties, each editor editing
// the property in all of them; nil for no objects. The caller owns it.
std::unique_ptr<tfrPropertyList> frxCreatePropertyList(const std::vector<TObject*>& Objects,
                                                       TObject* Designer);
