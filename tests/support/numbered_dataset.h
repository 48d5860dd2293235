// An in-memory dataset of (ID integer, Name string(20)) holding records
// 1..rows named prefix + number, positioned on the first record: the common
// fixture of the dataset and data-grid tests.
#pragma once

#include <string>

#include "platform/classes/fields.h"
#include "platform/classes/memory_dataset.h"

inline Owned<TInMemoryDataSet> MakeNumberedDataSet(int rows, const std::string& namePrefix) {
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger, 0, true);
  ds->FieldDefs()->Add("Name", ftString, 20);
  ds->Open();
  for (int i = 1; i <= rows; ++i) {
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(i);
    ds->FieldByName("Name")->SetAsString(namePrefix + std::to_string(i));
    ds->Post();
  }
  ds->First();
  return ds;
}
