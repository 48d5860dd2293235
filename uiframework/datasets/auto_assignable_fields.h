// Whether a field of a dataset gets its value by itself, so that input
// forms need not ask for it.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"

// Asked on the application list; the default answers from the field spec of
// that name in the dataset's table spec (false without either).
inline constexpr std::string_view kEvIsFieldAutoAssignable = "6XQXPWING";
struct TEvent_IsFieldAutoAssignable {
  TObject* DataSet = nullptr;
  std::string FieldName;
  bool Result = false;
};

bool IsFieldAutoAssignable(TObject* DataSet, const std::string& FieldName);
