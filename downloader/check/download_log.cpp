#include "downloader/check/download_log.h"

#include "app/update/global_install_parameters.h"
#include "core/sys/files.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"

TDownloadLog::TDownloadLog(const std::string& FileName) {
  if (!SFileExistsE(FileName)) TFileStream(FileName, fmCreate).Close();
  stream_ = MakeOwned<TFileStream>(FileName, fmOpenReadWrite | fmShareDenyWrite);
  stream_->Seek(0, soEnd);
}

TDownloadLog::~TDownloadLog() = default;

void TDownloadLog::Entry(const std::string& Text, bool Timed, bool Indented) {
  std::string line = Indented ? "  " : "";
  if (Timed) line += UpdateTimeText(Now()) + " - ";
  line = os::Cp1251ToUtf8(line + Text) + "\n";
  stream_->WriteBuffer(line.data(), static_cast<int32_t>(line.size()));
}
