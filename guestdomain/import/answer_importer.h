// The import of the state system's answers: every answer file in "MAIL"
// goes through the XML import framework with signatures, its values go to
// the program's importer (a class derived from TBaseAnswerImporter that
// knows the kind of database), and the run ends with the protocol
// "IMP_TER.TXT" in the start directory.
//
// The import is started through the application event kEvImportAnswers, so
// that the program chooses the importer class and the answer reminder takes
// its notice down before the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates/sdate.h"
#include "guestdomain/export/export_types.h"
#include "guestdomain/import/answer_reader.h"
#include "guestdomain/import/base_xml_importer.h"

class TBaseAnswerImporter;

// The answer import runs (data: TImportAnswersData; default: the run).
inline constexpr std::string_view kEvImportAnswers = "CFXLPOAXR";
inline constexpr char kImportAnswersLogName[] = "IMP_TER.TXT";

// What is known of the answer file being imported.
struct TCurrentXMLFileInfo {
  std::string FileName;
  std::string Prefix;
  tSDateTime FileDateTime;
  int32_t RecordCode = 0;
  int32_t SendNumber = 0;
  std::string OwnerCode;
  std::string EntityType;
  std::string ExternalCaseId;
  TXMLAnswerResult Result = xmlarUnknown;
  int32_t ProtocolCode = 0;
  int32_t AnswerType = 0;
  TExportTerritoryDBConst DBConst;
};

// One imported answer for the protocol.
struct TImportInfo {
  std::string FileName;
  int32_t AnswerType = 0;
  std::string RecordCode;
  std::string ErrorText;  // empty for a success
};

struct TAnswerTypeRec {
  int32_t Id = 0;
  std::string Name;  // Latin
  std::string RussianName;
  std::string XMLPrefix;
};

// Makes an importer: (connection, log file name, incoming, save and error
// folder names).
using TAnswerImporterClass = Owned<TBaseAnswerImporter> (*)(TObject* Connection,
                                                            const std::string& LogFileName,
                                                            const std::string& InDirName,
                                                            const std::string& SaveDirName,
                                                            const std::string& ErrorDirName);

struct TImportAnswersData {
  TObject* Connection = nullptr;
  TAnswerImporterClass ImporterClass = nullptr;  // handlers fill it
};

class TBaseAnswerImporter : public TBaseXMLImporter {
  KALO_CLASS(TBaseAnswerImporter, TBaseXMLImporter)
 public:
  // Reads the owner identifier from the program settings (they must be
  // readable: contract) and makes the signature file source.
  TBaseAnswerImporter(TObject* Connection, const std::string& LogFileName,
                      const std::string& InDirName, const std::string& SaveDirName,
                      const std::string& ErrorDirName);

  std::string OwnerId;
  TCurrentXMLFileInfo CurrentFileInfo;
  std::vector<TImportInfo> SuccessList;
  std::vector<TImportInfo> ErrorList;

 protected:
  // False for a refused file, with a protocol message where the failure
  // has one (and the program log for unexpected ones).
  bool ProcessFile(const std::string& FileName) override;
  Owned<TImportFileSource> InstanceFileSource(const std::string& InDirName,
                                              const std::string& SaveDirName,
                                              const std::string& ErrorDirName) override;
  bool Prepare(tProgress* Progress) override;
  // "IMP_TER.TXT": header, time stamp, WriteResultsToLog, the file source's
  // messages (or "Нет данных для импорта."), the closing note.
  void WriteToLog() override;

  // Whether this importer takes the answer described by CurrentFileInfo.
  virtual bool IsAnswerAccepted() = 0;
  // Fills Info from the file name; EImportXMLInvalidFileNameStructure for a
  // name of the wrong form.
  virtual void ParseFileName(const std::string& FileName, TCurrentXMLFileInfo& Info) = 0;
  // Checks the answer against the database, fills ProtocolCode and
  // AnswerType; refuses by raising EImportXMLInvalidFileNameData.
  virtual void CheckAnswer() = 0;
  virtual void ProcessSuccessAnswer(const std::string& NotificationNumber,
                                    const std::string& ExternalSystemId,
                                    const std::string& RecordCode, const std::string& UmmsId) = 0;
  virtual void ProcessErrorAnswer(const std::string& ExternalSystemId,
                                  const std::string& RecordCode,
                                  const std::vector<std::string>& ErrorMessages) = 0;
  virtual void ProcessErrorFileAnswer(const std::vector<std::string>& ErrorMessages) = 0;
  virtual void WriteResultsToLog() = 0;

 private:
  void ProcessAnswer(const TXMLAnswerReader& Reader);
};

// Sends kEvImportAnswers; unless a handler marks it handled, the run makes
// an importer of the class (which a handler must have given by then:
// contract), executes it and shows the log from where this run began.
void RunImportAnswers(TObject* Connection, TAnswerImporterClass ImporterClass);

// Shows FileName from byte Position on. The program's file viewer installs
// itself here; nil shows nothing.
using TOpenLogOnPositionHook = void (*)(const std::string& FileName, int64_t Position);
extern TOpenLogOnPositionHook global_OpenImportLogOnPosition;

// Runs Import and then, also when it raised, shows the log LogName (a file
// of the start directory) from where it ended before, so that the user sees
// the part this run wrote.
void RunShowingImportLog(const std::string& LogName, const std::function<void()>& Import);

// False when equal; when the first is 7 characters long, also false when it
// is the other's last 7 characters; true otherwise.
bool AreOwnerCodesDifferent(const std::string& Code, const std::string& OtherCode);

// Look-ups in the program's table of answer types. The Id one gives the
// RussianName or an empty text; the name and prefix ones (letter case
// ignored) raise EError when nothing matches. LastIndex is the index of the
// last element to search.
std::string Answer_GetRussianName(const std::vector<TAnswerTypeRec>& Table, int32_t LastIndex,
                                  int32_t Id);
int32_t Answer_GetId(const std::vector<TAnswerTypeRec>& Table, int32_t LastIndex,
                     const std::string& Name);
int32_t Answer_GetIdByXMLPrefix(const std::vector<TAnswerTypeRec>& Table, int32_t LastIndex,
                                const std::string& Prefix);
