/*
 * Checks reading and writing of .KST description files down to single bytes. Small builders put
 * records together by hand, so the expected layout does not depend on the writer; a rich
 * description is written, read and written again, and the two byte strings are compared. Broken
 * input mostly goes through ErrorOf, which turns the outcome into a text. Other tests work on real
 * files in a temporary folder, where the file's name and folder, locks and failed writes matter.
 * Switches and bus handlers set by a test are taken back in it, since they affect the reads that
 * follow.
 */
#include "descriptions/schema/kst_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace std::string_literals;

#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "descriptions/schema/key_scrambler.h"
#include "descriptions/schema/table_names.h"
#include "lib/objects/object_stream.h"
#include "platform/os/fault_fs.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using ksttest::BuildDemoSchema;
using ksttest::Read;
using ksttest::StreamOf;
using ksttest::Written;
using testsupport::Hex;

// Builders of hand-made fixtures, straight from the layout.
std::string Fixed(int width, const std::string& oemText) {
  // A string in a field of fixed width: length byte, text, then zeros. Fixed(9, "HOTEL") is 05,
  // the five letters and three zeros. The width includes the length byte, so a text can have at
  // most width - 1 characters.
  std::string s(static_cast<size_t>(width), '\0');
  s[0] = static_cast<char>(oemText.size());
  s.replace(1, oemText.size(), oemText);
  return s;
}
std::string Short(const std::string& text) { return std::string(1, char(text.size())) + text; }
// Low byte first: 1002 is 0x03EA and becomes EA 03.
std::string U16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string U32(uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                     char((v >> 24) & 0xFF)};
}
std::string Coll(int count, int limit, int delta) { return U16(count) + U16(limit) + U16(delta); }

// A length byte of 5, two fixed bytes and the version 2.2 as text; SignatureChecks swaps those
// last three characters.
const std::string kSignature = Hex("05 4E F8 32 2E 32");

// Gives the message of the exception, or the word read when the bytes were accepted, so a test can
// compare both outcomes in one expression.
std::string ErrorOf(const std::string& bytes) {
  try {
    Read(bytes);
  } catch (const Exception& e) {
    return e.what();
  }
  return "read";
}

TEST(KstFile, EmptyDescriptionIsFortyFiveBytes) {
  Owned<TSchemaDef> owner(new TSchemaDef);
  TSchemaDef& def = *owner;
  def.PutDataBaseName("TEST");
  std::string bytes = Written(&def);
  // The sizes add up as 6 for the signature, 9 for the name, two empty strings of 1, three empty
  // collections of 7, then 2 + 1 + 4 for the database word, flags and format level: 45.
  EXPECT_EQ(bytes, Hex("05 4E F8 32 2E 32 | 04 54 45 53 54 00 00 00 00 | 00 | 00 |"
                       "00 00 10 00 10 00 00 | 00 00 40 00 20 00 00 | 00 00 10 00 10 00 00 |"
                       "00 00 | 02 | 03 00 00 00"));
  EXPECT_EQ(def.FormatLevel(), 3);
  EXPECT_EQ(def.StoredFlags(), kKstHasFormatLevel);
}

