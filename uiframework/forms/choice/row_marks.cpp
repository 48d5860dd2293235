/*
 * Keeps the set of marked rows for a grid and answers the grid's mark events from it. The
 * constructor finds the grid's dataset, makes sure the key field is there and subscribes; from
 * then on the grid reaches the marks through events whose Data points at the argument or the place
 * for the answer. Toggling and testing use the key of the dataset's current row, while setting,
 * counting, copying and clearing work on the key list alone and need no open dataset.
 */
#include "uiframework/forms/choice/row_marks.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

template <auto Method>
TComEventHandler Bound(TMultiselectRowsHandler* Self) {
  return TComEventHandler::Bind<Method>(Self);
}

}  // namespace

TMultiselectRowsHandler::TMultiselectRowsHandler(TMDBGrid* Grid, const std::string& KeyField)
    : grid_(Grid), keyField_(KeyField) {
  TDataSource* source = Grid->DataSource();
  // A grid without a data source leaves this null, and the contract below stops construction
  // before any subscription is made.
  dataSet_ = source != nullptr ? source->DataSet() : nullptr;
  Contract(dataSet_ != nullptr, "TMultiselectRowsHandler: у таблицы нет набора данных");
  // GetKeyValue reads this field by name, so it has to be in the dataset before the first event
  // arrives.
  new TEnsureFieldsPresent(dataSet_, {KeyField});
  marked_ = new TStringList;
  // Case matters in the comparison, so keys such as a1 and A1 are two separate marks.
  marked_->SetSorted(true);
  marked_->SetCaseSensitive(true);
  InstallEventHandler(grid_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(dataSet_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(grid_, kEvMDBGridToggleRowMark,
                      Bound<&TMultiselectRowsHandler::hnd_Toggle>(this));
  InstallEventHandler(grid_, kEvMDBGridRemoveRowMarks,
                      Bound<&TMultiselectRowsHandler::hnd_RemoveAll>(this));
  InstallEventHandler(grid_, kEvMDBGridIsRowMarked,
                      Bound<&TMultiselectRowsHandler::hnd_IsMarked>(this));
  InstallEventHandler(grid_, kEvMDBGridMarkedCount,
                      Bound<&TMultiselectRowsHandler::hnd_Count>(this));
  InstallEventHandler(grid_, kEvMDBGridSetRowMarks, Bound<&TMultiselectRowsHandler::hnd_Set>(this));
  InstallEventHandler(grid_, kEvMDBGridGetRowMarks, Bound<&TMultiselectRowsHandler::hnd_Get>(this));
}

TMultiselectRowsHandler::~TMultiselectRowsHandler() {
  // Repeats the constructor's subscriptions one for one; an event added there needs its removal
  // here. Either the grid or the dataset may end first, and the other one lives on.
  RemoveEventHandler(grid_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  RemoveEventHandler(dataSet_, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  RemoveEventHandler(grid_, kEvMDBGridToggleRowMark,
                     Bound<&TMultiselectRowsHandler::hnd_Toggle>(this));
  RemoveEventHandler(grid_, kEvMDBGridRemoveRowMarks,
                     Bound<&TMultiselectRowsHandler::hnd_RemoveAll>(this));
  RemoveEventHandler(grid_, kEvMDBGridIsRowMarked,
                     Bound<&TMultiselectRowsHandler::hnd_IsMarked>(this));
  RemoveEventHandler(grid_, kEvMDBGridMarkedCount,
                     Bound<&TMultiselectRowsHandler::hnd_Count>(this));
  RemoveEventHandler(grid_, kEvMDBGridSetRowMarks, Bound<&TMultiselectRowsHandler::hnd_Set>(this));
  RemoveEventHandler(grid_, kEvMDBGridGetRowMarks, Bound<&TMultiselectRowsHandler::hnd_Get>(this));
  FreeObject(marked_);
}

// Needs an open dataset with a current row; the event handlers check this before they get here.
std::string TMultiselectRowsHandler::GetKeyValue() const {
  return dataSet_->FieldByName(keyField_)->AsString();
}

void TMultiselectRowsHandler::ChangeMultiSelectRow() {
  const std::string key = GetKeyValue();
  if (const int i = marked_->IndexOf(key); i >= 0)
    marked_->Delete(i);
  else
    marked_->Add(key);
}

void TMultiselectRowsHandler::SetMultiSelect(TStrings* Rows) {
  // Rows must be a different list from Marked(), because clearing comes first and would empty it.
  marked_->Clear();
  for (int i = 0; i < Rows->Count(); ++i) marked_->Add(Rows->Get(i));
}

void TMultiselectRowsHandler::hnd_Toggle(TComEvent& event) {
  event.Handled = true;
  // With no current row there is no key to toggle. The event still counts as answered.
  if (!dataSet_->Active() || dataSet_->IsEmpty()) return;
  ChangeMultiSelectRow();
}

void TMultiselectRowsHandler::hnd_RemoveAll(TComEvent& event) {
  event.Handled = true;
  marked_->Clear();
  // Lets a descendant react to the clearing; SetMultiSelect does not call it, even for an empty
  // list.
  MarksCleared();
}

void TMultiselectRowsHandler::hnd_IsMarked(TComEvent& event) {
  // The order of the tests matters: the key is read last, once it is certain that there are marks
  // and a current row. In a closed or empty dataset the answer is false.
  event.Handled = true;
  *static_cast<bool*>(event.Data) = marked_->Count() > 0 && dataSet_->Active() &&
                                    !dataSet_->IsEmpty() && marked_->IndexOf(GetKeyValue()) >= 0;
}

void TMultiselectRowsHandler::hnd_Count(TComEvent& event) {
  // The sender must pass the address of an int64_t, since the full eight bytes are written.
  event.Handled = true;
  *static_cast<int64_t*>(event.Data) = marked_->Count();
}

void TMultiselectRowsHandler::hnd_Set(TComEvent& event) {
  event.Handled = true;
  // Data has to hold a TObject pointer, as the cast starts from that type. Null or an object that
  // is not a TStrings raises the error and leaves the marks as they were.
  auto* rows = dynamic_cast<TStrings*>(static_cast<TObject*>(event.Data));
  if (rows == nullptr) throw ELog(EError(_SSetRowMarksError), 1);
  SetMultiSelect(rows);
}

void TMultiselectRowsHandler::hnd_Get(TComEvent& event) {
  event.Handled = true;
  // The sender gets its own copy and has to free it; changing it does not touch the marks.
  auto* copy = new TStringList;
  copy->Assign(marked_);
  *static_cast<TObject**>(event.Data) = copy;
}
