// The record cards of the system tables that the library itself knows, one
// card a table, created for a row command of any list of that table: the
// rights of users on desk items ("RIGHTS"), a report form's content
// ("RPT_MAIN", with its exports and objects) and one export of a form
// ("EXP_PRN", with the form's content).
#pragma once

#include <span>
#include <string_view>

// A section of a card: the rows of Table whose DetailField equals the
// card's MasterField, as one linked record or in a browser.
struct TSystemCardSection {
  std::string_view Caption;
  std::string_view Table;
  std::string_view DetailField;
  std::string_view MasterField;
  bool LinkedRecord;
};
struct TSystemCardFrame {
  std::string_view TableName;  // compared without regard to letter case
  std::string_view FrameId;
  std::span<const TSystemCardSection> Sections;  // on the frame's "SectionList"
};
std::span<const TSystemCardFrame> SystemCardFrames();

// Installs (true) or removes the handler of "KBLJZL3XK" that makes these
// cards; other tables are left to other handlers.
void InstallSystemCards(bool Install);
