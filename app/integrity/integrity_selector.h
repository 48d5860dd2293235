// `TIntegrityCheckSelector`: the dialog in which the user ticks the checks
// of a run: one line per item, none ticked; OK with nothing ticked counts
// as Cancel.
#pragma once

#include <vector>

#include "app/integrity/integrity_items.h"

inline constexpr char kIntegritySelectorFrame[] = "{72800AB4-15C8-437B-B882-9504E0E3E99E}";
inline constexpr char kIntegrityCheckCaption[] = "Проверка целостности БД";

class TCustomForm;
class TCheckListBox;

class TIntegrityCheckSelector {
 public:
  // Shows the dialog modally; each item's chosen flag becomes whether its
  // line was ticked when the dialog closed with OK. False for Cancel.
  static bool Execute(std::vector<TAbstractIntegrityCheckItem*>& Items);

  // The dialog for Items, not shown (the caller's), with the close rule
  // attached; List is its check list.
  static TCustomForm* Build(std::vector<TAbstractIntegrityCheckItem*>& Items, TCheckListBox*& List);
};
