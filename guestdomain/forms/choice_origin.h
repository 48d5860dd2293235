// Which object choice opened a dataset: a list opened to pick a value for a
// card's choice control carries a begetter context naming that control, so
// handlers can treat lists opened from a card apart from those opened from
// the menu.
#pragma once

#include <string>

class TDataSet;
class TDBObjectChoice;

// The choice control that opened DataSet; nil when no choice did.
TDBObjectChoice* OpeningChoice(TDataSet* DataSet);

// The table of the dataset behind the choice that opened DataSet (the card
// the value is picked for); empty when no choice with a data source did.
std::string OpeningChoiceTable(TDataSet* DataSet);
