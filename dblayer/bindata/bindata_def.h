// `tBinDataDef`: the binary data of one table. Made for every table whose
// description carries the descriptor fields (bindata_fields.h), it hangs on
// the table description through events, owns the table's store and turns a
// record's descriptor fields into the record's value and back.
//
// Events on the table description: "G4N0Q4ZGI" answers the definition (the
// data is a tBinDataDef**), "GQC2YH4F8" (the database closed its handler of
// the table) frees the store so its files close, and the description's
// "9XPB7LCKW" frees the definition. The store asks its definition for the
// table's cipher key with "6RDN35AHU".
//
// A record belongs to the definition's table when its handler's description
// is the table (a record without a handler: by its data file name); its
// field numbers are the description's (records are laid out by it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "dblayer/bindata/bindata_files.h"

class TObject;
class TSchemaDef;
class TStream;
class TSubSchema;
class tASubd;
class tBinDataStorage;
class tIARecord;
class tTable;
struct TComEvent;

inline constexpr const char* kEvBinDataDef = "G4N0Q4ZGI";

// The field flag of "Нач.Данных" that forbids records without binary data.
inline constexpr uint32_t kSfBinDataRequired = 0x8000000;

class tBinDataDef : public TSBaseClass {
  KALO_CLASS(tBinDataDef, TSBaseClass)
 public:
  // Hangs itself on `table` (which must have binary data) and takes the
  // field numbers; the description frees it.
  explicit tBinDataDef(TSubSchema* table);
  ~tBinDataDef() override;
  tBinDataDef(const tBinDataDef&) = delete;
  tBinDataDef& operator=(const tBinDataDef&) = delete;

  TSubSchema* Table() const { return table_; }
  const std::string& TableName() const { return tableName_; }
  int16_t StartField() const { return start_; }
  int16_t VolumeField() const { return volume_; }
  int16_t SizeField() const { return size_; }
  int16_t StoredSizeField() const { return storedSize_; }
  int16_t CrcField() const { return crc_; }

  // A new store on the table's files (multi-volume with "N файла"), which
  // asks this definition for the key; the caller owns it.
  tBinDataStorage* GetNewStorage();
  // The definition's own store, made on first use.
  tBinDataStorage* GetStorage();
  void ResetStorage();
  // Leaves cached mode of the own store, if any, without unlocking.
  void StorageClearVirtual();
  // Frees the own store; the next use opens a new one.
  void FreeStorage();

  // The lock file: the table's own folder with `ownPath`, else the
  // database folder; then the name and ".KVL".
  std::string FileName(bool ownPath) const;
  std::string BakFileName() const;
  // The table's cipher key ("" without one).
  std::string CryptoKey() const;
  // A table object over the table in its database (the caller owns it);
  // EBinDataError (logged) when the description has no open database.
  tTable* OpenTable();

  // Marks the five fields as edited, so that a following change writes them.
  void PrepareChangeRecord(tIARecord* record);
  // The record's value; the caller frees it. With `copy` a temporary copy
  // (checked against the record's CRC), else a stream that reads the
  // value on demand (the stored CRC checked first; a small value is read
  // into memory at once, see tBinDataStorage::GetCheckedReadStream).
  TStream* GetData(tIARecord* record, bool copy);
  // Stores `count` bytes of `source` from its position as the record's
  // value and sets the record's descriptor fields (in memory only).
  void PutData(TStream* source, int64_t count, bool compress, tIARecord* record);
  // The same for the whole source.
  void PutData(TStream* source, tIARecord* record, bool compress);

 private:
  void hnd_Answer(TComEvent& event);
  void hnd_HandlerClose(TComEvent& event);
  void hnd_TableFree(TComEvent& event);
  void hnd_CryptoKey(TComEvent& event);
  void CheckRecord(tIARecord* record, const char* caller) const;
  [[noreturn]] void RaiseBadData(tIARecord* record) const;

  TSubSchema* table_;  // not owned
  std::string tableName_;
  int16_t start_ = 0;
  int16_t volume_ = 0;
  int16_t size_ = 0;
  int16_t storedSize_ = 0;
  int16_t crc_ = 0;
  int16_t mainKey_ = 0;  // first main-key field, for messages
  tBinDataStorage* storage_ = nullptr;  // owned
};

// Makes a definition for every table of the database's schema that has
// binary data and none yet; a database calls it while it opens.
void BinData_PrepareSUBD(tASubd* database);
void BinData_PrepareSchema(TSchemaDef* schema);
// The definition of the table of an object (a table description, a handler,
// a table object or a record of one), or nullptr.
tBinDataDef* GetBinDataDef(TObject* object);
// The definition of the named table of the database (the main one when
// nil), or nullptr.
tBinDataDef* GetBinDataDefByName(tASubd* database, const std::string& name);
tBinDataDef* GetBinDataDefInSchema(TSchemaDef* schema, const std::string& name);
// GetData (record, true) of the record's table; EError (logged) when the
// table has no binary data.
TStream* GetBinDataStream(tIARecord* record);
// "Нач.Данных" carries 0x8000000: maintenance deletes records whose data is
// lost. False without a definition.
bool CannotHaveEmptyBinData(TSubSchema* table);

// The scan with which requests search texts kept as binary data: each
// record's text is handed to the callback in pieces that end at a line
// break (or at 4096 bytes).
class tTBDSearchRec : public TSBaseClass {
  KALO_CLASS(tTBDSearchRec, TSBaseClass)
 public:
  // Answers above 0 when the text holds what is searched for.
  using Callback = std::function<int32_t(const char* text, int32_t length)>;

  // `table`: a table object (or anything GetBinDataDef takes). EError
  // (logged) without a table or for one without binary data. The scan reads
  // through its own cached store without the lock: it never writes.
  tTBDSearchRec(TObject* table, Callback callback);
  ~tTBDSearchRec() override;

  // 1 when the callback reported a find in the record's text, else 0.
  int32_t TestBinData(tIARecord* record);

 private:
  tBinDataDef* def_;
  tBinDataStorage* storage_ = nullptr;  // owned
  int16_t volume_ = 0;
  int16_t start_ = 0;
  int16_t storedSize_ = 0;
  std::vector<char> buffer_;
  Callback callback_;
  bool first_ = true;
};
