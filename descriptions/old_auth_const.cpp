/*
 * Gives the old rights scheme's process-wide variables their single definition and starting
 * values; it holds no logic.
 */
#include "descriptions/old_auth_const.h"

RightRecType Rights;
uint8_t OldUserAccessLevel = 0;
uint8_t PCAccessLevel = 0;
// An immediately called lambda, because the null state is set through a method call on an already
// constructed code.
tCodeValue UserCode = [] {
  tCodeValue code;
  code.SetNullValue();
  return code;
}();
std::string sfMenuRight;

int16_t fpUsSysPswd = 0, fpUsPrivPswd = 0, fpStLevel = 0;
int16_t fpMnRtCodeU = 0, fpMnRtCodeM = 0, fpMnRtAddRt = 0, fpMnRtEditRt = 0, fpMnRtViewRt = 0,
        fpMnRtEditSelfRt = 0, fpMnRtDelSelfRt = 0, fpMnRtDelRt = 0, fpMnRtSelRt = 0,
        fpMnRtRepRt = 0, fpMnRtResRt = 0, fpMnRtVisRt = 0, fpMnRtLinkRt = 0, fpMnRtMergRt = 0;
int16_t fpTbRtCodeU = 0, fpTbRtAddRt = 0, fpTbRtEditRt = 0, fpTbRtDelRt = 0, fpTbRtViewRt = 0,
        fpTbRtEditSelfRt = 0, fpTbRtDelSelfRt = 0;
