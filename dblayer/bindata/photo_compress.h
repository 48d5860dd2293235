// The copier that packing uses to make over-large photographs smaller: a
// record whose "Тип файла" is 1 or 2 (a JPEG photograph) has its picture
// re-encoded to fit a byte limit, and the new picture is kept when it is
// smaller than the old one; every other resource is copied unchanged.
#pragma once

#include <cstdint>

#include "dblayer/bindata/bindata_pack.h"
#include "platform/rtl/object.h"

class tTechFieldsInfo;

class TPhotoCompressBinDataCopier : public tBinDataCopier {
  KALO_CLASS(TPhotoCompressBinDataCopier, tBinDataCopier)
 public:
  // `byteLimit` is the size a re-encoded photograph is to fit; 0 (or less)
  // re-encodes nothing: every resource is copied as it is.
  explicit TPhotoCompressBinDataCopier(int32_t byteLimit);
  ~TPhotoCompressBinDataCopier() override;

  bool GetMayChangeData() const override { return true; }
  // Finds "Тип файла" (raises when the record has none) and takes the
  // change date and time that every record of the pass gets.
  void Prepare(tBinDataDef* def, tIARecord* record) override;
  // A re-encoded photograph goes to the end of `dest` as a new resource with
  // the old one's flags; the record gets its start, sizes, CRC, "Тип файла"
  // 1, the change date and time and the control sum. Always true.
  bool CopyData(int32_t recNo, tIARecord* record, TStream* source, TStream* dest) override;

 private:
  int32_t byteLimit_;
  int16_t typeField_ = 0;
  Owned<tTechFieldsInfo> filler_;
};
