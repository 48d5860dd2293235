// The program's card layouts: which stored form a table's record card is
// built from.
#pragma once

#include <string>
#include <vector>

// Table, layout, table, layout, … (25 pairs).
extern const std::vector<std::string> CardLayoutMap;

// The layout of the table (any letter case); false when it has none.
bool TryGetCardLayout(const std::string& TableName, std::string& Layout);
