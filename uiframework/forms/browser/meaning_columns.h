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
class TTableBrowser;

// Fields of a joined table shown after its meaning fields, by table name.
using TJoinedFieldsMore = std::map<std::string, std::vector<std::string>>;

// The table's default columns (default_grid_layout.h), each shown field
// that refers to another table with text meaning fields replaced by those
// fields of the referenced record and then by More's fields of that table;
// a joined field that refers on in its turn is followed once more (a
// registration's document type reads as its name). A field that brings one
// column keeps its own caption; several columns take the joined fields'
// captions. A table joined a second time, or the table itself, gets a
// numbered alias ("DOCUMENT:1"). Joins receives the joins the columns need
// (nil when none); both are the caller's.
TGridLayout* GetMeaningGridLayout(TCustomConnection* Connection, const std::string& TableName,
                                  TJoinInfo*& Joins, const TJoinedFieldsMore& More = {});

// The rows of TableName read as the records of ReferredTable that their
// LinkField holds the key of (a registration in a list of documents): the
// referred table's default columns through that join, its own references
// read by meaning as above.
TGridLayout* GetLinkedMeaningGridLayout(TCustomConnection* Connection, const std::string& TableName,
                                        const std::string& LinkField,
                                        const std::string& ReferredTable, TJoinInfo*& Joins);

// Makes Layout the browser's grid layout and Joins its dataset's joins (the
// dataset reopened when it was open); the browser takes both.
void ShowMeaningColumns(TTableBrowser* Browser, TGridLayout* Layout, TJoinInfo* Joins);
