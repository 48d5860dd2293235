// Sections made from the database schema for a card without designed
// sections: one request-limited section for each table whose field refers
// to the card's key (a linked record for a unique link, a browser
// otherwise), limited to the rows whose link equals the card's key.
#pragma once

#include <string>
#include <vector>

class TDataSource;
class TSectionList;
class TSection_RequestLimited;
class tRootReq;

// One detail table found for a card.
struct TTablePathRec {
  std::string MasterTableName;
  std::string MasterFieldName;
  std::string DetailTableName;
  std::string DetailFieldName;
  std::string Caption;
};
using TTablePathArray = std::vector<TTablePathRec>;

// The tables whose indexed field has the domain of the primary key of the
// source's dataset (the first key field that is not a joined one); a
// detail field of another name adds " {как <name>}" to the table's title.
// Empty without such a key.
TTablePathArray SearchSectionsDetailTables(TDataSource* DataSource);
// Makes the list's sections; true when a table path was found. With
// ReadOnly every section opens read-only.
bool AutoCreateSections(TSectionList* List, bool ReadOnly);
// One section of Path on the list (a linked record or a browser) limited to
// the detail rows of the card's current record; captioned Path.Caption.
// Contract: the list has a data source.
TSection_RequestLimited* AddRequestSection(TSectionList* List, const TTablePathRec& Path,
                                           bool LinkedRecord, bool ReadOnly);
// A root over the detail table holding DetailField = the source's current
// MasterField.
tRootReq* CreateMasterLinkRequest(TDataSource* Source, const std::string& DetailTable,
                                  const std::string& DetailField, const std::string& MasterField);
