// The result of a finished backup as the user reads it, and the byte totals
// of the last backup of this process.
#pragma once

#include <cstdint>
#include <string>

// "%s.\r\n\r\nСжатый размер (байт): %d\r\nОбработанный размер (байт): %d\r\n
// Степень сжатия: %d%%": "Резервная копия успешно создана" or "Резервная
// копия создана с ошибками", then the compressed bytes as a rounded
// percentage of the processed ones (0 when nothing was processed).
std::string BackupResultMessage(bool WithErrors, uint64_t Compressed, uint64_t Processed);

// The after-finish procedure of a backup's archiver: keeps the totals.
void RememberBackupTotals(uint64_t Processed, uint64_t Compressed);
uint64_t LastBackupProcessedBytes();
uint64_t LastBackupCompressedBytes();
