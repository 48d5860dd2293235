// The columns of a list that reads as a clerk reads it: where a field shown
// in the grid holds the key of a record of another table (a person, a
// dictionary entry), the list shows what that record means (the surname,
// "Мужской", "Паспорт") through a join instead of the number stored.
#pragma once

#include <map>
#include <string>
#include <vector>

class TCustomConnection;
class TGridLayout;
class TJoinInfo;

// Fields of a joined table shown after its meaning fields, by table name.
using TJoinedFieldsMore = std::map<std::string, std::vector<std::string>>;

// The table's default columns (default_grid_layout.h), each shown field
// that refers to another table with text meaning fields replaced by those
// fields of the referenced record and then by More's fields of that table.
// A field that brings one column keeps its own caption; several columns
// take the joined fields' captions. A table joined a second time, or the
// table itself, gets a numbered alias ("DOCUMENT:1"). Joins receives the
// joins the columns need (nil when none); both are the caller's.
TGridLayout* GetMeaningGridLayout(TCustomConnection* Connection, const std::string& TableName,
                                  TJoinInfo*& Joins, const TJoinedFieldsMore& More = {});

