// A plain read of every record of a table of the data layer, for the rights
// computation, which reads whole small tables once per login and must not
// pay a dataset's field machinery per value. Texts come back in code page
// 1251 without trailing blanks (the records keep them in 866).
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/object.h"

class tASubd;
class tIARecord;
class tTable;

class TTableScan {
 public:
  // All records of Table in the engine's order; a database without the
  // table gives none.
  TTableScan(tASubd* Database, const std::string& Table);
  ~TTableScan();
  TTableScan(const TTableScan&) = delete;
  TTableScan& operator=(const TTableScan&) = delete;

  // The field's number; a missing field raises the data layer's
  // field-not-found error, and 0 without the table.
  int16_t Field(const std::string& Name) const;
  // Reads the next record; false after the last.
  bool Next();

  // Values of the current record; an empty field reads as 0, "" or no bytes.
  int32_t Int(int16_t Field) const;
  // Integer or floating fields alike.
  double Number(int16_t Field) const;
  std::string Text(int16_t Field) const;
  std::string Bytes(int16_t Field) const;
  bool HasValue(int16_t Field) const;

 private:
  Owned<tTable> table_;
  tIARecord* record_ = nullptr;
  int32_t position_ = 0;
};
