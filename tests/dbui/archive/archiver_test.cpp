/*
 * Writes archives to a temporary folder through tArchiver and reads them back through tExtractor,
 * comparing data, listings, file bytes and error texts. The Archive and Reader structs pair the
 * object under test with an ArchiveFiles that answers its volume events, so the tests work on real
 * files. The helpers keep the order the writer needs: create a stream, write, finish it, release
 * it, and call Finish on the archive last. Later tests use volumes of 65536 bytes, swap volume
 * files or damage bytes to see which check reports it.
 */
#include "dbui/archive/archiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/checksum/crc_step.h"
#include "dbui/archive/archive_errors.h"
#include "platform/classes/lists.h"
#include "platform/rtl/coding.h"
#include "tests/dbui/archive/archive_files.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

using testsupport::Hex;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The compression stream has to be finished after the last write and while it is still alive, so
// callers release it only after this returns.
void Put(TStream* s, const std::string& bytes) {
  s->WriteBuffer(bytes.data(), int32_t(bytes.size()));
  FinishWrappedCompressionStreamIfFound(s);
}

// The stream is released on return. This matters because the archiver refuses to create another
// resource while an earlier one is still held.
void AddResource(tArchiver& a, const std::string& name, const std::string& bytes) {
  Owned<TSCompressionStream> s(a.CreateResource(name));
  Put(s.get(), bytes);
}

// Member streams die at the end of their loop pass, before the next member is created, and the
// group is finished only after the last one. An empty member list is allowed and gives a group
// that has an entry in the content but no data.
void AddGroup(tArchiver& a, const std::string& name,
              const std::vector<std::pair<std::string, std::string>>& members) {
  Owned<tGroupArchiver> g(a.CreateGroup(name));
  for (const auto& [n, bytes] : members) {
    Owned<TSCompressionStream> m(g->CreateResource(n));
    Put(m.get(), bytes);
  }
  g->Finish();
}

// Reads until Read returns zero or less, so short reads are fine. The 70000-byte request is larger
// than the 65536-byte volumes used further down, so a single Read may ask for data on both sides
// of a volume boundary.
std::string ReadAll(TStream* s) {
  std::string out, piece(70000, '\0');
  for (int32_t n; (n = s->Read(piece.data(), int32_t(piece.size()))) > 0;)
    out.append(piece.data(), size_t(n));
  return out;
}

std::string ReadResource(tExtractor& x, const std::string& name) {
  Owned<tDecompressionStream> s(x.OpenResource(name));
  return ReadAll(s.get());
}

// OpenResource hands over a new stream with each true result, and the caller must free it. Owned
// does so before the next member is opened. False marks the end of the group, which for an empty
// group comes at once.
std::vector<std::string> ReadGroup(tExtractor& x, const std::string& name) {
  Owned<tGroupExtractor> g(x.OpenGroup(name));
  std::vector<std::string> out;
  TStream* s = nullptr;
  while (g->OpenResource(s)) {
    Owned<TStream> owned(s);
    out.push_back(ReadAll(s));
  }
  return out;
}

// The file handlers keep pointers to both members, so the pair has to live and stay in place
// together for as long as the archiver raises events.
struct Archive {
  explicit Archive(const std::string& base, const std::string& password = "") : a(base, password) {
    files.Attach(&a);
  }
  tArchiver a;
  archivetest::ArchiveFiles files;
};

struct Reader {
  explicit Reader(const std::string& base, bool multi, const std::string& password = "")
      : x(base, password) {
    // The file handlers look at this flag to choose a name: base_000.mdba for the content of a
    // multi-volume archive, base.mdba otherwise. It therefore has to be set before the first read.
    x.SetMultiVolumed(multi);
    files.Attach(&x);
  }
  tExtractor x;
  archivetest::ArchiveFiles files;
};

std::string Text(TStringList& l) { return l.Text(); }

// Several tests share this archive, and two of them spell out its bytes or its listing, so a
// change here must be carried over to both. The data come to 5 + 3 + 5 = 13 bytes.
void WriteSmall(const std::string& base) {
  Archive w(base);
  AddResource(w.a, "A", "hello");
  AddResource(w.a, "B", "xyz");
  AddGroup(w.a, "G", {{"M1", "12"}, {"M2", "345"}});
  AddGroup(w.a, "E", {});
  w.a.Finish();
}

