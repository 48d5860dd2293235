// A hotel of engine tables for the report tests and a data provider that
// answers a run's item events from them, the way the database-bound library
// does: FLOORS (FLOOR, TITLE), ROOMS (ROOM, FLOOR) and GUESTS (ID, ROOM,
// NAME, DAY, "Расширение"), and PHOTOTAB without rows. A node below another
// is linked by an equal field (its path's last source field against the
// chief's destination field); rows come in table order. Also a field kind
// that prints a field of its node's current record as text, and helpers
// that build report models by hand.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "dblayer/requests/mdbapi.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/reports/rwf_build.h"
#include "uiframework/reports/rwf_events.h"
#include "uiframework/reports/rwf_exec.h"
#include "uiframework/shell/enter_user_param.h"

namespace reporttest {

// The hotel's tables in `d`.
inline void AddHotelTables(TSchemaDef* d) {
  auto field = [&](const char* name, DataType type, int width) {
    return dbtest::AddSchemaField(d, new tpSchemaField(d), name, "", type, width);
  };
  tpSchemaField* floor = field("FLOOR", indLongInt, 11);
  tpSchemaField* title = field("TITLE", indASCII, 12);
  tpSchemaField* room = field("ROOM", indLongInt, 11);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 30);
  tpSchemaField* day = field("DAY", indDate, 10);
  tpSchemaField* ext = field("Расширение", indASCII, 12);
  TSubSchema* floors = dbtest::AddTable(d, "FLOORS", "Этажи", kSubKindEngine);
  dbtest::Use(floors, floor, kSfMain | kSfUnique);
  dbtest::Use(floors, title, kSfData);
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "Номера", kSubKindEngine);
  dbtest::Use(rooms, room, kSfMain | kSfUnique);
  dbtest::Use(rooms, floor, kSfKey);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique);
  dbtest::Use(guests, room, kSfKey);
  dbtest::Use(guests, name, kSfData);
  dbtest::Use(guests, day, kSfData);
  dbtest::Use(guests, ext, kSfData);
  // The photo tables' declaration (rows are added by the tests that use it).
  TSubSchema* photoTab = dbtest::AddTable(d, "PHOTOTAB", "Фототаблицы", kSubKindEngine);
  dbtest::Use(photoTab, id, kSfMain | kSfUnique);
  for (const char* name : {"Таб.Объект", "Таб.Фото", "КлючОбъект", "КлючФото"}) {
    dbtest::Use(photoTab, field(name, indASCII, 20), kSfData);
  }
  for (TSubSchema* t : {floors, rooms, guests, photoTab}) t->PutModeOpen(7);
}

inline TSchemaDef* HotelSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  AddHotelTables(d);
  return d;
}

// An engine database over a schema and a connection over it.
struct TestDb {
  explicit TestDb(TSchemaDef* (*make)(const std::string&)) : db(make) {}
  TObject* Table(const std::string& name) {
    return mdbapi::GetTableDescr(GetIConnection(&connection)->GetDBSchemaSpecObject(), name);
  }

  dbtest::EngineDb db;
  TDBSelectConnection connection{db.db};
};

// The hotel's database with its rows.
struct Hotel : TestDb {
  // Two floors; rooms 101, 102 on floor 1 and 201 on floor 2; guests in
  // 101 (two), 102 (none) and 201 (one).
  Hotel() : TestDb(&HotelSchema) {
    dbtest::EngineDb::Add(db.Table("FLOORS"), {{"FLOOR", 1}}, {{"TITLE", "First"}});
    dbtest::EngineDb::Add(db.Table("FLOORS"), {{"FLOOR", 2}}, {{"TITLE", "Second"}});
    for (auto [room, floor] : {std::pair{101, 1}, {102, 1}, {201, 2}}) {
      dbtest::EngineDb::Add(db.Table("ROOMS"), {{"ROOM", room}, {"FLOOR", floor}});
    }
    int id = 0;
    for (auto [room, name] : {std::pair{101, "Ivanov"}, {101, "Petrova"}, {201, "Sidorov"}}) {
      dbtest::EngineDb::Add(db.Table("GUESTS"), {{"ID", ++id}, {"ROOM", room}}, {{"NAME", name}});
    }
  }
};

