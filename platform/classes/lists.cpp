/*
 * Implements a pointer list and two layers of string lists. The abstract string list builds its
 * name/value, text, assignment and streaming operations on a few virtual methods, so a descendant
 * that supplies those gets the rest. The vector-backed list keeps each string with its object in
 * one item and overrides the operations where order, ownership or notification matter. Its sorted
 * mode depends on the items staying ordered by the current comparison, because lookups then use
 * binary search.
 */
#include "platform/classes/lists.h"

#include <algorithm>

#include "platform/classes/filer.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

[[noreturn]] void IndexError(int Index) {
  throw EListError(Format("%s (%d)", _SListIndexError, Index));
}

}  // namespace

// --- TList ---

void TList::CheckIndex(int Index, int Limit) const {
  // Limit is exclusive: access passes Count(), while insertion passes Count() + 1 so that the
  // index just past the end is accepted.
  if (Index < 0 || Index >= Limit) IndexError(Index);
}

void* TList::Get(int Index) const {
  CheckIndex(Index, Count());
  return items_[Index];
}

void TList::Put(int Index, void* Item) {
  CheckIndex(Index, Count());
  items_[Index] = Item;
}

int TList::Add(void* Item) {
  items_.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  CheckIndex(Index, Count() + 1);
  items_.insert(items_.begin() + Index, Item);
}

void TList::Delete(int Index) {
  CheckIndex(Index, Count());
  items_.erase(items_.begin() + Index);
}

int TList::Remove(void* Item) {
  int index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

// The pointer is handed back, not freed. Extracting nullptr gives nullptr whether or not such an
// entry was there.
void* TList::Extract(void* Item) { return Remove(Item) >= 0 ? Item : nullptr; }

int TList::IndexOf(const void* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1, Count());
  CheckIndex(Index2, Count());
  std::swap(items_[Index1], items_[Index2]);
}

void TList::Move(int CurIndex, int NewIndex) {
  // Equal indexes return before the range checks, so that call does nothing whatever the index.
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex, Count());
  CheckIndex(NewIndex, Count());
  void* item = items_[CurIndex];
  items_.erase(items_.begin() + CurIndex);
  // NewIndex is the position in the finished list, counted after the removal. Moving 0 to 2 in A B
  // C D first leaves B C D and then gives B C A D.
  items_.insert(items_.begin() + NewIndex, item);
}

void TList::Pack() { std::erase(items_, nullptr); }

void TList::Clear() { items_.clear(); }

// --- TStrings ---

void TStrings::Put(int Index, const std::string& S) {
  // The object has to be read before Delete removes its line; it is then attached to the new
  // string at the same index.
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

// Without an override no objects are kept: reading gives nullptr and PutObject drops its argument.
TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

int TStrings::Add(const std::string& S) {
  int index = Count();
  Insert(index, S);
  return index;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  int index = Add(S);
  PutObject(index, AObject);
  return index;
}

void TStrings::AddStrings(const TStrings& Strings) {
  for (int i = 0; i < Strings.Count(); ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
}

int TStrings::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(Get(i), S)) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  for (int i = 0; i < Count(); ++i) {
    if (GetObject(i) == AObject) return i;
  }
  return -1;
}

// The first "=" divides the line, so "a=b=c" has the name "a" and the value "b=c". A line without
// "=" yields an empty string for both.
std::string TStrings::Names(int Index) const {
  std::string s = Get(Index);
  size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int Index) const {
  std::string s = Get(Index);
  size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

int TStrings::IndexOfName(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i) {
    std::string s = Get(i);
    size_t eq = s.find('=');
    // A line without "=" never matches, even if its whole text equals Name.
    if (eq != std::string::npos && SameText(s.substr(0, eq), Name)) return i;
  }
  return -1;
}

std::string TStrings::Values(const std::string& Name) const {
  int i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValue(const std::string& Name, const std::string& Value) {
  int i = IndexOfName(Name);
  // Since an empty value removes the line, Values gives an empty string afterwards, just as for a
  // name that was never set.
  if (Value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(Name + "=" + Value);
  } else {
    Put(i, Name + "=" + Value);
  }
}

// The last line is ended too. An empty list therefore gives "" while a list with one empty string
// gives CR LF, and SetText can tell them apart.
std::string TStrings::Text() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) text += Get(i) + "\r\n";
  return text;
}