// A single-volume archive, stored and without password, byte for byte.
TEST(Archiver, SmallSingleVolumeIsByteExact) {
  TempDir dir;
  WriteSmall(dir / "small.db");
  std::string bytes = ReadFile(dir / "small.db.mdba");
  // Volume head 40, data 13, content head 32 and content list 182 (0xB6) add up to 267.
  ASSERT_EQ(bytes.size(), 267u);
  bytes.replace(8, 16, std::string(16, '\0'));  // the GUID is new for every archive
  // The head's check sum: CRC-32 of everything after the head.
  EXPECT_EQ(DecodeFixed32(bytes.data() + 36),
            ~UpDateCRC(0xFFFFFFFFu, bytes.data() + 40, bytes.size() - 40));
  // The check sum depends on the data and is verified above, so it can only be blanked after that.
  // Blanking the GUID earlier did no harm, as bytes 8 to 23 lie in the head, outside the summed
  // range.
  bytes.replace(36, 4, std::string(4, '\0'));
  // The content offset 0x35 is 40 + 13. Items start at 0x28, 0x2D and 0x30, and the empty group E
  // gets 0x35, the position where its data would have begun.
  std::string expected =
      Hex("35 00 00 00 00 00 00 00  00000000000000000000000000000000  0000000000000000  00000000  "
          "00000000"
          "68 65 6C 6C 6F  78 79 7A  31 32 33 34 35"
          "B6 00 00 00 00 00 00 00  B6 00 00 00 00 00 00 00  0000000000000000  00 00  000000000000"
          "04 00 00 00"
          "01 01000000 41 0500000000000000 0500000000000000 00 2800000000000000"
          "01 01000000 42 0300000000000000 0300000000000000 00 2D00000000000000"
          "02 01000000 47 0500000000000000 0500000000000000 00 3000000000000000 02000000"
          "   02000000 4D31 0200000000000000 0200000000000000 00"
          "   02000000 4D32 0300000000000000 0300000000000000 00"
          "02 01000000 45 0000000000000000 0000000000000000 00 3500000000000000 00000000");
  EXPECT_EQ(bytes, expected);

  Reader r(dir / "small.db", false);
  EXPECT_EQ(ReadResource(r.x, "a"), "hello");
  EXPECT_EQ(ReadResource(r.x, "B"), "xyz");
  EXPECT_EQ(ReadGroup(r.x, "G"), (std::vector<std::string>{"12", "345"}));
  EXPECT_TRUE(ReadGroup(r.x, "E").empty());
  EXPECT_EQ(ErrorText<EExtractor_ResourceNotFound>([&] { r.x.FindResource("Z"); }),
            "Не найден ресурс или группа с идентификатором Z");
  // A exists but is a plain resource, and asking for it as a group gives the same error as a
  // missing name.
  EXPECT_THROW(r.x.OpenGroup("A"), EExtractor_ResourceNotFound);
}

// Skipping members that were not read, and the member last opened.
TEST(Archiver, GroupMembersAreHandedOutInOrder) {
  TempDir dir;
  std::string big(100000, 'q');
  {
    Archive w(dir / "g");
    w.a.SetCompressionMethod(2);
    AddGroup(w.a, "G", {{"M1", big}, {"M2", "tail"}});
    w.a.Finish();
  }
  Reader r(dir / "g", false);
  Owned<tGroupExtractor> g(r.x.OpenGroup("g"));
  EXPECT_EQ(ErrorText<EGroupExtractor_NoOpenedResource>([&] { g->get_CurrentItem(); }),
            "Нет открытых ресурсов");
  TStream* s = nullptr;
  ASSERT_TRUE(g->OpenResource(s));
  // Dropping M1 unread leaves its packed data behind. The next OpenResource has to skip them, or
  // M2 would start in the middle of M1 and not yield "tail".
  Owned<TStream>(s).reset();  // M1 left unread
  ASSERT_TRUE(g->OpenResource(s));
  Owned<TStream> m2(s);
  EXPECT_EQ(g->get_CurrentItem()->Name, "M2");
  EXPECT_EQ(ReadAll(m2.get()), "tail");
  EXPECT_FALSE(g->OpenResource(s));
}

