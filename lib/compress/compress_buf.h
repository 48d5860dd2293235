// One-shot deflate and inflate of a whole buffer, without the compressed-
// stream header: zlib's own wrapping (2-byte header, deflate data, Adler-32).
// Failures raise the component framework variant's errors
// (component_zlib_stream.h).
#pragma once

#include <cstdint>
#include <string>

// Deflates `InBytes` bytes at `InBuf` with level 9 into `OutBuf`, which
// ends up exactly as long as the packed data. Raises
// szlib::ECompressionError "Ошибка при сжатии, код (%d)." for a zlib failure
// and ESContractViolated for a negative size.
void CompressBuf(const void* InBuf, int32_t InBytes, std::string& OutBuf);

// Inflates `InBytes` bytes at `InBuf` into `OutBuf`, which ends up exactly as
// long as the plain data. `OutEstimate` is the expected plain size (0: the
// input size rounded up to 256). Raises szlib::EDecompressionError
// "Ошибка при развертывании, код (%d)." for damaged or cut input, and
// ESContractViolated for a negative size or estimate.
void DecompressBuf(const void* InBuf, int32_t InBytes, int32_t OutEstimate, std::string& OutBuf);
