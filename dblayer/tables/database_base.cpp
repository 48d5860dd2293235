#include "dblayer/tables/database_base.h"

#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/schema_record.h"
#include "dblayer/startup/trans_man.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

tDBMaster* PDBApp = nullptr;
int32_t CloseUnUsHanLimit = 0;
tKsContextRef KestarService = nullptr;

namespace {

[[noreturn]] void RaiseLogged(const std::string& message) {
  RaiseAnnounced(ELog(EError(message), 1));
}

// Names of tables and databases count by their first 8 characters.
bool SameShortName(const std::string& a, const std::string& b) {
  return AnsiSameText(a.substr(0, 8), b.substr(0, 8));
}

template <class T>
std::vector<T*> SubjectsOf(objlib::tMaster* master) {
  std::vector<T*> out;
  objlib::tCollection* list = master->Subjects();
  if (list == nullptr) return out;
  for (int16_t i = 0; i < list->Count(); ++i) {
    if (auto* item = dynamic_cast<T*>(static_cast<objlib::tSubject*>(list->At(i))))
      out.push_back(item);
  }
  return out;
}

}  // namespace

// ---- tASubd ----

tASubd::tASubd(TSchemaDef* schema) : objlib::tMaster(kMaskDatabase), schema_(schema) {
  if (schema == nullptr) RaiseLogged("Ошибка инициализации СУБД: некорректная схема данных");
}

tASubd::~tASubd() {
  DisposeSubjects();
  FreeObject(schema_);
}

tAHandler* tASubd::GetHandlerIfExist(const std::string& name) {
  for (tAHandler* h : SubjectsOf<tAHandler>(this)) {
    if (SameShortName(h->SubSchema()->GetSubSchemaName(), name)) return h;
  }
  return nullptr;
}

bool tASubd::SubSchemaClose(const std::string& name) {
  TSubSchema* table = schema_->FindSubSchemaAddr(name.substr(0, 8));
  if (table == nullptr) return false;
  CloseSubSchemaHandler(this, table);
  return true;
}

tTable* tASubd::GetSubNotVirtTable(const std::string& name) {
  tAHandler* h = SubSchemaOpen(name.substr(0, 8));
  return h != nullptr ? h->GetNotVirtTable() : nullptr;
}

tTable* tASubd::GetSubTable(const std::string& name) {
  tAHandler* h = SubSchemaOpen(name.substr(0, 8));
  return h != nullptr ? h->GetTable() : nullptr;
}

int tASubd::HandlerCount() { return static_cast<int>(SubjectsOf<tAHandler>(this).size()); }

void CheckTableWrite(tTable* Table, TTableWriteKind Kind) {
  auto* database = Table != nullptr ? dynamic_cast<tASubd*>(Table->GetMaskOwner(0x10)) : nullptr;
  if (database != nullptr && Table->OwnPIRec() != nullptr)
    database->CheckWrite(Table->OwnPIRec()->DataFName(), Kind);
}

tAHandler* tASubd::FirstUnusedHandler() {
  for (tAHandler* h : SubjectsOf<tAHandler>(this)) {
    if ((h->Mask() & 64) == 0 || h->HasTables() || h->InUse) continue;
    uint8_t kind = h->SubSchema()->GetSubSchemaKind();
    bool engine = kind == kSubKindEngine || kind == kSubKindCodifier;
    if (!engine || h->GetHandle() == nullptr || !HandlInTrans(h->GetHandle())) return h;
  }
  return nullptr;
}

void tASubd::CloseUnusedHandlers() {
  for (;;) {
    tAHandler* h = FirstUnusedHandler();
    if (h == nullptr) {
      objlib::tSMessage message;
      objlib::SetSMessage(this, message, 0, kMsgCloseRetry);
      message.Mask = 0xFFFF;
      Dispatch(&message);
      if (message.Command != 0 && message.Mask != 0) return;
      continue;
    }
    CloseSubSchemaHandler(this, h->SubSchema());
    if (HandlerCount() <= CloseUnUsHanLimit) return;
  }
}

// ---- tAHandler ----

tAHandler::tAHandler(TSubSchema* table) : objlib::tMaster(kMaskHandler), table_(table) {
  if (table == nullptr) {
    RaiseLogged("Ошибка инициализации обработчика таблицы: некорректная подсхема");
  }
}

tAHandler::~tAHandler() {
  DisposeSubjects();
  ForgetTransHandler(this);
}

