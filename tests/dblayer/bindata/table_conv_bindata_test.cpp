// Conversion of tables that keep their binary data in the older forms
// (clustered data, a memo field, the one-file store, the older store), each
// source written by hand from its layout, into tables with the current store.
#include "dblayer/bindata/table_conv_bindata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dblayer/bindata/old_bindata_format.h"
#include "descriptions/schema/schema_def.h"
#include "tests/dblayer/bindata/conv_fixture.h"

namespace {

using namespace bindatatest;
namespace fs = std::filesystem;

using ValueMap = std::map<int32_t, std::string>;
using Reports = std::vector<std::pair<int32_t, int32_t>>;

class ConvBinDataTest : public ConvTest {
 public:
  std::string OneFileName() {
    return OldOneFileBinDataFileName(e_.db->Schema()->FindSubSchemaAddr("ONEFILE"));
  }
  // The stored resource of record `id` of `table`: its flag byte and data.
  std::pair<uint8_t, std::string> StoredOf(const std::string& table, int32_t id) {
    const std::string volume = FileBytes(GetPartName(
        Def(table)->FileName(true), static_cast<int32_t>(FieldOf(table, id, "N файла"))));
    const auto start = static_cast<size_t>(FieldOf(table, id, "Нач.Данных"));
    const auto stored = static_cast<size_t>(FieldOf(table, id, "СохрРазмер"));
    if (start + stored > volume.size() || stored < kResourceHeadSize) return {0xFF, ""};
    return {static_cast<uint8_t>(volume[start + kResourceFlagsOffset]),
            volume.substr(start + kResourceHeadSize, stored - kResourceHeadSize)};
  }
  std::string FileBytes(const std::string& name) { return testsupport::ReadFile(name); }
  void Empty(const std::string& table) {
    for (tTabSelect* t = e_.Table(table); t->tItemNum() > 0; t = e_.Table(table))
      t->DeleteDomain(1);
  }
  // Converts `from` into COPY and KEYED and checks what each holds then.
  void ConvertIntoBoth(const std::string& from, const ValueMap& expected, const Reports& reports,
                       int32_t converted) {
    for (const char* to : {"COPY", "KEYED"}) {
      SCOPED_TRACE(to);
      Errors errors;
      int32_t written = -1;
      EXPECT_EQ(Convert(from, to, false, errors, written), converted);
      EXPECT_EQ(written, static_cast<int32_t>(expected.size()));
      EXPECT_EQ(errors.seen, reports);
      EXPECT_EQ(Values(to), expected);
    }
  }
};

// ".KBD": the signature, "hello" stored plain at 6, a compressed value at 14.
TEST_F(ConvBinDataTest, OneFileStoreIsCopiedInItsStoredForm) {
  const std::string value = Value(7, 3000);
  const std::string packed = Compressed(value);
  testsupport::WriteFile(OneFileName(),
                         std::string("MERID+") + "bd" + '\0' + "hello" + "bd" + '\1' + packed);
  Add("ONEFILE", {{"ID", 1}, {"НачДанных", 6}, {"СохрРазмер", 8}, {"Размер", 5}});
  Add("ONEFILE",
      {{"ID", 2}, {"НачДанных", 14}, {"СохрРазмер", 3 + packed.size()}, {"Размер", 3000}});
  Add("ONEFILE", {{"ID", 3}});
  {
    tTableConvertor conv(e_.Table("ONEFILE"), e_.Table("COPY"), e_.Root(), nullptr, true);
    EXPECT_EQ(conv.BinDataMode(), 3);
    EXPECT_FALSE(conv.MayCopy());
  }
  ConvertIntoBoth("ONEFILE", {{1, "hello"}, {2, value}, {3, ""}}, {}, 3);
  // The stored bytes are the source's: compression kept, enciphered under
  // the destination's key only.
  EXPECT_EQ(StoredOf("COPY", 1), std::make_pair(uint8_t{0}, std::string("hello")));
  EXPECT_EQ(StoredOf("COPY", 2), std::make_pair(kResourceCompressed, packed));
  EXPECT_EQ(StoredOf("KEYED", 1).first, kResourceEnciphered);
  EXPECT_NE(StoredOf("KEYED", 1).second, "hello");
  EXPECT_EQ(StoredOf("KEYED", 2).first, kResourceCompressed | kResourceEnciphered);
  EXPECT_EQ(FieldOf("KEYED", 2, "Размер"), 3000);
  EXPECT_EQ(FieldOf("KEYED", 3, "Нач.Данных"), 0);
}

// Older store: "hello" plain at 10 of volume 0, a compressed value at 10 of
// volume 1.
TEST_F(ConvBinDataTest, OlderStoreIsCopiedInItsStoredForm) {
  const std::string value = Value(8, 5000);
  const std::string packed = Compressed(value);
  const std::string lock = Def("OLD4")->FileName(true);
  int32_t sizes[256] = {};
  sizes[0] = 18;
  sizes[1] = static_cast<int32_t>(13 + packed.size());
  testsupport::WriteFile(lock, OldLockBytes(sizes));
  testsupport::WriteFile(GetPartName(lock, 0), OldVolumeHead() + "bd" + '\0' + "hello");
  testsupport::WriteFile(GetPartName(lock, 1), OldVolumeHead() + "bd" + '\1' + packed);
  Add("OLD4", {{"ID", 1}, {"Нач.Данных", 10}, {"СохрРазмер", 8}, {"Размер", 5}});
  Add("OLD4", {{"ID", 2}, {"N файла", 1}, {"Нач.Данных", 10}, {"СохрРазмер", 3 + packed.size()}});
  Add("OLD4", {{"ID", 3}});
  {
    tTableConvertor conv(e_.Table("OLD4"), e_.Table("COPY"), e_.Root(), nullptr, true);
    EXPECT_EQ(conv.BinDataMode(), 4);
  }
  ConvertIntoBoth("OLD4", {{1, "hello"}, {2, value}, {3, ""}}, {}, 3);
  EXPECT_EQ(StoredOf("COPY", 2), std::make_pair(kResourceCompressed, packed));
  EXPECT_EQ(StoredOf("KEYED", 2).first, kResourceCompressed | kResourceEnciphered);
}

// Records whose descriptor fields do not fit the file fail alone (4096 with
// their number); the others are carried.
TEST_F(ConvBinDataTest, DamagedReferencesFailTheirRecordsOnly) {
  const std::string kbd = std::string("MERID+") + "bd" + '\0' + "hello" + "xx" + '\0' + "abc";
  testsupport::WriteFile(OneFileName(), kbd);
  const std::string lock = Def("OLD4")->FileName(true);
  int32_t sizes[256] = {};
  sizes[0] = 24;
  testsupport::WriteFile(lock, OldLockBytes(sizes));
  testsupport::WriteFile(GetPartName(lock, 0),
                         OldVolumeHead() + "bd" + '\0' + "hello" + "xx" + '\0' + "abc");
  const struct {
    int64_t start;
    int64_t stored;
    int64_t volume;  // older store only
    const char* what;
  } damaged[] = {
      {2, 8, 0, "start inside the signature"}, {14, 6, 0, "no resource head there"},
      {6, 40, 0, "length past the file"},      {6, 2, 0, "length shorter than the head"},
      {40, 8, 0, "start past the file"},       {-6, 8, 0, "negative start"},
      {0, 8, 0, "length without a start"},     {10, 8, 5, "volume that does not exist"},
  };
  for (const char* table : {"ONEFILE", "OLD4"}) {
    SCOPED_TRACE(table);
    const bool older = std::string(table) == "OLD4";
    const char* startField = older ? "Нач.Данных" : "НачДанных";
    Add(table, {{"ID", 1}, {startField, older ? 10 : 6}, {"СохрРазмер", 8}});
    ValueMap expected = {{1, "hello"}};
    Reports reports;
    int32_t id = 2;
    for (const auto& d : damaged) {
      const int64_t start = older && d.start > 0 ? d.start + 4 : d.start;
      if (older) {
        Add(table,
            {{"ID", id}, {startField, start}, {"СохрРазмер", d.stored}, {"N файла", d.volume}});
      } else {
        Add(table, {{"ID", id}, {startField, start}, {"СохрРазмер", d.stored}});
      }
      expected[id] = "";
      reports.emplace_back(kTcBinData, id);
      ++id;
    }
    for (const char* to : {"COPY", "KEYED"}) {
      SCOPED_TRACE(to);
      Errors errors;
      int32_t written = -1;
      EXPECT_EQ(Convert(table, to, false, errors, written), 1);
      EXPECT_EQ(written, id - 1);
      EXPECT_EQ(errors.seen, reports);
      EXPECT_EQ(Values(to), expected);
      for (int32_t i = 2; i < id; ++i) EXPECT_EQ(FieldOf(to, i, "СохрРазмер"), 0) << i;
    }
    for (const char* to : {"COPY", "KEYED"}) Empty(to);
  }
}

// Stores cut short by a crash or a copy: the record whose bytes are gone
// fails alone (a one-file store without its whole signature is refused).
TEST_F(ConvBinDataTest, TruncatedStoresFailTheirRecords) {
  const std::string kbd = std::string("MERID+") + "bd" + '\0' + "hello";
  const std::string lock = Def("OLD4")->FileName(true);
  int32_t sizes[256] = {};
  sizes[0] = 18;
  testsupport::WriteFile(lock, OldLockBytes(sizes));
  const std::string volume = OldVolumeHead() + "bd" + '\0' + "hello";
  Add("ONEFILE", {{"ID", 1}, {"НачДанных", 6}, {"СохрРазмер", 8}});
  Add("OLD4", {{"ID", 1}, {"Нач.Данных", 10}, {"СохрРазмер", 8}});
  const struct {
    const char* table;
    size_t cut;
    Reports reports;
  } cases[] = {
      {"ONEFILE", 3, {{kTcBadOneFile, 0}}}, {"ONEFILE", 8, {{kTcBinData, 1}}},
      {"ONEFILE", 11, {{kTcBinData, 1}}},   {"OLD4", 5, {{kTcBinData, 1}}},
      {"OLD4", 12, {{kTcBinData, 1}}},      {"OLD4", 15, {{kTcBinData, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " cut at " + std::to_string(c.cut));
    if (std::string(c.table) == "ONEFILE") {
      testsupport::WriteFile(OneFileName(), kbd.substr(0, c.cut));
    } else {
      testsupport::WriteFile(GetPartName(lock, 0), volume.substr(0, c.cut));
    }
    Errors errors;
    int32_t written = -1;
    EXPECT_EQ(Convert(c.table, "KEYED", false, errors, written), 0);
    EXPECT_EQ(errors.seen, c.reports);
    EXPECT_EQ(Values("KEYED"), (ValueMap{{1, ""}}));
    Empty("KEYED");
  }
}

TEST_F(ConvBinDataTest, MissingOrForeignOneFileStoreIsReported) {
  Add("ONEFILE", {{"ID", 1}, {"НачДанных", 6}, {"СохрРазмер", 8}});
  Add("ONEFILE", {{"ID", 2}});
  using namespace std::string_literals;
  const struct {
    bool exists;
    std::string bytes;
    int32_t code;
  } cases[] = {{false, "", kTcNoOneFile},
               {true, "Merid+bd\0hello"s, kTcBadOneFile},
               {true, "MERI", kTcBadOneFile}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    fs::remove(OneFileName());
    if (c.exists) testsupport::WriteFile(OneFileName(), c.bytes);
    Errors errors;
    int32_t written = -1;
    EXPECT_EQ(Convert("ONEFILE", "KEYED", false, errors, written), 1);
    EXPECT_EQ(errors.seen, (Reports{{c.code, 0}}));
    EXPECT_EQ(Values("KEYED"), (ValueMap{{1, ""}, {2, ""}}));
    Empty("KEYED");
  }
}

TEST_F(ConvBinDataTest, MemoTextIsStoredWithoutTrailingBlanks) {
  const std::string full(40, 'z');
  Add("MEMOS", {{"ID", 1}}, {{"ТЕКСТ", std::string("  abc def   ")}});
  Add("MEMOS", {{"ID", 2}}, {{"ТЕКСТ", std::string("    ")}});
  Add("MEMOS", {{"ID", 3}}, {{"ТЕКСТ", full}});
  {
    tTableConvertor conv(e_.Table("MEMOS"), e_.Table("COPY"), e_.Root(), nullptr, true);
    EXPECT_EQ(conv.BinDataMode(), 2);
  }
  ConvertIntoBoth("MEMOS", {{1, "  abc def"}, {2, ""}, {3, full}}, {}, 3);
  EXPECT_EQ(StoredOf("COPY", 1), std::make_pair(uint8_t{0}, std::string("  abc def")));
}

// Clusters of 10 bytes, added out of order: identifier 10 holds 25 bytes,
// 20 none, 30 one full cluster, 40 lost its cluster 3.
TEST_F(ConvBinDataTest, ClustersOfEachIdentifierBecomeOneValue) {
  const std::string v10 = Value(10, 25);
  const std::string v30 = Value(30, 10);
  const auto cluster = [&](int32_t id, int32_t n, const std::string& data) {
    Add("CLUST", {{"ИД", id}, {"N кластера", n}, {"РазмДанных", static_cast<int64_t>(data.size())}},
        {{"ДАННЫЕ", data}});
  };
  cluster(30, 1, v30);
  cluster(10, 2, v10.substr(10, 10));
  cluster(40, 1, Value(40, 10));
  cluster(10, 1, v10.substr(0, 10));
  cluster(40, 2, Value(41, 10));
  cluster(10, 3, v10.substr(20));
  cluster(40, 4, Value(42, 3));
  for (const auto& [rid, id] :
       std::vector<std::pair<int32_t, int32_t>>{{40, 4}, {30, 1}, {10, 2}, {20, 3}}) {
    Add("OWNER", {{"ИД", rid}, {"ID", id}});
  }
  {
    tTableConvertor conv(e_.Table("OWNER"), e_.Table("COPY"), e_.Root(), nullptr, true);
    EXPECT_EQ(conv.BinDataMode(), 1);
  }
  // The owner's records are taken in identifier order: 40 is the fourth.
  ConvertIntoBoth("OWNER", {{1, v30}, {2, v10}, {3, ""}, {4, ""}}, {{kTcBinData, 4}}, 3);
  EXPECT_EQ(FieldOf("KEYED", 2, "Размер"), 25);
  EXPECT_EQ(StoredOf("COPY", 2), std::make_pair(uint8_t{0}, v10));
  EXPECT_EQ(StoredOf("KEYED", 2).first, kResourceEnciphered);
}

// A source whose lock file is gone loses its values: said once, and the
// destination's descriptor fields do not keep the source's.
TEST_F(ConvBinDataTest, MissingSourceLockFileIsReportedAndNothingPointsIntoIt) {
  AddScan(1, Value(1, 300));
  AddScan(2, "");
  fs::remove(Def("SCANS")->FileName(true));
  Errors errors;
  int32_t written = -1;
  EXPECT_EQ(Convert("SCANS", "KEYED", false, errors, written), 2);
  EXPECT_EQ(errors.seen, (Reports{{kTcNoSourceLock, 0}}));
  EXPECT_EQ(Values("KEYED"), (ValueMap{{1, ""}, {2, ""}}));
  for (const char* f : {"Нач.Данных", "СохрРазмер", "CRCресурса", "Размер"})
    EXPECT_EQ(FieldOf("KEYED", 1, f), 0) << f;
}

}  // namespace