// One field, one table, a key and one project, every byte from the layout.
TEST(KstFile, SmallDescriptionByteForByte) {
  Owned<TSchemaDef> owner(new TSchemaDef);
  TSchemaDef& def = *owner;
  def.PutDataBaseName("HOTEL");
  def.PutDataBaseTitle("Отель");
  def.PutDBCryptoKey("AB");
  tpSchemaField* code = nullptr;
  CreateSchemaField(code, &def, "КОД", "Код", indLongInt, 11, kVisRight | kVisSummable, "");
  TSubSchema* t = nullptr;
  CreateSubSchema(t, &def, "ROOMS", "Номера", "");
  t->PutModeOpen(3);
  t->PutSubFlag(7);
  tpSubSchemaField* f = nullptr;
  CreateSubSchemaField(f, t, code, kSfPrimaryKey, "НОМЕР", "");
  auto& projects = def.EnsureProjects();
  projects.emplace_back(new TProject("P1"));
  // A project points at tables of its description. The file keeps the table's name, ROOMS, and the
  // reader has to turn it back into a pointer to the table it has just read, which the last check
  // below tests.
  projects.back()->Tables = {t};

  // CodeKey changes the key in place. The file holds the changed form, and the getter gives AB
  // again after reading.
  std::string key = "AB";
  CodeKey(key);
  // The texts are OEM bytes, as the file keeps them: Отель is 8E E2 A5 AB EC there. The flag byte
  // 03 announces both the key and the format level; without a key it is 02, as in the empty
  // description.
  std::string expected =
      kSignature + Fixed(9, "HOTEL") + Short("\x8E\xE2\xA5\xAB\xEC") + Short("") +
      // alias НОМЕР of field 0
      Coll(1, 16, 16) + Fixed(11, "\x8D\x8E\x8C\x85\x90") + U16(0) + "\0"s +
      // field КОД: LongInt, right + summable, used once by table 0
      Coll(1, 64, 32) + U16(1002) + Fixed(11, "\x8A\x8E\x84") + Short("\x8A\xAE\xA4") + "\x0D"s +
      "\x24"s + U16(11) + Short("") + Short(std::string(1, '\0')) + "\0"s +
      // table ROOMS
      Coll(1, 16, 16) + U16(1005) + Fixed(9, "ROOMS") + Short("") +
      Short("\x8D\xAE\xAC\xA5\xE0\xA0") + "\0"s + U32(0) + "\0"s + "\x07"s + U16(3) +
      Coll(1, 4, 4) + U16(1007) + U32(0xE000) + "\0"s + U32(1) + Fixed(11, "\x8D\x8E\x8C\x85\x90") +
      Short("") + U16(0) + "\0"s + "\0"s + "\0"s +
      // database word, flags, key, level
      U16(0) + "\x03"s + Fixed(9, key) + U32(3) +
      // projects
      "mr_projects 1.7" + Coll(1, 1, 1) + Short("P1") + "\0"s + Coll(1, 5, 5) + Short("ROOMS") +
      "\0"s;
  ASSERT_EQ(Written(&def), expected);

  Owned<TSchemaDef> back = Read(expected);
  EXPECT_EQ(back->GetDataBaseName(), "HOTEL");
  EXPECT_EQ(back->GetDataBaseTitle(), "Отель");
  EXPECT_EQ(back->GetDBCryptoKey(), "AB");
  ASSERT_EQ(back->GetSubSchemasNumber(), 1);
  TSubSchema* rt = back->get_SubSchema(0);
  EXPECT_EQ(rt->GetSubSchemaTitle(), "Номера");
  ASSERT_EQ(rt->GetFieldsNumber(), 1);
  EXPECT_EQ(rt->get_SubSchemaField(0)->GetAliasName(), "НОМЕР");
  EXPECT_EQ(rt->get_SubSchemaField(0)->get_SchemaField(), back->FindFieldAddr("КОД"));
  ASSERT_NE(back->Projects(), nullptr);
  EXPECT_EQ((*back->Projects())[0]->Tables, std::vector<TSubSchema*>{rt});
}

TEST(KstFile, RichDescriptionRoundTripsByteForByte) {
  Owned<TSchemaDef> demo = BuildDemoSchema();
  std::string first = Written(demo.get());
  Owned<TSchemaDef> back = Read(first);
  EXPECT_EQ(Written(back.get()), first);

  EXPECT_EQ(back->GetDBCryptoKey(), "Kalo26");
  EXPECT_EQ(back->DataBaseWord(), 0x0102);
  EXPECT_EQ(back->GetFieldsNumber(), demo->GetFieldsNumber());
  TSubSchema* visits = back->FindSubSchemaAddr("VISITS");
  ASSERT_NE(visits, nullptr);
  EXPECT_EQ(visits->GetSubSchCryptoKey(), "Visit7");
  EXPECT_EQ(visits->GetSubSchemaPath(), "VISITS");
  EXPECT_EQ(back->FindSubSchemaAddr("GUESTS")->GetSubSchCryptoKey(), "Kalo26");
  EXPECT_EQ(back->FindSubSchemaAddr("DOCKINDS")->GetSubSchemaAccessLevel(), 5);
  EXPECT_EQ(back->FindFieldAddr("ВИДДОК")->GetFieldTitle(), "&Вид документа");
  EXPECT_EQ(back->FindSubSchemaAddr("GUESTS")->get_SubSchemaField(3)->GetAliasTitle(),
            "Документ &гостя");
  // The cast gives null if the field came back as a plain tpSchemaField, so it checks that the
  // reader made the right class before its own values are read.
  auto* kind = dynamic_cast<TpSchemaSpecField*>(back->FindFieldAddr("ВИДДОК"));
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->GetFieldSize(), 3);
  EXPECT_EQ(kind->GetCharacteristic(), 2);
  auto* price = dynamic_cast<TpSchemaRealField*>(back->FindFieldAddr("ЦЕНА"));
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->GetFieldDecimals(), 2);
  EXPECT_EQ(price->GetFieldVisual(), kVisRight | kVisThousandSep);
  auto* nights = dynamic_cast<TpSchemaDiapField*>(back->FindFieldAddr("НОЧЕЙ"));
  ASSERT_NE(nights, nullptr);
  EXPECT_EQ(nights->GetFieldHigh(), "365");
  EXPECT_EQ(back->FindFieldAddr("ФАМИЛИЯ")->GetCharLength(), 40);
  ASSERT_NE(back->Projects(), nullptr);
  ASSERT_EQ(back->Projects()->size(), 2u);
  TProject* hotel = (*back->Projects())[0].get();
  EXPECT_EQ(hotel->Name(), "HOTEL");
  EXPECT_EQ(hotel->Tables.size(), 3u);
  ASSERT_EQ(hotel->TableProps.size(), 2u);
  EXPECT_EQ(hotel->TableProps[1].Table, visits);
  EXPECT_EQ(hotel->TableProps[1].AccessLevel, 2);
  EXPECT_EQ(back->FindSubSchemaAddr("GUESTS")->GetPrimaryKey()->GetName(), "ИД");
}

