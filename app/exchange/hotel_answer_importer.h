// The importer of the state system's answer to the hotel's own
// registration: used while no company id is stored, it records the answer
// in "ANS_COMP" and, on success, stores the company id the state system
// gave the hotel. Answer file names: "hotel", the send's export date and
// time "yyyymmddhhnnss", "W", the owner code, "W", e.g.
// "hotel20260315093000W7707701234W.xml".
#pragma once

#include <string>
#include <vector>

#include "guestdomain/import/answer_importer.h"

class TCustomConnection;

inline constexpr char kCompanyIdSettingKey[] = "ppo_t.company_id";

// Fills Info (the path, prefix, export date and time, owner code) from a
// hotel answer's name. Raises EImportXMLInvalidFileNameStructure for a name
// not ending in ".xml", without such a part, or whose date does not convert.
void ParseHotelAnswerFileName(const std::string& FileName, TCurrentXMLFileInfo& Info);

// Appends one "ANS_COMP" row: the hotel send ProtocolKey, the load code
// (1 accepted, 2 rejected), the date and time of Received and the file's
// name without its path.
void AddAnsCompRecord(TCustomConnection* Connection, int32_t ProtocolKey, int32_t LoadCode,
                      const std::string& FileName, TDateTime Received);

class TAnswerImporter_Hotel : public TBaseAnswerImporter {
  KALO_CLASS(TAnswerImporter_Hotel, TBaseAnswerImporter)
 public:
  using TBaseAnswerImporter::TBaseAnswerImporter;

 protected:
  // The entity type is "Hotel" or "Unknown".
  bool IsAnswerAccepted() override;
  void ParseFileName(const std::string& FileName, TCurrentXMLFileInfo& Info) override;
  // The owner code is the hotel's, a "PROTOCOL" send of the file's export
  // date and time exists, and "ANS_COMP" holds no answer to it yet.
  void CheckAnswer() override;
  // The accepted row and the trimmed UMMS id as the company id, in one
  // transaction.
  void ProcessSuccessAnswer(const std::string& NotificationNumber,
                            const std::string& ExternalSystemId, const std::string& RecordCode,
                            const std::string& UmmsId) override;
  // The rejected row; the error texts are not stored.
  void ProcessErrorAnswer(const std::string& ExternalSystemId, const std::string& RecordCode,
                          const std::vector<std::string>& ErrorMessages) override;
  void ProcessErrorFileAnswer(const std::vector<std::string>& ErrorMessages) override;
  void WriteResultsToLog() override;

 private:
  TCustomConnection* DB() const;
};
