// The editors of the user request kinds: a click on a link of a user
// request's sentence reaches the application event "ADEGSU2W6" (through
// tUserReq::EditRequest), which finds the request's kind handler and opens
// the editor of the clicked part. The code is the link's position code
// (link index + 2). A refused or cancelled choice raises the silent abort
// (EAbort) of the request editor.
#pragma once

#include <string>
#include <vector>

#include "dblayer/requests/req_const.h"
#include "platform/widgets/point.h"
#include "uiframework/requests/req_utils.h"

class tDOWRequestHnd;
class tGrProjRequest;
class tIARecord;
class tRecordRequestHnd;
class tReqEditor;
class tTechInfoRequestHnd;
class tUserReq;

// The kinds in this order: day of week, field comparison, technical
// information; otherwise the additional constraints and the group match.
// False when no kind took the code.
bool EditUserRequest(tUserReq* Req, int Code, TPoint Point, tReqEditor* Editor);
bool EditDOWRequest(tDOWRequestHnd& H, int Code, TPoint Point, tReqEditor& Editor);
bool EditRecRequest(tRecordRequestHnd& H, int Code, TPoint Point, tReqEditor& Editor);
bool EditTechInfoRequest(tTechInfoRequestHnd& H, int Code, TPoint Point, tReqEditor& Editor);
bool EditGrProjRequest(tGrProjRequest& H, int Code, TPoint Point, tReqEditor& Editor);
// The additional sub-request of the code's handler in a nested designer.
bool EditDopRequest(tUserReq* Req, int Code, tReqEditor& Editor);

// Answers "ADEGSU2W6" with EditUserRequest; false removes the answer.
void InstallUserRequestEditors(bool Install);

// What the kind editors share.
// A global parameter of the root's provider: its name and title (the name
// when the provider gives none).
struct tGlobalParam {
  std::string Name;
  std::string Title;
};
std::vector<tGlobalParam> GlobalParams(tReqEditor& Editor, const TItemSet& Types);
// The popup of value kinds at Point: "значение", "параметр запроса", and
// "параметр" when Globals; the chosen lmValue, lmParam or lmGParam.
LimitStyle SelectValueKind(TPoint Point, LimitStyle Current, bool Globals);
// The first field of Types in the root's parameter record; when it has
// none, a new field of NewType (SizeInfo as the parameter designer takes
// it) made in the parameter designer becomes the last one. Its name; the
// silent abort when cancelled.
std::string FirstOrNewParam(tReqEditor& Editor, const TItemSet& Types, DataType NewType,
                            uint32_t SizeInfo);
// A parameter name ("ПАР" and a number) that Record (may be none) does not
// have yet.
std::string FreshParamName(tIARecord* Record);
// The popup of the comparisons First to Last (resources 1600 on).
RequestType SelectComparison(TPoint Point, RequestType Current, RequestType First,
                             RequestType Last);
// The popup of the global parameters; the chosen one (silent abort when
// cancelled or none).
tGlobalParam SelectGlobalParam(TPoint Point, const std::vector<tGlobalParam>& Params,
                               const std::string& Current);
