// A small query dataset over an SQLite file: the SQL text with ":name"
// parameters (TParams), run on opening, every row read into memory. Values
// of the parameters are always bound, never written into the text. Field
// types come from the rows: the first non-null value of a column gives
// INTEGER -> ftLargeint, FLOAT -> ftFloat, TEXT -> ftString (as wide as the
// longest text, ftMemo beyond kMaxStringSize), BLOB -> ftBlob; a column
// without values is a one-character ftString. A column named like an
// earlier one becomes a field of that name with "_1" ("_2", ...) added.
// Texts are read in code page 1251 (EConvertError for a character it cannot
// hold).
#pragma once

#include <string>

#include "descriptions/schema/sqlite_connection.h"
#include "platform/classes/memory_dataset.h"
#include "platform/classes/params.h"

enum TADRecordCountMode : uint8_t { cmVisible, cmFetched, cmTotal };

// The fetch options that callers set; rows are fetched whole either way.
struct TADFetchOptions {
  bool Unidirectional = false;
  TADRecordCountMode RecordCountMode = cmVisible;
};

class TSQLiteQueryDataSet : public TInMemoryDataSet {
  KALO_CLASS(TSQLiteQueryDataSet, TInMemoryDataSet)
 public:
  static constexpr int kMaxStringSize = 8192;

  explicit TSQLiteQueryDataSet(TComponent* AOwner = nullptr);
  ~TSQLiteQueryDataSet() override;

  // Not owned; must outlive the open dataset.
  TSQLiteConnection* Connection() const { return connection_; }
  void SetConnection(TSQLiteConnection* Value) { connection_ = Value; }
  const std::string& SQL() const { return sql_; }
  // Closes the dataset and rebuilds the parameters from the text; a
  // parameter of a name that stays keeps its value. Parameters of the old
  // text are freed (and with them their wrappers).
  void SetSQL(const std::string& Value);
  TParams* Params() { return &params_; }
  TADFetchOptions& FetchOptions() { return fetchOptions_; }

  // Opening without a connection raises EDatabaseError; SQLite's failures
  // raise EError and leave the dataset closed.
  void SetActive(bool Value) override;

 private:
  TSQLiteConnection* connection_ = nullptr;
  std::string sql_;
  TParams params_;
  TADFetchOptions fetchOptions_;
};
