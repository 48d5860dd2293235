// `ERegException`: every error of the typed registry interface, of its value
// types and of its implementations (the binary registry file).
#pragma once

#include "core/exceptions/exceptions.h"

class ERegException : public ESException {
  KALO_EXCEPTION(ERegException, ESException)
 public:
  using ESException::ESException;
};
