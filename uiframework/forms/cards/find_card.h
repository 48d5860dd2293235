// Which record card a component belongs to: up its contexts, the browse
// datasets of its datasets, its parents and its owners, card by card
// outwards through nested cards.
#pragma once

#include <string>
#include <vector>

#include "uiframework/forms/cards/view_edit_form.h"

// The card Component belongs to, and the outermost context met on the way
// (a related object's chooser, a section, a table browser, or a begetter
// context of a detail or relation); false when there is none.
bool TryFindDataChangeFormEx(TObject* Component, tCommonViewEditForm*& Form, TSBaseClass*& Context);
bool TryFindDataChangeForm(TObject* Component, tCommonViewEditForm*& Form);
// The table name of the main dataset of the card found from DataSet;
// TableName is emptied first.
bool TryGetDataChangeFormTableName(TDataSet* DataSet, std::string& TableName);
// Card by card outwards from Component, the i-th card's main dataset must
// be of table TableNames[i] (letter case aside); Form is the last card.
bool TryGetContextDataChangeFormIfTableNamesMatch(TObject* Component,
                                                  const std::vector<std::string>& TableNames,
                                                  tCommonViewEditForm*& Form);
bool TryGetContextDataChangeFormIfTableNameMatches(TObject* Component, const std::string& TableName,
                                                   tCommonViewEditForm*& Form);
