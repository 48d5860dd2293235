/*
 * Moves field values between a record and a stream through one scratch buffer that is sized once,
 * in the constructor. The stream holds no field names or numbers, so reading needs the same
 * selection and field order as writing had.
 */
#include "uiframework/datasets/dataset_data_io.h"

#include <algorithm>

#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

TDataSetDataIO::TDataSetDataIO(TDataSet* DataSet, TStream* Stream, bool OwnsStream,
                               bool SelectAll)
    : FStream(Stream), FDataSet(DataSet), FOwnsStream(OwnsStream) {
  int largest = 0;
  for (int i = 0; i < DataSet->FieldCount(); ++i)
    largest = std::max(largest, DataSet->Fields()->Fields(i)->DataSize());
  FBuffer.assign(static_cast<size_t>(largest), '\0');
  FSelected.assign(static_cast<size_t>(DataSet->FieldCount()), SelectAll);
}

TDataSetDataIO::~TDataSetDataIO() {
  if (FOwnsStream) FreeObject(FStream);
}

void TDataSetDataIO::Write() {
  for (int i = 0; i < FDataSet->FieldCount(); ++i) {
    if (!FSelected[static_cast<size_t>(i)]) continue;
    TField* field = FDataSet->Fields()->Fields(i);
    uint32_t length = 0;
    if (field->GetData(FBuffer.data())) length = static_cast<uint32_t>(field->DataSize());
    char head[4];
    EncodeFixed32(head, length);
    FStream->WriteBuffer(head, 4);
    if (length > 0) FStream->WriteBuffer(FBuffer.data(), static_cast<int32_t>(length));
  }
}

void TDataSetDataIO::Read() {
  for (int i = 0; i < FDataSet->FieldCount(); ++i) {
    if (!FSelected[static_cast<size_t>(i)]) continue;
    TField* field = FDataSet->Fields()->Fields(i);
    char head[4];
    FStream->ReadBuffer(head, 4);
    auto length = static_cast<int32_t>(DecodeFixed32(head));
    // A stored length with its top bit set decodes to a negative number, so FF FF FF FF gives -1
    // and clears the field.
    if (length <= 0) {
      field->SetData(nullptr);
      continue;
    }
    // The first limit also keeps the read within FBuffer, which was measured over the same fields.
    if (length > field->DataSize() || length > FStream->Size() - FStream->Position()) {
      throw EError(Format(_SDataIOBadLength, field->FieldName().c_str(), length));
    }
    // A value shorter than the native size is padded with zeros and not with bytes of the field
    // read before it.
    std::fill(FBuffer.begin(), FBuffer.end(), '\0');
    FStream->ReadBuffer(FBuffer.data(), length);
    field->SetData(FBuffer.data());
  }
}
