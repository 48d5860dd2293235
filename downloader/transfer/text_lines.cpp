#include "downloader/transfer/text_lines.h"

#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

std::vector<std::string> ReadTextLines(const std::string& path) {
  std::string bytes;
  int err = os::ReadWholeFile(*os::CurrentFileSystem(), path, &bytes);
  if (err != 0)
    throw Exception(Format("Не удалось прочитать файл %s. Ошибка: %s", path.c_str(),
                           os::ErrorText(err).c_str()));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    size_t stop = end;
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    lines.push_back(bytes.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}
