// Sorting a dataset through its layout by a flat list of field names and
// directions.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/dataset.h"

inline constexpr char _SSortTableBadDirection[] =
    "Функция SortTable: некорректно задан параметр направления сортировки: %s";

// Pairs: field name, then "ascend" or "descend" (exactly), repeated; a
// trailing name without a direction is ignored. Each sort item is named
// "Item" and the place of its field name in Pairs (Item0, Item2, ...). The sort description goes
// to the dataset's layout (ISDataSetLayout), and an open dataset is rebuilt.
// Another direction raises EError (logged) _SSortTableBadDirection.
void SortTable(TDataSet* DataSet, const std::vector<std::string>& Pairs);
