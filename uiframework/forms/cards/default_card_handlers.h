// The framework's own answers to "make the card of a row command": the
// automatic card for any table, asked last, and before it the stored cards
// of the stations and table-rights tables. The application and the
// packages install their own answers above these.
#pragma once

// The stored cards of the tables "STATIONS" and "TAB_RTS" (this library's
// resources).
inline constexpr char kStationCardLayout[] = "{2374BA35-850B-4EFE-BA46-2852415FD03A}";
inline constexpr char kTableRightsCardLayout[] = "{5C90B5CD-9644-456A-A65C-FE15C9C18547}";

void InstallDefaultCardHandlers(bool Install);
