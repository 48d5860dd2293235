// The grid form of a memory dataset (lists built in memory, choice
// presentations, error lists): the framework grid over the dataset,
// read-only, with the incremental search serving its filter row, the
// command "Вернуться к полной выборке" (Alt+F7, also in the grid's menu)
// that removes the filter, and the status line under it.
#pragma once

#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/object_xml.h"

class TMDBGrid;

// The form's stored layout in this library (FormsModule).
inline constexpr char kMemoryGridForm[] = "{DF111952-8B28-4A8F-B074-A823E866C2CD}";

// The classes the layout may create.
const TObjectXMLClasses& MemoryGridFormClasses();

// A new form (the caller's) showing DataSet; Grid receives its grid, named
// "Grid".
TForm* BuildGridFormForMemorydataset(TDataSet* DataSet, TMDBGrid*& Grid);
