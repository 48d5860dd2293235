// The rights model's own tables open to the administrator whatever their
// protection level: a handler of the row-command checkers' question that,
// once the rest of the chain has filled the list, takes the protection-level
// checkers away for a user of level 0 on one of those tables. Nothing in
// the framework installs it; a program that wants it does.
#pragma once

// The rights model's tables that its administrator edits: their change
// flags are opened for the administration, and their protection level does
// not bind the administrator here.
inline constexpr char kEditedRightsTables[] =
    "RTELRIGT;RTOBJ;RTOBJALG;RTOBJDSK;RTOBJSBJ;RTOBJTAB;RTROLES;RTRTOBAT;RTRTOBJ;RTSUBROL";

// True installs the handler on the application list; false removes it.
void InstallNoAuthTablesPortectionLevelForAdmin(bool Install);
