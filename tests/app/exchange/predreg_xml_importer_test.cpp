#include "app/exchange/predreg_xml_importer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "dbui/settings/ks_settings.h"
#include "guestdomain/common/base64_files.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "tests/app/exchange/predreg_import_fixture.h"
#include "tests/guestdomain/import/mail_fixture.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/datasets/trigger_container.h"

namespace {

namespace fs = std::filesystem;
using predregtest::PredRegImportTest;
using predregtest::PredRegXml;
using predregtest::TinyPng;
using Strings = std::vector<std::string>;

constexpr char kName[] = "FrOrg000000000001.xml";

// The one sub-folder of Folder (the run's time stamp or an archive's name).
std::string OnlySubFolder(const std::string& Folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  return names.size() == 1 ? names[0] : "<" + std::to_string(names.size()) + " folders>";
}

bool Contains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

TEST(PredRegFileName, PatternAnywhereWithXmlExtension) {
  const std::pair<const char*, bool> cases[] = {
      {"FrOrg000000000001.xml", true},         {"/in/frorg000000000001.XML", true},
      {"Copy of FrOrg000000000001.xml", true}, {"FrOrg00000000001.xml", false},
      {"FrOrg000000000001.txt", false},        {"FrOrg000000000001", false}};
  for (const auto& [name, taken] : cases) EXPECT_EQ(IsPredRegFileName(name), taken) << name;
}

TEST_F(PredRegImportTest, LooseFileIsAcceptedWithItsProtocolAndSaved) {
  Incoming(kName, PredRegXml());
  Run();
  EXPECT_EQ(Column("PREDREG", "Фамилия"), Strings{"ИВАНОВ"});
  EXPECT_EQ(Column("PREDREG", "Имя"), Strings{"ИВАН"});
  EXPECT_EQ(Column("PREDREG", "Комната"), Strings{"12A"});
  EXPECT_EQ(Column("PREDREG", "КодГос-ва"), Strings{"172"});
  EXPECT_EQ(Column("PREDREG", "КодПола"), Strings{"1"});
  EXPECT_EQ(Column("PREDREG", "Адрес М/П"), Strings{"1"});
  EXPECT_EQ(Column("PREDREG", "КодРежВвод"), Strings{"2"});
  // The registration address in use became actual again.
  EXPECT_EQ(Column("ADDR_REG", "КодАктуал"), Strings{"1"});
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings{"1"});
  EXPECT_EQ(Column("PROT_IMP", "XML-файл"), Strings{kName});
  EXPECT_EQ(Column("PROT_IMP", "ZIP-архив"), Strings{""});
  EXPECT_EQ(Column("IMP_ER", "ТекстОшиб"), Strings{});
  EXPECT_EQ(Column("IMP_REG", "КодПредРег"), Column("PREDREG", "КодПредРег"));
  const std::string stamp = OnlySubFolder(dir_ / "SAVE");
  EXPECT_EQ(stamp.size(), 15u) << stamp;
  EXPECT_TRUE(Exists("SAVE/" + stamp + "/" + kName));
  EXPECT_FALSE(Exists(std::string("IMPORT/") + kName));
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "ПРОТОКОЛ ПРИЁМА ДАННЫХ ИЗ ИНЫХ ПРОГРАММ")) << log;
  EXPECT_TRUE(Contains(log, "Успешно принята 1 регистрация.")) << log;

  // The same file once more was loaded before: refused without a protocol.
  Incoming(kName, PredRegXml());
  Run();
  EXPECT_EQ(Column("PREDREG", "Фамилия").size(), 1u);
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings{"1"});
  EXPECT_TRUE(Contains(Log(), "Файл не принят, так как он был загружен ранее"));
}

// An accepted file's protocol is written with its registration: when the
// protocol cannot be written, the registration goes too, no file takes the
// failure for its own and the run ends with it.
TEST_F(PredRegImportTest, AProtocolThatCannotBeWrittenTakesItsRegistrationAlongAndEndsTheRun) {
  const TComEventHandler refuse =
      ProcToEventHandler(nullptr, [](void*, TComEvent&) { throw EError("Протокол не записан"); });
  C()->TriggerContainer()->RegisterTableTrigger("IMP_REG", refuse);
  Incoming(kName, PredRegXml());
  try {
    Run();
    ADD_FAILURE() << "the run went on";
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Протокол не записан");
  }
  EXPECT_EQ(Column("PREDREG", "КодПредРег"), Strings{});
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings{});
  EXPECT_EQ(Column("IMP_ER", "ТекстОшиб"), Strings{});
  // The address that the registration made actual again is as it was.
  EXPECT_EQ(Column("ADDR_REG", "КодАктуал"), Strings{"2"});
  EXPECT_FALSE(Contains(Log(), "Ошибка чтения принимаемого файла")) << Log();
}

