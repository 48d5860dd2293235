// The error that a rich-text message box shows: besides the plain message it
// carries the same text as RTF (links, emphasis) for that box.
#pragma once

#include <string>

#include "platform/rtl/exception.h"

class ERichMessageBoxError : public Exception {
  KALO_EXCEPTION(ERichMessageBoxError, Exception)
 public:
  ERichMessageBoxError(std::string message, std::string rtfText)
      : Exception(std::move(message)), rtfText_(std::move(rtfText)) {}

  const std::string& RtfText() const { return rtfText_; }

 private:
  std::string rtfText_;
};
