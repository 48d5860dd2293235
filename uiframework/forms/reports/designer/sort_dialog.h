// The sort order dialog of a report's data node: the table's fields still
// available on the left, the sort fields on the right (an arrow for the
// direction, a key for key fields), with commands to move, reorder and
// invert them. The lists and their commands are tSortLists
// (uiframework/reports/sort_order.h); the window shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/bus/sbase_class.h"

class TForm;
class TListView;
class TObject;
class tSortLists;

inline constexpr char kSortDialogLayout[] = "{1AF1B5E3-9B55-4282-84F5-5D8EFB43EA3C}";

class tSortDialogHandler : public TSBaseClass {
  KALO_CLASS(tSortDialogHandler, TSBaseClass)
 public:
  // Table: the node's table (its fields by mdbapi); Sort: a copy is kept.
  tSortDialogHandler(TObject* Table, const std::vector<int32_t>& Sort);
  ~tSortDialogHandler() override;

  // Runs the dialog; true when accepted: Sort() is then the new order.
  // Otherwise the array stays as it was.
  bool Execute();
  const std::vector<int32_t>& Sort() const { return sort_; }

  // A drop of Source's selected rows on Target (either list) at Row
  // (before it when Above, else after; -1: below the last). Source and
  // Target are the dialog's lists; a drop on the field list comes only from
  // the sort list.
  void DropOn(TListView* Target, TListView* Source, int Row, bool Above);

  // The window while Execute runs (tests drive it).
  TForm* Form() const { return form_; }
  TListView* FieldsTree() const { return fieldsTree_; }
  TListView* SortTree() const { return sortTree_; }

 private:
  void Show();
  std::vector<int> SelectedOf(TListView* View) const;
  void Select(TListView* View, const std::vector<int>& Rows);
  void hnd_Right(TComEvent& Event);
  void hnd_Left(TComEvent& Event);
  void hnd_Invert(TComEvent& Event);
  void hnd_Up(TComEvent& Event);
  void hnd_Down(TComEvent& Event);
  void on_Button(TObject* Sender);

  TListView* fieldsTree_ = nullptr;
  TListView* sortTree_ = nullptr;
  std::vector<int32_t> sort_;
  TObject* table_;
  TForm* form_ = nullptr;
  std::unique_ptr<tSortLists> lists_;
  std::unique_ptr<class QObject> dropFilter_;
};
