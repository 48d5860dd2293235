#include "uiframework/shell/row_command_access.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool NoDeletes(TDataSet*, TRowCommand command, std::string& message, bool) {
  if (command != ROW_DELETE) return true;
  message = "Удаление запрещено";
  return false;
}

bool NoChangesWhenFlagged(TDataSet*, TRowCommand command, std::string& message, bool flag) {
  if (!flag || command == ROW_VIEW) return true;
  message = "Запись только для просмотра";
  return false;
}

// The checkers answer in the order they were installed; the first denial
// gives its message, and an allowed command leaves no message behind.
TEST(RowCommandAccess, TheFirstCheckerThatDeniesGivesItsMessage) {
  std::string message = "old";
  EXPECT_TRUE(CheckRowCommandAccess(nullptr, ROW_DELETE, message, true)) << "none installed";
  EXPECT_EQ(message, "");

  InstallRowCommandChecker(&NoDeletes);
  InstallRowCommandChecker(&NoChangesWhenFlagged);
  InstallRowCommandChecker(&NoDeletes);  // kept once
  const struct {
    TRowCommand command;
    bool flag;
    bool allowed;
    const char* message;
  } cases[] = {
      {ROW_DELETE, true, false, "Удаление запрещено"},
      {ROW_MODIFY, true, false, "Запись только для просмотра"},
      {ROW_MODIFY, false, true, ""},
      {ROW_VIEW, true, true, ""},
  };
  for (const auto& c : cases) {
    message = "old";
    EXPECT_EQ(CheckRowCommandAccess(nullptr, c.command, message, c.flag), c.allowed)
        << int{c.command} << c.flag;
    EXPECT_EQ(message, c.message) << int{c.command} << c.flag;
  }

  RemoveRowCommandChecker(&NoDeletes);
  EXPECT_TRUE(CheckRowCommandAccess(nullptr, ROW_DELETE, message, false));
  RemoveRowCommandChecker(&NoChangesWhenFlagged);
  RemoveRowCommandChecker(&NoChangesWhenFlagged);  // absent: nothing
  EXPECT_TRUE(CheckRowCommandAccess(nullptr, ROW_MODIFY, message, true));
}

}  // namespace