tIARecord* tAHandler::CreateRec() { return new tSRecord(table_); }

tTable* tAHandler::GetNotVirtTable() {
  Owned<tIARecord> record(CreateRec());
  tTable* table = InitTable(record.get());
  record.release();
  Insert(table);
  return table;
}

bool tAHandler::HasTables() {
  objlib::tCollection* list = Subjects();
  if (list == nullptr) return false;
  for (int16_t i = 0; i < list->Count(); ++i) {
    if (dynamic_cast<tTable*>(static_cast<objlib::tSubject*>(list->At(i))) != nullptr) return true;
  }
  return false;
}

void tAHandler::DefaultHandler(objlib::tSMessage& message) {
  objlib::tMaster::DefaultHandler(message);
  if (message.Command == kMsgWhichTable && message.Data.Pointer == GetHandle() &&
      GetHandle() != nullptr) {
    message.Data.Pointer = const_cast<std::string*>(&table_->GetSubSchemaName());
    objlib::ClearSMessage(this, message);
  }
}

tpSubSchemaField* tAHandler::GetPSubF(int n) const { return SubSchemaFieldAt(table_, n); }
tpSchemaField* tAHandler::GetPSchF(int n) const { return SchemaFieldAt(table_, n); }

std::string tAHandler::GetFileName() const { return table_->GetSubSchemaName().substr(0, 8); }

void tAHandler::RaiseKsError(int32_t status) const {
  if (status != 0) throw EKSException(status, GetFileName());
}

tTable* tAHandler::fnMergePrimitive(tTable* table, int16_t tableField, int16_t subField,
                                    const std::string& subName, const std::string& mergeName) {
  if (table == nullptr) RaiseLogged("Слияние допустимо только для корректной таблицы");
  if (table->Master() != this) throw EDBException(kDbeMergeOwnHandler, GetFileName());
  auto* db = dynamic_cast<tASubd*>(Master());
  tTable* sub = db != nullptr ? db->GetSubNotVirtTable(subName) : nullptr;
  if (sub == nullptr) throw EDBException(kDbeBadParam, subName);
  try {
    sub->AutomaticKey = false;
    if (tableField < 0 || tableField > table->Record()->FieldNum() || subField < 0 ||
        subField > sub->Record()->FieldNum()) {
      RaiseLogged("Слияние по полю с неверным номером");
    }
    tIARecord* subRec = sub->Record();
    subRec->SetSpecific(subField, (subRec->FieldSpecific(subField) & ~0x0C) | kSpecReference);
    table->Record()->SetSpecific(tableField,
                                 table->Record()->FieldSpecific(tableField) | kSpecReference);
    table->AddTable(tableField, subField, mergeName, sub);
  } catch (...) {
    FreeObject(sub);
    throw;
  }
  return sub;
}

tTable* tAHandler::MergePrimitive(tTable* table, const std::string& fieldName,
                                  const std::string& subFieldName, const std::string& subName,
                                  const std::string& mergeName) {
  if (table == nullptr) throw EDBException(kDbeBadParam, GetFileName());
  auto* db = dynamic_cast<tASubd*>(Master());
  TSubSchema* sub = db != nullptr ? db->Schema()->FindSubSchemaAddr(subName.substr(0, 8)) : nullptr;
  if (sub == nullptr) throw EDBException(kDbeBadParam, subName);
  int16_t field = table->Record()->FieldFromName(fieldName);
  ExistField(table->Record()->DataFName(), fieldName, field);
  int found = sub->FindField(subFieldName);
  if (found < 0) found = sub->FindAliasField(subFieldName);
  ExistField(subName, subFieldName, found);
  return fnMergePrimitive(table, field, static_cast<int16_t>(found), subName, mergeName);
}

tTable* tAHandler::Merge(tTable* table, const std::string& fieldName, const std::string& subName,
                         const std::string& mergeName) {
  if (table == nullptr) throw EDBException(kDbeBadParam, GetFileName());
  int16_t field = table->Record()->FieldFromName(fieldName);
  std::string self = field > 0 ? table->Record()->FieldSelfName(field).substr(0, 10) : fieldName;
  return MergePrimitive(table, fieldName, self, subName, mergeName);
}

