#include "uiframework/datasets/request_entries.h"

#include "platform/classes/lists.h"

void DeleteRequestEntry(TStringList* List, int Index) {
  TObject* request = List->OwnsObjects() ? nullptr : List->GetObject(Index);
  List->Delete(Index);
  FreeObject(request);
}

void ClearRequestEntries(TStringList* List) {
  for (int i = List->Count() - 1; i >= 0; --i) DeleteRequestEntry(List, i);
}

void SetRequestEntry(TStringList* List, const std::string& Name, TObject* Request) {
  for (int i = List->IndexOf(Name); i >= 0; i = List->IndexOf(Name)) DeleteRequestEntry(List, i);
  List->AddObject(Name, Request);
}
