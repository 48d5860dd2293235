// The exceptions of the XML imports and the two checks of answer file names
// that every importer shares.
//
// Only EImportXMLInvalidData and EImportXMLInvalidFileNameData carry a text
// for the import protocol; the others are raised with an empty message and
// the importer turns them into its own protocol lines.
#pragma once

#include <string>

#include "core/dates/sdate.h"
#include "platform/rtl/exception.h"

class EImportXMLError : public Exception {
  KALO_EXCEPTION(EImportXMLError, Exception)
 public:
  explicit EImportXMLError(const std::string& Message = std::string()) : Exception(Message) {}
};
// An element that must be there is missing, or one that must not be there
// is present.
class EImportXMLInvalidStructure : public EImportXMLError {
  KALO_EXCEPTION(EImportXMLInvalidStructure, EImportXMLError)
 public:
  using EImportXMLError::EImportXMLError;
};
// Bad content; the message goes to the protocol.
class EImportXMLInvalidData : public EImportXMLError {
  KALO_EXCEPTION(EImportXMLInvalidData, EImportXMLError)
 public:
  using EImportXMLError::EImportXMLError;
};
// The file name names data that the database refuses; the message goes to
// the protocol.
class EImportXMLInvalidFileNameData : public EImportXMLInvalidData {
  KALO_EXCEPTION(EImportXMLInvalidFileNameData, EImportXMLInvalidData)
 public:
  using EImportXMLInvalidData::EImportXMLInvalidData;
};
// The file name does not have the expected form.
class EImportXMLInvalidFileNameStructure : public EImportXMLError {
  KALO_EXCEPTION(EImportXMLInvalidFileNameStructure, EImportXMLError)
 public:
  using EImportXMLError::EImportXMLError;
};

// Raises EImportXMLInvalidFileNameStructure unless the extension is ".xml"
// (any case).
void CheckXMLFileExt(const std::string& FileName);

// "yyyymmddhhmmss" (exactly 14 characters) as the core's packed date and
// time (Time in seconds of the day). A text of another length, a date the
// core's strict reader refuses or an invalid time raise
// EImportXMLInvalidFileNameStructure.
tSDateTime ParseDateTimeStringE(const std::string& Text);
