// The record cards of the system tables that the library itself knows:
// the rights of users on desk items ("RIGHTS"), one card a table, created
// for a row command of any list of that table.
#pragma once

#include <span>
#include <string_view>

struct TSystemCardFrame {
  std::string_view TableName;  // compared without regard to letter case
  std::string_view FrameId;
};
std::span<const TSystemCardFrame> SystemCardFrames();

// Installs (true) or removes the handler of "KBLJZL3XK" that makes these
// cards; other tables are left to other handlers.
void InstallSystemCards(bool Install);
