// The master datasets a request's limits may take their values from: the
// data sources of other windows that the designer is given (its link
// sources). Which of them offer a field of a type, the fields a dataset
// offers, and the limits made on them. No windows.
#pragma once

#include <string>
#include <vector>

#include "descriptions/db_const.h"
#include "uiframework/requests/req_utils.h"

class TDataSet;
class TDataSource;
class TObject;
class tLimit;

using tLinkSources = std::vector<TDataSource*>;

// The names of the dataset's fields that pass TestTypeField with Size: those
// of its table (its own answer, else its connection's) in field order, then (unless TableOnly) those of every table
// its layout joins, qualified by the join's alias ("[alias].FIELD"). None
// for a dataset without a table.
std::vector<std::string> DataSetFieldNames(TObject* DataSet, const TItemSet& Types, int Size,
                                           bool TableOnly);

// The sources, in their order, whose dataset offers a field of the type and
// size; for the list comparisons ("в списке", "нет в списке") only a field
// of the dataset's own table counts, as a set of its records is compared.
std::vector<TDataSource*> UsableMasters(const tLinkSources& Sources, DataType Type, int Size,
                                        bool List);

// A limit on Source's first field of the type and size: the set of its
// records for a list comparison, else the value in its current record;
// Detail is the dataset the request filters. None when the source offers
// no such field. High marks the second limit.
tLimit* NewMasterLimit(TDataSource* Source, TDataSet* Detail, DataType Type, int Size,
                       bool List, bool High);
