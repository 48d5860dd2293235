// The kinds of notification that the export sends to the state system and
// the tables each kind lives in. The main program registers its types at
// start; the exporters walk the list in registration order (the order in
// which a prepared export sends them) and the answer import looks types up by
// the id stored with each protocolled send ("ТипВыгруз").
//
// Also the few constants that the guest domain's record rules and imports
// share: the importable file extensions, the accounted objects and the
// registration's residence-document fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TExportTerritoryDBConst {
  TExportTerritoryDBConst() = default;
  TExportTerritoryDBConst(std::string Caption, std::string FilePrefix, std::string AnswerTable,
                          std::string AnswerErrorTable, std::string ProtocolTable,
                          std::string ObjectTable, std::string PreparedTable,
                          std::string ExportErrorTable, std::string ProtocolKeyField,
                          std::string AnswerKeyField, std::string PreparedKeyField,
                          std::string ObjectKeyField);

  std::string Caption;           // readable name of the kind
  std::string FilePrefix;        // of the notification files and archives
  std::string AnswerTable;       // the state system's answers
  std::string AnswerErrorTable;  // their error texts
  std::string ProtocolTable;     // per-record history of protocolled sends
  std::string ObjectTable;       // the exported records
  std::string PreparedTable;     // per-record rows of prepared sends
  std::string ExportErrorTable;  // refusal texts of prepared sends
  std::string ProtocolKeyField;
  std::string AnswerKeyField;
  std::string PreparedKeyField;  // also the link in ProtocolTable and ExportErrorTable
  std::string ObjectKeyField;    // also kept in ProtocolTable and PreparedTable
};

// One export type ("Terrirory" is the name the main program's code uses).
struct TExportTerriroryType {
  TExportTerriroryType() = default;
  TExportTerriroryType(std::string Name, int32_t Id, TExportTerritoryDBConst DBConst)
      : Name(std::move(Name)), Id(Id), DBConst(std::move(DBConst)) {}

  std::string Name;  // also the export package's method for this type
  int32_t Id = 0;
  TExportTerritoryDBConst DBConst;
};

// The registered types in registration order; empty until the main program
// registers its own.
extern std::vector<TExportTerriroryType> ExportTerritoryTypes;

// Appends a copy. Nothing is checked: a second entry with an id already
// registered is kept, and look-ups find the first.
void RegisterExportTerritoryType(const TExportTerriroryType& Type);

// The DB constants of the first type registered with Id; raises EError
// "GetDBConstantsByExportTerritoryType(<id>): Неизвестный тип выгрузки."
// when there is none.
TExportTerritoryDBConst GetDBConstantsByExportTerritoryType(int32_t Id);

// The extensions of the files that the answer import takes from its folder.
extern const std::vector<std::string> ImportableFileExtensions;

// The object names of the ten accounted objects (the name map of
// db_object_names.h without its three search objects).
extern const std::vector<std::string> OBJECT_AccObjects;

// The registration's fields that describe the document giving the right of
// residence; the registration forms switch and clear them together.
extern const std::vector<std::string> RegistryDocResidenceFieldNames;
