// `TAttributes`, the named attributes of one TSBaseClass, sorted by name
// (ordinal, case-sensitive). An attribute is stored (a Variant) or an
// accessor pair (getter and setter called with the attribute's index).
//
// The list watches the objects of its accessors through their
// kEvBeforeFree: when one dies, its accessors become unassigned, attributes
// left with neither are deleted, and a list left empty is freed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "core/containers/items_array.h"

struct TAttribute {
  std::string Name;
  bool IsAccessor = false;
  Variant Value;  // a stored attribute's value
  int16_t Index = 0;
  TAttrGetter Getter;
  TAttrSetter Setter;
};

// Created and freed by its owner (TSBaseClass); items are TAttribute*.
class TAttributes final : public TSortedItemsArray {
  KALO_CLASS(TAttributes, TSortedItemsArray)
 public:
  explicit TAttributes(TSBaseClass* owner);
  ~TAttributes() override;
  TAttributes(const TAttributes&) = delete;
  TAttributes& operator=(const TAttributes&) = delete;

  TSBaseClass* Owner() const { return owner_; }
  TAttribute* Attr(int index) const { return static_cast<TAttribute*>(At(index)); }
  // Binary search by name: true when present; `index` is its position or
  // the insertion point.
  bool SearchName(std::string_view name, int& index);

  // Adds a stored attribute (the name must be absent).
  void AddStored(std::string_view name, const Variant& value);
  // Adds an accessor attribute (the name must be absent) and watches the
  // accessors' objects.
  void AddAccessor(std::string_view name, int16_t index, const TAttrGetter& getter,
                   const TAttrSetter& setter);
  // Deletes the attribute at `index` and stops watching objects that no
  // other accessor uses.
  void DeleteAt(int index);

  // The accessor cleanup: the data is the object about to be freed.
  void hnd_AccessorObjectFree(TComEvent& event);

  void FreeItem(void* item) override;
  int Compare(const void* key1, const void* key2) override;
  const void* KeyOf(void* item) override;

 private:
  TComEventHandler CleanupHandler() {
    return TComEventHandler::Bind<&TAttributes::hnd_AccessorObjectFree>(this);
  }
  // Whether `obj` is to be watched: a TSBaseClass other than the owner.
  bool Watchable(TObject* obj) const;
  bool AnyAccessorUses(const TObject* obj) const;
  void Watch(TObject* obj);
  void UnwatchIfUnused(TObject* obj);

  TSBaseClass* owner_;
};