TEST(Archiver, ListingPlainAndVerbose) {
  TempDir dir;
  WriteSmall(dir / "l");
  Reader r(dir / "l", false);
  TStringList plain;
  r.x.ListContent(false, &plain);
  // The root appears as an empty pair of brackets, and members follow their group without its
  // name.
  EXPECT_EQ(Text(plain), "[]\r\nA\r\nB\r\n[G]\r\nM1\r\nM2\r\n[E]\r\n");
  TStringList verbose;
  r.x.ListContent(true, &verbose);
  // Members show only their original size and carry the group's name as a prefix. The empty group
  // has blank columns, so no ratio is worked out from a zero size.
  EXPECT_EQ(Text(verbose),
            "Атрибуты         Размер Сжатый размер Степень сжатия Имя\r\n"
            "                      5             5        100.00% A\r\n"
            "                      3             3        100.00% B\r\n"
            "                      5             5        100.00% [G]\r\n"
            "                      2                              [G].M1\r\n"
            "                      3                              [G].M2\r\n"
            "                                                     [E]\r\n");
}

// Every level round-trips, and the packed bytes are a raw LZMA1 stream that
// the xz program decodes with the level's settings.
TEST(Archiver, EveryLevelRoundTripsAndDecodesWithXz) {
  TempDir dir;
  std::string data;
  // The text repeats after 97 records, so it packs well, and the check on the Compressed flag
  // below can hold at all levels.
  for (int i = 0; i < 20000; ++i) data += "Гость " + std::to_string(i % 97) + ";";
  const char* dicts[] = {"64KiB", "1MiB", "16MiB", "32MiB", "64MiB"};
  for (int level = 1; level <= 5; ++level) {
    std::string base = dir / ("lvl" + std::to_string(level));
    {
      Archive w(base);
      w.a.SetCompressionMethod(level);
      AddResource(w.a, "R", data);
      w.a.Finish();
    }
    Reader r(base, false);
    EXPECT_EQ(ReadResource(r.x, "R"), data) << level;
    auto* item = As<tArchiveResourceDescription>(r.x.FindResource("R"));
    ASSERT_TRUE(item && item->Compressed);
    std::string file = ReadFile(base + ".mdba");
    // Five bytes stand in front of the raw LZMA stream and are not part of it. The item's offset
    // can index the file directly because there is only one volume.
    std::string raw = file.substr(item->Offset + 5, item->PackedSize - 5);
    // The LZMA properties byte is (pb * 5 + lp) * 9 + lc, here (2 * 5 + 0) * 9 + 3 = 93 = 0x5D.
    EXPECT_EQ(uint8_t(file[item->Offset]), 0x5D);  // lc 3, lp 0, pb 2
    WriteFile(dir / "raw", raw);
    // A raw stream does not describe itself, so xz must be told the filter settings; level 3, for
    // instance, takes dict=16MiB. The xz program has to be on the search path, otherwise the
    // command fails and the test with it.
    std::string cmd = "xz -dc --format=raw --lzma1=dict=" + std::string(dicts[level - 1]) +
                      ",lc=3,lp=0,pb=2 < '" + dir.path() + "/raw' > '" + dir.path() + "/out'";
    ASSERT_EQ(system(cmd.c_str()), 0) << level;
    EXPECT_EQ(ReadFile(dir / "out"), data) << level;
  }
}

