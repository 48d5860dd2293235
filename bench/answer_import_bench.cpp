// Importing 1,000 answer files delivered in one ZIP through the import
// framework (listing, the archive check, extraction into the temporary
// folder, each answer read by the answer reader, the archive moved into the
// save folder) against extracting the same ZIP with libarchive in memory and
// parsing each member with libxml2 directly.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/archive_items.h"
#include "bench/support/ratio.h"
#include "core/sys/identity.h"
#include "guestdomain/import/answer_reader.h"
#include "guestdomain/import/base_xml_importer.h"

namespace {

namespace fs = std::filesystem;
constexpr int kAnswers = 1000;

la_ssize_t Append(archive*, void* target, const void* buffer, size_t length) {
  static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

std::string Answer(int i) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><response><success><notificationNumber>" +
         std::to_string(i) +
         "</notificationNumber><externalSystemId>ES</externalSystemId><externalCaseId>EC"
         "</externalCaseId><ummsId>U</ummsId></success></response>";
}

const std::string& Zip() {
  static const std::string bytes = [] {
    std::string out;
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_set_bytes_in_last_block(writer, 1);
    archive_write_open(writer, &out, nullptr, &Append, nullptr);
    for (int i = 0; i < kAnswers; ++i) {
      WriteArchiveItem(writer, "RIG_" + std::to_string(i) + ".xml", Answer(i));
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
  }();
  return bytes;
}

struct RemoveFolder {
  std::string path;
  ~RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const std::string& Root() {
  static const std::string root = [] {
    char pattern[] = "/tmp/kalo-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    static const RemoveFolder remove{dir};
    return dir;
  }();
  return root;
}

class ReaderImporter : public TBaseXMLImporter {
 public:
  ReaderImporter() : TBaseXMLImporter(nullptr, "IMP_BENCH.TXT") {
    CreateFileSource("MAIL", "SAVE", "ERROR");
    // As the answer importer reads.
    FileSource->HoldXmlItems = true;
  }
  int read = 0;

 protected:
  bool ProcessFile(const std::string& FileName) override {
    read += TXMLAnswerReader(FileName, FileSource->ReadImportFile(FileName)).Result == xmlarSuccess;
    return true;
  }
  void WriteToLog() override {}
};

void BM_ImportAnswersFromZip(benchmark::State& state) {
  StartDirectory = Root();
  fs::create_directories(Root() + "/MAIL");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(Root() + "/SAVE");
    std::ofstream(Root() + "/MAIL/answers.zip", std::ios::binary) << Zip();
    state.ResumeTiming();
    ReaderImporter importer;
    importer.Execute();
    if (importer.read != kAnswers) state.SkipWithError("not every answer was read");
  }
}

void BM_LibarchiveAndLibxml2(benchmark::State& state) {
  fs::create_directories(Root() + "/REF");
  const std::string file = Root() + "/REF/answers.zip";
  std::ofstream(file, std::ios::binary) << Zip();
  for (auto _ : state) {
    int parsed = 0;
    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    archive_read_open_filename(reader, file.c_str(), 65536);
    archive_entry* entry = nullptr;
    std::string data;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
      data.resize(static_cast<size_t>(archive_entry_size(entry)));
      archive_read_data(reader, data.data(), data.size());
      xmlDocPtr doc = xmlReadMemory(data.data(), static_cast<int>(data.size()), nullptr, nullptr,
                                    XML_PARSE_NONET);
      parsed += doc != nullptr;
      xmlFreeDoc(doc);
    }
    archive_read_free(reader);
    if (parsed != kAnswers) state.SkipWithError("not every answer was parsed");
  }
}

BENCHMARK(BM_ImportAnswersFromZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibarchiveAndLibxml2)->Unit(benchmark::kMillisecond);
KALO_RATIO("answer_import_vs_libarchive_libxml2", "BM_ImportAnswersFromZip",
           "BM_LibarchiveAndLibxml2");

}  // namespace
