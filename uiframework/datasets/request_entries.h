// Entries of a dataset's named request list (IMeridRequests::GetRequests).
// The entry is what owns its request: a request that leaves the list is
// freed here unless the list frees its objects itself.
#pragma once

#include <string>

class TObject;
class TStringList;

// Deletes the entry at Index with its request.
void DeleteRequestEntry(TStringList* List, int Index);
// Deletes every entry with its request.
void ClearRequestEntries(TStringList* List);
// Deletes every entry named Name, then adds Request under Name.
void SetRequestEntry(TStringList* List, const std::string& Name, TObject* Request);
