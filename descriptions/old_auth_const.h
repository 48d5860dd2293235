// The data of the older rights scheme (data only): the rights in force, the
// old user and station access levels, the signed-in user's code and the
// field numbers of the old rights tables. The framework's authorization
// fills them and reads them; all are zero (the code null) until it does.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/hier_codes.h"

// Twelve one-byte rights of a menu item or table, in the order of the
// rights fields of the old rights tables.
struct RightRecType {
  uint8_t Add = 0;
  uint8_t Edit = 0;
  uint8_t View = 0;
  uint8_t EditSelf = 0;
  uint8_t DelSelf = 0;
  uint8_t Del = 0;
  uint8_t Sel = 0;
  uint8_t Rep = 0;
  uint8_t Res = 0;
  uint8_t Vis = 0;
  uint8_t Link = 0;
  uint8_t Merg = 0;
};

extern RightRecType Rights;
extern uint8_t OldUserAccessLevel;
extern uint8_t PCAccessLevel;
// Null from the library's load on.
extern tCodeValue UserCode;
// The name of the field that carries menu rights (empty until set).
extern std::string sfMenuRight;

extern int16_t fpUsSysPswd, fpUsPrivPswd, fpStLevel;
extern int16_t fpMnRtCodeU, fpMnRtCodeM, fpMnRtAddRt, fpMnRtEditRt, fpMnRtViewRt, fpMnRtEditSelfRt,
    fpMnRtDelSelfRt, fpMnRtDelRt, fpMnRtSelRt, fpMnRtRepRt, fpMnRtResRt, fpMnRtVisRt, fpMnRtLinkRt,
    fpMnRtMergRt;
extern int16_t fpTbRtCodeU, fpTbRtAddRt, fpTbRtEditRt, fpTbRtDelRt, fpTbRtViewRt, fpTbRtEditSelfRt,
    fpTbRtDelSelfRt;
