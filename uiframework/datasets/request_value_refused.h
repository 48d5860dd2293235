// The refusal of a value that no request can look up: a text holding NUL
// (RequestTextValue, request_text.h: the engine would take the value up to
// its first NUL) or a text that the engine's code page cannot hold
// (RecoverRequest, recover_request.h).
#pragma once

#include "platform/rtl/exception.h"

class ERequestValueRefused : public EConvertError {
  KALO_EXCEPTION(ERequestValueRefused, EConvertError)
 public:
  using EConvertError::EConvertError;
};

inline constexpr char _SNulInRequestText[] =
    "Значение с нулевым байтом не может войти в текст запроса.";