TEST(Archiver, Passwords) {
  TempDir dir;
  {
    Archive w(dir / "p", "секрет");
    w.a.SetCompressionMethod(1);
    w.a.SetEncryptContent(true);
    AddResource(w.a, "R", "plain text of a guest card");
    w.a.Finish();
  }
  EXPECT_EQ(ReadFile(dir / "p.mdba").find("guest"), std::string::npos);
  {
    Reader r(dir / "p", false, "секрет");
    EXPECT_EQ(ReadResource(r.x, "R"), "plain text of a guest card");
  }
  {
    Reader r(dir / "p", false, "другой");
    // With an encrypted content list a wrong password is noticed as soon as the list is read,
    // before any resource is opened.
    EXPECT_EQ(ErrorText([&] { r.x.get_ArchiveContent(); }),
              "Указан неправильный пароль или архив повреждён");
  }
  {
    Reader r(dir / "p", false);
    EXPECT_EQ(ErrorText<EArchiver_CantDecryptContent>([&] { r.x.get_ArchiveContent(); }),
              "Не задан пароль для распаковки зашифрованного архива");
  }
  WriteSmall(dir / "s");
  Reader r(dir / "s", false, "лишний");
  EXPECT_EQ(ErrorText<EArchiver_CantDecryptContent>([&] { r.x.get_ArchiveContent(); }),
            "Пароль для распаковки незашифрованного архива не требуется");
  Archive w(dir / "e");
  w.a.SetEncryptContent(true);
  AddResource(w.a, "R", "x");
  // Encrypting the content without a password is accepted by the setter and while resources are
  // added. Only Finish refuses it.
  EXPECT_EQ(ErrorText<EArchiver_CantEncryptContent>([&] { w.a.Finish(); }),
            "Невозможно шифровать оглавление не зашифрованного архива");
}

// The archiver's rules, one line each.
TEST(Archiver, WriterRules) {
  TempDir dir;
  Archive w(dir / "r");
  // This stream is kept alive on purpose, since the next creation must fail while it exists. The
  // name becomes taken for good once it is finished and released, and the comparison ignores
  // letter case.
  Owned<TSCompressionStream> first(w.a.CreateResource("Первый"));
  EXPECT_EQ(ErrorText<EArchiver_CantConcurentStore>([&] { w.a.CreateResource("Второй"); }),
            "Невозможно создание ресурса, т.к. ранее созданный не освобожден.");
  FinishWrappedCompressionStreamIfFound(first.get());
  first.reset();
  EXPECT_EQ(ErrorText<EArchiver_ResourceAlreadyExists>([&] { w.a.CreateResource("пЕРВЫЙ"); }),
            "Ресурс с именем пЕРВЫЙ уже существует");
  EXPECT_EQ(ErrorText<EArchiver_InvalidResourceName>([&] { w.a.CreateGroup(""); }),
            "Невозможно создание ресурса без имени.");
  EXPECT_EQ(ErrorText<ECompressionStream_InvalidCompressionLevel>(
                [&] { w.a.CreateResource("X", 6, ""); }),
            "Указано недопустимое значение уровня сжатия (6).");

  // No file handlers are attached, as setting the size raises no need for a volume. The minimum is
  // inclusive: 65535 is refused and 65536 accepted. Once set, the size is fixed, so 70000 fails
  // although it is large enough.
  tArchiver sizes(dir / "v", "");
  EXPECT_EQ(ErrorText<EArchiver_InvalidVolumeSize>([&] { sizes.SetVolumeSize(65535); }),
            "Размер тома 65535 должен быть больше минимального размера тома 65536");
  sizes.SetVolumeSize(65536);
  EXPECT_EQ(ErrorText<EArchiver_InvalidVolumeSize>([&] { sizes.SetVolumeSize(70000); }),
            "Невозможно задать размер тома 70000, т.к. он уже равен 65536");

  // The counter is static so that the lambda can use it without a capture.
  static int calls = 0;
  Archive empty(dir / "empty");
  empty.a.SetAfterFinish([](uint64_t, uint64_t) { ++calls; });
  empty.a.Finish();
  // Finishing an archive to which nothing was added neither runs the callback nor leaves an
  // archive file.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(dir.path()) / "") ||
              !std::filesystem::exists(dir / "empty.mdba"));
}

