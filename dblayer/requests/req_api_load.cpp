/*
 * Fetches a stored request from a module and fits it to a given table. LoadRequestRF only reads
 * the object; a missing resource, a stream error or an object of the wrong class leaves null,
 * which CheckLoadReq turns into the load error, so these cases end in one message.
 */
#include "dblayer/requests/req_api_load.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "lib/objects/resource_stream.h"
#include "platform/rtl/format.h"

TObject* LoadRequestRF(TModuleHandle module, TObject* schema, const std::string& tableName,
                       const std::string& reqName) {
  Contract(schema != nullptr, "LoadRequestRF: схема не задана");
  TObject* req = nullptr;
  try {
    if (Owned<objlib::tResourceStream> stream = objlib::GetForLoad(module, reqName, false)) {
      objlib::tSObject* read = stream->Get();
      req = dynamic_cast<tRootReq*>(read);
      // `req` is null after the failed cast, so the object that was read would otherwise be lost
      // without being freed.
      if (req == nullptr) FreeObject(read);
    }
  } catch (const objlib::EStreamException&) {
    // A damaged resource is reported below as one that cannot be loaded.
    req = nullptr;
  }
  CheckLoadReq(schema, tableName, reqName, req);
  return req;
}

void CheckLoadReq(TObject* schema, const std::string& tableName, const std::string& reqName,
                  TObject*& req) {
  Contract(schema != nullptr, "CheckLoadReq: схема не задана");
  ValidateRequest(req);
  auto* node = dynamic_cast<tRequest*>(req);
  if (node == nullptr) {
    throw EError(Format("Не удается загрузить запрос.\r\rзапрос: \"%s\"", reqName.c_str()));
  }
  if (tableName.empty()) return;
  TObject* own = node->GetTable();
  TSubSchema* ownDescr = mdbapi::DescrOf(own);
  // The name is looked up in the schema the request is already bound to, if it has one. The
  // comparison with `own` below is by address, so both pointers have to come from the same schema
  // for an unchanged table to be recognized.
  TObject* table = ownDescr != nullptr && ownDescr->Schema() != nullptr
                       ? ownDescr->Schema()->FindSubSchemaAddr(tableName)
                       : mdbapi::GetTableDescr(schema, tableName);
  if (table == own) return;
  if (table == nullptr || !TransferToTable(req, table)) {
    FreeAndNil(req);
    throw EError(
        Format("Запрос не может быть использован для таблицы.\r\rзапрос: \"%s\"\rтаблица: \"%s\"",
               reqName.c_str(), tableName.c_str()));
  }
}
