// The two lists of the sort order dialog without their window: the fields
// of a table still available for sorting and the sort fields in order, each
// a signed field number (1-based; negative sorts descending). The commands
// take the selected entries of a list in list order, as the dialog's trees
// hand them over.
//
// Memo fields are never offered; a sort array that names one keeps it in
// the sort list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TObject;

// The data type of memo fields, which cannot be sorted on.
inline constexpr int kMemoFieldType = 5;
// The flag bit of key fields (shown with the key picture).
inline constexpr uint32_t kKeyFieldFlag = 0x2000;

class tSortLists {
 public:
  // Field i (from 1) of a table: its type and flags.
  struct FieldInfo {
    int Type = 0;
    uint32_t Flags = 0;
  };
  // Fields: the table's fields in order; Sort: the sort array.
  tSortLists(std::vector<FieldInfo> Fields, const std::vector<int32_t>& Sort);
  // The fields of Table (mdbapi).
  static std::vector<FieldInfo> FieldsOf(TObject* Table);

  const std::vector<int32_t>& Available() const { return available_; }
  const std::vector<int32_t>& Sort() const { return sort_; }
  bool IsKey(int32_t Entry) const;

  // The selected available fields (indexes, ascending) go to the end of
  // the sort list, ascending.
  void Right(const std::vector<int>& Selected);
  // The selected sort entries go back to the available fields, each at its
  // place in field order, whatever its direction.
  void Left(const std::vector<int>& Selected);
  // Each selected sort entry changes direction in place.
  void Invert(const std::vector<int>& Selected);
  // Up: each selected entry in list order that has an entry before it
  // moves before that entry; Down: from the last, after the entry after
  // it. Returns where the selected entries stand afterwards.
  std::vector<int> Up(const std::vector<int>& Selected);
  std::vector<int> Down(const std::vector<int>& Selected);
  // A drop of the selected entries of the sort list (FromSort) or of the
  // available fields on the sort list: taken out of their list, they go in
  // ascending at Target (before it when Above, else after it; Target -1 or
  // beyond the end: at the end), in their order.
  void DropOnSort(bool FromSort, const std::vector<int>& Selected, int Target, bool Above);
  // A drop of selected sort entries on the available fields (as Left).
  void DropOnAvailable(const std::vector<int>& Selected) { Left(Selected); }

 private:
  // Removes the entries at Selected (ascending indexes) and returns them.
  static std::vector<int32_t> Take(std::vector<int32_t>& List, const std::vector<int>& Selected);
  void ReturnField(int32_t Number);

  std::vector<FieldInfo> fields_;
  std::vector<int32_t> available_;
  std::vector<int32_t> sort_;
};