TEST_F(PredRegImportTest, RejectedFilesGoToErrorWithTheirTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"FrOrg000000000002.xml", PredRegXml("", "ЗЕМЛЯ")},
      {"FrOrg000000000003.xml", PredRegXml("", "")},
      {"FrOrg000000000004.xml", PredRegXml("", "РОССИЯ", "2019-13-01")},
      {"FrOrg000000000005.xml", PredRegXml("<migrationCard number=\"1\"/>")},
      {"FrOrg00000000006.xml", PredRegXml()},
      {"FrOrg000000000007.xml", "<root><registration"},
      {"FrOrg000000000008.xml", "<root><registration/></root>"},
      // An outside file may not make the reader open another one.
      {"FrOrg000000000009.xml",
       "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><root><registration "
       "room=\"&x;\"><person/></registration></root>"},
      {"FrOrg000000000010.xml", std::string("\0\xFF\xFE<\x01", 5)}};
  for (const auto& [name, text] : cases) Incoming(name, text);
  Run();
  EXPECT_TRUE(Column("PREDREG", "Фамилия").empty());
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings(9, "2"));
  const Strings expected = {
      "Файл не принят. В подэлементе \"citizenship\" элемента \"person\" не найдено значение "
      "\"ЗЕМЛЯ\" в справочнике \"S_STATE\" (Государства)",
      "Файл не принят. В подэлементе \"citizenship\" элемента \"person\" не найдено значение "
      "\"\" в справочнике \"S_STATE\" (Государства)",
      "Файл не принят. Неверное значение даты \"2019-13-01\" в атрибуте \"dateIn\" элемента "
      "\"registration\"",
      "Файл не принят. Принимаемый файл имеет некорректную структуру: отсутствует обязательный "
      "подэлемент \"purpose\" элемента \"migrationCard\"",
      // The refusal says what the name must be like.
      "Неправильный формат имени принимаемого файла. Имя файла должно содержать \"FrOrg\" и 12 "
      "цифр подряд (например, FrOrg202612290001.xml) и иметь расширение \".xml\"",
      "Ошибка чтения принимаемого файла", "Ошибка чтения принимаемого файла",
      "Ошибка чтения принимаемого файла", "Ошибка чтения принимаемого файла"};
  const Strings texts = Sorted("IMP_ER", "ТекстОшиб");
  Strings sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(texts, sorted);
  const std::string stamp = OnlySubFolder(dir_ / "ERROR");
  for (const auto& [name, text] : cases) EXPECT_TRUE(Exists("ERROR/" + stamp + "/" + name)) << name;
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Ошибки приёма:")) << log;
  EXPECT_TRUE(Contains(log, "Успешно принято 0 регистраций.")) << log;
}

// A partner's file name that no look-up can take refuses that file only,
// on the first run: the files after it are imported, and one with a
// control byte in its name is an ordinary name.
TEST_F(PredRegImportTest, AnArchiveSortsAFileThatCannotBeLookedUpIntoErrorAndGoesOn) {
  const std::string bad = "FrOrg000000000002 – Иванов.xml";
  const std::string odd = "FrOrg000000000003\x01.xml";
  // Archive names beyond ASCII convert under a UTF-8 locale only, which the
  // program has from its Qt start.
  const std::string savedLocale = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  struct Restore {
    const std::string& locale;
    ~Restore() { std::setlocale(LC_CTYPE, locale.c_str()); }
  } restore{savedLocale};
  Incoming("in.zip", mailfixture::Zip({{os::Cp1251ToUtf8(bad), PredRegXml()},
                                       {os::Cp1251ToUtf8(odd), PredRegXml()},
                                       {kName, PredRegXml()}}));
  Run();
  EXPECT_EQ(Column("PREDREG", "Фамилия"), Strings(2, "ИВАНОВ"));
  EXPECT_EQ(Sorted("PROT_IMP", "XML-файл"),
            (Strings{kName, "FrOrg000000000002 ? Иванов.xml", odd}));
  EXPECT_EQ(Sorted("PROT_IMP", "КодЗагруз"), (Strings{"1", "1", "2"}));
  const std::string reason =
      "Файл не принят. Значение \"FrOrg000000000002 – Иванов.xml\" нельзя искать в базе данных: "
      "Символ \"–\" (позиция 19) нельзя сохранить в кодировке DOS.";
  EXPECT_EQ(Column("IMP_ER", "ТекстОшиб"), Strings{OemStorableText(reason)});
  EXPECT_TRUE(Exists("ERROR/in.zip"));
  EXPECT_TRUE(Exists("SAVE/in.zip"));
  EXPECT_TRUE(Exists("ERROR/in/" + os::Cp1251ToUtf8(bad)));
  EXPECT_TRUE(Exists(std::string("SAVE/in/") + kName));
  EXPECT_TRUE(Exists("SAVE/in/" + odd));
  EXPECT_FALSE(Exists("IMPORT/in.zip"));
  EXPECT_TRUE(fs::is_empty(dir_ / "TEMP/IMP_TEMP"));
  const std::string log = Log();
  EXPECT_TRUE(Contains(ErrorTexts(), "нельзя искать в базе данных")) << log;
  EXPECT_TRUE(Contains(log, "Успешно принято 2 регистрации.")) << log;
}

