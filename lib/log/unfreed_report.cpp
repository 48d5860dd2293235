// The unfreed-memory report at the end of a process.
#include "lib/log/unfreed_report.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "lib/log/log_print.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

// Bytes dumped of one block, and per row.
constexpr size_t kDumpLimit = 1024;
constexpr size_t kRowBytes = 16;

struct ReportState {
  int starts = 0;
  bool enabled = false;
  bool scheduled = false;
  std::string startHeader;  // UTF-8, as the log file holds it
  std::string footer;       // UTF-8
  bool headerPending = false;
};

ReportState& State() {
  static ReportState* state = new ReportState;  // read at the very end
  return *state;
}

void AtProcessEnd() {
  if (State().enabled) WriteUnfreedReport(LiveObjects());
}

// One row: the bytes in hexadecimal, a blank, then the bytes as characters
// (control bytes as ".", so the log stays a readable text).
std::string DumpRow(const unsigned char* bytes, size_t n) {
  std::string hex;
  std::string chars;
  for (size_t i = 0; i < n; ++i) {
    hex += Format("%2.2X ", bytes[i]);
    chars += bytes[i] < 0x20 || bytes[i] == 0x98 ? '.' : static_cast<char>(bytes[i]);
  }
  return hex + " " + chars + "\r\n";
}

std::string BlockText(const TLiveBlock& block) {
  const std::string name = block.object != nullptr ? block.object->ClassName() : std::string();
  std::string line =
      "\r\n" + Format("$%llX (%s):\r\n",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(block.address)),
                      name.c_str());
  if (line.size() > 255) line.resize(255);
  const auto* bytes = static_cast<const unsigned char*>(block.address);
  const size_t dumped = std::min(block.size, kDumpLimit);
  for (size_t at = 0; at < dumped; at += kRowBytes) {
    line += DumpRow(bytes + at, std::min(kRowBytes, dumped - at));
  }
  if (block.size > kDumpLimit) {
    line += "...\r\nРазмер блока " + std::to_string(block.size) + "\r\n";
  }
  return line;
}

}  // namespace

void StartUnfreedReport() {
  ReportState& s = State();
  if (s.starts++ > 0) return;
  if (!s.scheduled) s.scheduled = std::atexit(&AtProcessEnd) == 0;
  GetLogFileHeader(true, s.startHeader);
  s.enabled = true;
}

void StopUnfreedReport() {
  ReportState& s = State();
  if (s.starts == 0 || --s.starts > 0 || !s.enabled) return;
  GetLogFileHeader(false, s.footer);
  s.headerPending = GetLogHeaderPending();
  SetLogHeaderPending(true);
}

void WriteUnfreedReport(const std::vector<TLiveBlock>& blocks) {
  LogFailureOf("Не удалось записать отчёт о неосвобождённой памяти", [&] {
    ReportState& s = State();
    std::vector<TLiveBlock> sorted = blocks;
    std::sort(sorted.begin(), sorted.end(),
              [](const TLiveBlock& a, const TLiveBlock& b) { return a.address < b.address; });
    std::string out;
    bool headerPending = s.headerPending;
    uint32_t total = 0;
    for (const TLiveBlock& block : sorted) {
      total += static_cast<uint32_t>(block.size);
      if (out.empty()) {
        if (headerPending) out += s.startHeader;
        headerPending = false;
        out += os::Cp1251ToUtf8("\r\nДамп неосвобожденной памяти:\r\n");
      }
      out += os::Cp1251ToUtf8(BlockText(block));
    }
    if (total != 0) {
      out += os::Cp1251ToUtf8("\r\nСуммарный размер неосвобожденной памяти " +
                              std::to_string(total) + " байт.\r\n");
    }
    if (!headerPending) out += s.footer;
    AppendToClosedLog(GetLogFileName(), out);
  });
}
