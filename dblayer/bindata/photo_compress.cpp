/*
 * Copies binary resources between streams while packing and puts a smaller encoding in place of a
 * photograph where that gains space. Prepare has to run before CopyData, which depends on the
 * field number and the technical-field filler made there. CopyData then either leaves the resource
 * to the inherited copying or appends a new one and changes the record to describe it.
 */
#include "dblayer/bindata/photo_compress.h"

#include <string>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/records/batch_tech_fields.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "descriptions/jpeg_limit.h"
#include "platform/classes/memory_stream.h"

namespace {

constexpr const char* kFileTypeField = "Тип файла";

std::string ReadWhole(TStream* stream) {
  std::string bytes(static_cast<size_t>(stream->Size()), '\0');
  stream->SetPosition(0);
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

}  // namespace

TPhotoCompressBinDataCopier::TPhotoCompressBinDataCopier(int32_t byteLimit) : byteLimit_(byteLimit) {}

TPhotoCompressBinDataCopier::~TPhotoCompressBinDataCopier() = default;

void TPhotoCompressBinDataCopier::Prepare(tBinDataDef* def, tIARecord* record) {
  tBinDataCopier::Prepare(def, record);
  typeField_ = FieldNumber(record, kFileTypeField);
  filler_.reset(new tTechFieldsInfo(record, kTechRCV | kTechChange, false));
  filler_->Reset();
}

bool TPhotoCompressBinDataCopier::CopyData(int32_t, tIARecord* record, TStream* source, TStream* dest) {
  const int64_t start = record->GetAsIntegerByNumber(def_->StartField());
  CheckDataStart(source, start);
  source->SetPosition(start);
  const int64_t type = record->GetAsIntegerByNumber(typeField_);
  // A record with stored size 0 has no picture to decode, so it takes the plain copy as well.
  if (byteLimit_ <= 0 || (type != 1 && type != 2) ||
      record->GetAsIntegerByNumber(def_->StoredSizeField()) == 0) {
    CopyResource(record, source, dest);
    return true;
  }
  std::string picture;
  {
    Owned<TStream> decoded(GetResource(source));
    picture = ReadWhole(decoded.get());
  }
  const std::string image = LimitJpegSize(picture, static_cast<size_t>(byteLimit_));
  // Decoding has moved the source, and both the plain copy and the header read below start from
  // the resource's head.
  source->SetPosition(start);
  // An equal size counts as no gain, and the original bytes are kept.
  if (image.size() >= picture.size()) {
    CopyResource(record, source, dest);
    return true;
  }
  tBinDataHeader head;
  GetResourceHeader(source, head);
  TMemoryStream value;
  value.WriteBuffer(image.data(), static_cast<int32_t>(image.size()));
  // Taken before PutResource appends, so it is the offset of the new head.
  const auto newStart = static_cast<int64_t>(dest->Size());
  int32_t crc = 0;
  uint32_t stored = 0;
  PutResource(&value, dest, crc, stored, head.Flags);
  record->SetAsIntegerByNumber(def_->StartField(), newStart);
  record->SetAsIntegerByNumber(def_->SizeField(), static_cast<int64_t>(image.size()));
  record->SetAsIntegerByNumber(def_->StoredSizeField(), stored);
  if (def_->CrcField() > 0) record->SetAsIntegerByNumber(def_->CrcField(), crc);
  // A record of type 2 becomes type 1 once its picture is re-encoded.
  record->SetAsIntegerByNumber(typeField_, 1);
  // Comes last, so that the technical fields are set over the record's final values.
  filler_->SetFields(record);
  return true;
}