void TStrings::SetText(const std::string& Text) {
  Clear();
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = Text.size();
    Add(Text.substr(start, end - start));
    // CR followed by LF is consumed as one break, and either alone also counts as one. "a", CR LF,
    // CR LF, "b" becomes three lines: "a", "" and "b". A break at the very end adds no empty line,
    // as the loop stops there.
    if (end < Text.size() && Text[end] == '\r') ++end;
    if (end < Text.size() && Text[end] == '\n') ++end;
    start = end;
  }
}

void TStrings::Assign(TPersistent* Source) {
  auto* source = As<TStrings>(Source);
  if (source == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this return the Clear below would empty the source as well.
  if (source == this) return;
  Clear();
  AddStrings(*source);
}

void TStrings::DefineProperties(TFiler* Filer) {
  bool hasData = Count() > 0;
  if (auto* ancestor = As<TStrings>(Filer->Ancestor())) {
    // With an ancestor, the lines are stored only when they differ from its lines, which includes
    // an empty list under a filled ancestor. Attached objects play no part in the comparison.
    hasData = ancestor->Text() != Text();
  }
  Filer->DefineProperty("Strings", TReaderProc::Bind<&TStrings::ReadData>(this),
                        TWriterProc::Bind<&TStrings::WriteData>(this), hasData);
}

void TStrings::ReadData(TReader* Reader) {
  Clear();
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) Add(Reader->ReadString());
  Reader->ReadListEnd();
}

void TStrings::WriteData(TWriter* Writer) {
  Writer->WriteListBegin();
  for (int i = 0; i < Count(); ++i) Writer->WriteString(Get(i));
  Writer->WriteListEnd();
}

// --- TStringList ---

TStringList::~TStringList() { Clear(); }

void TStringList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit) IndexError(Index);
}

std::string TStringList::Get(int Index) const {
  CheckIndex(Index, Count());
  return items_[Index].s;
}

void TStringList::Put(int Index, const std::string& S) {
  // Replacing a string in place could break the order that Find depends on, so a sorted list
  // refuses it.
  if (sorted_) throw EStringListError("Операция не допустима для сортированного списка");
  CheckIndex(Index, Count());
  items_[Index].s = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index, Count());
  return items_[Index].obj;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index, Count());
  items_[Index].obj = AObject;
  Changed();
}

void TStringList::Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  CheckIndex(Index, Count() + 1);
  items_.insert(items_.begin() + Index, Item{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index, Count());
  // The pointer is saved before the erase destroys its item. The object is freed after the line is
  // gone, so code run by its destructor does not find it in the list.
  TObject* obj = items_[Index].obj;
  items_.erase(items_.begin() + Index);
  if (ownsObjects_) FreeObject(obj);
  Changed();
}

void TStringList::Clear() {
  std::vector<Item> items;
  // The items are moved out first, so the list is already empty while the objects are being freed.
  items.swap(items_);
  if (ownsObjects_) {
    for (Item& item : items) FreeObject(item.obj);
  }
  Changed();
}

int TStringList::Add(const std::string& S) {
  // The Duplicates setting is consulted only for a sorted list; an unsorted one appends every
  // string.
  if (!sorted_) return TStrings::Add(S);
  int index;
  if (Find(S, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) {
      throw EStringListError("Список не допускает повторяющихся строк");
    }
  }
  // With dupAccept an equal string goes in front of the ones already present, because Find returns
  // the first position that is not less.
  InsertObject(index, S, nullptr);
  return index;
}

int TStringList::IndexOf(const std::string& S) const {
  if (!sorted_) {
    for (int i = 0; i < Count(); ++i) {
      if (CompareStrings(items_[i].s, S) == 0) return i;
    }
    return -1;
  }
  int index;
  return Find(S, index) ? index : -1;
}

// Requires items ordered by CompareStrings. When S is absent, Index is where it belongs: in "a",
// "c", "c" a search for "b" gives false and 1, and one for "c" gives true and 1.
bool TStringList::Find(const std::string& S, int& Index) const {
  auto it = std::lower_bound(
      items_.begin(), items_.end(), S,
      [this](const Item& a, const std::string& b) { return CompareStrings(a.s, b) < 0; });
  Index = static_cast<int>(it - items_.begin());
  return it != items_.end() && CompareStrings(it->s, S) == 0;
}

void TStringList::Sort() {
  // The sort is stable, so equal strings keep their relative order, and each object moves along
  // with its string.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.s, b.s) < 0; });
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (Value && !sorted_) Sort();
  sorted_ = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  // The flag changes what CompareStrings answers, so it must be set before the sort that brings a
  // sorted list into the new order.
  caseSensitive_ = Value;
  if (sorted_) Sort();
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
  return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}
