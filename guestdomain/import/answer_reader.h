// One answer file of the state system, read and checked in the constructor.
//
// An answer is a "response" element holding either "success" (with the
// notification number and the state system's identifiers) or "error" (with
// its "errorMsg" texts and, when the refused file comes back, an "xml"
// element). Elements are found by "\"-separated paths; an element counts as
// present when it has a first child, and its text is that child's text
// without surrounding blanks.
//
// Answer files come from outside: they are parsed without network, DTD or
// entity expansion (a DOCTYPE refuses the file), so an answer can never make
// the program read another file.
#pragma once

#include <string>
#include <vector>

#include "core/bus/sbase_class.h"

class TXmlNode;

enum TXMLAnswerSchema : uint8_t { xmlasUnknown, xmlasHotel, xmlasApplication };
enum TXMLAnswerResult : uint8_t { xmlarUnknown, xmlarSuccess, xmlarError, xmlarErrorFile };

class TXMLAnswerReader : public TSBaseClass {
  KALO_CLASS(TXMLAnswerReader, TSBaseClass)
 public:
  // Reads FileName. Raises EImportXMLInvalidStructure for a missing required
  // or a forbidden element, EImportXMLInvalidData "Файл "%s" не содержит
  // данных о результате приёма." when there is neither success nor error,
  // and the file and parser errors of reading (EOSError, EDOMParseError).
  explicit TXMLAnswerReader(const std::string& FileName);
  // The same over the file's bytes, already read.
  TXMLAnswerReader(const std::string& FileName, const std::string& Bytes);

  // Contract: an error answer (only those have the list).
  const std::vector<std::string>& GetErrorMessages() const;
  // The messages joined by ";" and a line break.
  std::string ErrorMessagesToString() const;

  std::string FileName;
  TXMLAnswerSchema Schema = xmlasUnknown;
  TXMLAnswerResult Result = xmlarUnknown;
  std::string EntityType;
  std::string NotificationNumber;
  std::string ExternalSystemId;
  std::string ExternalCaseId;
  std::string UmmsId;

  // The element tests, from Node along its child elements named by Path.
  static bool CheckNodeExists(const TXmlNode& Node, const std::string& Path);
  // The text of a present element; Required raises EImportXMLInvalidStructure
  // when it is not present, else the text is empty.
  static std::string GetNodeTextValue(const TXmlNode& Node, const std::string& Path, bool Required);

 private:
  void Parse(const std::string& Bytes);

  bool hasErrorMessages_ = false;
  std::vector<std::string> errorMessages_;
};
