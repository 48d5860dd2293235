// The saved settings of the configuration record (FConfigure) in a binary
// registry file: normally the project's network configuration file
// (GetNetCnfFileName), which it shares with the data layer's options, or any
// ".cnf" file the user picks.
//
// Saved fields: attribute bit kSpecEdit set and the name, enclosed in ";",
// not in the record attribute "NotStoredFields". Each has the node
// "\Options\<name in the OEM code page>" with the ASCII value "Type" (the
// data type's name without "ind") and the value "Value":
//   ASCII, Char, Str      ASCII, trailing blanks cut
//   Boolean               Boolean
//   Date                  ASCII "dd/mm/yyyy"
//   Memo                  Text, trailing blanks cut
//   Time                  ASCII "hh:mm:ss"
//   ShortInt .. LongInt   Integer (4 bytes)
//   LargeInt              Integer (8 bytes; 4-byte values are read too)
//   Single, Double        Float
//   Code, RecordId        ASCII, the field's text, blanks cut on both sides
//   Binary                Binary, the field's stored bytes
//   other types           no "Value"
// Reading converts a stored value into the field's own type where the two
// fit (texts, numbers between integer and float fields, a Boolean into an
// ASCII or Str field as the OEM "Да" or "Нет"); other combinations, values
// of an unexpected registry type and fields without a node keep the field's
// value. UI thread only.
#pragma once

#include <string>

class TCustomConnection;

// Writes the saved fields into FileName (created when missing) through a
// packed work copy that replaces it durably (WriteRegistryFile): a crash
// leaves the old or the new file. Without a configuration record the file
// is still rewritten, with nothing added. Errors pass on.
void WriteParameters(const std::string& FileName);
// Reads every saved field that has a node in FileName. Errors of opening
// and reading (a damaged file, a value that does not convert) pass on.
void ReadParameters(const std::string& FileName);

// Changing the settings from a file needs the configuration dialog's right
// (ConfigureAllowed with Connection); without it an information box says so
// and nothing happens. Then an open (save) dialog for ".cnf" files in the
// program's start folder; a picked file is read (written). True when a file
// was read (written). LoadCnfFile sends no updated event: its caller does.
bool LoadCnfFile(TCustomConnection* Connection);
bool SaveCnfFile(TCustomConnection* Connection);

// Creates the record when there is none (InitConfigure); then, when the
// network configuration file exists, reads it and sends the updated event.
void InitializeConfigAndReadParameters();