// Incoming files whose names the program cannot reach (a character that
// 1251 lacks, names that unzip left in 866) are never skipped unseen.
TEST_F(PredRegImportTest, FilesWithForeignNamesGoToErrorUnderTheirSafeNames) {
  const std::string hungarian =
      "FrOrg000000000002_Kov\xC3\xA1"
      "cs_\xC3\x96"
      "d\xC3\xB6n.xml";
  Incoming(hungarian, PredRegXml());
  Incoming("\x88\xA2.zip", mailfixture::Zip({{kName, PredRegXml()}}));
  Incoming("notes_\xC3\xB6.txt", "x");
  Incoming(kName, PredRegXml());
  Run();
  EXPECT_EQ(Column("PREDREG", "Фамилия"), Strings{"ИВАНОВ"});
  const std::string safe[] = {"FrOrg000000000002_Kov%C3%A1cs_%C3%96d%C3%B6n.xml", "%88%A2.zip"};
  const std::string log = Log();
  for (const std::string& name : safe) {
    EXPECT_TRUE(Exists("ERROR/" + name)) << name;
    EXPECT_TRUE(Contains(log, "Файл \"" + name + "\" не принят: его имя не в кодировке UTF-8"))
        << log;
  }
  EXPECT_FALSE(Exists("IMPORT/" + hungarian));
  // Not an incoming kind of file: left where it is.
  EXPECT_TRUE(Exists("IMPORT/notes_\xC3\xB6.txt"));
}

TEST_F(PredRegImportTest, WrongDictionaryAndUserDictionaryHint) {
  Incoming("FrOrg000000000001.xml", PredRegXml("", "РОССИЯ\" type2=\""));
  Incoming("FrOrg000000000002.xml",
           PredRegXml("<documentRelation><document number=\"1\"><type type=\"S_STATE\" "
                      "dictvalue=\"ПАСПОРТ\"/></document></documentRelation>"));
  std::string user = PredRegXml();
  user.replace(user.find("type=\"S_STATE\""), 14, "type=\"ext_stat\"");
  Incoming("FrOrg000000000003.xml", user);
  Run();
  const Strings texts = Sorted("IMP_ER", "ТекстОшиб");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1],
            "Файл не принят. В принимаемом файле указано неправильное имя справочника в "
            "подэлементе \"type\" элемента \"document\". Ожидалось \"S_DOCUM\" (Виды документов), "
            "\"EXT_DOC\", обнаружено \"S_STATE\"");
  EXPECT_EQ(texts[0],
            "Файл не принят. В подэлементе \"citizenship\" элемента \"person\" не найдено "
            "значение \"РОССИЯ\" в справочнике \"EXT_STAT\" (Государства для внешних программ). "
            "Возможно, пользовательские справочники для внешних программ заполнены некорректно");
}

// Dictionaries keep names as they were typed; the files' values arrive
// upper-cased: the look-up ignores letter case. A dictionary the database
// lacks refuses the value with the reason.
TEST_F(PredRegImportTest, LookUpsIgnoreLetterCaseAndAMissingDictionaryIsNamed) {
  testsupport::AddRow(C(), "S_STATE", {{"КодГос-ва", 276}, {"Гос-во", "Германия"}});
  Incoming("FrOrg000000000001.xml", PredRegXml("", "германия"));
  std::string user = PredRegXml();
  user.replace(user.find("type=\"s_sex\""), 12, "type=\"ext_sex\"");
  Incoming("FrOrg000000000002.xml", user);
  Run();
  EXPECT_EQ(Column("PREDREG", "КодГос-ва"), Strings{"276"});
  EXPECT_EQ(Sorted("IMP_ER", "ТекстОшиб"),
            Strings{"Файл не принят. В подэлементе \"gender\" элемента \"person\" не найдено "
                    "значение \"М\": в базе данных нет справочника \"EXT_SEX\""});
}