// Answers the item events of an executor and of the sub-report executors
// it makes, over the hotel's tables.
class Provider {
 public:
  Provider(TestDb& hotel, tRWFExec* exec) : hotel_(hotel) { Follow(exec); }
  // Sub-report executors may be gone already: only the first is let go.
  ~Provider() {
    RemoveEventHandler(execs_.front(), kEvItemMade, ProcToEventHandler(this, &ItemMade));
    RemoveEventHandler(execs_.front(), kEvSubExecMade, ProcToEventHandler(this, &SubMade));
  }
  void Follow(tRWFExec* exec) {
    execs_.push_back(exec);
    InstallEventHandler(exec, kEvItemMade, ProcToEventHandler(this, &ItemMade));
    InstallEventHandler(exec, kEvSubExecMade, ProcToEventHandler(this, &SubMade));
  }
  // Whose record sets were built, in order ("GUESTS" ...).
  std::vector<std::string> builds;

 private:
  struct Cursor {
    tTabSelect* table = nullptr;
    std::vector<int32_t> rows;
    size_t next = 0;
  };

  static void ItemMade(void* self, TComEvent& event) {
    auto* p = static_cast<Provider*>(self);
    auto* item = static_cast<tEvent_ItemMade*>(event.Data)->Item;
    for (auto [id, proc] : {std::pair{kEvItemBuild, &Build},
                            {kEvItemScan, &Scan},
                            {kEvItemNum, &Num},
                            {kEvItemFree, &Free},
                            {kEvItemFieldAddr, &FieldAddr}}) {
      InstallEventHandler(item, id, ProcToEventHandler(self, proc));
    }
    (void)p;
  }
  static void SubMade(void* self, TComEvent& event) {
    static_cast<Provider*>(self)->Follow(static_cast<tEvent_SubExec*>(event.Data)->SubExec);
  }
  // The field's stored bytes (links compare them whatever the type).
  static std::string LinkValue(tTabSelect* t, int field) {
    const int16_t n = static_cast<int16_t>(field);
    return std::string(t->Record()->GetFieldAddr(n), t->Record()->FieldLen(n));
  }
  static void Build(void* self, TComEvent& event) {
    auto* p = static_cast<Provider*>(self);
    tFDItemDS* item = static_cast<tEvent_RunItem*>(event.Data)->Item;
    Cursor& c = p->cursors_[item];
    const std::string name = mdbapi::GetName(item->Node->Table());
    p->builds.push_back(name);
    c.table = p->hotel_.db.Table(name);
    c.rows.clear();
    c.next = 0;
    const tTransferInfo* path = item->Node->TransInfo;
    tFDItemDS* chief = item->ChiefItem();
    const bool linked = chief != nullptr && chief->Node->Table() != nullptr && path->Count() > 1;
    const std::string value =
        linked ? LinkValue(p->cursors_[chief].table, path->Items[path->Count() - 2].DstField)
               : std::string();
    for (int32_t k = 1; k <= c.table->tItemNum(); ++k) {
      c.table->ItemGet(k);
      if (!linked || LinkValue(c.table, path->Items.back().SrcField) == value) c.rows.push_back(k);
    }
  }
  static void Scan(void* self, TComEvent& event) {
    auto* data = static_cast<tEvent_ItemScan*>(event.Data);
    Cursor& c = static_cast<Provider*>(self)->cursors_[data->Item];
    data->NoRecord = c.next >= c.rows.size();
    if (!data->NoRecord) c.table->ItemGet(c.rows[c.next++]);
    data->Item->Record = c.table->Record();
    data->LastRecord = c.next >= c.rows.size();
  }
  static void Num(void* self, TComEvent& event) {
    auto* data = static_cast<tEvent_ItemValue*>(event.Data);
    data->Value = static_cast<int64_t>(static_cast<Provider*>(self)->cursors_[data->Item].next);
  }
  static void Free(void* self, TComEvent& event) {
    static_cast<Provider*>(self)->cursors_.erase(static_cast<tEvent_RunItem*>(event.Data)->Item);
  }
  static void FieldAddr(void* self, TComEvent& event) {
    auto* data = static_cast<tEvent_ItemFieldAddr*>(event.Data);
    auto& cursors = static_cast<Provider*>(self)->cursors_;
    auto it = cursors.find(data->Node->RunItem);
    if (it != cursors.end() && it->second.table != nullptr) {
      data->Address = it->second.table->Record()->GetFieldAddr(static_cast<int16_t>(data->Field));
    }
  }

