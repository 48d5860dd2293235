// Footer sums of browsers over engine tables: the sum of each asked field
// over the rows the table shows, also for fields of joined tables (a row
// without a joined record adds nothing). Integer fields sum exactly as
// 64-bit integers and show their integer text; the other numbers show two
// decimals with a full stop.
#pragma once

#include "uiframework/datasets/merid_db_intf.h"

class TDataSet;

// Fills every Sum of `Sums`; nothing for an empty array or a dataset that
// is not an open TMeridDB_Table. A field the table does not know raises
// EFieldByQualifiedName.
void CalcSumFields(TDataSet* DataSet, TFieldsSum& Sums);
