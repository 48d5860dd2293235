// The selected fields of a dataset's current record written to a stream and
// read back. Per selected field, in field order: a 4-byte little-endian
// length (0 for a field without data), then that many bytes of the field's
// native data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/stream.h"

inline constexpr char _SDataIOBadLength[] =
    "Данные записи в потоке повреждены: длина значения поля \"%s\" (%d) больше допустимой.";

class TDataSetDataIO : public TSBaseClass {
  KALO_CLASS(TDataSetDataIO, TSBaseClass)
 public:
  // All fields selected (SelectAll) or none. The stream is freed with this
  // object when OwnsStream.
  TDataSetDataIO(TDataSet* DataSet, TStream* Stream, bool OwnsStream, bool SelectAll);
  ~TDataSetDataIO() override;

  // Field numbers from 1.
  bool Selected(int FieldNo) const { return FSelected.at(static_cast<size_t>(FieldNo - 1)); }
  void SetSelected(int FieldNo, bool Value) { FSelected.at(static_cast<size_t>(FieldNo - 1)) = Value; }

  void Write();
  // A length of 0 or less sets the field to Null. A length beyond the
  // field's native size or beyond the rest of the stream is refused with
  // EError _SDataIOBadLength; nothing of that value is copied.
  void Read();

 private:
  TStream* FStream;
  TDataSet* FDataSet;
  std::vector<char> FBuffer;  // as large as the largest field value
  bool FOwnsStream;
  std::vector<bool> FSelected;  // by field number - 1
};
