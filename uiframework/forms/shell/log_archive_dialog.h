// The log archive dialog "Параметры архивации": the archive's name, the
// whole log or a period (from the start of this run to now at first), the
// checks of log_archive.h before it closes, and the archive written after
// OK.
#pragma once

inline constexpr char kLogArchiveFrame[] = "{231602FF-B545-49A0-89DB-DD1FE00B3654}";
inline constexpr char kLogArchiveCaption[] = "Параметры архивации";

class TCustomForm;

// The dialog with its record inserted; the caller owns the form. OK posts
// the record through its checks (a refusal keeps the dialog open).
TCustomForm* CreateLogArchiveDialog();
// Runs the dialog and, on OK, writes the archive (WriteLogArchive).
void ArchivateLogFile();
