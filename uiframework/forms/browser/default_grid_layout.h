// The grid layout a table browser starts with when no stored layout applies:
// the table's fields that its description shows in grids, binary fields
// left out, captioned by their descriptions.
#pragma once

#include <string>

class TCustomConnection;
class TGridLayout;

// A new layout without owner (the caller's): one item a shown field, in the
// description's order, named "Item1", "Item2" ..., alignment undefined.
// With FocusMeanField the focused column is the table's meaningful field
// (the first column when it has none). Errors of the schema look-up (an
// unknown table) pass on, nothing left behind.
TGridLayout* GetDefaultGridLayout(TCustomConnection* Connection, const std::string& TableName,
                                  bool FocusMeanField);
