// The importer of the state system's answers to the notifications about
// registrations (used once the company id is stored): it writes the outcome
// of each notification back to the registration, marks its protocol row
// processed and records the answer and its error texts in the export type's
// answer tables. Answer file names: the type's prefix ("MigCs", "UnregCs",
// "MigCsEdit", "Form5"), the send's export date and time "yyyymmddhhnnss",
// then "W" after each of the registration key, the send number and the
// owner code, e.g. "MigCs20260315093000W12W3W7707701234W.xml".
#pragma once

#include <string>
#include <vector>

#include "guestdomain/import/answer_importer.h"

class TMeridDB_Connection;
class TDataSet;

class TAnswerImporter_Registry : public TBaseAnswerImporter {
  KALO_CLASS(TAnswerImporter_Registry, TBaseAnswerImporter)
 public:
  using TBaseAnswerImporter::TBaseAnswerImporter;

 protected:
  // The notification entity types and "Unknown"; another (or none) only in
  // import mode 2 for a "MigCs" or "UnregCs" file.
  bool IsAnswerAccepted() override;
  // A hotel answer's name is refused as already loaded (the hotel is
  // registered by now); any other name of the wrong form is a structure
  // error.
  void ParseFileName(const std::string& FileName, TCurrentXMLFileInfo& Info) override;
  // Derives the answer type, then checks the owner, the registration, its
  // state system id, the protocol row of the send and that the row has no
  // answer yet; refusals raise EImportXMLInvalidFileNameData or
  // EImportXMLInvalidData.
  void CheckAnswer() override;
  void ProcessSuccessAnswer(const std::string& NotificationNumber,
                            const std::string& ExternalSystemId, const std::string& RecordCode,
                            const std::string& UmmsId) override;
  void ProcessErrorAnswer(const std::string& ExternalSystemId, const std::string& RecordCode,
                          const std::vector<std::string>& ErrorMessages) override;
  void ProcessErrorFileAnswer(const std::vector<std::string>& ErrorMessages) override;
  void WriteResultsToLog() override;

 private:
  TMeridDB_Connection* DB() const;
  int32_t ImportMode() const;
  // The answer type that the file's prefix gives.
  int32_t AnswerTypeByPrefix() const;
  // The open registration the answer is for; refused when it is gone.
  Owned<TDataSet> SelectRegistration(const std::string& RecordCode) const;
  // Posts Registration (in edit state) without the compound-key duplicate
  // check: the answer changes no key.
  static void PostAnswered(TDataSet* Registration);
  // The answer row and one row per error text, then the protocol row's
  // processing time.
  void WriteAnswer(int32_t LoadCode, const std::vector<std::string>& ErrorMessages);

  // ТипОтвета of the answer row: the entity type's id when the answer names
  // a known one, else the derived type.
  int32_t storedAnswerType_ = 0;
};
