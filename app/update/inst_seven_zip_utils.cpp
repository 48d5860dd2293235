#include "app/update/inst_seven_zip_utils.h"

#include <algorithm>
#include <memory>

#include "core/sys/files.h"
#include "lib/progress/progress.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/shell/seven_zip.h"

namespace {

// Packages made on Windows name their folders with "\\", others with "/".
std::string SlashedPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

bool ExtractFileFrom7z(const std::string& Archive, const std::string& NameInArchive,
                       const std::string& TargetFile) {
  Owned<TSevenZipInArchive> reader = CreateInArchiveWrapper(kSevenZipFormatClass);
  // Freed (and so hidden) on every way out.
  Owned<tProgress> progress = CreateProgressWindowDef(
      _SUnpackCaption, Format(_SUnpackText, Archive.c_str()), false, kUnpackWindowDelayMs);
  if (progress) {
    progress->SetSwitch(2, true);
    // A confirmed cancel raises EAbort out of the reading.
    reader->SetProgress([&](uint64_t Done, uint64_t Total) {
      if (Total > 0)
        progress->SetRatio(static_cast<float>(std::min(Done, Total)) / static_cast<float>(Total));
    });
  }
  // The whole item path is compared, so an item of that name in a folder of
  // the archive does not match. Only the first match is kept; its data goes
  // to the target by blocks as the archive is read.
  const std::string wanted = SlashedPath(NameInArchive);
  std::unique_ptr<TFileStream> target;
  reader->SetItemFilter([&](const std::string& Name, bool Folder) {
    if (target || Folder || !AnsiSameText(SlashedPath(Name), wanted)) return false;
    target = std::make_unique<TFileStream>(TargetFile, fmCreate);
    return true;
  });
  reader->SetDataSink([&](const char* Data, size_t Size) {
    target->WriteBuffer(Data, static_cast<int32_t>(Size));
  });
  try {
    reader->OpenFile(Archive);
  } catch (...) {
    // A cut-off target is no extracted file.
    if (target) {
      target.reset();
      SDeleteFile(TargetFile);
    }
    throw;
  }
  return target != nullptr;
}
