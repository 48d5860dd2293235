// Row commands refused by marks on a dataset: a list or card whose dataset
// (or the list it scrolls with) is marked takes no new records, or no
// changes, whatever the user's rights.
#pragma once

#include <string>

#include "uiframework/shell/row_command_access.h"

// On a dataset: adding (a new record or a copy) is refused.
inline constexpr char kAddingRefusedAttr[] = "DN6RG6ZQO";
// On a dataset: modifying is refused.
inline constexpr char kModifyingRefusedAttr[] = "HEUE1YZ2Q";

class TRCACDisableAccess : public TRowCommandAccessChecker {
  KALO_CLASS(TRCACDisableAccess, TRowCommandAccessChecker)
 public:
  static void DisableAdding(TDataSet* DataSet);
  static void DisableModifying(TDataSet* DataSet);

  // ROW_DOUBLE and ROW_INSERT are refused while the dataset or its
  // scrolling dataset carries kAddingRefusedAttr, ROW_MODIFY while one
  // carries kModifyingRefusedAttr; other commands are allowed.
  bool CheckAccess(TDataSet* DataSet, TRowCommand Command, bool Silent) override;
  // Empty: the refusal says the default text.
  std::string GetMessage(TRowCommand) override { return {}; }
};
