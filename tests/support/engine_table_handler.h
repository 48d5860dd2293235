// A small engine-bound database, table handler and table for the data-layer
// tests, until the engine tables of the data layer exist: the handler opens
// its table through the engine API (creating it when missing), the table
// adds records with ksRecordUpdate and counts them from the table's state.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/str_subd_table.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"

namespace dbtest {

class tKsTestTable : public tStrSubdTable {
  KALO_CLASS(tKsTestTable, tStrSubdTable)
 public:
  tKsTestTable(tIARecord* record, tKsTable handle) : tStrSubdTable(record), handle_(handle) {}
  int WhatData() override { return kDataEngine; }
  int32_t AddDomain() override {
    std::vector<char> row(3 + buffer_.size(), 0);
    std::memcpy(row.data() + 3, buffer_.data(), buffer_.size());
    int32_t status = ksRecordUpdate(handle_, row.data());
    if (status < 0) throw EKSException(status, OwnPIRec()->DataFName());
    return static_cast<uint8_t>(row[0]) | static_cast<uint8_t>(row[1]) << 8 |
           static_cast<uint8_t>(row[2]) << 16;
  }
  void DeleteDomain(int32_t) override {}
  void EditDomain(int32_t) override {}
  // Live records as the journal counts them.
  int32_t tItemNum() override {
    STATT state;
    if (ksTableState(handle_, state) != 0) return -1;
    return state.PermCount + state.AddCount - state.DelCount;
  }

 private:
  tKsTable handle_;
};

class tKsTestHandler : public tAHandler {
  KALO_CLASS(tKsTestHandler, tAHandler)
 public:
  explicit tKsTestHandler(TSubSchema* table) : tAHandler(table) {
    if (!ExistTable(true, table)) CreateTableE(table);
    int16_t status = ksTableOpen(SubSchFullName(true, table), "", "", 1, handle_);  // shared
    RaiseKsError(status);
  }
  ~tKsTestHandler() override {
    DisposeSubjects();
    if (handle_ != nullptr) ksTableClose(handle_);
  }
  int32_t DataCount() override { return 0; }
  tTable* InitTable(tIARecord* record) override { return new tKsTestTable(record, handle_); }
  tKsTable GetHandle() override { return handle_; }

 private:
  tKsTable handle_ = nullptr;
};

class tKsTestSubd : public tASubd {
  KALO_CLASS(tKsTestSubd, tASubd)
 public:
  using tASubd::tASubd;
  tAHandler* SubSchemaOpen(const std::string& name) override {
    if (tAHandler* h = GetHandlerIfExist(name)) return h;
    TSubSchema* table = Schema()->FindSubSchemaAddr(name);
    if (table == nullptr) return nullptr;
    auto* h = new tKsTestHandler(table);
    Insert(h);
    return h;
  }
};

}  // namespace dbtest