// The file keeps "~" for the accelerator mark: the first becomes "&", any
// further one is dropped.
TEST(KstFile, TildesInStoredTitlesBecomeAcceleratorMarks) {
  Owned<TSchemaDef> owner(new TSchemaDef);
  tpSchemaField* f = nullptr;
  CreateSchemaField(f, owner.get(), "F", "~Ц~ена", indByte, 3, 0, "");
  TSubSchema* t = nullptr;
  CreateSubSchema(t, owner.get(), "T", "~Т~аблица", "");
  tpSubSchemaField* sf = nullptr;
  CreateSubSchemaField(sf, t, f, 0, "", "~П~оле");
  Owned<TSchemaDef> back = Read(Written(owner.get()));
  EXPECT_EQ(back->FindFieldAddr("F")->GetFieldTitle(), "&Цена");
  EXPECT_EQ(back->FindSubSchemaAddr("T")->GetSubSchemaTitle(), "&Таблица");
  EXPECT_EQ(back->FindSubSchemaAddr("T")->get_SubSchemaField(0)->GetAliasTitle(), "&Поле");
}

TEST(KstFile, DescriptionWithoutProjectsHasNoSection) {
  Owned<TSchemaDef> owner(new TSchemaDef);
  TSchemaDef& def = *owner;
  Owned<TSchemaDef> back = Read(Written(&def));
  EXPECT_EQ(back->Projects(), nullptr);
  def.EnsureProjects();
  std::string bytes = Written(&def);
  // The section of an empty list is 22 bytes: 15 for the heading, 6 for the collection and a
  // closing zero. That keeps an empty project list apart from none, which reads back as null.
  EXPECT_EQ(bytes.substr(bytes.size() - 22), "mr_projects 1.7" + Coll(0, 0, 1) + "\0"s);
  back = Read(bytes);
  ASSERT_NE(back->Projects(), nullptr);
  EXPECT_TRUE(back->Projects()->empty());
}

TEST(KstFile, SignatureChecks) {
  const std::string kBad =
      "Файл схемы данных имеет ошибочный или устаревший формат.\rЗагрузка описания схемы базы "
      "данных невозможна";
  const std::string kOld =
      "Файл схемы данных имеет устаревший формат.\rЗагрузка описания схемы базы данных "
      "невозможна";
  Owned<TSchemaDef> owner(new TSchemaDef);
  TSchemaDef& def = *owner;
  std::string body = Written(&def).substr(6);
  EXPECT_EQ(ErrorOf(""), kBad);
  EXPECT_EQ(ErrorOf(Hex("05 4E F8 32 2E")), kBad);
  EXPECT_EQ(ErrorOf(Hex("05 4E F8 32 2E 33") + body), kBad);
  for (const char* version : {"1.7", "1.8", "1.9", "2.0", "2.1"}) {
    std::string old = Hex("05 4E F8") + version + body;
    EXPECT_EQ(ErrorOf(old), kOld) << version;
    // A handler that takes the event lets the rest be read.
    auto take = ProcToEventHandler([](void*, TComEvent& e) { e.Handled = true; });
    // The handler goes in after the first check and is removed in the same round, or the next
    // version would be read where the refusal is expected.
    InstallAppEventHandler(kEvOldKstFormat, take);
    EXPECT_EQ(ErrorOf(old), "read") << version;
    RemoveAppEventHandler(kEvOldKstFormat, take);
  }
}