  TestDb& hotel_;
  std::vector<tRWFExec*> execs_;
  std::map<tFDItemDS*, Cursor> cursors_;
};

// The text of a field of the source node's current record (long integers
// and texts), through the field-address event as the report output reads.
class tTestValueState : public tFFElDS {
 public:
  using tFFElDS::tFFElDS;
  void Fill() override {
    auto* f = static_cast<tARFDBField*>(Field);
    TObject* table = f->SrcNode->Table();
    const int n = mdbapi::FieldNum(table, f->SrcFName);
    const char* address = f->SrcNode->RunItem->FieldAddr(n);
    Text.clear();
    if (address == nullptr) return;
    if (mdbapi::FieldType(table, n) == indLongInt) {
      int32_t v;
      std::memcpy(&v, address, 4);
      Text = std::to_string(v);
    } else {
      const size_t length = static_cast<size_t>(mdbapi::FieldLength(table, n));
      Text = os::AnsiToOem(std::string(address, strnlen(address, length)));
    }
  }
};
class tTestValue : public tARFDBField {
  KALO_CLASS(tTestValue, tARFDBField)
 public:
  tARField* Clone() const override { return new tTestValue(*this); }
  tFFElDS* CreateState(tRWFExec* Exec) override { return new tTestValueState(Exec, this); }
};

// Runs `report` over the hotel (with a new executor unless one is given)
// and gives its text.
inline std::string RunReport(TestDb& hotel, tFSCol* report, tRWFExec* exec = nullptr) {
  Owned<tRWFExec> own;
  if (exec == nullptr) {
    own = MakeOwned<tRWFExec>();
    exec = own.get();
  }
  exec->Connection = &hotel.connection;
  exec->SetReport(report, false);
  Provider provider(hotel, exec);
  TMemoryStream out;
  exec->Output = &out;
  exec->PrepareExec();
  exec->StartExec();
  exec->Execute();
  return std::string(out.Memory(), static_cast<size_t>(out.Size()));
}

// While it lives, runs of ExecuteRWFReport get their executor with a
// provider over `db` (kEvCreateRwfExec) and the local folders ("OUT",
// "TEMP") lie in `folder`; the user confirms the parameters.
class RunAnswers {
 public:
  RunAnswers(TestDb& db, const std::string& folder) : db_(db), folder_(folder) {
    InstallAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(this, &AnswerLocal));
    InstallAppEventHandler(kEvCreateRwfExec, ProcToEventHandler(this, &MakeExec));
    EnterUserParamProc = [](TCustomConnection*, tIARecord*) { return true; };
  }
  ~RunAnswers() {
    RemoveAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(this, &AnswerLocal));
    RemoveAppEventHandler(kEvCreateRwfExec, ProcToEventHandler(this, &MakeExec));
    EnterUserParamProc = nullptr;
  }
  RunAnswers(const RunAnswers&) = delete;
  RunAnswers& operator=(const RunAnswers&) = delete;
  // The providers of executors not yet freed.
  size_t Providers() const { return providers_.size(); }

 private:
  static void AnswerLocal(void* self, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<RunAnswers*>(self)->folder_ + "/" + data->DirName;
    event.Handled = true;
  }
  // The run's executor with a provider that goes before it.
  static void MakeExec(void* self, TComEvent& event) {
    auto* t = static_cast<RunAnswers*>(self);
    auto* exec = new tRWFExec();
    t->providers_[exec] = std::make_unique<Provider>(t->db_, exec);
    InstallEventHandler(
        exec, kEvBeforeFree, ProcToEventHandler(self, [](void* s, TComEvent& e) {
          static_cast<RunAnswers*>(s)->providers_.erase(static_cast<tRWFExec*>(EventObject(e)));
        }));
    static_cast<tEvent_CreateRwfExec*>(event.Data)->Result = exec;
    event.Handled = true;
  }

  TestDb& db_;
  std::string folder_;
  std::map<tRWFExec*, std::unique_ptr<Provider>> providers_;
};

