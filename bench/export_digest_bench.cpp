// Writing the digest into 10,000 exported notifications of about 15 KB each
// (read, parse, the DOM text, MD5, the file written beside and renamed over
// the old one) against libxml2 parsing each file, writing it back with
// xmlDocDumpMemory and taking the MD5 of that text, in one loop.
//
// The main comparison runs in a memory file system (/dev/shm when there is
// one), where the digest's work is measured; the same run on the disk of
// the temporary folder adds what the durable save costs there (each file
// and its folder synced), as a figure of its own.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/exchange/export_file_digest.h"
#include "bench/support/ratio.h"
#include "descriptions/md5_digest.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;

std::string Notification(int key) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
      "<case xmlns=\"urn:kalo:notification\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">\n";
  for (int i = 0; i < 56; ++i) {
    xml += "  <stay number=\"" + std::to_string(key * 100 + i) +
           "\" kind=\"&quot;ИГ&quot;\">\n    <person>Иванов Иван Иванович &amp; сын</person>\n"
           "    <document series=\"45 07\" number=\"123456\"/>\n"
           "    <address>г. Москва, ул. Тверская, д. 7, кв. 12</address>\n  </stay>\n";
  }
  xml +=
      "  <ds:Signature><ds:SignedInfo><ds:Reference URI=\"\"><ds:DigestValue>"
      "</ds:DigestValue></ds:Reference></ds:SignedInfo></ds:Signature>\n</case>\n";
  return xml;
}

struct Folder {
  std::string path;
  explicit Folder(std::string root) {
    std::string pattern = root + "/kalo-bench-XXXXXX";
    path = mkdtemp(pattern.data());
    for (int i = 0; i < kFiles; ++i) std::ofstream(Name(i), std::ios::binary) << Notification(i);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string Name(int i) const { return path + "/n" + std::to_string(i) + ".xml"; }
};

const Folder& MemoryFiles() {
  static const Folder folder(fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
  return folder;
}

const Folder& DiskFiles() {
  static const Folder folder("/tmp");
  return folder;
}

void Digest(benchmark::State& state, const Folder& files) {
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      if (UpdateExportFileDigest(files.Name(i)) != kExportDigestWritten)
        state.SkipWithError("a digest was not written");
    }
  }
}

void BM_UpdateExportFileDigest(benchmark::State& state) { Digest(state, MemoryFiles()); }
void BM_UpdateExportFileDigestOnDisk(benchmark::State& state) { Digest(state, DiskFiles()); }

void BM_Libxml2ParseDumpMD5(benchmark::State& state) {
  const Folder& files = MemoryFiles();
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      xmlDoc* doc = xmlReadFile(files.Name(i).c_str(), nullptr, XML_PARSE_NONET);
      xmlChar* text = nullptr;
      int size = 0;
      xmlDocDumpMemory(doc, &text, &size);
      benchmark::DoNotOptimize(MD5Digest(text, static_cast<size_t>(size)));
      xmlFree(text);
      xmlFreeDoc(doc);
    }
  }
}

BENCHMARK(BM_UpdateExportFileDigest)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UpdateExportFileDigestOnDisk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Libxml2ParseDumpMD5)->Unit(benchmark::kMillisecond)->Iterations(2);
KALO_RATIO("export_digest_vs_libxml2", "BM_UpdateExportFileDigest/iterations:2",
           "BM_Libxml2ParseDumpMD5/iterations:2");
KALO_RATIO("export_digest_on_disk_vs_libxml2", "BM_UpdateExportFileDigestOnDisk/iterations:1",
           "BM_Libxml2ParseDumpMD5/iterations:2");

}  // namespace
