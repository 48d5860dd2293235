#include "downloader/transfer/transfer_texts.h"

#include <cinttypes>

#include "platform/rtl/format.h"

std::string FormatTransferSize(int64_t bytes) {
  if (bytes < 1024) return Format("%" PRId64 " б", bytes);
  if (bytes < 1048576) return Format("%" PRId64 " кб", bytes / 1024);
  return Format("%" PRId64 " мб", bytes / 1024 / 1024);
}
