// tList, the general container of the component framework, and tStrings, the
// string list built on it.
//
// A tList holds untyped items (pointers, objects, strings or plain numbers,
// as its item type says) with an optional parallel array of names, optional
// ordering by item key or by name, duplicate policies, ownership of its items
// and change notifications. It is a tSComponent, so it can be streamed: its
// names ("Names") and item type ("TInfo") travel as defined properties and
// its objects as listed children.
//
// Ownership: a list frees its items (FreeItem) unless it is Temporal. What
// freeing means follows the item type: a class type frees the object, an
// ordinal type does nothing, no item type at all frees a std::malloc block.
// So an owning list without an item type must hold only std::malloc blocks;
// give it a class item type for objects, or make it Temporal.
//
// A list of the string type (TypeInfoOf<std::string>()) stores a copy of the
// std::string that an item points to; those copies are the list's own and are
// released with the slot even when the list is Temporal.
//
// Indexes are 0-based; every index or size out of range raises EListError
// "Индекс списка вне границ".
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/components/component.h"
#include "platform/classes/class_errors.h"
#include "platform/rtl/typinfo.h"

class tStream;
class TCriticalSection;

enum tDuplicates : uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

using tListSortCompare = Delegate<int(void* item1, void* item2)>;
using tListNameCompare = Delegate<int(const std::string& name1, const std::string& name2)>;

// Flag bits of tList (also the index values of its Boolean properties).
inline constexpr uint32_t kListTemporal = 1;       // does not own its items
inline constexpr uint32_t kListNamed = 2;          // names run parallel to the items
inline constexpr uint32_t kListSorted = 4;         // ordered by Compare(KeyOf(item))
inline constexpr uint32_t kListSortedByName = 16;  // ordered by name (implies Named)
inline constexpr uint32_t kListCaseName = 32;      // names compare case-sensitively

// Count and capacity never exceed this.
inline constexpr int kMaxListSize = 0x7FFFFFF;

inline constexpr char _SDuplicateString[] = "Невозможно повторение строк в списке";
inline constexpr char _SNamedListOnly[] = "Операция допустима только для списка с именами";
inline constexpr char _SNotImplemented[] = "Возможность не реализована.(обратитесь к разработчику)";

// Plain numbers as items of an integer-typed list.
inline void* IntItem(intptr_t value) { return reinterpret_cast<void*>(value); }
inline intptr_t ItemInt(const void* item) { return reinterpret_cast<intptr_t>(item); }

// Selects AnsiCompareText (true, the default) or CompareText for
// ConditionalAnsiCompareText.
extern bool Global_IsAnsiCompareText;
int ConditionalAnsiCompareText(const std::string& a, const std::string& b);

