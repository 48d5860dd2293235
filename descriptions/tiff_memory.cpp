/*
 * Lets libtiff work on a picture held in memory through a set of file callbacks. The caller's
 * record serves as the file handle and carries the position and first error shared by the
 * callbacks. With an output string, reads and writes both go to it; without one, reads use the
 * input and writes fail. The record and its strings must outlive the returned handle.
 */
#include "descriptions/tiff_memory.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "descriptions/jpeg_limit.h"

namespace {

TiffMemoryFile* Of(thandle_t h) { return static_cast<TiffMemoryFile*>(h); }

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
  TiffMemoryFile* f = Of(h);
  const std::string& data = f->out != nullptr ? *f->out : *f->in;
  // The position may lie past the end after a seek; testing it first keeps the unsigned
  // subtraction below from wrapping.
  if (n <= 0 || f->pos >= data.size()) return 0;
  const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(n), data.size() - f->pos);
  std::memcpy(buf, data.data() + f->pos, count);
  f->pos += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
  TiffMemoryFile* f = Of(h);
  if (f->out == nullptr || n < 0) return -1;
  const uint64_t end = f->pos + static_cast<uint64_t>(n);
  // With 10 bytes and position 16, writing 4 grows the string to 20 and leaves zeros in 10 to 15.
  if (end > f->out->size()) f->out->resize(end, '\0');
  std::memcpy(f->out->data() + f->pos, buf, static_cast<size_t>(n));
  f->pos = end;
  return n;
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  TiffMemoryFile* f = Of(h);
  uint64_t base = 0;
  if (whence == SEEK_CUR) base = f->pos;
  if (whence == SEEK_END) base = f->Size();
  // A negative offset arrives as a huge unsigned value and the sum wraps: base 100 with -4 gives
  // 96.
  const uint64_t target = base + offset;
  // Seeking past the end of a file being read is no error, but nothing
  // can be read there; a writer pads on its next write.
  f->pos = target;
  return target;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return Of(h)->Size(); }
// 0 reports that mapping is unavailable, so libtiff reads through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* f = static_cast<TiffMemoryFile*>(user);
  // Keeps the first message only; later ones do not overwrite it. Returning 1 stops libtiff from
  // calling its global handler.
  if (f->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    f->error = std::string(module != nullptr ? module : "TIFF") + ": " + text;
  }
  return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

constexpr tmsize_t kMaxTiffAlloc = static_cast<tmsize_t>(kMaxPicturePixels * 4);

}  // namespace

tiff* OpenTiffMemory(TiffMemoryFile* File, const char* Mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, File);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, File);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAlloc);
  TIFF* tif = TIFFClientOpenExt("scan", Mode, File, ReadProc, WriteProc, SeekProc, CloseProc,
                                SizeProc, MapProc, UnmapProc, options);
  // The options are needed only during the open. On failure `tif` is null.
  TIFFOpenOptionsFree(options);
  return tif;
}
