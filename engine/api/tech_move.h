// Putting a table rebuilt in the maintenance folder "$TECHTAB" in place of
// the live one.
//
// The rebuilt files are complete and synced before anything of the live
// table is touched. Then a marker "<NAME>.KUP" is written and synced in
// "$TECHTAB", and the folder synced so that its name is durable before any
// rename: from that moment the rebuilt table is the table. Each file is
// renamed over its live counterpart (one atomic step per file, never the
// old one deleted first), the number table goes with them, the marker goes
// last, with the folder synced before and after it. A stop at any point leaves either the whole old
// table (no marker; the leftovers in "$TECHTAB" are dropped by the next rebuild) or a marker, and
// finishing the renames (FinishTechMove) gives the whole new table.
#pragma once

#include <string>

#include "engine/base/status.h"

// base := the canonical name of table `name` without extension; tech :=
// the same table in "$TECHTAB" beside it.
tKsStatus TableBase(const std::string& name, std::string& base);
tKsStatus TechBase(const std::string& name, std::string& tech);

// The marker of a move from `tech` (a name without extension).
std::string TechMoveMarker(const std::string& tech);
// 1 when the move of table `name` from "$TECHTAB" has begun and is not
// finished, 0 when not, or a status.
tKsStatus TechMoveStarted(const std::string& name);

// Writes the marker, then finishes the move (below). `table` and `tech`
// are names without extension.
tKsStatus MoveTechTable(const std::string& table, const std::string& tech);
// Renames every file of `tech` that is still there (kinds 0..4 and the
// number table) over the table's, synced first, then deletes the marker and
// the folder when it is empty. Running it again after a stop finishes the
// same move.
tKsStatus FinishTechMove(const std::string& table, const std::string& tech);

// Deletes every file of the table in `tech` (kinds 0..6 and the number
// table) and the folder when it is empty; the first failure.
tKsStatus DropTechTable(const std::string& tech);

// Makes what `file` holds durable before it is renamed into place.
tKsStatus SyncFile(const std::string& file);
// Puts the file of `kind` of the table `from` in place of the table `to`'s:
// synced, then renamed over it.
tKsStatus MoveKindIntoPlace(const std::string& from, const std::string& to, int16_t kind);