// Writes a model as a report file.
inline void SaveReport(tFSCol* report, const std::string& path) {
  Owned<tFSColFactory> root = MakeOwned<tFSColFactory>();
  SetupReport(root.get(), report);
  TFileStream out(path, fmCreate);
  WriteRWFFactory(out, root.get());
  out.Close();
}

// ---- building models

// The report's root node (made on first use): a report without data
// nodes still needs it.
inline tFDItem* Root(tFSCol* report) {
  tFDCollection* nodes = report->Nodes();
  if (nodes->Count() == 0) {
    nodes->AddNode(new tFDItem(nodes, nullptr, NewTransInfo(1)));
    nodes->InsertTechFields();
  }
  return nodes->Item(0);
}

// A node on the table description `t` below `chief` (nil: below the root),
// linked by `chiefField` = `field`.
inline tFDItem* AddNode(tFSCol* report, TObject* t, tFDItem* chief,
                        const std::string& chiefField = "", const std::string& field = "") {
  tFDCollection* nodes = report->Nodes();
  tFDItem* root = Root(report);
  if (chief == nullptr) chief = root;
  PTransferInfo path;
  if (chief->Table() == nullptr) {
    path = NewTransInfo(1);
    path->Items[0].Table = t;
  } else {
    path = NewTransInfo(2);
    path->Items[0] = {chief->Table(), -1,
                      static_cast<int16_t>(mdbapi::FieldNum(chief->Table(), chiefField))};
    path->Items[1] = {t, static_cast<int16_t>(mdbapi::FieldNum(t, field)), -1};
  }
  return nodes->AddNode(new tFDItem(nodes, chief, path));
}
// The same on the hotel's table of that name.
inline tFDItem* AddNode(tFSCol* report, TestDb& h, tFDItem* chief, const std::string& table,
                        const std::string& chiefField = "", const std::string& field = "") {
  return AddNode(report, h.Table(table), chief, chiefField, field);
}

inline tFFStr* AddLine(tFSCol* report, tFFStrKind kind, uint8_t flags = 0) {
  auto* line = report->AddLine(new tFFStr());
  line->Kind = kind;
  line->Flags = flags;
  return line;
}

// A constant text (1251 given, kept in 866).
inline tRFStr* AddText(tFFStr* line, const std::string& text, uint8_t width = 0) {
  auto* f = new tRFStr();
  f->StrData = os::AnsiToOem(text);
  f->VisLen = width != 0 ? width : static_cast<uint8_t>(text.size());
  line->AddField(f);
  return f;
}

inline tTestValue* AddValue(tFFStr* line, tFDItem* node, const std::string& field, uint8_t width,
                            tNodeEvent event = neNewCurRec) {
  auto* f = new tTestValue();
  f->SrcNode = node;
  f->SrcFName = field;
  f->ManNode = node;
  f->EventType = event;
  f->VisLen = width;
  line->AddField(f);
  return f;
}

// A record-value field as reports store it.
inline tRFValue* AddRecordValue(tFFStr* line, tFDItem* node, const std::string& field,
                                uint8_t width, uint32_t flags = 0) {
  auto* f = new tRFValue();
  f->SrcNode = f->ManNode = node;
  f->SrcFName = field;
  f->EventType = neNewCurRec;
  f->VisLen = width;
  f->VisFlag = flags;
  line->AddField(f);
  return f;
}

// The lines of the three-level hotel list over floors, their rooms and the
// rooms' guests, with a page head, a page foot and a closing line.
inline void AddThreeLevelLines(tFSCol* r, tFDItem* floors, tFDItem* rooms, tFDItem* guests) {
  AddText(AddLine(r, vPageHlStr), "Список гостей");
  tFFStr* floor = AddLine(r, vRegStr);
  AddText(floor, "Этаж ");
  AddValue(floor, floors, "FLOOR", 2);
  AddValue(floor, floors, "TITLE", 8);
  tFFStr* room = AddLine(r, vRegStr);
  AddText(room, "  Номер ");
  AddValue(room, rooms, "ROOM", 4);
  tFFStr* guest = AddLine(r, vRegStr);
  AddText(guest, "    ");
  AddValue(guest, guests, "NAME", 10);
  AddText(AddLine(r, vPageUlStr), "-- конец страницы --");
  AddText(AddLine(r, vUnderLnStr), "Конец списка");
}

}  // namespace reporttest
