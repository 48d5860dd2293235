// The request API, parameter questions: whether a parameter of a request
// may be deleted or changed, asked of every limit and user condition of the
// tree. A deletion (or a change the limits cannot follow) asks the user
// once per call; on OK every limit that used the parameter keeps its
// present value as a fixed one, on Cancel nothing more changes.
#pragma once

#include <cstdint>
#include <string>

class TObject;
class tLimit;
class tRequest;
struct tRFDescr;

inline constexpr int16_t kParamDelete = 0;
inline constexpr int16_t kParamChange = 1;
inline constexpr int16_t kParamQueryUsed = 2;

// What one question carries to each limit.
struct tChangeParamQuery {
  bool Ask = true;     // the user has not been asked yet
  bool Result = true;  // the change may go ahead; once false nothing more changes
  std::string ParamName;
  const tRFDescr* Descr = nullptr;  // the new definition of a change; its value
  int16_t Mode = kParamDelete;
};

// Mode kParamDelete: the parameter `name` is deleted; kParamChange: it
// takes the definition `descr` (name, type, value); kParamQueryUsed: false
// when any limit or user condition uses it. Names compare without regard to
// case. Answers whether the change may go ahead; raises nothing of its own.
bool CanChangeReqParam(TObject* node, const std::string& name, const tRFDescr* descr, int16_t mode);
// The visitor: one limit of `node` (none with a user node).
bool ChangeReq(tLimit*& limit, tRequest* node, void* data);
// The question applied to one limit, which may be replaced.
void ChangeLim(tLimit*& limit, tChangeParamQuery& query);