// Every prefix of a rich file and every single-byte change are refused
// cleanly or read; nothing crashes, leaks or reads out of bounds.
TEST(KstFile, TruncatedAndCorruptedFilesAreRefusedCleanly) {
  // Every byte of the core description, which has every kind of record: the
  // guest domain's groups only repeat those kinds and would multiply the
  // run time.
  Owned<TSchemaDef> demo = ksttest::BuildCoreDemoSchema();
  std::string good = Written(demo.get());
  // Up to the format level every byte is required; the sections after it
  // are optional, so a cut there may read (without them) or fail.
  size_t required = good.find("mr_projects");
  ASSERT_NE(required, std::string::npos);
  for (size_t n = 0; n < good.size(); ++n) {
    std::string error = ErrorOf(good.substr(0, n));
    if (n < required) {
      EXPECT_NE(error, "read") << n;
    }
  }
  for (size_t i = 6; i < good.size(); ++i) {
    // These values turn lengths and counts into empty, very large and, as the high byte of a
    // signed 16-bit count, negative ones.
    for (int v : {0x00, 0x7F, 0xFF}) {
      std::string bad = good;
      bad[i] = static_cast<char>(v);
      try {
        Read(bad);
      } catch (const Exception&) {
      }
    }
  }
  // Several bytes at once, from a fixed seed.
  std::mt19937 random(29);
  // mt19937 gives the same numbers for the same seed on every platform, so a failing round can be
  // repeated. A round picks one to four bytes, none of them in the signature.
  for (int round = 0; round < 2000; ++round) {
    std::string bad = good;
    for (int k = 1 + int(random() % 4); k > 0; --k) {
      bad[6 + random() % (bad.size() - 6)] = static_cast<char>(random());
    }
    try {
      Read(bad);
    } catch (const Exception&) {
    }
  }
}

TEST(KstFile, HugeCountsAreRefusedBeforeAllocating) {
  Owned<TSchemaDef> owner(new TSchemaDef);
  TSchemaDef& def = *owner;
  std::string bytes = Written(&def);
  // The field collection's count claims 32767 items in a file of 45 bytes.
  std::string bad = bytes;
  // The offset steps over the signature (6), the name (9), two empty strings (2) and the empty
  // alias collection (7), which leads to byte 24.
  bad.replace(6 + 9 + 2 + 7, 2, U16(0x7FFF));
  EXPECT_NE(ErrorOf(bad), "read");
  bad = bytes;
  // Seven bytes earlier lies the count of the alias collection; 0x8000 as a signed 16-bit number
  // is -32768.
  bad.replace(6 + 9 + 2, 2, U16(0x8000));  // a negative count
  EXPECT_NE(ErrorOf(bad), "read");
}

// A table record without fields.
std::string TableRecord(const std::string& name, const std::string& folder) {
  return U16(1005) + Fixed(9, name) + Short(folder) + Short("") + "\0"s + U32(1) + "\0"s + "\0"s +
         U16(3) + Coll(0, 4, 4) + "\0"s;
}

// A description without fields whose table collection holds `records`.
std::string TablesFile(const std::vector<std::string>& records) {
  std::string file = kSignature + Fixed(9, "DB") + Short("") + Short("") + Coll(0, 16, 16) + "\0"s +
                     Coll(0, 64, 32) + "\0"s + Coll(int(records.size()), 16, 16);
  for (const std::string& r : records) file += r;
  // The last byte is a flag byte of 0, so neither key nor format level follows.
  return file + "\0"s + U16(0) + "\0"s;
}

std::string TableFile(const std::string& name, const std::string& folder) {
  return TablesFile({TableRecord(name, folder)});
}

