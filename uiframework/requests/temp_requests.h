// Temporary requests of a dataset: entries of its request list whose names
// begin with kTempRequestPrefix (the browsers' filters and searches).
#pragma once

#include <string_view>
#include <vector>

class TObject;

inline constexpr std::string_view kTempRequestPrefix = "3P44DUTPM-";

// Deletes every temporary entry of the dataset's request list (GetIRequests),
// from the last entry to the first, freeing its request; the other entries
// stay as they are.
void RemoveTempRequests(TObject* DataSet);

// The request objects of every other entry of the list, in list order; the
// list keeps owning them.
std::vector<TObject*> GetNonTempDataSetRequests(TObject* DataSet);
