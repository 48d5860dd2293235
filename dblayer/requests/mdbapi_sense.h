// Sense texts: the readable meaning of a coded value or of a record, built
// from the fields flagged as carrying it (kSfIsMean). A sense field whose
// class is the main key of some table stands for that table's record and
// is shown by that record's own sense fields.
#pragma once

#include <string>

class TObject;

namespace mdbapi {

// The text of the first sense field of the record of the table whose main
// key is named `field` and holds `value` (the field's stored bytes); empty
// when there is no such table or record.
std::string GetSenseStr(TObject* obj, const std::string& field, const void* value);

// The sense text of obj's record: its sense fields other than `skipName`,
// in field order, each trimmed and separated by a blank; a field that
// refers to a record adds that record's sense text instead, and the first
// text a referenced record adds after other text is led by ",".
// Every (table, key) record is shown at most once in one call, so circular
// references end, and references are followed at most kMaxSenseDepth deep.
std::string GetSenseText(TObject* obj, const std::string& skipName);

inline constexpr int kMaxSenseDepth = 32;

}  // namespace mdbapi
