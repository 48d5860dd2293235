// Row commands of a list of registrations shown in a person's, document's
// or host side's card: the rows stand for the referred record, so editing
// or viewing a row opens that record, not the registration, and the list
// takes no new rows. Deleting keeps the default.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TCustomConnection;
class TDataSet;

// A list's table and its field that refers to a record, and the referred
// table with the key that field holds.
struct TRowCommandLink {
  std::string SourceTable;
  std::string SourceField;
  std::string ReferredTable;
  std::string ReferredKey;
};

class TRowCommandRetarget : public TSBaseClass {
  KALO_CLASS(TRowCommandRetarget, TSBaseClass)
 public:
  // DataSet is the list's dataset (of Link.SourceTable, with a connection);
  // it is marked so that adding and copying are refused (TRCACDisableAccess)
  // and the retarget is freed with it. ROW_DOUBLE and ROW_INSERT stop
  // silently; ROW_MODIFY and ROW_VIEW work on a new dataset of
  // Link.ReferredTable that follows the list's current row.
  TRowCommandRetarget(TDataSet* DataSet, const TRowCommandLink& Link);

 private:
  void hnd_CreateRowCommandDataSet(TComEvent& Event);

  TDataSet* dataSet_;
  TCustomConnection* connection_;
  TRowCommandLink link_;
};
