// Writing registry rows inside one application transaction of the registry
// table: a Writer starts the transaction, every change goes through one
// record changer of the table with its binary-data handler, and Commit ends
// it; a Writer destroyed uncommitted rolls back.
#pragma once

#include <cstdint>
#include <string>

#include "dblayer/registry/db_reg.h"
#include "platform/rtl/object.h"

class tChangerBase;
class tdchBinData;

class tDBRegStorage::Writer {
 public:
  // `timeOut` in transaction units.
  Writer(tDBRegStorage* storage, int32_t timeOut);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Adds a row (recNo 0 in `row`; its Id, or the table's next one for Id
  // 0) or edits the row `row.RecNo`; its value
  // is `stream` (nil: none given), compressed when asked. Answers the Id.
  int32_t Write(const tDBRegRow& row, TStream* stream, bool compress);
  void Delete(int32_t recNo);
  void Commit();

 private:
  tDBRegStorage* storage_;
  Owned<tTabSelect> table_;
  Owned<tChangerBase> changer_;
  tdchBinData* handler_ = nullptr;
  int16_t level_ = 0;
  bool open_ = false;
};
