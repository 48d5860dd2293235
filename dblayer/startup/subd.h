// `TSubd`: an open database made from a schema description. It belongs to
// the process's list of databases (PDBApp), gives each table its handler on
// first use through the replaceable factory CGetHandler, and may be the
// main database of the program (at most one is). Other parts of the program
// take part in the opening through three application events, each of which
// may refuse the database.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dblayer/tables/database_base.h"

class TSchemaDef;
class TSubSchema;
class tTable;

// The steps of opening a database (application list; data:
// tEvent_SubdOpen). A handler sets Refuse to refuse the database.
inline constexpr std::string_view kEvSubdOpen = "7ALHGNDW";
inline constexpr std::string_view kEvSubdOpen2 = "E12USDLFZ";
// Sent only when the database becomes the main one.
inline constexpr std::string_view kEvSubdOpenMain = "5V7O0GKKY";
struct tEvent_SubdOpen {
  tASubd* Subd = nullptr;
  bool Refuse = false;
};
// Is this database the main one? (sent to the database; data: bool).
inline constexpr std::string_view kEvIsMainSubd = "2VIFHWU2A";

class TSubd : public tASubd {
  KALO_CLASS(TSubd, tASubd)
 public:
  // Takes the schema.
  explicit TSubd(TSchemaDef* schema);
  ~TSubd() override;

  // The handler of the named table (cut to 8 characters, any letter case);
  // an unknown name raises EDBException 1; nil when the factory makes none.
  tAHandler* SubSchemaOpen(const std::string& name) override;
  // An empty table object of the named table (an engine table's).
  tTable* GetSubEmptyTable(const std::string& name);
  // True when the named table's handler takes part in the running engine
  // transaction; otherwise its tables are told to refresh (the answer of the
  // dispatch). False without a handler.
  bool UpdateSubTrans(const std::string& name);

  uint8_t OpenFlag = 0;  // the opener's; kept, never read here
  bool IsMain() const { return isMain_; }
  // Makes this the main database (used once, by the opener).
  void SetMain(bool value);

 private:
  void hnd_IsMain(TComEvent& event);
  void hnd_GetMain(TComEvent& event);

  bool isMain_ = false;
};

// The table-handler factory: sub-schema -> handler or nil. GetMyHandler at
// load: an engine table (kind 0) gets a TKsHandler; kind 2 and kinds 1, 3
// are refused with an EError; others get none.
using TGetHandlerProc = tAHandler* (*)(TSubSchema* table);
tAHandler* GetMyHandler(TSubSchema* table);
extern TGetHandlerProc CGetHandler;

// Opens a database from `schema` (always taken: left nil). With a project
// name the description is first restricted to that project (nil when it has
// none of that name). A database opened with makeMain while another is main
// is an ordinary one. Nil when an open event refuses it.
TSubd* ProjectOpenBySchema(TSchemaDef*& schema, bool makeMain, const std::string& projectName,
                           uint8_t flag);
// The same from a schema file; a path of more than 255 characters is
// refused with an EError (it would name another file if cut).
TSubd* ProjectOpenEx(const std::string& fileName, bool makeMain, const std::string& projectName,
                     uint8_t flag);
TSubd* ProjectOpen(const std::string& fileName, bool makeMain, const std::string& projectName);
TSubd* DataBaseOpen(const std::string& fileName, bool makeMain);
TSubd* DataBaseOpenEx(const std::string& fileName, bool makeMain, uint8_t flag);

bool IsMainSUBD(tASubd* db);
// The first open database that is the main one; nil when none is.
tASubd* GetMainDataBase();
