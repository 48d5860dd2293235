// A small open array dataset of guests for the dataset-utility tests:
// ID (integer), Name (text 10), Room (text 6), with the rows given
// (default: one row, 1 / "Анна" / no room).
#pragma once

#include <vector>

#include "tests/support/array_dataset.h"

template <class T = TArrayDataSet>
Owned<T> GuestsDataSet(const std::vector<std::vector<Variant>>& Rows = {
                           {Variant(1), Variant("Анна"), Null()}}) {
  auto ds = MakeOwned<T>();
  ds->FieldDefs()->Add("ID", ftInteger);
  ds->FieldDefs()->Add("Name", ftString, 10);
  ds->FieldDefs()->Add("Room", ftString, 6);
  for (const std::vector<Variant>& row : Rows) ds->AddRow(row);
  ds->Open();
  return ds;
}
