// `tTableConvertor`: carries all records of a table of an old description
// into a table of a new description: field values through the record
// converter, binary data from the old table's store into the new table's
// store (table_conv_bindata.h). When both tables are identical in structure and cipher key and the
// new one is empty, the engine files and the store are copied instead.
// Records that the engine refuses during the batch transfer go to the folder
// "ConvProb" inside the converter's folder, beside a key-free description.
//
// Table-level error codes (reported with field 0): 16 the batch transfer
// rejected records; 32 a record was not added; those of the binary-data
// side (256 and 512 the one-file store is missing or not one, 1024 the
// source lock file is missing, 2048 the destination lock file is missing,
// 4096 the binary data of a record was not converted). Field-level codes
// come from the record converter with the field number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dblayer/bindata/rec_convertor.h"
#include "dblayer/bindata/table_conv_bindata.h"
#include "lib/objects/sobject.h"

class TKsTable;
class tTabSelect;
class tConvSourceView;
class tTable;
class TSubSchema;

inline constexpr int32_t kTcRejected = 16;
inline constexpr int32_t kTcNotAdded = 32;

class tTableConvertor : public objlib::tSObject {
  KALO_CLASS(tTableConvertor, objlib::tSObject)
 public:
  // Takes over both tables; a missing one raises a logged EError.
  tTableConvertor(tTable* source, tTable* dest, const std::string& folder, TConvErrorProc errorProc,
                  bool allowCopy, void* userData = nullptr);
  ~tTableConvertor() override;
  tTableConvertor(const tTableConvertor&) = delete;
  tTableConvertor& operator=(const tTableConvertor&) = delete;

  virtual TRecordConvertor* CreateRecConv(tIARecord* source, tIARecord* dest,
                                          TConvErrorProc errorProc);
  tIARecord* GetDestRec() const;
  // Frees both tables and the record converters.
  void Clear();

  bool MayConvert() const { return mayConvert_; }
  bool MayCopy() const { return (BinDataMode() == 0 || BinDataMode() == 5) && identic_; }
  bool AreIdentic();
  // Copies the engine files and the store of identical tables.
  bool FisicalCopy();
  // Binary-data mode (table_conv_bindata.h): 0 nothing carried.
  uint8_t BinDataMode() const { return binData_->Mode(); }

  bool ConvertRecord(int32_t recNo, bool fetch);
  void InitConvTabSupport();
  void FinalizeConvTabSupport();
  // Converts records first .. last (0: to the end); the number converted
  // without field errors, or a negative batch result. With `fast`, a whole
  // engine source goes into an engine destination (outside load mode) in
  // one result-set transfer, each row converted on the way.
  int32_t ConvertTable(int32_t& written, int32_t first, int32_t last, bool fast);

  // Load mode: an empty engine destination is filled through the batch load
  // of its description (straight into the permanent part) instead of
  // appends to its journal.
  bool LoadMode = false;

  virtual void Made(int32_t) {}
  virtual void Indexing() {}

  void InformAboutError(int32_t code, int32_t recNo, tIARecord* record, int16_t field);
  void SetErrMethod(TConvErrorMethod method);

 private:
  bool ConvertBinData(int32_t recNo);
  // The source as an engine table whose result can be transferred whole;
  // nullptr otherwise.
  TKsTable* DirectSource() const;
  // The source's whole result appended to `target` (table_conv_results.cpp);
  // the batch result, `failures` counting records not fully converted.
  int32_t TransferResults(tTabSelect* target, int32_t& failures);
  void MoveRejected(TSubSchema* destDescr);

  bool mayConvert_ = false;
  bool identic_ = false;
  std::unique_ptr<tConvBinData> binData_;
  TConvErrorMethod errorMethod_;
  TConvErrorProc errorProc_ = nullptr;
  tTable* source_ = nullptr;                   // owned
  tTable* dest_ = nullptr;                     // owned
  std::vector<TRecordConvertor*> converters_;  // owned; the first converts the main records
  std::string folder_;
  void* userData_ = nullptr;
  std::unique_ptr<tConvSourceView> view_;  // the source's rows while the batch converts them
  Owned<tIARecord> loadRecord_;  // the destination record in load mode
  std::vector<char> loadImage_;  // its image
};
