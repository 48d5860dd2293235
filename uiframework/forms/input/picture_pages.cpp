#include "uiframework/forms/input/picture_pages.h"

#include <tiffio.h>

#include <QBuffer>
#include <QImageReader>
#include <vector>

#include "descriptions/jpeg_limit.h"
#include "descriptions/tiff_memory.h"

struct TPicturePages::State {
  const std::string* bytes = nullptr;
  TiffMemoryFile file;
  TIFF* tif = nullptr;
  ~State() {
    if (tif != nullptr) TIFFClose(tif);
  }
};

namespace {

bool IsTiff(const std::string& Bytes) {
  return Bytes.size() >= 4 &&
         (Bytes.compare(0, 4, std::string("II*\0", 4)) == 0 ||
          Bytes.compare(0, 4, std::string("MM\0*", 4)) == 0);
}

QImage TiffPage(TIFF* Tif, int Index) {
  if (!TIFFSetDirectory(Tif, static_cast<tdir_t>(Index))) return {};
  uint32_t width = 0, height = 0;
  TIFFGetField(Tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(Tif, TIFFTAG_IMAGELENGTH, &height);
  if (width == 0 || height == 0 || uint64_t{width} * height > kMaxPicturePixels) return {};
  QImage page(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
  if (page.isNull()) return {};
  // libtiff's RGBA words are R, G, B, A from the lowest byte: the bytes of
  // Qt's RGBA8888 on a little-endian machine.
  auto* raster = reinterpret_cast<uint32_t*>(page.bits());
  if (page.bytesPerLine() != static_cast<qsizetype>(width) * 4 ||
      !TIFFReadRGBAImageOriented(Tif, width, height, raster, ORIENTATION_TOPLEFT, 0))
    return {};
  return page;
}

QImage QtPage(const std::string& Bytes, int Index) {
  QByteArray data = QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (Index > 0 && !reader.jumpToImage(Index)) return {};
  const QSize size = reader.size();
  if (size.isValid() && uint64_t(size.width()) * uint64_t(size.height()) > kMaxPicturePixels)
    return {};
  return reader.read();
}

}  // namespace

TPicturePages::TPicturePages(const std::string& Bytes) : state_(std::make_unique<State>()) {
  state_->bytes = &Bytes;
  if (Bytes.empty()) return;
  if (IsTiff(Bytes)) {
    state_->file.in = &Bytes;
    state_->tif = OpenTiffMemory(&state_->file, "rm");
    if (state_->tif != nullptr) count_ = TIFFNumberOfDirectories(state_->tif);
    return;
  }
  QByteArray data = QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (!reader.canRead()) return;
  // A reader that cannot count (0) still reads its one image.
  count_ = std::max(1, reader.imageCount());
}

TPicturePages::~TPicturePages() = default;

QImage TPicturePages::Page(int Index) {
  if (Index < 0 || Index >= count_) return {};
  if (state_->tif != nullptr) return TiffPage(state_->tif, Index);
  return QtPage(*state_->bytes, Index);
}