TEST_F(PredRegImportTest, ZipWithScansKeepsUnusedScanInError) {
  const std::string scans =
      "<embeddings><scanneddocument filename=\"a.png\"><doctype type=\"S_DOCUM\" "
      "dictvalue=\"ПАСПОРТ\"/></scanneddocument><scanneddocument filename=\"missing.png\"><doctype "
      "type=\"S_DOCUM\" dictvalue=\"ПАСПОРТ\"/></scanneddocument></embeddings>";
  Incoming("in.zip", mailfixture::Zip({{kName, PredRegXml(scans)},
                                       {"images/", ""},
                                       {"images/a.png", TinyPng()},
                                       {"images/b.png", TinyPng()},
                                       {"images/../../evil.png", TinyPng()},
                                       {"/abs.png", TinyPng()}}));
  Run();
  EXPECT_EQ(Column("PR_FILE", "ИмяФайла"), Strings{"a.png"});
  EXPECT_EQ(Column("PR_FILE", "КодВидДок"), Strings{"10"});
  EXPECT_EQ(Column("PR_FILE", "КодПредРег"), Column("PREDREG", "КодПредРег"));
  EXPECT_EQ(Column("PROT_IMP", "ZIP-архив"), Strings{"in.zip"});
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings{"1"});
  // Mixed: the archive in both folders, its parts sorted below its name.
  EXPECT_TRUE(Exists("SAVE/in.zip"));
  EXPECT_TRUE(Exists("ERROR/in.zip"));
  EXPECT_TRUE(Exists(std::string("SAVE/in/") + kName));
  EXPECT_TRUE(Exists("SAVE/in/images/a.png"));
  EXPECT_TRUE(Exists("ERROR/in/images/b.png"));
  EXPECT_FALSE(Exists("evil.png"));
  EXPECT_FALSE(Exists("TEMP/evil.png"));
  const std::string log = Log();
  EXPECT_TRUE(Contains(ErrorTexts(), "отсутствует файл \"missing.png\"")) << log;
  EXPECT_TRUE(Contains(log, "Принята частично 1 регистрация.")) << log;
  EXPECT_TRUE(Contains(log, "Успешно принято 0 регистраций.")) << log;
  EXPECT_TRUE(Contains(log, "обнаружен ошибочный элемент \"images/../../evil.png\"")) << log;
  EXPECT_TRUE(Contains(log, "обнаружен ошибочный элемент \"/abs.png\"")) << log;
}

// The archives a sender may deliver besides ZIP, each with its
// registration and scan: 7z, RAR and a ZIP sent as Base64 text (decoded
// beside it, the text itself deleted once read).
TEST_F(PredRegImportTest, SevenZipRarAndBase64ArchivesBringTheirScans) {
  const std::string scan =
      "<embeddings><scanneddocument filename=\"a.png\"><doctype type=\"S_DOCUM\" "
      "dictvalue=\"ПАСПОРТ\"/></scanneddocument></embeddings>";
  const auto members = [&](const char* Xml) {
    return mailfixture::Members{{Xml, PredRegXml(scan)}, {"images/a.png", TinyPng()}};
  };
  Incoming("in.7z", mailfixture::SevenZip(members("FrOrg000000000001.xml")));
  Incoming("in.rar", mailfixture::Rar(members("FrOrg000000000002.xml")));
  const std::string zip = dir_ / "sent.zip";
  testsupport::WriteFile(zip, mailfixture::Zip(members("FrOrg000000000003.xml")));
  FileToBase64(zip, dir_ / "IMPORT/in.zip.b64", "");
  Run();
  const std::string log = Log();
  EXPECT_EQ(Sorted("PROT_IMP", "ZIP-архив"), (Strings{"in.7z", "in.rar", "in.zip"})) << log;
  EXPECT_EQ(Sorted("PROT_IMP", "КодЗагруз"), (Strings{"1", "1", "1"}));
  EXPECT_EQ(Column("PREDREG", "Фамилия").size(), 3u);
  EXPECT_EQ(Column("PR_FILE", "ИмяФайла"), (Strings{"a.png", "a.png", "a.png"}));
  for (const char* saved : {"SAVE/in.7z", "SAVE/in.rar", "SAVE/in.zip"})
    EXPECT_TRUE(Exists(saved)) << saved;
  EXPECT_FALSE(Exists("IMPORT/in.zip.b64"));
  EXPECT_TRUE(Contains(log, "Успешно принято 3 регистрации.")) << log;
}

