#include "dbui/backup/backup_result.h"

#include <cmath>

#include "platform/rtl/format.h"

namespace {

uint64_t gProcessed = 0;
uint64_t gCompressed = 0;

}  // namespace

std::string BackupResultMessage(bool WithErrors, uint64_t Compressed, uint64_t Processed) {
  const long long percent = Processed == 0 ? 0 : std::llround(double(Compressed) * 100.0 / double(Processed));
  return Format("%s.\r\n\r\nСжатый размер (байт): %llu\r\nОбработанный размер (байт): %llu\r\nСтепень сжатия: %lld%%",
                WithErrors ? "Резервная копия создана с ошибками" : "Резервная копия успешно создана",
                static_cast<unsigned long long>(Compressed), static_cast<unsigned long long>(Processed), percent);
}

void RememberBackupTotals(uint64_t Processed, uint64_t Compressed) {
  gProcessed = Processed;
  gCompressed = Compressed;
}

uint64_t LastBackupProcessedBytes() { return gProcessed; }
uint64_t LastBackupCompressedBytes() { return gCompressed; }
