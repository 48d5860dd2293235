// The rows of one table that share a value of an integer link field, read
// straight through the data layer. The lock tests ask several such
// questions for every row command, so they skip the datasets' request
// machinery; and a lock must see every row, whatever access categories
// restrict what the user's datasets show.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/object.h"

class TCustomConnection;
class tIARecord;
class tTable;

class TLinkedRows {
 public:
  // The rows of Table whose Field holds Value. Field must be an integer
  // field (byte to 64-bit, date or time); another type, or a field the
  // table lacks, raises the data layer's error. A database without the
  // table gives no rows. Connection must be an engine connection
  // (contract).
  TLinkedRows(TCustomConnection* Connection, const std::string& Table, const std::string& Field,
              int64_t Value);
  ~TLinkedRows();
  TLinkedRows(const TLinkedRows&) = delete;
  TLinkedRows& operator=(const TLinkedRows&) = delete;

  // Reads the next row; false after the last.
  bool Next();
  // Values of the current row: an integer field's value (0 when empty; a
  // Boolean reads as 0 or 1);
  // whether a field has no value (blank text counts as none).
  int64_t Int(const std::string& Field) const;
  bool IsEmpty(const std::string& Field) const;
  std::string Text(const std::string& Field) const;

 private:
  int16_t FieldNo(const std::string& Field) const;

  Owned<tTable> table_;
  tIARecord* record_ = nullptr;
  int32_t count_ = 0;
  int32_t position_ = 0;
  bool positioned_ = false;  // read by its unique key: the row is in the record
};

// Whether any row of Table has Field equal to Value.
bool HasLinkedRow(TCustomConnection* Connection, const std::string& Table, const std::string& Field,
                  int64_t Value);
