// The join and sort descriptions that the view settings give a dataset:
// the joins its own handlers' fields need, kept from the old description;
// the joins each chosen field path needs, found or appended, with the
// aliases that tell two occurrences of a table apart ("PERSON",
// "PERSON:1", "PERSON:2"; a join back to the main table is always
// aliased); and the stored form of each path over them.
//
// A new join item: Source is the main table's reference field for the first
// join of a chain, else "[" + the previous join's alias (or table) + "]." +
// the previous element's field; Target is "[" + the joined table + "]";
// WithROWID False; named "Item" + its position from 0.
#pragma once

#include <string>
#include <vector>

#include "descriptions/components/fields_layout.h"
#include "uiframework/forms/grids/field_path.h"

class TObject;

// The chains of joins, copied from Old, that produce the aliases of the
// fields that DataSet's handlers declare when a handler restricted them
// (GetDatasetFieldsEx); the caller owns the result, nil when nothing was
// copied. A chain is followed at most as many joins deep as Old has, so
// joins that point at each other end the copy.
TJoinInfo* CopyDataSetJoins(TObject* DataSet, const TJoinInfo* Old);

// Makes sure Joins (created when nil; the caller owns it) holds the chain
// of joins of Path and answers the stored form of the field: its plain
// name without joins, else "[" + the last join's alias, or its table's
// name when it has none, + "]." + the last element's field.
std::string StoreFieldPath(const tFieldPath& Path, TJoinInfo*& Joins);

// A new sort description (the caller's) with one tSortItem per path,
// "Item1", "Item2", ..., in order, storing each through StoreFieldPath;
// nil for no paths.
TSortInfo* CreateSortInfo(const std::vector<tFieldPath>& Sorts, TJoinInfo*& Joins);
