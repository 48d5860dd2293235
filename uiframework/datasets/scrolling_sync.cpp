/*
 * Keeps two datasets in step over bus events: a scroll or requery of the scrolling dataset moves
 * the editing one, and a scroll, post or delete in the editing one works back on the scrolling
 * one. Either direction can set off the other, so one flag, FBusy, covers both and a nested call
 * returns at once. TScrollingSynchronizer decides when to synchronize, its descendant
 * TDefaultScrollingSynchronizer how: by record identifier or by key value. TryGetSynchronizer and
 * GetSynchronizer reach the installed object through an event sent to either dataset.
 */
#include "uiframework/datasets/scrolling_sync.h"

#include "core/bus/bus.h"
#include "uiframework/datasets/flag_scope.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_controller.h"

namespace {

// Runs Step with the master controller locked; the unlock (and its notice)
// comes also when the step raises.
template <class Step>
void Locked(TMasterController* Controller, bool RecordChanged, Step step) {
  // Taken outside the try: when Lock itself raises, no UnLock follows for a lock that was not
  // obtained.
  Controller->Lock();
  try {
    step();
  } catch (...) {
    Controller->UnLock(RecordChanged);
    throw;
  }
  Controller->UnLock(RecordChanged);
}

}  // namespace

TScrollingSynchronizer::TScrollingSynchronizer(TDataSet* ScrollingDataSet,
                                               TDataSet* EditingDataSet)
    : FEditingDataSet(EditingDataSet),
      FScrollingDataSet(ScrollingDataSet),
      FMasterController(GetMasterController(ScrollingDataSet)) {
  Contract(ScrollingDataSet != nullptr && EditingDataSet != nullptr);
  using S = TScrollingSynchronizer;
  for (TDataSet* ds : {ScrollingDataSet, EditingDataSet}) {
    // The synchronizer holds plain pointers to both datasets, so it closes itself before the first
    // of them is gone.
    InstallEventHandler(ds, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    InstallEventHandler(ds, kEvFindSynchronizer, TComEventHandler::Bind<&S::hnd_Find>(this));
  }
  InstallEventHandler(ScrollingDataSet, kEvRequeryDataSet,
                      TComEventHandler::Bind<&S::hnd_ScrollingRequery>(this));
  InstallEventHandler(ScrollingDataSet, kEvBeforeScroll,
                      TComEventHandler::Bind<&S::hnd_ScrollingBeforeScroll>(this));
  InstallEventHandler(ScrollingDataSet, kEvAfterScroll,
                      TComEventHandler::Bind<&S::hnd_ScrollingAfterScroll>(this));
  InstallEventHandler(EditingDataSet, kEvAfterScroll,
                      TComEventHandler::Bind<&S::hnd_EditingAfterScroll>(this));
  InstallEventHandler(EditingDataSet, kEvAfterCancel,
                      TComEventHandler::Bind<&S::hnd_EditingAfterCancel>(this));
  InstallEventHandler(EditingDataSet, kEvBeforePost,
                      TComEventHandler::Bind<&S::hnd_EditingBeforePost>(this));
  InstallEventHandler(EditingDataSet, kEvAfterPost,
                      TComEventHandler::Bind<&S::hnd_EditingAfterPost>(this));
  InstallEventHandler(EditingDataSet, kEvAfterDelete,
                      TComEventHandler::Bind<&S::hnd_EditingAfterDelete>(this));
}

void TScrollingSynchronizer::DoBeforeScroll() { FEditingDataSet->CheckBrowseMode(); }

void TScrollingSynchronizer::DirectSynchronization() {
  if (FBusy) return;
  TFlagScope busy(FBusy);
  TEvent_DataSet_Notify data{FEditingDataSet};
  SendEvent(FEditingDataSet, kEvBeforeScroll, &data);
  DoDirectSynchronization();
}

void TScrollingSynchronizer::ReverseSynchronization() {
  // A record still being inserted has no counterpart in the grid; hnd_EditingAfterPost calls again
  // once it is stored. FBusy stops the echo of a card move made by DirectSynchronization.
  if (FEditingDataSet->State() == dsInsert || FBusy) return;
  TFlagScope busy(FBusy);
  DoReverseSynchronization();
}

void TScrollingSynchronizer::hnd_Find(TComEvent& event) {
  *static_cast<TScrollingSynchronizer**>(event.Data) = this;
  event.Handled = true;
}

void TScrollingSynchronizer::hnd_ScrollingRequery(TComEvent& event) {
  {
    // After-scroll events raised during the requery find FRequerying set and do nothing. The card
    // moves once, after this block has lowered the flag.
    TFlagScope requerying(FRequerying);
    DoBeforeScroll();
    PassEvent(event);
  }
  DirectSynchronization();
}

void TScrollingSynchronizer::hnd_ScrollingBeforeScroll(TComEvent&) { DoBeforeScroll(); }

void TScrollingSynchronizer::hnd_ScrollingAfterScroll(TComEvent&) {
  if (!FRequerying) DirectSynchronization();
}

void TScrollingSynchronizer::hnd_EditingBeforePost(TComEvent&) {
  // Noted before the post, because the dataset has left the insert state by the time kEvAfterPost
  // arrives.
  FPostedFromInsert = FEditingDataSet->State() == dsInsert;
}

void TScrollingSynchronizer::hnd_EditingAfterCancel(TComEvent&) { FSkipReverse = true; }

void TScrollingSynchronizer::hnd_EditingAfterScroll(TComEvent&) {
  // A cancel sets FSkipReverse for one after-scroll of the card: that one leaves the grid alone
  // and clears the flag, the next synchronizes again.
  if (!FSkipReverse) ReverseSynchronization();
  FSkipReverse = false;
}

void TScrollingSynchronizer::hnd_EditingAfterPost(TComEvent&) {
  if (FPostedFromInsert) {
    Locked(FMasterController, false, [&] { ReverseSynchronization(); });
  } else {
    Locked(FMasterController, true, [&] { SafeRefresh(FScrollingDataSet); });
  }
}

void TScrollingSynchronizer::hnd_EditingAfterDelete(TComEvent&) {
  Locked(FMasterController, false, [&] { SafeRefresh(FScrollingDataSet); });
}

// --- Default ---

TDefaultScrollingSynchronizer::TDefaultScrollingSynchronizer(
    TDataSet* ScrollingDataSet, TDataSet* EditingDataSet, const std::string& KeyField,
    const std::string& TableName, const std::string& LinkField)
    : TScrollingSynchronizer(ScrollingDataSet, EditingDataSet),
      FKeyField(KeyField),
      FTableName(TableName),
      FLinkField(LinkField),
      FConnection(GetIDataSetWithConnection(ScrollingDataSet)->GetDBConnection()) {
  // The schema is asked only when KeyField is given without LinkField; the link is then the
  // primary key field of TableName. Without KeyField the link is not used at all.
  if (!FKeyField.empty() && FLinkField.empty()) {
    ComPtr<ITableSpec> table =
        GetTableSpecByName(GetIConnection(FConnection)->GetDBSchemaSpec().get(), TableName);
    FLinkField = table->GetPrimaryKey()->GetFieldName();
  }
}

TDefaultScrollingSynchronizer::~TDefaultScrollingSynchronizer() {
  // Created on demand by DoDirectSynchronization and owned here; it stays nil while the grid
  // itself has the key field.
  if (FFullScrollingDataSet != nullptr) FreeObject(FFullScrollingDataSet);
}

void TDefaultScrollingSynchronizer::DoDirectSynchronization() {
  TDataSet* scrolling = ScrollingDataSet();
  TDataSet* editing = EditingDataSet();
  if (FKeyField.empty()) {
    SyncByRecId(editing, GetDataSetRecId(scrolling));
    return;
  }
  // Once the full dataset exists the grid is no longer searched, and the key is read from there on
  // every later scroll.
  TField* key = FFullScrollingDataSet == nullptr ? scrolling->FindField(FKeyField) : nullptr;
  if (key == nullptr) {
    if (FFullScrollingDataSet == nullptr)
      FFullScrollingDataSet = CreateDataSet(FConnection, GetTableName(scrolling), nullptr, false);
    // The grid lacks KeyField, so a second dataset over the grid's table is put on the same record
    // identifier and supplies the value.
    SyncByRecId(FFullScrollingDataSet, GetDataSetRecId(scrolling));
    key = FFullScrollingDataSet->FieldByName(FKeyField);
  }
  SyncByKeyValue(editing, FLinkField, key->Value());
  if (editing->IsEmpty()) throw EAbort("");
}

void TDefaultScrollingSynchronizer::DoReverseSynchronization() {
  TDataSet* editing = EditingDataSet();
  // With KeyField the grid's record identifiers belong to another table than the card's, so the
  // card's identifier must not be added there.
  if (!FKeyField.empty() || editing->IsEmpty()) return;
  GetIDataSetRecId(ScrollingDataSet())->AddRecByRecId(GetDataSetRecId(editing), true);
}

bool TryGetSynchronizer(TDataSet* DataSet, TScrollingSynchronizer*& Synchronizer) {
  // Cleared first, since an event that nobody answers leaves the variable as it was and the
  // pointer alone tells the result.
  Synchronizer = nullptr;
  SendEvent(DataSet, kEvFindSynchronizer, &Synchronizer);
  return Synchronizer != nullptr;
}

TScrollingSynchronizer* GetSynchronizer(TDataSet* DataSet) {
  TScrollingSynchronizer* synchronizer = nullptr;
  std::string table;
  if (!TryGetSynchronizer(DataSet, synchronizer)) {
    TryGetTableName(DataSet, table);
    Contract(false, Format(_SNoSynchronizer, table.c_str()));
  }
  return synchronizer;
}