TEST(Archiver, TotalsAndAppending) {
  TempDir dir;
  static uint64_t processed = 0, compressed = 0;
  {
    Archive w(dir / "t");
    w.a.SetAfterFinish([](uint64_t p, uint64_t c) { processed = p, compressed = c; });
    AddResource(w.a, "A", "hello");
    AddGroup(w.a, "G", {{"M", "12"}});
    w.a.Finish();
    EXPECT_EQ(w.a.ResultFileName(), dir / "t.mdba");
  }
  // Original bytes are counted over resources and group members: 5 + 2 = 7. The compressed total
  // is the size of the whole file, heads and content list included.
  EXPECT_EQ(processed, 7u);
  EXPECT_EQ(compressed, ReadFile(dir / "t.mdba").size());

  {
    Archive w(dir / "t");
    // Reading the existing content first turns the new archiver into one that appends. The .cnt
    // file exists from here until Finish, which removes it.
    w.a.ReadContent();
    EXPECT_TRUE(std::filesystem::exists(dir / "t.cnt"));
    AddResource(w.a, "B", "world");
    w.a.Finish();
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "t.cnt"));
  {
    Reader r(dir / "t", false);
    // The appended volume's check sum covers the data it kept and the new.
    EXPECT_NO_THROW(r.x.VerifyVolumes());
    EXPECT_EQ(ReadResource(r.x, "A"), "hello");
    EXPECT_EQ(ReadResource(r.x, "B"), "world");
    EXPECT_EQ(ReadGroup(r.x, "G"), std::vector<std::string>{"12"});
  }

  // Data that stay in an appended volume are taken from the file into its
  // new check sum, so they are checked against the old one first.
  std::string bytes = ReadFile(dir / "t.mdba");
  // Byte 41 is the second byte of "hello", right after the 40-byte head, so 'e' turns into 'E'.
  // The content list stays intact, which is why ReadContent still succeeds and the error appears
  // only when data are added.
  bytes[41] ^= 0x20;
  testsupport::WriteFile(dir / "t.mdba", bytes);
  Archive w(dir / "t");
  w.a.ReadContent();
  EXPECT_THROW(AddResource(w.a, "C", "again"), EExtractor_WrongVolume);
}

// Multi-volume archives of L = 65536.
constexpr int64_t L = 65536;

using archivetest::Pattern;

TEST(Archiver, DataEndingOnAVolumeBoundaryOpensTheNextVolume) {
  TempDir dir;
  // Together with the 40-byte head these data fill volume 1 to exactly 65536 bytes. The content
  // list then has to go to volume 2, which is named _000 as the content volume.
  std::string data = Pattern(size_t(L - 40), 1);
  {
    Archive w(dir / "m");
    w.a.SetVolumeSize(L);
    AddResource(w.a, "R", data);
    w.a.Finish();
    EXPECT_EQ(w.files.closedNames.size(), 2u);
  }
  EXPECT_EQ(std::filesystem::file_size(dir / "m_001.mdba"), uint64_t(L));
  EXPECT_TRUE(std::filesystem::exists(dir / "m_000.mdba"));
  EXPECT_TRUE(DetectArchiveFile(dir / "m_001.mdba").MultiVolumed);
  Reader r(dir / "m", true);
  EXPECT_EQ(ReadResource(r.x, "R"), data);
}

// A content larger than L - 72 stays where its head fits and runs on into
// one more volume, which takes the content volume's number as its name;
// reading volume 3 of an archive whose content is in volume 2 opens _002.
TEST(Archiver, ContentRunsOverIntoTheNextVolume) {
  TempDir dir;
  // Volume 1 takes 65496 of these bytes and volume 2 the other 140, so the content head starts at
  // offset 180 of volume 2. The random pattern keeps the sizes predictable.
  std::string data = Pattern(size_t(L + 100), 2);
  {
    Archive w(dir / "c");
    w.a.SetVolumeSize(L);
    AddResource(w.a, "R", data);
    // Many names make a content of about 70 KB.
    for (int i = 0; i < 3000; ++i) AddResource(w.a, "ИМЯ_РЕСУРСА_" + std::to_string(i), "");
    w.a.Finish();
  }
  EXPECT_EQ(std::filesystem::file_size(dir / "c_001.mdba"), uint64_t(L));
  // Volume 2 is named _000 because the content starts there, and it is full because the content
  // runs on. Volume 3 is then the file _002.
  EXPECT_EQ(std::filesystem::file_size(dir / "c_000.mdba"), uint64_t(L));
  EXPECT_TRUE(std::filesystem::exists(dir / "c_002.mdba"));
  Reader r(dir / "c", true);
  EXPECT_EQ(r.x.get_ArchiveContent()->Items().size(), 3001u);
  EXPECT_EQ(ReadResource(r.x, "R"), data);
  EXPECT_NE(std::find(r.files.opened.begin(), r.files.opened.end(), "c_002.mdba"),
            r.files.opened.end());

  // A volume of another archive, and a volume with another number.
  std::string other = dir / "o";
  {
    Archive w(other);
    w.a.SetVolumeSize(L);
    AddResource(w.a, "R", data);
    w.a.Finish();
  }
  // The foreign file has the same size and volume number, so only its GUID tells it apart. The
  // list in c_000 is untouched and still leads the reader to volume 1.
  std::filesystem::copy_file(other + "_001.mdba", dir / "c_001.mdba",
                             std::filesystem::copy_options::overwrite_existing);
  Reader wrongGuid(dir / "c", true);
  EXPECT_EQ(ErrorText<EExtractor_WrongVolumeGUID>([&] { ReadResource(wrongGuid.x, "R"); }),
            "Задан неверный том.");
}

