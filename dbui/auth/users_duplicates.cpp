#include "dbui/auth/users_duplicates.h"

#include <string>

#include "core/bus/bus.h"
#include "dblayer/records/usr_util.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/common_db_utils.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/input/compound_keys_cache.h"

namespace {

void hnd_PrepareDBLink(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(event.Data);
  auto* link = As<TDBLink>(data->Object);
  std::string directory, key;
  if (link == nullptr || As<TMeridDB_Connection>(data->Connection) == nullptr ||
      !GetNetAddrDir(data->Connection, directory, key))
    return;
  TDictionaryCache* cache = GetDictionaryCache(link);
  auto* passwords = new TCompoundKey(
      {new TCompoundFieldSpec(key, false), new TCompoundFieldSpec("СистПароль", false),
       new TCompoundFieldSpec("ЛичнПароль", false)},
      kUsersTable);
  passwords->ShowDuplicates = false;
  cache->AddStaticRule(kUsersTable, passwords);
  cache->AddStaticRule(kUsersTable, new TCompoundKey({new TCompoundFieldSpec(key, false),
                                                      new TCompoundFieldSpec("КодПольз.", false)},
                                                     kUsersTable));
}

}  // namespace

namespace {
int gInstalls = 0;
}  // namespace

void SetupUsersDuplicateRules(bool Install) {
  if (Install ? gInstalls++ != 0 : (gInstalls == 0 || --gInstalls != 0)) return;
  SetupAppEventHandler(kEvPrepareDBLink, ProcToEventHandler(&hnd_PrepareDBLink), Install);
}
