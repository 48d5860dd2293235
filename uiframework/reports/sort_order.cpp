/*
 * Holds the offered fields and the chosen sort entries as two lists of field numbers and moves
 * entries between them on the dialog's commands. The offered list is positive and ascending, and
 * putting a field back relies on that; the sort list carries the direction as a sign and keeps the
 * user's order. Selections are indexes into a list as it stood before the command. Moving within
 * the sort list returns the new indexes, so that the caller can select the same entries again.
 */
#include "uiframework/reports/sort_order.h"

#include <algorithm>
#include <cstdlib>

#include "dblayer/requests/mdbapi.h"

tSortLists::tSortLists(std::vector<FieldInfo> Fields, const std::vector<int32_t>& Sort)
    : fields_(std::move(Fields)), sort_(Sort) {
  // Fields has been moved from by now, so only fields_ may be read. Counting upwards gives
  // available_ its ascending order.
  for (int32_t n = 1; n <= static_cast<int32_t>(fields_.size()); ++n) {
    if (fields_[n - 1].Type == kMemoFieldType) continue;
    // Either sign counts as used: with three sortable fields and Sort {-2}, fields 1 and 3 stay
    // available.
    const bool named =
        std::any_of(Sort.begin(), Sort.end(), [n](int32_t e) { return e == n || e == -n; });
    if (!named) available_.push_back(n);
  }
}

std::vector<tSortLists::FieldInfo> tSortLists::FieldsOf(TObject* Table) {
  std::vector<FieldInfo> fields;
  const int count = mdbapi::FieldCount(Table);
  for (int n = 1; n <= count; ++n)
    fields.push_back({static_cast<int>(mdbapi::FieldType(Table, n)), mdbapi::FieldFlag(Table, n)});
  return fields;
}

bool tSortLists::IsKey(int32_t Entry) const {
  // The sign only tells the direction. An entry of 0 or one beyond the table's fields answers
  // false.
  const size_t n = static_cast<size_t>(std::abs(Entry));
  return n >= 1 && n <= fields_.size() && (fields_[n - 1].Flags & kKeyFieldFlag) != 0;
}

std::vector<int32_t> tSortLists::Take(std::vector<int32_t>& List,
                                      const std::vector<int>& Selected) {
  std::vector<int32_t> taken;
  // Marks by original index, so no removal shifts the indexes still to come. Duplicates and
  // indexes outside the list are passed over.
  std::vector<bool> gone(List.size(), false);
  for (int i : Selected) {
    if (i < 0 || i >= static_cast<int>(List.size()) || gone[i]) continue;
    gone[i] = true;
    taken.push_back(List[i]);
  }
  std::vector<int32_t> rest;
  for (size_t i = 0; i < List.size(); ++i)
    if (!gone[i]) rest.push_back(List[i]);
  List = std::move(rest);
  return taken;
}

void tSortLists::ReturnField(int32_t Number) {
  // The direction is lost here: returning -2 to {1, 3} gives {1, 2, 3}.
  const int32_t n = std::abs(Number);
  // Before the first greater number, or at the end.
  auto at = std::find_if(available_.begin(), available_.end(), [n](int32_t e) { return e > n; });
  available_.insert(at, n);
}

void tSortLists::Right(const std::vector<int>& Selected) {
  for (int32_t n : Take(available_, Selected)) sort_.push_back(n);
}

void tSortLists::Left(const std::vector<int>& Selected) {
  for (int32_t n : Take(sort_, Selected)) ReturnField(n);
}

void tSortLists::Invert(const std::vector<int>& Selected) {
  for (int i : Selected)
    if (i >= 0 && i < static_cast<int>(sort_.size())) sort_[i] = -sort_[i];
}

std::vector<int> tSortLists::Up(const std::vector<int>& Selected) {
  std::vector<int> sel = Selected;
  std::sort(sel.begin(), sel.end());
  for (int& i : sel) {
    if (i <= 0 || i >= static_cast<int>(sort_.size())) continue;
    std::swap(sort_[i - 1], sort_[i]);
    --i;
  }
  return sel;
}

std::vector<int> tSortLists::Down(const std::vector<int>& Selected) {
  std::vector<int> sel = Selected;
  // From the last to the first, so that neighbours do not overtake each other: {1, 2, 3} with 0
  // and 1 selected becomes {1, 3, 2}, then {3, 1, 2}, and {1, 2} is returned. In ascending order
  // entry 1 would move twice.
  std::sort(sel.begin(), sel.end(), std::greater<int>());
  for (int& i : sel) {
    if (i < 0 || i + 1 >= static_cast<int>(sort_.size())) continue;
    std::swap(sort_[i], sort_[i + 1]);
    ++i;
  }
  std::sort(sel.begin(), sel.end());
  return sel;
}

void tSortLists::DropOnSort(bool FromSort, const std::vector<int>& Selected, int Target,
                            bool Above) {
  // The target keeps its identity while the dragged entries leave.
  int at = Target < 0 || Target >= static_cast<int>(sort_.size()) ? static_cast<int>(sort_.size())
                                                                  : Target + (Above ? 0 : 1);
  if (FromSort) {
    for (int i : Selected)
      if (i >= 0 && i < at) --at;
  }
  std::vector<int32_t> moved = Take(FromSort ? sort_ : available_, Selected);
  at = std::min(at, static_cast<int>(sort_.size()));
  // Dropped entries always become ascending, even those dragged within the sort list; at++ keeps
  // them in the order they were taken.
  for (int32_t n : moved) sort_.insert(sort_.begin() + at++, std::abs(n));
}