TEST(Archiver, VolumeWithAnotherNumber) {
  TempDir dir;
  // The data fill volumes 1 and 2 with 65496 bytes each and leave 80 for volume 3, which also
  // takes the content. Volume 2 therefore keeps its own number in its name.
  std::string data = Pattern(size_t(2 * L), 3);
  {
    Archive w(dir / "n");
    w.a.SetVolumeSize(L);
    AddResource(w.a, "R", data);
    w.a.Finish();
  }
  // The copy belongs to the same archive, so the GUID matches and the number in the head is what
  // gives it away.
  std::filesystem::copy_file(dir / "n_002.mdba", dir / "n_001.mdba",
                             std::filesystem::copy_options::overwrite_existing);
  Reader r(dir / "n", true);
  EXPECT_EQ(ErrorText<EExtractor_WrongVolumeNumber>([&] { ReadResource(r.x, "R"); }),
            "Задан том с номером 2. Необходм том с номером 1");
}

TEST(Archiver, SplittingStreamRefusesForwardRelativeSeeks) {
  tSplittingStream s(L);
  EXPECT_EQ(ErrorText<EStreamError>([&] { s.Seek(1, soCurrent); }),
            "Невозможно позиционироваться назад вне пределов тома");
  EXPECT_EQ(ErrorText<EStreamError>([&] { s.Seek(0, soEnd); }),
            "Невозможно позиционироваться с конца");
  // A relative seek by zero is still allowed, as the usual way to ask for the position.
  EXPECT_EQ(s.Seek(0, soCurrent), 0);
}

// Random damage to heads and content: the format's errors, never a crash.
TEST(Archiver, MutatedArchivesGiveFormatErrors) {
  TempDir dir;
  LogCapture log;  // every refused content is logged
  for (int method : {0, 1}) {
    std::string base = dir / ("f" + std::to_string(method));
    {
      Archive w(base, method ? "пароль" : "");
      w.a.SetCompressionMethod(method);
      w.a.SetEncryptContent(method != 0);
      AddResource(w.a, "A", Pattern(300, 4));
      AddGroup(w.a, "G", {{"M1", "12"}, {"M2", "345"}});
      w.a.Finish();
    }
    std::string good = ReadFile(base + ".mdba");
    // Fixed seeds make a failing round repeatable.
    std::mt19937 rnd(77 + method);
    for (int round = 0; round < 500; ++round) {
      std::string bad = good;
      int edits = 1 + int(rnd() % 4);
      for (int e = 0; e < edits; ++e) {
        // Half the edits hit the heads and the content, the rest anywhere.
        size_t at = rnd() % 2 ? rnd() % 40
                              : (rnd() % 2 ? bad.size() - 1 - rnd() % 120 : rnd() % bad.size());
        bad[at] = char(rnd());
      }
      // One round in eight also cuts the file, to a length anywhere from zero up to one byte less
      // than before.
      if (rnd() % 8 == 0) bad.resize(rnd() % bad.size());
      WriteFile(base + ".mdba", bad);
      Reader r(base, false, method ? "пароль" : "");
      // The result is not compared, since an edit may miss whatever is read. Either a normal read
      // or an Exception passes; an exception of another family would escape and fail the test.
      try {
        ReadResource(r.x, "A");
        ReadGroup(r.x, "G");
      } catch (const Exception&) {
      }
    }
  }
}

}  // namespace
