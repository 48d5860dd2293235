#include "descriptions/file_hash.h"

#include <algorithm>

#include "descriptions/md5_digest.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/md5.h"

TMD5FileHashEvaluator::TMD5FileHashEvaluator() : buffer_(kBlockSize) {}

bool TMD5FileHashEvaluator::GetBreaked() { return false; }

std::string TMD5FileHashEvaluator::GetFileHash(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  const int64_t size = file.Size();
  MD5Context context;
  MD5Init(context);
  while (file.Position() < size) {
    if (GetBreaked()) return {};
    const auto block = static_cast<int32_t>(std::min<int64_t>(kBlockSize, size - file.Position()));
    file.ReadBuffer(buffer_.data(), block);
    MD5Update(context, buffer_.data(), block);
  }
  MD5Final(context);
  return MD5DigestToString(context.digest);
}

std::string GetFileHash_Hex(const std::string& FileName) {
  return MakeOwned<TMD5FileHashEvaluator>()->GetFileHash(FileName);
}
