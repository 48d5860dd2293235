#include "dblayer/startup/subd.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/startup/schema_config.h"
#include "dblayer/startup/trans_man.h"
#include "dblayer/tables/ks_handler.h"
#include "descriptions/schema/kst_file.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

TGetHandlerProc CGetHandler = GetMyHandler;

namespace {

constexpr size_t kMaxSchemaFileName = 255;

}  // namespace

tAHandler* GetMyHandler(TSubSchema* table) {
  const uint8_t kind = table->GetSubSchemaKind();
  if (kind == 0) return new TKsHandler(table);
  if (kind == 2) {
    throw EError(Format("Вшитые справочники не поддерживаются. Таблица %s", table->GetSubSchemaName().c_str()));
  }
  if (kind == 1 || kind == 3) {
    throw EError(Format("Тип таблицы не поддерживаются. Таблица %s", table->GetSubSchemaName().c_str()));
  }
  return nullptr;
}

TSubd::TSubd(TSchemaDef* schema) : tASubd(schema) {
  InstallEventHandler(this, kEvIsMainSubd, TComEventHandler::Bind<&TSubd::hnd_IsMain>(this));
  InstallAppEventHandler(kEvGetMainSubd, TComEventHandler::Bind<&TSubd::hnd_GetMain>(this));
}

TSubd::~TSubd() {
  RemoveAppEventHandler(kEvGetMainSubd, TComEventHandler::Bind<&TSubd::hnd_GetMain>(this));
  RemoveEventHandler(this, kEvIsMainSubd, TComEventHandler::Bind<&TSubd::hnd_IsMain>(this));
}

void TSubd::SetMain(bool value) { isMain_ = value; }

void TSubd::hnd_IsMain(TComEvent& event) {
  *static_cast<bool*>(event.Data) = isMain_;
  event.Handled = true;
}

void TSubd::hnd_GetMain(TComEvent& event) {
  if (!isMain_) return;
  static_cast<tEvent_GetMainSubd*>(event.Data)->Subd = this;
  event.Handled = true;
}

tAHandler* TSubd::SubSchemaOpen(const std::string& name) {
  const std::string shortName = name.substr(0, 8);  // the description finds it in any case
  TSubSchema* table = Schema()->FindSubSchemaAddr(shortName);
  if (table == nullptr) throw EDBException(kDbeBadParam, shortName);
  if (tAHandler* h = GetHandlerIfExist(shortName)) return h;
  if (CGetHandler == nullptr) return nullptr;
  tAHandler* h = CGetHandler(table);
  if (h != nullptr) Insert(h);
  return h;
}

tTable* TSubd::GetSubEmptyTable(const std::string& name) {
  auto* h = dynamic_cast<TKsHandler*>(SubSchemaOpen(name));
  if (h == nullptr) throw ELog(EError("Ошибка получения пустой выборки"), 1);
  return h->GetEmptyTable();
}

bool TSubd::UpdateSubTrans(const std::string& name) {
  tAHandler* h = GetHandlerIfExist(name);
  if (h == nullptr) return false;
  if (HandlInTrans(h->GetHandle())) return true;
  return objlib::SendMess(h, this, 8, kMsgTableUpdate, 0) != nullptr;
}

// ---- Opening ----

TSubd* ProjectOpenBySchema(TSchemaDef*& schema, bool makeMain, const std::string& projectName,
                           uint8_t flag) {
  if (schema == nullptr) return nullptr;
  Owned<TSchemaDef> owned(schema);
  schema = nullptr;
  if (!projectName.empty()) {
    if (!CreateKst(owned.get(), projectName)) return nullptr;
    owned->SetProjectName(projectName.substr(0, 8));
  }
  Owned<TSubd> db(new TSubd(owned.get()));
  owned.release();
  db->OpenFlag = flag;
  if (GetMainSUBD() != nullptr) makeMain = false;
  db->SetMain(makeMain);
  if (PDBApp != nullptr) PDBApp->Insert(db.get());
  for (std::string_view step : {kEvSubdOpen, kEvSubdOpen2, kEvSubdOpenMain}) {
    if (step == kEvSubdOpenMain && !makeMain) break;
    tEvent_SubdOpen data{db.get(), false};
    SendEvent(GetAppEventList(), step, &data);
    if (data.Refuse) return nullptr;  // Owned frees it, which takes it out of the list
  }
  return db.release();
}

TSubd* ProjectOpenEx(const std::string& fileName, bool makeMain, const std::string& projectName,
                     uint8_t flag) {
  if (fileName.size() > kMaxSchemaFileName) {
    throw ELog(EError(Format("Имя файла описания базы данных длиннее %zu символов: \"%s\"",
                             kMaxSchemaFileName, fileName.c_str())),
               1);
  }
  TSchemaDef* schema = SchemaDefRead(fileName);
  return ProjectOpenBySchema(schema, makeMain, projectName, flag);
}

TSubd* ProjectOpen(const std::string& fileName, bool makeMain, const std::string& projectName) {
  return ProjectOpenEx(fileName, makeMain, projectName, 0);
}

TSubd* DataBaseOpen(const std::string& fileName, bool makeMain) {
  return ProjectOpenEx(fileName, makeMain, "", 0);
}

TSubd* DataBaseOpenEx(const std::string& fileName, bool makeMain, uint8_t flag) {
  return ProjectOpenEx(fileName, makeMain, "", flag);
}

bool IsMainSUBD(tASubd* db) {
  if (db == nullptr) return false;
  bool answer = false;
  SendEvent(db, kEvIsMainSubd, &answer);
  return answer;
}

tASubd* GetMainDataBase() {
  if (PDBApp == nullptr) return nullptr;
  for (tASubd* db : PDBApp->Databases()) {
    if (IsMainSUBD(db)) return db;
  }
  return nullptr;
}