TEST(KstFile, TableNamesMustBePlainNames) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {{"GUESTS", true}, {"$AAAAAAA", true}, {"$$$code", true}, {"A", true},
               {"", false},      {".", false},       {"..", false},     {"A/B", false},
               {"A\\B", false},  {"A\x01", false},   {"TAB\x7F", false}};
  for (const Case& c : cases) {
    std::string error = ErrorOf(TableFile(c.name, ""));
    if (c.ok) {
      EXPECT_EQ(error, "read") << c.name;
    } else {
      std::string shown = c.name;
      // The message shows control characters as ?, so the expected name is changed the same way.
      // The cast matters: where char is signed, bytes above 0x7F would be negative and count as
      // below 0x20.
      for (char& ch : shown) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
      }
      EXPECT_EQ(error, DBErrorText(kDbeBadTableName, shown)) << c.name;
    }
  }
  // A writer refuses what a reader would.
  Owned<TSchemaDef> owner(new TSchemaDef);
  TSchemaDef& def = *owner;
  TSubSchema* t = nullptr;
  CreateSubSchema(t, &def, "../X", "", "");
  // CreateSubSchema takes the name as it is; the check comes with writing. TOOLONGNAME below has
  // 11 characters where the record has room for 8.
  EXPECT_THROW(Written(&def), EDBException);
  t->PutSubSchemaName("TOOLONGNAME");
  EXPECT_THROW(Written(&def), EDBException);
}

TEST(KstFile, TableFoldersStayInsideTheDatabaseFolder) {
  TempDir dir;
  std::string db = dir.path() + "/";
  struct Case {
    std::string folder;
    bool ok;
  } cases[] = {{"", true},
               {"DATA", true},
               {"DATA/", true},
               {"./DATA/../X", true},
               {db + "DATA", true},
               {"..", false},
               {"../OTHER", false},
               {"DATA/../../X", false},
               {"DATA\\..\\..", false},
               {"/etc", false},
               {db + "../x", false},
               {"DA\nTA", false}};
  // A folder is judged by where the path ends up, starting from the database's folder:
  // DATA/../../X climbs one level above it, ./DATA/../X stays inside. Backslashes separate too,
  // and an absolute path is accepted when it lies within.
  for (const Case& c : cases) {
    std::string file = dir / "DB.KST";
    testsupport::WriteFile(file, TableFile("T", c.folder));
    try {
      Owned<TSchemaDef> def(SchemaDefRead(file));
      EXPECT_TRUE(c.ok) << c.folder;
      EXPECT_EQ(def->GetDataBasePath(), db);
    } catch (const EDBException& e) {
      EXPECT_FALSE(c.ok) << c.folder;
      EXPECT_EQ(e.ErrorCode(), kDbeTableFolderOutside);
    }
  }
  // The switch applies to later reads as well, so it is set back; the last line shows that the
  // same file is refused again.
  SetAllowOuterTableFolders(true);
  testsupport::WriteFile(dir / "DB.KST", TableFile("T", "/srv/tables"));
  EXPECT_NO_THROW(Owned<TSchemaDef>(SchemaDefRead(dir / "DB.KST")));
  SetAllowOuterTableFolders(false);
  EXPECT_THROW(Owned<TSchemaDef>(SchemaDefRead(dir / "DB.KST")), EDBException);
}

TEST(KstFile, FilesNameTheDatabaseAndItsFolder) {
  TempDir dir;
  EXPECT_EQ(SchemaDefRead(dir / "NONE.KST"), nullptr);
  Owned<TSchemaDef> demo = BuildDemoSchema();
  demo->PutDataBasePath("/somewhere/else/");
  // Writing names the description after the file, in capitals, and that name goes into the bytes.
  // The comparison at the end works because demo has the new name by then. The path
  // /somewhere/else/ is not kept: the reader gives the folder it read from.
  SchemaDefWrite(dir / "hotelsdb.KST", demo.get());
  EXPECT_EQ(demo->GetDataBaseName(), "HOTELSDB");
  Owned<TSchemaDef> back(SchemaDefRead(dir / "hotelsdb.KST"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetDataBaseName(), "HOTELSDB");
  EXPECT_EQ(back->GetDataBasePath(), dir.path() + "/");
  EXPECT_EQ(testsupport::ReadFile(dir / "hotelsdb.KST"), Written(demo.get()));
}

TEST(KstFile, NoStreamRaises) {
  Owned<TSchemaDef> owner(new TSchemaDef);
  TSchemaDef& def = *owner;
  // A null stream is no error for the reader, which answers null, but the writer raises.
  EXPECT_EQ(SchemaDefFromStream(nullptr), nullptr);
  EXPECT_THROW(SchemaDefToStream(&def, nullptr), EError);
}

TEST(KstFile, LongFieldNamesCannotBeWritten) {
  Owned<TSchemaDef> owner(new TSchemaDef);
  TSchemaDef& def = *owner;
  tpSchemaField* f = nullptr;
  // Twelve letters are accepted in memory. The file's name field has 11 bytes, one of them the
  // length, which leaves 10.
  CreateSchemaField(f, &def, "ОЧЕНЬДЛИННОЕ", "", indByte, 3, 0, "");
  try {
    Written(&def);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Длина имени поля не может быть больше 10");
  }
}

TEST(KstFile, StorableClassesRegisterUnderTheirIds) {
  RegisterKstTypes();
  for (int16_t id : {1002, 1003, 1004, 1005, 1007, 1008}) {
    EXPECT_NE(objlib::IsRegistred(id, ""), nullptr) << id;
  }
  UnRegisterKstTypes();
  EXPECT_EQ(objlib::IsRegistred(1005, ""), nullptr);
}

}  // namespace

