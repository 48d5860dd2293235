// Blob values being changed: a blob field's new content waits in a pending
// temporary stream (TSBlobData) until the record is posted; the dataset's
// CreateBlobStream hands out a TSBlobStream over that pending content or,
// for reading, over a fresh stream of the stored value.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "core/streams/stream_wrapper.h"
#include "platform/classes/fields.h"

class TDataSet;

inline constexpr char _SBlobReadOnly[] =
    "Попытка записи в поток бинарных данных, открытый только для чтения.";

// The blob data of a field (data: a TSBlobData* slot; raised on the field).
inline constexpr std::string_view kEvFindBlobData = "1YPI9A20S";

class TSBlobData : public TSBaseClass {
  KALO_CLASS(TSBlobData, TSBaseClass)
 public:
  // Dies with the field and answers its kEvFindBlobData.
  explicit TSBlobData(TBlobField* Field);
  ~TSBlobData() override;

  TBlobField* Field() const { return FField; }
  // The pending content; nil when nothing is pending.
  TStream* Pending() const { return FPending; }
  // Frees the pending content and clears the field's Modified flag.
  void Clear();
  // A new stream (the caller's) with the field's stored value at its start.
  virtual TStream* OpenStoredData() = 0;
  // The blob data that answers for the field.
  static bool FindBlobData(TField* Field, TSBlobData*& Data);

 private:
  friend class TSBlobStream;
  void hnd_Find(TComEvent& event);

  TStream* FPending = nullptr;  // owned
  TBlobField* FField;
};

class TSBlobStream : public TStreamWrapper {
  KALO_CLASS(TSBlobStream, TStreamWrapper)
 public:
  // bmWrite: the pending content, emptied (made on first use). Else, in
  // order: a modified field's pending content (not in the old-value
  // state); an empty stream when there is no stored record (inserting, or
  // the record number beyond the records), dropping pending content; the
  // stored value, read-only (outside the old-value state the pending
  // content is dropped).
  TSBlobStream(TSBlobData* Data, TBlobStreamMode Mode);
  // Tells the dataset once that the field changed when it was written.
  ~TSBlobStream() override;

  TBlobField* Field() const { return FData->Field(); }
  TDataSet* DataSet() const;

  int64_t GetSize() override;
  void SetSize(int64_t NewSize) override;
  // With Transliterate the bytes read are OEM converted to the program's
  // code page; written bytes the other way (a character the OEM code page
  // cannot hold is refused with EConvertError).
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  uint8_t GetFeatures() override;

 private:
  // EDatabaseError for a read-only stream or field.
  void CheckWrite();
  void Modified();

  TSBlobData* FData;
  bool FModified = false;
  bool FReadOnly = false;
};
