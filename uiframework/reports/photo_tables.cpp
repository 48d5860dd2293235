#include "uiframework/reports/photo_tables.h"

#include "core/bus/bus.h"
#include "dblayer/requests/mdbapi.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/sconnection.h"

namespace {

constexpr char kPhotoTab[] = "PHOTOTAB";
constexpr const char* kFields[] = {"Таб.Объект", "Таб.Фото", "КлючОбъект", "КлючФото"};

std::string Folded(const std::string& Name) { return os::UpperCase1251(Name); }

bool HasField(TObject* Schema, const std::string& Table, const std::string& Field) {
  TObject* descr = mdbapi::GetTableDescr(Schema, Table);
  return descr != nullptr && mdbapi::FieldNum(descr, Field) > 0;
}

void hnd_PrepareDBLink(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(event.Data);
  if (auto* link = dynamic_cast<TSBaseClass*>(data->Object)) BuildPhotoInfo(data->Connection, link);
}

}  // namespace

TDBMSPhotoInfo::TDBMSPhotoInfo(TSBaseClass* Link, TCustomConnection* Connection)
    : link_(Link), connection_(Connection) {
  InstallEventHandler(link_, kEvGetDBMSPhotoInfo,
                      TComEventHandler::Bind<&TDBMSPhotoInfo::hnd_GetDBMSPhotoInfo>(this));
  InstallEventHandler(connection_, kEvGetPhotoInfo,
                      TComEventHandler::Bind<&TDBMSPhotoInfo::hnd_GetPhotoInfo>(this));
  // Goes with its link.
  InstallEventHandler(link_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TDBMSPhotoInfo::~TDBMSPhotoInfo() {
  RemoveEventHandler(link_, kEvGetDBMSPhotoInfo,
                     TComEventHandler::Bind<&TDBMSPhotoInfo::hnd_GetDBMSPhotoInfo>(this));
  RemoveEventHandler(connection_, kEvGetPhotoInfo,
                     TComEventHandler::Bind<&TDBMSPhotoInfo::hnd_GetPhotoInfo>(this));
  RemoveEventHandler(link_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  for (auto& [name, item] : items_) FreeObject(item);
}

void TDBMSPhotoInfo::Add(TPhotoInfoItem* Item) {
  TPhotoInfoItem*& slot = items_[Folded(Item->ObjectTable)];
  if (slot != nullptr) FreeObject(slot);
  slot = Item;
}

int TDBMSPhotoInfo::Find(const std::string& Table, TPhotoInfoItem** Item) const {
  const std::string name = Folded(Table);
  if (auto it = items_.find(name); it != items_.end()) {
    if (Item != nullptr) *Item = it->second;
    return 1;
  }
  for (const auto& [object, item] : items_) {
    if (Folded(item->PhotoTable) == name) {
      if (Item != nullptr) *Item = item;
      return 2;
    }
  }
  return 0;
}

void TDBMSPhotoInfo::hnd_GetPhotoInfo(TComEvent& event) {
  auto* data = static_cast<TEvent_GetPhotoInfo*>(event.Data);
  data->Result = Find(data->TableName, &data->Item);
  event.Handled = true;
}

void TDBMSPhotoInfo::hnd_GetDBMSPhotoInfo(TComEvent& event) {
  *static_cast<TDBMSPhotoInfo**>(event.Data) = this;
  event.Handled = true;
}

int GetPhotoInfoForTable(TCustomConnection* Connection, const std::string& TableName,
                         TPhotoInfoItem** Item) {
  if (Connection == nullptr) return 0;
  TEvent_GetPhotoInfo data{TableName, 0, nullptr};
  SendEvent(Connection, kEvGetPhotoInfo, &data);
  if (Item != nullptr) *Item = data.Item;
  return data.Result;
}

void BuildPhotoInfo(TCustomConnection* Connection, TSBaseClass* Link) {
  if (Connection == nullptr || Link == nullptr) return;
  const Variant off = Connection->get_Attr(kNoPhotoInfoAttr);
  if (!off.IsClear() && off.ToBoolean()) return;
  TObject* schema = GetIConnection(Connection)->GetDBSchemaSpecObject();
  for (const char* field : kFields) {
    if (!HasField(schema, kPhotoTab, field)) return;
  }
  Owned<TDataSet> table(CreateDataSet(Connection, kPhotoTab, nullptr, true));
  table->Open();
  if (table->Eof()) return;
  TDBMSPhotoInfo* info = nullptr;
  SendEvent(Link, kEvGetDBMSPhotoInfo, &info);
  if (info == nullptr) info = new TDBMSPhotoInfo(Link, Connection);
  for (table->First(); !table->Eof(); table->Next()) {
    auto* item = new TPhotoInfoItem;
    item->ObjectTable = table->FieldByName(kFields[0])->AsString();
    item->PhotoTable = table->FieldByName(kFields[1])->AsString();
    item->ObjectKey = table->FieldByName(kFields[2])->AsString();
    item->PhotoKey = table->FieldByName(kFields[3])->AsString();
    for (std::string* s :
         {&item->ObjectTable, &item->PhotoTable, &item->ObjectKey, &item->PhotoKey})
      s->erase(s->find_last_not_of(' ') + 1);
    if (HasField(schema, item->ObjectTable, item->ObjectKey) &&
        HasField(schema, item->PhotoTable, item->PhotoKey)) {
      info->Add(item);
    } else {
      FreeObject(item);
    }
  }
  if (info->Empty()) FreeObject(info);
}

void InstallPhotoInfoBuilder(bool Install) {
  if (Install) {
    InstallAppEventHandler(kEvPrepareDBLink, ProcToEventHandler(&hnd_PrepareDBLink));
  } else {
    RemoveAppEventHandler(kEvPrepareDBLink, ProcToEventHandler(&hnd_PrepareDBLink));
  }
}