// A scan named by a path out of the scans' folder is looked for only among
// the scans: reported missing, though a file of that name lies in the
// archive beside the folder.
TEST_F(PredRegImportTest, AScanNamedOutOfItsFolderIsReportedMissing) {
  const std::string scan =
      "<embeddings><scanneddocument filename=\"../x.jpg\"><doctype type=\"S_DOCUM\" "
      "dictvalue=\"ПАСПОРТ\"/></scanneddocument></embeddings>";
  Incoming("in.zip",
           mailfixture::Zip(
               {{kName, PredRegXml(scan)}, {"images/a.png", TinyPng()}, {"x.jpg", TinyPng()}}));
  Run();
  EXPECT_EQ(Column("PR_FILE", "ИмяФайла"), Strings{});
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings{"1"});
  EXPECT_TRUE(Contains(ErrorTexts(), "отсутствует файл \"../x.jpg\"")) << Log();
  EXPECT_TRUE(Contains(Log(), "Принята частично 1 регистрация.")) << Log();
}

// A scan has a bound of its own (20 MiB), below the XML files' (32 MiB):
// over it the archive is refused whole, its registration not imported.
TEST_F(PredRegImportTest, AScanOverItsBoundRefusesTheArchiveWhole) {
  ScanOverTheBoundRefusesTheArchive(kName, size_t{21} << 20, uint64_t{20} << 20);
}

// The bounds are settings of the database with the defaults above: a whole
// number above 0 replaces its default, anything else keeps it; the import
// then refuses by the bound set.
TEST_F(PredRegImportTest, TheArchiveBoundsAreSettingsWithTheirDefaults) {
  const char* keys[] = {kImportMaxXmlItemKey, kImportMaxScanItemKey, kImportMaxTotalKey,
                        kImportMaxItemsKey, kImportMaxRatioKey};
  const auto bounds = [](const TImportArchiveLimits& l) {
    return std::vector<uint64_t>{l.MaxXmlItem, l.MaxScanItem, l.MaxTotal, l.MaxItems, l.MaxRatio};
  };
  const std::vector<uint64_t> defaults = bounds(TImportArchiveLimits{});
  EXPECT_EQ(bounds(ReadImportArchiveLimits(C())), defaults);
  for (const char* key : keys) WriteStringSettingToDB(C(), key, "3");
  EXPECT_EQ(bounds(ReadImportArchiveLimits(C())),
            (std::vector<uint64_t>{3u << 20, 3u << 20, 3u << 20, 3, 3}));
  for (const char* value : {"0", "-2", "много", "1.5", "99999999999"}) {
    for (const char* key : keys) WriteStringSettingToDB(C(), key, value);
    EXPECT_EQ(bounds(ReadImportArchiveLimits(C())), defaults) << value;
  }
  for (const char* key : keys) WriteStringSettingToDB(C(), key, "");

  WriteStringSettingToDB(C(), kImportMaxScanItemKey, "1");
  ScanOverTheBoundRefusesTheArchive(kName, size_t{2} << 20, uint64_t{1} << 20);
}

TEST_F(PredRegImportTest, LooseScansAndTheSecondUseOfAScan) {
  const std::string scan =
      "<embeddings><scanneddocument filename=\"a.png\"><doctype type=\"S_DOCUM\" "
      "dictvalue=\"ПАСПОРТ\"/></scanneddocument></embeddings>";
  Incoming("FrOrg000000000001.xml", PredRegXml(scan));
  Incoming("FrOrg000000000002.xml", PredRegXml(scan));
  Incoming("images/a.png", TinyPng());
  Run();
  EXPECT_EQ(Column("PREDREG", "Фамилия").size(), 2u);
  EXPECT_EQ(Column("PR_FILE", "ИмяФайла"), Strings{"a.png"});
  const std::string stamp = OnlySubFolder(dir_ / "SAVE");
  EXPECT_TRUE(Exists("SAVE/" + stamp + "/images/a.png"));
  EXPECT_FALSE(Exists("IMPORT/images"));
  const std::string log = Log();
  EXPECT_TRUE(Contains(ErrorTexts(), "уже был принят в другой регистрации")) << log;
  EXPECT_TRUE(Contains(log, "Успешно принята 1 регистрация.")) << log;
}

