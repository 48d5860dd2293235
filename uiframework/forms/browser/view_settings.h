// The view settings of a grid as two lists of field paths, the columns and
// the sort fields: read from a grid description, and stored back into it
// once the user confirmed them. The dialog (change_view_dbgrid.h) edits
// the lists in between.
#pragma once

#include <vector>

#include "uiframework/forms/grids/field_path.h"

class TObject;
class TGridInfo;

struct TViewSettingsLists {
  std::vector<tFieldPath> Columns;
  std::vector<tFieldPath> Sorts;
};

// The layout's columns (Field, Caption, Alignment) and the sort fields
// (Field, Order) in their stored order, each read over the description's
// joins (StoredFieldToPath). A field met twice in one list, as a damaged
// layout may hold, is listed once.
TViewSettingsLists ReadViewSettings(const TGridInfo& Info);

// Rebuilds the description from the lists (Columns must not be empty):
// the joins DataSet's handlers need are kept, the joins of every column
// and then every sort field are found or made, the layout gets one column
// per path ("Item1", ...; Width 0, Caption empty when it is the default
// title), and the sort description one item per sort field (none for an
// empty list). The caption is left alone.
void StoreViewSettings(TGridInfo& Info, TObject* DataSet, const TViewSettingsLists& Lists);
