#include "app/update/inst_seven_zip_utils.h"

#include <algorithm>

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

void WriteTarget(const std::string& TargetFile, const std::string& Data) {
  TFileStream target(TargetFile, fmCreate);
  // The stream writes at most 2 GB at a time.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < Data.size(); at += kPiece)
    target.WriteBuffer(Data.data() + at, static_cast<int32_t>(std::min(kPiece, Data.size() - at)));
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
  // the archive does not match.
  const std::string wanted = SlashedPath(NameInArchive);
  reader->SetItemFilter([&](const std::string& Name, bool Folder) {
    return !Folder && AnsiSameText(SlashedPath(Name), wanted);
  });
  reader->OpenFile(Archive);
  if (reader->Items().empty()) return false;
  WriteTarget(TargetFile, reader->Items().front().Data);
  return true;
}
