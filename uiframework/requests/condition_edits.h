// The rules by which the request editor changes one condition: the
// comparisons it may take, its kind (a field, a field group, the existence
// of linked records, a group with a function field), the default limit of
// a kind, and the correction of its limits after the field or the
// comparison changed. No windows.
#pragma once

#include <cstdint>

#include "descriptions/db_const.h"
#include "dblayer/requests/req_const.h"
#include "uiframework/requests/master_links.h"
#include "uiframework/requests/req_utils.h"

class TDataSet;
class tIARecord;
class tLimit;
class tLimitReq;

// Where a condition's limits may take their values from besides a typed
// value: the master sources (the designer's link sources, none without its
// master flag) with the dataset the request filters, the root's parameter
// record (none without the parameter flag) and its global parameters (none
// without the global flag).
struct tLimitSources {
  tLinkSources Masters;
  TDataSet* Detail = nullptr;
  tIARecord* Params = nullptr;
  tFieldInfoMethod Globals;
};

// A group condition tests a list of fields (its own field is -1).
bool IsGroupCondition(const tLimitReq* Condition);
// A group condition with a function field and a sub-request.
bool HasGroupFunction(const tLimitReq* Condition);

// The comparisons (members of RequestType) the condition may take with
// Masters usable master sources of its type. A group with a function
// field takes the function comparisons instead (FunctionComparison).
TItemSet AllowedLimitOps(tLimitReq* Condition, int Masters);
// The function comparisons of a group with a function field, in their
// display order: 0 "принимает разных значений", 1 "не принимает разных
// значений", 2 "минимально", 3 "максимально". Sets the comparison and the
// function; a function other than distinct drops both limits.
void SetFunctionComparison(tLimitReq* Condition, int Index);
int FunctionComparison(const tLimitReq* Condition);

// The kinds of a condition.
enum tConditionKind : uint8_t { ckField, ckGroup, ckExistence, ckGroupBy };
tConditionKind ConditionKind(const tLimitReq* Condition);
// Turns the condition into Kind and corrects its limits; false (nothing
// changed) when the table has no field the kind needs: a group needs a
// field shorter than 255 bytes (a group by a function two), an existence
// test another table sharing the template of the table's first field.
bool ChangeConditionKind(tLimitReq* Condition, tConditionKind Kind,
                         const tLimitSources& Sources = {});
// No function, or a function field outside the group fields whose lengths
// together with it stay below 65518.
bool CheckGroupFields(tLimitReq* Condition);
// After the group fields changed: a function field that no longer passes
// CheckGroupFields moves to the first field shorter than 255 bytes with
// which it does; false when there is none (the function field stays).
bool RefitGroupFunction(tLimitReq* Condition);

// The default limit of a kind: an empty typed value of Size (0: 255 for
// patterns, else the type's standard width), an empty relative date, a
// limit on the first usable master (a set of its records for the list
// comparisons) or on the first global parameter of the type; High marks the
// second limit. None for a kind without a source (query parameters are
// chosen by the editor, which may make one).
tLimit* CreateDefLimit(RequestType Op, bool High, LimitStyle Kind, uint32_t Size, DataType Type,
                       const tLimitSources& Sources = {});

// After the field or the comparison changed: drops the group list and the
// function the comparison does not use, keeps or renews each limit the
// comparison needs (an empty typed value of the required type and length
// when the old one does not fit; the entry comparisons count from 2 to the
// largest integer), removes the others, and gives the comparisons that
// need one an (empty AND) sub-request. A parameter, global-parameter or
// master limit that no longer fits is renewed in its own kind on the first
// source of the type; a list comparison takes the first usable master.
void CorrectLimits(tLimitReq* Condition, const tLimitSources& Sources = {});

// After the condition's field changed: when it no longer fits, its
// comparison follows the new field (CorrectLimitOp) and its limits are
// corrected; a pattern that still fits gets its value widened
// (CorrectStrOpLimit).
void FitConditionToField(tLimitReq* Condition, const tLimitSources& Sources = {});
