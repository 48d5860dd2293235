// The known-actions text of a menu module ("\rName1\rName2\r") built from its
// table of actions, so that the table is the one place naming them.
#pragma once

#include <string>

// Rows: any range whose elements have a text member Action.
template <class Rows>
std::string KnownActionsOf(const Rows& Table) {
  std::string text = "\r";
  for (const auto& row : Table) text += std::string(row.Action) + "\r";
  return text;
}
