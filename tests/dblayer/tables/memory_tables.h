// Table objects of the tests that keep their rows in memory: a table, its
// handler and a database over a hand-made description.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/str_subd_table.h"
#include "descriptions/schema/sub_schema.h"

namespace dbtest {

class tMemTable : public tStrSubdTable {
  KALO_CLASS(tMemTable, tStrSubdTable)
 public:
  using tStrSubdTable::tStrSubdTable;
  std::vector<std::string> Rows;
  int AddFailures = 0;         // AddDomain fails this many times first
  int Repeats = 0;             // RepAddSim answers true this many times
  std::vector<bool> RepCalls;  // `active` of every RepAddSim call

  int32_t AddDomain() override {
    if (AddFailures > 0) {
      --AddFailures;
      throw EError("ключ занят");
    }
    Rows.emplace_back(Buffer(), OwnPIRec()->RecordLen());
    return static_cast<int32_t>(Rows.size());
  }
  void DeleteDomain(int32_t position) override { Rows.erase(Rows.begin() + position - 1); }
  void EditDomain(int32_t position) override {
    Rows[position - 1].assign(Buffer(), OwnPIRec()->RecordLen());
  }
  int32_t tItemNum() override { return static_cast<int32_t>(Rows.size()); }
  void ItemScan() override {
    if (Position >= 1 && Position <= tItemNum()) {
      std::memcpy(Buffer(), Rows[Position - 1].data(), Rows[Position - 1].size());
    }
    tTable::ItemScan();
  }
  bool RepAddSim(const Exception*, tSimTable*, bool active) override {
    RepCalls.push_back(active);
    if (!active) return false;
    return Repeats-- > 0;
  }
};

class tMemHandler : public tAHandler {
  KALO_CLASS(tMemHandler, tAHandler)
 public:
  using tAHandler::tAHandler;
  int32_t DataCount() override { return 0; }
  tTable* InitTable(tIARecord* record) override { return new tMemTable(record); }
};

class tMemSubd : public tASubd {
  KALO_CLASS(tMemSubd, tASubd)
 public:
  using tASubd::tASubd;
  tAHandler* SubSchemaOpen(const std::string& name) override {
    if (tAHandler* h = GetHandlerIfExist(name)) return h;
    TSubSchema* table = Schema()->FindSubSchemaAddr(name);
    if (table == nullptr) return nullptr;
    tAHandler* h = NewHandler(table);
    Insert(h);
    return h;
  }
  // The handler of a newly opened table.
  virtual tAHandler* NewHandler(TSubSchema* table) { return new tMemHandler(table); }
};

}  // namespace dbtest
