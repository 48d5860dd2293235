// The import of pre-registrations from the XML files other programs deliver,
// one registration a file, loose or in archives with the scans of the
// guests' documents. An accepted file becomes one "PREDREG" record with its
// scans in "PR_FILE"; every file gets its protocol rows ("PROT_IMP",
// "IMP_ER", "IMP_REG"), and the run appends its log to "IMP_FROM_ORG.TXT".
//
// Names of the XML format are matched exactly; values are trimmed, cleaned
// of control characters and upper-cased before use. Coded values are
// resolved through the dictionaries of the database (TDataBaseDirCache), by
// bound values, so a file can never change what a request selects.
// Conditions that only weaken the result (missing scans, an issuing
// authority that cannot be told, a live address that fails) accept the file
// partly: their texts go into the log only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/exchange/predreg_dir_cache.h"
#include "app/exchange/predreg_file_source.h"
#include "guestdomain/import/base_xml_importer.h"

class TCustomConnection;
class TDataSet;
class TXmlNode;

inline constexpr char kPredRegLogName[] = "IMP_FROM_ORG.TXT";
inline constexpr char kWrongPredRegFileName[] = "Неправильный формат имени принимаемого файла";
// What the refusal adds, so that the partner can name the file again.
inline constexpr char _SPredRegFileNameRule[] =
    "Имя файла должно содержать \"FrOrg\" и 12 цифр подряд (например, FrOrg202612290001.xml) "
    "и иметь расширение \".xml\"";

// Text as the import reads values: trimmed, without characters below code
// 32 and, unless KeepCase, in upper case.
std::string CleanedImportText(const std::string& Text, bool KeepCase = false);
// The cleaned attribute Name of Node; Required raises
// EImportXMLEmptyAttribute when it is missing or empty after cleaning.
std::string ReadImportAttribute(const TXmlNode& Node, const std::string& Name, bool Required,
                                bool KeepCase = false);

// True for a name with the extension ".xml" (any case) that contains
// "FrOrg" and 12 decimal digits (any case) anywhere.
bool IsPredRegFileName(const std::string& FileName);

class TPredRegXMLImporter : public TBaseXMLImporter {
  KALO_CLASS(TPredRegXMLImporter, TBaseXMLImporter)
 public:
  // Connection must be a database connection and outlive the importer.
  TPredRegXMLImporter(TObject* Connection, const std::string& LogFileName,
                      const std::string& InDirName, const std::string& SaveDirName,
                      const std::string& ErrorDirName);
  ~TPredRegXMLImporter() override;

  // A dictionary element Name of Parent: its "type" must be one of Tables
  // (letter case ignored) and its "dictvalue" a code found there; the key
  // found, or null for an optional element that is missing or has an empty
  // code. Step, when given, gets the records of the code and may replace
  // the value. Raises the import's refusals (predreg_import_errors.h).
  using TRecordStep = std::function<void(const std::string& Table, TDataSet& Rows, Variant& Value)>;
  Variant ReadDictElement(const TXmlNode& Parent, const std::string& Name, bool Required,
                          const std::vector<std::string>& Tables, const std::string& KeyField,
                          const std::string& CodeField, const TRecordStep& Step = nullptr);

  TDataBaseDirCache& Cache() { return *cache_; }
  TCustomConnection* DB() const;

  int32_t AcceptedCount() const { return accepted_; }
  int32_t PartlyAcceptedCount() const { return partly_; }

 protected:
  bool ProcessFile(const std::string& FileName) override;
  Owned<TImportFileSource> InstanceFileSource(const std::string& InDirName,
                                              const std::string& SaveDirName,
                                              const std::string& ErrorDirName) override;
  bool Prepare(tProgress* Progress) override;
  void WriteToLog() override;

 private:
  TPredRegFileSource& Source() const;
  // The registration with its protocol, in one transaction.
  void ImportRegistration(const TXmlNode& Registration);
  void ReadPerson(const TXmlNode& Registration);
  void ReadDocuments(const TXmlNode& Registration);
  void ReadLiveAddress(const TXmlNode& Registration);
  void ImportScans(const TXmlNode& Registration, int32_t PredRegKey);
  void ImportScan(const TXmlNode& Scan, int32_t PredRegKey);
  void ChooseIssuingAuthority(TDataSet& Rows, Variant& Value);
  void AcceptPartly(const std::string& Text);
  // The protocol of a refused file in its own transaction.
  void WriteProtocol(int32_t PredRegKey, const std::string& ErrorText);
  // The protocol's rows, in the caller's transaction.
  void WriteProtocolRows(int32_t PredRegKey, const std::string& ErrorText);

  Owned<TDataBaseDirCache> cache_;
  std::string personDescription_;
  TDataSet* predReg_ = nullptr;  // while a registration is read
  // The fields of the current document for the issuing-authority choice.
  std::string authorityDateField_, authoritySubdivisionField_;
  int32_t accepted_ = 0;
  int32_t partly_ = 0;
  bool partial_ = false;
};

// The command: runs the import on Connection and, also when the run failed,
// shows the part of the log this run wrote.
void ImportPredRegFromXML(TCustomConnection* Connection);