class tList : public tSComponent {
  KALO_CLASS(tList, tSComponent)
 public:
  tList() : tList(nullptr) {}
  explicit tList(tSComponent* owner);
  // Frees every item unless Temporal.
  ~tList() override;

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }

  // --- flags (kList* bits) ---
  // Named on makes the name array, off drops every name; Sorted on sorts by
  // Compare; SortedByName on sets Named and sorts by name; CaseName on sets
  // Named and re-sorts a list sorted by name.
  virtual void SetFlags(uint32_t flag, bool on);
  virtual bool GetFlags(uint32_t flag) const { return (flags_ & flag) != 0; }
  uint32_t Flags() const { return flags_; }
  bool Temporal() const { return GetFlags(kListTemporal); }
  bool Named() const { return GetFlags(kListNamed); }
  bool Sorted() const { return GetFlags(kListSorted); }
  bool SortedByName() const { return GetFlags(kListSortedByName); }
  bool CaseName() const { return GetFlags(kListCaseName); }
  void SetTemporal(bool on) { SetFlags(kListTemporal, on); }
  void SetNamed(bool on) { SetFlags(kListNamed, on); }
  void SetSorted(bool on) { SetFlags(kListSorted, on); }
  void SetSortedByName(bool on) { SetFlags(kListSortedByName, on); }
  void SetCaseName(bool on) { SetFlags(kListCaseName, on); }

  // The type of the items (nullptr: untyped memory blocks).
  const TTypeInfo* ItemType() const { return itemType_; }
  void SetItemType(const TTypeInfo* type) { itemType_ = type; }

  tDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(tDuplicates d) { duplicates_ = d; }
  tDuplicates DupNames() const { return dupNames_; }
  void SetDupNames(tDuplicates d) { dupNames_ = d; }

  tNotifyEvent OnChange;
  tNotifyEvent OnChanging;
  tListSortCompare CompareMethod;
  tListNameCompare NameCompareMethod;

  bool MultiThread() const { return multiThread_; }
  void SetMultiThread(bool on) { multiThread_ = on; }

  // --- items ---
  virtual void* Get(int index) const;
  // Frees the item in the slot first (FreeItem; a failure to free is
  // swallowed), then stores `item` (a copy for the string type).
  virtual void Put(int index, void* item);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* obj);
  // The item as a string (string-typed lists; empty for a nil item).
  virtual std::string GetString(int index) const;
  virtual void PutString(int index, const std::string& s);
  virtual void* First() const;
  virtual void* Last() const;

  // --- names ---
  // Empty for an unnamed list.
  virtual std::string GetName(int index) const;
  // Re-sorts a list sorted by name. Raises EListError for an unnamed list.
  virtual void PutName(int index, const std::string& name);
  virtual void* GetByName(const std::string& name) const;
  // Puts `item` in the slot of `name`, adding the name when it is missing.
  virtual void SetByName(const std::string& name, void* item);
  virtual TObject* GetObjectByName(const std::string& name) const;
  virtual void PutObjectByName(const std::string& name, TObject* obj);
  virtual std::string GetValue(const std::string& name) const;
  virtual void PutValue(const std::string& name, const std::string& value);
  // The best match for `name` from `start` on; see the .cpp for the rules.
  virtual int GetByNameLikeThat(const std::string& name, int start) const;

  // --- size ---
  virtual void SetCapacity(int newCapacity);
  // Growing adds empty slots; shrinking frees nothing.
  virtual void SetCount(int newCount);
  // Grows the capacity by 4 (below 5), 8 (5..8) or 16 (9 on).
  virtual void Grow();
  // Grows when the list is full; returns this.
  virtual tList* Expand();

  // --- changes ---
  virtual void Changed();
  virtual void Changing();
  // Raises EListError with `message`.
  [[noreturn]] virtual void Error(const char* message) const;

  // Insert(Count, item).
  virtual int Add(void* item);
  // For named lists only (else EListError _SNamedListOnly). Honours DupNames
  // and SortedByName; see the .cpp.
  virtual int AddName(void* item, const std::string& name);
  int AddObject(const std::string& name, TObject* obj) { return AddName(obj, name); }
  // `index` must lie in 0..Count. Honours Duplicates and Sorted (a sorted
  // list ignores `index`). Returns the index of the item, or of its equal
  // when dupIgnore found one; dupError raises _SDuplicateString. A failing
  // insertion leaves the list as before.
  virtual int Insert(int index, void* item);
  // Empties names and items without freeing the items; capacity 0.
  virtual void Clear();
  // Removes without freeing.
  virtual void Delete(int index);
  virtual void Exchange(int index1, int index2);
  // Keeps the name with the item.
  virtual void Move(int fromIndex, int toIndex);
  // Returns the index it had, or -1.
  virtual int Remove(void* item);
  // Deletes every item of that name; returns the first index, or -1.
  virtual int RemoveByName(const std::string& name);
  // Deletes the nil items.
  virtual void Pack();
  // Deletes, then frees the item.
  virtual void AtFree(int index);
  // Removes `item`, then frees it.
  virtual void ItemFree(void* item);
  // Frees every item unless Temporal, then Clear.
  virtual void FreeAll();
  // Frees one item by the item type (nothing for nil or a Temporal list).
  virtual void FreeItem(void* item);

  // --- search ---
  virtual int IndexOf(void* item) const;
  // By name text: the same as IndexOfName.
  virtual int IndexOf(const std::string& name) const;
  int IndexOf(const char* name) const { return IndexOf(std::string(name)); }
  // The first equal name, -1 when none.
  virtual int IndexOfName(const std::string& name) const;
  virtual void* KeyOf(void* item) const { return item; }
  // Binary search on a Sorted list (the first of equal keys unless
  // duplicates are accepted; `index` is the insertion point when absent),
  // linear otherwise (`index` = Count when absent).
  virtual bool Search(void* key, int& index) const;
  virtual bool SearchName(const std::string& name, int& index) const;
  // CompareMethod, else the items as signed numbers.
  virtual int Compare(void* item1, void* item2) const;
  // NameCompareMethod, else AnsiCompareStr (CaseName) or
  // ConditionalAnsiCompareText.
  virtual int NameCompare(const std::string& name1, const std::string& name2) const;

  // Quicksort that moves names with their items; an empty compare means
  // Compare on the keys.
  void Sort(tListSortCompare compare);
  void SortByName();

  // OnChanging/OnChange fire only outside an update.
  void BeginUpdate();
  void EndUpdate();

  // Only for MultiThread lists (else nothing): a re-entrant lock made on
  // first use. The list's own operations do not lock.
  void LockList();
  void UnLockList();

  // --- tSComponent ---
  tSComponent* GetComponent(int index) const override;
  // Counts the non-nil items when the item type is a class type or while
  // loading, else 0.
  int GetComponentCount() const override;
  int InsertComponent(tSComponent* c) override { return Add(c); }
  // "Names" and "TInfo".
  void DefineProperties(tFiler* filer) override;

 private:
  void CheckIndex(int index) const;
  void* StoreItem(void* item) const;
  void ReleaseStringCopy(void* item) const;
  void InsertAt(int index, void* item, const std::string& name);
  void RemoveAt(int index);
  template <class Key, class Cmp>
  void QuickSort(int lo, int hi, Key key, Cmp cmp);
  void SwapSlots(int i, int j);
  void ReadNames(tReader* reader);
  void WriteNames(tWriter* writer);
  void ReadTypeInfo(tReader* reader);
  // Raises the stream's read error when `type` would retype existing items.
  void SetStreamedItemType(tReader* reader, const TTypeInfo* type);
  void WriteTypeInfo(tWriter* writer);

  std::vector<void*> items_;        // capacity slots
  std::vector<std::string> names_;  // capacity slots while Named, else empty
  int count_ = 0;
  int capacity_ = 0;
  const TTypeInfo* itemType_ = nullptr;
  uint32_t flags_ = 0;
  tDuplicates duplicates_ = dupIgnore;
  tDuplicates dupNames_ = dupIgnore;
  int updateCount_ = 0;
  bool multiThread_ = false;
  std::once_flag lockOnce_;
  std::unique_ptr<TCriticalSection, FreeObjectDeleter> lock_;
};

// Strings are the item names; each may carry an object as its item. Named,
// duplicates accepted.
class tStrings : public tList {
  KALO_CLASS(tStrings, tList)
 public:
  tStrings() : tStrings(nullptr) {}
  explicit tStrings(tSComponent* owner);

  using tList::Add;
  int Add(const std::string& s) { return AddName(nullptr, s); }
  int Add(const char* s) { return AddName(nullptr, s); }

  // Each string followed by CR LF.
  std::string GetTextStr() const;
  // Clears, then adds one string per line; a line ends at CR, LF or CR LF.
  void SetTextStr(const std::string& text);
  // From the stream's position to its end.
  void LoadFromStream(tStream& stream);
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(tStream& stream) const;
  void SaveToFile(const std::string& fileName) const;
};
