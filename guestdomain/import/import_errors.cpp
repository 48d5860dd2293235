/*
 * Checks the extension of an answer file's name and reads the 14-character moment, refusing a
 * wrong form by an exception.
 */
#include "guestdomain/import/import_errors.h"

#include "core/dates/date_format.h"
#include "platform/rtl/text_compare.h"

void CheckXMLFileExt(const std::string& FileName) {
  const size_t dot = FileName.rfind('.');
  const size_t slash = FileName.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "in.xml/file" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      !SameText(FileName.substr(dot), ".xml"))
    throw EImportXMLInvalidFileNameStructure();
}

tSDateTime ParseDateTimeStringE(const std::string& Text) {
  if (Text.size() != 14) throw EImportXMLInvalidFileNameStructure();
  tSDateTime result;
  result.Date = DateStringToDateE("yyyymmdd", Text.substr(0, 8));
  result.Time = TimeStringToTime("hhmmss", Text.substr(8, 6));
  // The time reader reports a bad time by its result, so it has to be tested here.
  if (result.Time == kNoTime) throw EImportXMLInvalidFileNameStructure();
  return result;
}
