// `tTable`: the cursor through which the data layer and the layers above read
// and change the records of one table. It keeps a current position
// (1-based; item count + 1 is past the last record), a row buffer described
// by an in-memory record, tables merged into it (each row carries the row of
// every merged table whose link field equals its own), change images
// (`tSimTable`) and an update protocol: a table that changed its data tells
// the other table objects of its handler, which then know to refresh.
//
// A table object belongs to its table handler (its master); its record and
// change images are its own subjects. A merged table lives inside the table
// it is merged into until it is taken out or that table is freed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dblayer/events.h"
#include "descriptions/db_const.h"
#include "lib/objects/subjects.h"
#include "platform/rtl/object.h"

class tIARecord;
class tSimTable;

// Kind masks of the data layer's subjects.
inline constexpr uint16_t kMaskDBMaster = 4;
inline constexpr uint16_t kMaskTable = 12;
inline constexpr uint16_t kMaskDatabase = 20;
inline constexpr uint16_t kMaskSimTable = 32;
inline constexpr uint16_t kMaskHandler = 68;

// The library message of a changed table (sender: the table that changed).
inline constexpr uint16_t kMsgTableUpdate = 54824;

// A record was read into a table's buffer (data: the table).

// What kind of data stands behind a table (WhatData).
inline constexpr int kDataEngine = 0;
inline constexpr int kDataStream = 1;
inline constexpr int kDataCodifier = 4;

class tTable : public objlib::tMaster {
  KALO_CLASS(tTable, objlib::tMaster)
 public:
  // Takes `record` as its subject; a nil record raises a logged EError.
  explicit tTable(tIARecord* record);
  // Frees the merged tables; a merged table leaves its owner and leaves its
  // record to the owner's compound record.
  ~tTable() override;

  // ---- Data, given by descendants ----
  virtual int32_t AddDomain() = 0;
  virtual void DeleteDomain(int32_t position) = 0;
  virtual void EditDomain(int32_t position) = 0;
  virtual int32_t tItemNum() = 0;
  virtual int WhatData() = 0;

  // ---- Position ----
  virtual void tGotoNum(int32_t n) {
    if (Position != n) Position = n;
  }
  virtual int32_t tGetPos() { return Position; }
  void tGoTop() { tGotoNum(1); }
  // Past the last record; nothing for an empty table.
  void tGoBottom();
  void tSkip(int32_t n) { tGotoNum(Position + n); }
  bool tEndOfData() { return Position >= tItemNum() + 1; }
  // Positions the merged tables, announces the read and moves on by one;
  // descendants read the row into the buffer first.
  virtual void ItemScan();
  void ItemGet(int32_t n);
  // Reads the current row without moving.
  void ItemRead();
  // The position of the first row whose field `field` holds `key`
  // (FieldLen bytes, at most 256); none: the buffer zeroed and -1.
  virtual int32_t GetFromKey(int16_t field, const void* key);
  virtual int32_t GetKeySel(int16_t field, const void* key) { return GetFromKey(field, key); }
  // GetFromKey for this table merged into another one, with `key` the
  // owner's link value of `length` bytes: tables that can tell that their
  // rows did not change answer repeated values without reading again.
  virtual int32_t ReadJoined(int16_t field, const void* key, size_t length) {
    (void)length;
    return GetFromKey(field, key);
  }
  // Zeroes the buffer; with automatic key, SetAutomaticKey.
  void ClearDomain();
  virtual void SetAutomaticKey() {}

  // ---- Record ----
  tIARecord* Record() const { return record_; }
  tIARecord* OwnPIRec() const;
  char* Buffer() { return buffer_.data(); }
  size_t BufferSize() const { return buffer_.size(); }
  // A zeroed row buffer of the whole record's length with the record (and
  // each of a compound record's parts, one after another) attached: a
  // joined table reads whole rows of all its tables into it.
  void FitBufferToRecord();

  // ---- Merges ----
  // Merges `sub` through `subField` (its unique key, unless this table is
  // joined) equal to this table's `ownerField`; errors leave both as they
  // were.
  virtual void AddTable(int16_t ownerField, int16_t subField, const std::string& name, tTable* sub);
  // Takes `sub` and every table merged through its fields out of this
  // table, and renumbers the link fields of the merges after them.
  virtual void DeleteTable(tTable* sub);
  virtual void Reorganize() {}
  bool HasOwnerTable() const { return OwnerLinkField != 0; }
  bool HasSubjectsTable() const { return !subjectTables_.empty(); }
  const std::vector<tTable*>& SubjectTables() const { return subjectTables_; }
  tTable* OwnerTable() const { return ownerTable_; }
  int16_t OwnerLinkField = 0;
  int16_t OwnLinkField = 0;

  // ---- Change images and writes through them ----
  // A new image (a subject of this table) of row `position` (> 0), of a
  // cleared buffer (0) or of the buffer as it is (< 0).
  virtual tSimTable* CreateChangeTab(int32_t position);
  // Adds a row with the image's values: for engine tables inside an
  // application transaction, retried while RepAddSim answers true. Returns
  // the new row's number.
  virtual int32_t AddSimDomain(tSimTable* image);
  virtual void EditSimDomain(tSimTable* image, int32_t position);
  // The repeat hook of AddSimDomain: `error` is the failure (nil for the
  // closing call after repeats), `active` false on that closing call.
  virtual bool RepAddSim(const Exception* error, tSimTable* image, bool active);

  // ---- Updates ----
  // Tells the other table objects of the handler that this one changed.
  void SendUpdateSignal();
  virtual void UpdateChange() { updatePending_ = true; }
  virtual bool IsUpdate();
  tUpdateMode GetUpdateMode() const { return updateMode_; }
  void SetUpdateMode(tUpdateMode mode) { updateMode_ = mode; }
  void DefaultHandler(objlib::tSMessage& message) override;

  // Capabilities: 32 for a joined table, else 39.
  virtual uint16_t TableFlag() { return Joined ? 32 : 39; }

  int32_t Position = 0;
  bool FullAccess = false;
  bool NoUpdateSignal = false;
  bool AutomaticKey = true;
  bool Joined = false;

 protected:
  // Positions every merged table on this row; a merged row that the user's
  // access category may not see is blanked.
  void UpDateSub();
  // The row buffer sized to the own record (kept when merges change it).
  std::vector<char> buffer_;

 private:
  void ReplaceByCompound(tTable* sub, const std::string& name);
  // The frame of a write through an image: the values copied in, for engine
  // tables an application transaction around `write`, committed when it
  // answers at least 1.
  int32_t WriteThroughImage(tSimTable* image, const std::function<int32_t()>& write);

  tIARecord* record_;
  std::vector<tTable*> subjectTables_;
  tTable* ownerTable_ = nullptr;
  bool updatePending_ = false;
  tUpdateMode updateMode_ = udmRecovery;
};