namespace {

// A failed or cut write leaves the old file whole; a written file survives
// a crash right after the write.
TEST(KstFile, WriteReplacesTheFileWhole) {
  TempDir dir;
  std::string path = dir / "DEMO.KST";
  os::FaultFileSystem fs;
  os::ScopedFileSystem scoped(&fs);
  Owned<TSchemaDef> small(new TSchemaDef);
  SchemaDefWrite(path, small.get());
  std::string old = testsupport::ReadFile(path);
  Owned<TSchemaDef> demo = ksttest::BuildDemoSchema();
  // The small description is the old file. Both faults hit the writing of the larger one, and the
  // bytes on disk must still be those of the small one.
  fs.FailWrite(1);
  EXPECT_THROW(SchemaDefWrite(path, demo.get()), EError);
  EXPECT_EQ(testsupport::ReadFile(path), old);
  fs.CutWrite(1, 10);
  EXPECT_THROW(SchemaDefWrite(path, demo.get()), EError);
  EXPECT_EQ(testsupport::ReadFile(path), old);
  SchemaDefWrite(path, demo.get());
  // After the simulated crash the new bytes must still be there, so the writer has to have flushed
  // them before it returned.
  ASSERT_EQ(fs.SimulateCrash(), 0);
  EXPECT_EQ(testsupport::ReadFile(path), ksttest::Written(demo.get()));
  // Nothing but the description is left in the folder.
  std::vector<os::DirEntry> entries;
  // Listed after the failed attempts too, so a temporary file left by one of them would show as a
  // second entry.
  ASSERT_EQ(fs.ListDir(dir.path(), &entries), 0);
  EXPECT_EQ(entries.size(), 1u);
}

}  // namespace

namespace {

TEST(KstFile, DuplicateNamesInAFileAreRefused) {
  // Two tables named T (and t): the second one cannot be filed.
  std::string two = TablesFile({TableRecord("T", ""), TableRecord("t", "")});
  // Names are compared without case, and the message spells the name as the second record does.
  EXPECT_EQ(ErrorOf(two), "Имя \"t\" уже есть в описании схемы.");
}

// A description file that another open holds exclusively is refused with a
// message that names it.
TEST(KstFile, BusyFileIsRefusedWithItsName) {
  TempDir dir;
  std::string path = dir / "DB.KST";
  testsupport::WriteFile(path, TableFile("T", ""));
  // The handle has to stay open during the read, since it is what makes the file busy.
  os::FileHandle h = wFileOpen(path, 2 | 0x10);
  ASSERT_NE(h, os::kInvalidHandle);
  try {
    Owned<TSchemaDef>(SchemaDefRead(path));
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_EQ(std::string(e.what()), "Невозможно получить доступ к файлу \"" + path +
                                         "\", возможно идут регламентные работы.");
  }
  os::CloseFileHandle(h);
}

}  // namespace

namespace {

// Readers take an item named by its class as well as by its number.
TEST(KstFile, ItemsNamedByClass) {
  std::string record = TableRecord("T", "").substr(2);
  // 0xFFFF in place of a class number announces a class name, matched without case. The record's
  // own two-byte number has been cut off above.
  Owned<TSchemaDef> def = Read(TablesFile({U16(0xFFFF) + Short("tsubschema") + record}));
  EXPECT_NE(def->FindSubSchemaAddr("T"), nullptr);
  // A different class is refused by name and by number, even one that is valid elsewhere in the
  // file: 1002 is a field's number, and a table is needed here.
  EXPECT_NE(ErrorOf(TablesFile({U16(0xFFFF) + Short("TCollection") + record})), "read");
  EXPECT_NE(ErrorOf(TablesFile({U16(1002) + record})), "read");
}

}  // namespace
