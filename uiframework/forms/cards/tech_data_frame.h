// The technical-data frame of a card (who entered and changed the record,
// and when) is being prepared: application handlers let the rest of the
// chain run first and then add frames of their own into it.
#pragma once

#include <string_view>

class tCommonViewEditForm;
class TWinControl;

inline constexpr std::string_view kEvPrepareTechDataFrame = "DASWT14AI";

struct TEvent_PrepareTechDataFrame {
  tCommonViewEditForm* Form = nullptr;
  TWinControl* Frame = nullptr;
};
