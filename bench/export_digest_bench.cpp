// Writing the digest into 10,000 exported notifications of about 15 KB each
// (read, parse, the DOM text, MD5, the file written beside and renamed over
// the old one) against libxml2 parsing each file, writing it back with
// xmlDocDumpMemory and taking the MD5 of that text, in one loop.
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
  Folder() {
    char pattern[] = "/tmp/kalo-bench-XXXXXX";
    path = mkdtemp(pattern);
    for (int i = 0; i < kFiles; ++i) std::ofstream(Name(i), std::ios::binary) << Notification(i);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string Name(int i) const { return path + "/n" + std::to_string(i) + ".xml"; }
};

const Folder& Files() {
  static const Folder folder;
  return folder;
}

void BM_UpdateExportFileDigest(benchmark::State& state) {
  const Folder& files = Files();
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      if (UpdateExportFileDigest(files.Name(i)) != kExportDigestWritten)
        state.SkipWithError("a digest was not written");
    }
  }
}

void BM_Libxml2ParseDumpMD5(benchmark::State& state) {
  const Folder& files = Files();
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
BENCHMARK(BM_Libxml2ParseDumpMD5)->Unit(benchmark::kMillisecond)->Iterations(2);
KALO_RATIO("export_digest_vs_libxml2", "BM_UpdateExportFileDigest", "BM_Libxml2ParseDumpMD5");

}  // namespace