TEST_F(PredRegImportTest, ScansWithoutTheirFolderAcceptPartly) {
  Incoming(kName, PredRegXml("<embeddings><scanneddocument filename=\"a.png\"/></embeddings>"));
  Run();
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings{"1"});
  EXPECT_TRUE(Contains(ErrorTexts(), "отсутствует подкаталог \"images\"")) << Log();
  EXPECT_TRUE(Contains(Log(), "Принята частично 1 регистрация.")) << Log();
}

TEST_F(PredRegImportTest, DamagedScanRejectsTheWholeFile) {
  Incoming(kName, PredRegXml("<embeddings><scanneddocument filename=\"a.jpg\"><doctype "
                             "type=\"S_DOCUM\" dictvalue=\"ПАСПОРТ\"/></scanneddocument>"
                             "</embeddings>"));
  // Known by its first bytes, but no picture follows.
  Incoming("images/a.jpg", "\xFF\xD8\xFF\xE0 cut short");
  Run();
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings{"2"});
  EXPECT_EQ(Column("IMP_ER", "ТекстОшиб"), Strings{"Ошибка чтения принимаемого файла"});
  EXPECT_TRUE(Column("PREDREG", "Фамилия").empty());
  EXPECT_TRUE(Column("PR_FILE", "ИмяФайла").empty());
  const std::string stamp = OnlySubFolder(dir_ / "ERROR");
  EXPECT_TRUE(Exists("ERROR/" + stamp + "/" + kName));
  EXPECT_TRUE(Exists("ERROR/" + stamp + "/images/a.jpg"));
}

TEST_F(PredRegImportTest, NothingToImportMovesLooseScansToError) {
  Incoming("images/x.png", TinyPng());
  Run();
  const std::string stamp = OnlySubFolder(dir_ / "ERROR");
  EXPECT_TRUE(Exists("ERROR/" + stamp + "/images/x.png"));
  EXPECT_FALSE(Exists("IMPORT/images"));
  EXPECT_TRUE(Column("PROT_IMP", "КодЗагруз").empty());
}

TEST_F(PredRegImportTest, EmptyRunLogsOnlyThatThereIsNothing) {
  Run();
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "ПРОТОКОЛ ПРИЁМА ДАННЫХ ИЗ ИНЫХ ПРОГРАММ")) << log;
  EXPECT_TRUE(Contains(log, "Нет данных для импорта.")) << log;
  EXPECT_FALSE(Contains(log, "Успешно")) << log;
}

TEST_F(PredRegImportTest, IssuingAuthorityBySubdivisionAndDate) {
  // Two bodies share the code; the first ended before the document's date.
  testsupport::AddRow(
      C(), "S_FMS",
      {{"КодОргФМС", 1}, {"КодПодрФМС", "770-001"}, {"Дата по", testsupport::Day(2020, 1, 1)}});
  testsupport::AddRow(C(), "S_FMS", {{"КодОргФМС", 2}, {"КодПодрФМС", "770-001"}});
  const auto document = [](const std::string& Issued, const std::string& Code) {
    return "<documentRelation><document number=\"1\"" + Issued +
           "><type type=\"S_DOCUM\" dictvalue=\"ПАСПОРТ\"/><authorityOrgan type=\"S_FMS\" "
           "dictvalue=\"" +
           Code + "\"/></document><relation type=\"TYPE_SV\" dictvalue=\"1\"/></documentRelation>";
  };
  testsupport::AddRow(C(), "TYPE_SV", {{"ТипСвязи", 1}, {"НазвСвязи", "1"}});
  Incoming("FrOrg000000000001.xml", PredRegXml(document(" issued=\"2024-05-05\"", "770-001")));
  Incoming("FrOrg000000000002.xml", PredRegXml(document("", "770-001")));
  Run();
  EXPECT_EQ(Sorted("PREDREG", "КодОргФМС"), (Strings{"", "2"}));
  EXPECT_EQ(Column("PREDREG", "ЛПрКодПодр"), (Strings{"770-001", "770-001"}));
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), (Strings{"1", "1"}));
  const std::string log = Log();
  EXPECT_TRUE(Contains(ErrorTexts(), "не удалось однозначно определить орган выдачи")) << log;
  EXPECT_TRUE(Contains(log, "Принята частично 1 регистрация.")) << log;
}

}  // namespace
