// TIFF files held in memory, for libtiff's client interface: the reader of
// scans for the export and the picture view of documents both open their
// bytes through it. Errors are collected rather than printed, warnings are
// dropped, and no single allocation may exceed a page of the largest
// picture the system takes (kMaxPicturePixels as 32-bit pixels), so a
// damaged header cannot ask for gigabytes.
#pragma once

#include <cstdint>
#include <string>

struct tiff;

// Reads from `in`, or writes into `out` (growing it) when `out` is set.
struct TiffMemoryFile {
  const std::string* in = nullptr;
  std::string* out = nullptr;
  uint64_t pos = 0;
  // The first error libtiff reported, "<module>: <text>"; empty when none.
  std::string error;

  uint64_t Size() const { return out != nullptr ? out->size() : in->size(); }
};

// Opens File in Mode (as TIFFClientOpen takes it: "r", "rm", "w"); nullptr
// when libtiff refuses (File->error tells why). File must outlive the
// handle, which the caller closes with TIFFClose.
tiff* OpenTiffMemory(TiffMemoryFile* File, const char* Mode);
