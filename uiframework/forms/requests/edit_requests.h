// The requests of a dataset in the request designer. A user edits the
// dataset's own restriction "UserRequest" and, at access level 0, the
// administrator's "AdminRequest"; a dataset being designed shows its other
// requests instead ("DesignerRequest" when it has none). The designer works
// on copies: the dataset's requests change only when the user confirms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TDataSet;
class TDataSource;

inline constexpr char kAdminRequestName[] = "AdminRequest";
inline constexpr char kDesignerRequestName[] = "DesignerRequest";

// Designer flags of the dataset's requests: the table is kept, masters,
// the parameter record, global parameters, new parameter fields.
inline constexpr uint16_t kDataSetRequestFlags = 0x6F;

// True when the user confirmed and the requests were stored in the
// dataset's request list. A dataset without a connection and a table
// (IDataSetWithConnection) is not edited (false). Then every master whose
// dataset lacks some field that a link to it needs is told that its joins
// changed. LinkSources are the masters the caller offers (none allowed).
bool EditRequests(TDataSet* DataSet, const std::vector<TDataSource*>* LinkSources,
                  const std::string& Caption);

// Answers the application's "edit the requests of a dataset"
// (browser_services.h) with EditRequests and registers the title of
// "DesignerRequest"; false removes the answer.
void InstallDataSetRequestsEditor(bool Install);
