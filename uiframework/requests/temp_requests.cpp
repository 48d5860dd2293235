/*
 * Splits a dataset's request list by name prefix, either deleting the temporary entries or
 * collecting the others.
 */
#include "uiframework/requests/temp_requests.h"

#include "platform/classes/lists.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_entries.h"

void RemoveTempRequests(TObject* DataSet) {
  TStringList* list = GetIRequests(DataSet)->GetRequests();
  // Counting down keeps the remaining indexes valid, because a deletion only shifts entries that
  // were already visited.
  for (int i = list->Count() - 1; i >= 0; --i) {
    if (list->Get(i).starts_with(kTempRequestPrefix)) DeleteRequestEntry(list, i);
  }
}

std::vector<TObject*> GetNonTempDataSetRequests(TObject* DataSet) {
  TStringList* list = GetIRequests(DataSet)->GetRequests();
  std::vector<TObject*> requests;
  for (int i = 0; i < list->Count(); ++i) {
    if (!list->Get(i).starts_with(kTempRequestPrefix)) requests.push_back(list->GetObject(i));
  }
  return requests;
}