tTable* tAHandler::Merge(tTable* table, int16_t field, const std::string& subName,
                         const std::string& mergeName) {
  if (table == nullptr) throw EDBException(kDbeBadParam, GetFileName());
  auto* db = dynamic_cast<tASubd*>(Master());
  TSubSchema* sub = db != nullptr ? db->Schema()->FindSubSchemaAddr(subName.substr(0, 8)) : nullptr;
  if (sub == nullptr) throw EDBException(kDbeBadParam, subName);
  std::string self = table->Record()->FieldSelfName(field);
  int found = sub->FindField(self);
  ExistField(subName, self, found);
  return fnMergePrimitive(table, field, static_cast<int16_t>(found), subName, mergeName);
}

// ---- tDBMaster ----

std::vector<tASubd*> tDBMaster::Databases() { return SubjectsOf<tASubd>(this); }

tASubd* tDBMaster::GetSubdFromName(const std::string& name) {
  for (tASubd* db : Databases()) {
    if (SameShortName(db->Schema()->GetDataBaseName(), name)) return db;
  }
  return nullptr;
}

TSchemaDef* tDBMaster::GetSubdDefFromName(const std::string& name) {
  tASubd* db = GetSubdFromName(name);
  return db != nullptr ? db->Schema() : nullptr;
}

void tDBMaster::CloseHandles() {
  for (tASubd* db : Databases()) db->CloseUnusedHandlers();
}

// ---- Free routines ----

tASubd* GetMainSUBD() {
  tEvent_GetMainSubd data;
  SendEvent(GetAppEventList(), kEvGetMainSubd, &data);
  return data.Subd;
}

void CloseSubSchemaHandler(tASubd* db, TSubSchema* table) {
  tAHandler* h = db->GetHandlerIfExist(table->GetSubSchemaName());
  tEvent_CloseHandler data{table};
  SendEvent(table, kEvCloseSubSchemaHandler, &data);
  if (h != nullptr) FreeObject(h);
}

void ExistField(const std::string& tableName, const std::string& fieldName, int32_t number) {
  if (number < 0) {
    throw EDBException(kDbeFieldNotInDescr,
                       tableName.substr(0, 255) + ", поле : " + fieldName.substr(0, 255));
  }
}

void CloseAllHandles() {
  if (PDBApp == nullptr) return;
  for (tASubd* db : PDBApp->Databases()) {
    TSchemaDef* schema = db->Schema();
    for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
      db->SubSchemaClose(schema->get_SubSchema(i)->GetSubSchemaName());
    }
  }
}

int16_t RetryWithEmergencyClose(tAHandler* self, const std::function<int16_t()>& call) {
  constexpr int16_t kTooFewHandles = -60;
  int16_t status = call();
  for (int32_t limit = 64; status == kTooFewHandles && limit >= 35 && PDBApp != nullptr; --limit) {
    bool inUse = self->InUse;
    self->InUse = true;
    CloseUnUsHanLimit = limit;
    try {
      PDBApp->CloseHandles();
    } catch (...) {
      CloseUnUsHanLimit = 0;
      self->InUse = inUse;
      throw;
    }
    CloseUnUsHanLimit = 0;
    self->InUse = inUse;
    status = call();
  }
  return status;
}

int ReportOpenObjects() {
  if (PDBApp == nullptr) return 0;
  int count = 0;
  for (tASubd* db : PDBApp->Databases()) {
    std::string name = db->Schema()->GetDataBaseName().substr(0, 20);
    std::string text;
    bool tablesListed = false;
    bool otherObjects = false;
    objlib::tCollection* list = db->Subjects();
    for (int16_t i = 0; list != nullptr && i < list->Count(); ++i) {
      auto* subject = static_cast<objlib::tSubject*>(list->At(i));
      auto* h = dynamic_cast<tAHandler*>(subject);
      if (h == nullptr || (subject->Mask() & 64) == 0) {
        ++count;
        otherObjects = true;
      } else if (h->HasTables()) {
        ++count;
        if (!tablesListed) text += "В базе данных " + name + " не закрыты таблицы по :\r\n";
        tablesListed = true;
        text += "  " + h->GetFileName() + "\r\n";
      }
    }
    if (tablesListed) {
      text += ".\r\n";
    } else if (otherObjects) {
      text += "В базе данных " + name + "\r\n";
    }
    if (otherObjects) text += "  не закрыты рабочие объекты.\r\n";
    if (!text.empty()) LogMessage(text);
    db->DisposeSubjects();
  }
  return count;
}
