/*
 * Runs the pre-registration import over registration files that differ in their "liveAddress"
 * element and checks the address rows, links and messages that result. Small builders compose the
 * XML, Import writes one numbered file per address and runs the import once over them all, and the
 * tests then read the tables and the log back. Dictionary rows and address objects must therefore
 * be added before Import is called. Reuse of an address shows as equal "КодАдреса" keys in two
 * pre-registrations, and a rejected address as an empty one.
 */
#include "app/exchange/predreg_live_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/exchange/predreg_import_fixture.h"

namespace {

using predregtest::PredRegXml;
using Strings = std::vector<std::string>;

bool Contains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

// The arguments are pasted into the XML unescaped, so none may hold a quote, "<" or "&".
std::string Housing(const std::string& Type, const std::string& Code, const std::string& Value) {
  return "<housing type=\"" + Type + "\" dictvalue=\"" + Code + "\" value=\"" + Value + "\"/>";
}
// The tests pass both plain parts, such as "ДОМ" or "КВАРТИРА", and modifier names, such as
// "СТРОЕНИЕ", through this one dictionary name.
std::string Part(const std::string& Code, const std::string& Value) {
  return Housing("S_HOUSEPART", Code, Value);
}
std::string Live(const std::string& Body) { return "<liveAddress>" + Body + "</liveAddress>"; }
std::string Coded(const std::string& AOID) {
  return "<addressObject type=\"ADDROBJ\" dictvalue=\"" + AOID + "\"/>";
}

// A region, its city and a street of the city, each actual, and two kinds
// of house modifier.
class PredRegLiveAddressTest : public predregtest::PredRegImportTest {
 protected:
  void SetUp() override {
    PredRegImportTest::SetUp();
    // Objects are chained by GUID, not by AOID: PARENTGUID holds the parent's AOGUID. ST1 names
    // CG, and C1, which owns CG, names RG, the GUID of R1. So a file that gives just ST1 can yield
    // city C1 and region R1.
    const auto object = [&](const char* aoid, const char* guid, const char* parent, int level,
                            const char* name) {
      testsupport::AddRow(C(), "ADDROBJ",
                          {{"AOID", aoid},
                           {"AOGUID", guid},
                           {"PARENTGUID", parent},
                           {"КодУровИер", level},
                           {"КодАктОбкт", 1},
                           {"REGIONCODE", "77"},
                           {"FORMALNAME", name},
                           {"UPDATEDATE", testsupport::Day(2020, 1, 1)}});
    };
    // Region and city share the name "МОСКВА" on purpose or not, they differ by level (1 and 4),
    // key and GUID, so a mix-up would show in the expected keys.
    object("R1", "RG", "", 1, "МОСКВА");
    object("C1", "CG", "RG", 4, "МОСКВА");
    object("ST1", "STG", "CG", 7, "ТВЕРСКАЯ");
    // "КорНазв" is the form that appears in "ДопАтрибут": modifier 1 with value 2 becomes "корп.
    // 2". "Название" is what the housing elements are matched by.
    testsupport::AddRow(C(), "TP_MD_HS",
                        {{"ТипМодфДом", 1}, {"КорНазв", "корп"}, {"Название", "КОРПУС"}});
    testsupport::AddRow(C(), "TP_MD_HS",
                        {{"ТипМодфДом", 2}, {"КорНазв", "стр"}, {"Название", "СТРОЕНИЕ"}});
    // These rows lead to the same two modifiers through "ТипМодфДом", so a housing element of type
    // "EXT_TPMD" can name them too.
    testsupport::AddRow(C(), "EXT_TPMD",
                        {{"КодВнТпМд", 1}, {"ТипМодфДом", 1}, {"Название", "КОРПУС"}});
    testsupport::AddRow(C(), "EXT_TPMD",
                        {{"КодВнТпМд", 2}, {"ТипМодфДом", 2}, {"Название", "СТРОЕНИЕ"}});
  }
  void Import(const std::vector<std::string>& Addresses) {
    int n = 1;
    for (const std::string& address : Addresses) {
      char name[32];
      // Zero padding makes the text order of the names equal the order of the addresses: the first
      // is FrOrg000000000001.xml, and the tenth still sorts after the ninth. AddressesInFileOrder
      // depends on this. A name takes 21 characters and its terminator, which fits the buffer.
      std::snprintf(name, sizeof(name), "FrOrg%012d.xml", n++);
      Incoming(name, PredRegXml(address));
    }
    Run();
  }
  // "КодАдреса" of the pre-registrations, in the order of their files.
  Strings AddressesInFileOrder() {
    Owned<TMeridDB_Table> links(C()->OpenDataSet("IMP_REG", true));
    Owned<TMeridDB_Table> protocol(C()->OpenDataSet("PROT_IMP", true));
    // "IMP_REG" ties a protocol record to a pre-registration; the file name comes from the first
    // and the address key from the second. The map sorts by file name, so the result doesn't
    // depend on the order in which the files were imported. A null key stays an empty string,
    // keeping a place for a file without an address.
    std::map<std::string, std::string> byFile;
    for (links->First(); !links->Eof(); links->Next()) {
      const int32_t p = links->FieldByName("ПротПриема")->AsInteger();
      const int32_t pre = links->FieldByName("КодПредРег")->AsInteger();
      std::string file, address;
      for (protocol->First(); !protocol->Eof(); protocol->Next())
        if (protocol->FieldByName("ПротПриема")->AsInteger() == p)
          file = protocol->FieldByName("XML-файл")->AsString();
      Owned<TMeridDB_Table> pres(C()->OpenDataSet("PREDREG", true));
      for (pres->First(); !pres->Eof(); pres->Next())
        if (pres->FieldByName("КодПредРег")->AsInteger() == pre &&
            !pres->FieldByName("КодАдреса")->IsNull())
          address = pres->FieldByName("КодАдреса")->AsString();
      byFile[file] = address;
    }
    Strings result;
    for (const auto& [file, address] : byFile) result.push_back(address);
    return result;
  }
};

TEST_F(PredRegLiveAddressTest, StreetGivesCodedAddressReusedUntilAModifierDiffers) {
  const std::string parts =
      Part("ДОМ", "12/3") + Part("КВАРТИРА", "5") + Housing("EXT_TPMD", "корпус", "2");
  // The first two files differ just in the case of the street's AOID and must share one address.
  // The third adds a second modifier, which is enough to need a new one.
  Import({Live(Coded("st1") + parts), Live(Coded("ST1") + parts),
          Live(Coded("ST1") + parts + Housing("S_HOUSEPART", "СТРОЕНИЕ", "1"))});
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings(3, "1"));
  const Strings keys = AddressesInFileOrder();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_FALSE(keys[0].empty()) << ErrorTexts();
  EXPECT_EQ(keys[1], keys[0]);
  EXPECT_NE(keys[2], keys[0]);
  EXPECT_EQ(Column("ADDRESS", "Улица"), (Strings{"ST1", "ST1"}));
  EXPECT_EQ(Column("ADDRESS", "НаселПункт"), (Strings{"C1", "C1"}));
  EXPECT_EQ(Column("ADDRESS", "Регион"), (Strings{"R1", "R1"}));
  // "12/3" is split into the number 12 and the letter part "/3", which keeps its slash.
  EXPECT_EQ(Column("ADDRESS", "НомерДома"), (Strings{"12", "12"}));
  EXPECT_EQ(Column("ADDRESS", "ЛитераДома"), (Strings{"/3", "/3"}));
  EXPECT_EQ(Column("ADDRESS", "Квартира"), (Strings{"5", "5"}));
  EXPECT_EQ(Column("ADDRESS", "ДопАтрибут"), (Strings{"корп. 2", "корп. 2, стр. 1"}));
  // Three links for two addresses: "2" belongs to the first, "2" and "1" to the second. The reused
  // address gets no second set.
  EXPECT_EQ(Column("MDF_ADDR", "Модификат"), (Strings{"2", "2", "1"}));
}

TEST_F(PredRegLiveAddressTest, WrongHousingKeepsThePreRegistrationWithoutAddress) {
  // Each case pairs a valid street with one fault in the housing, so the street can't be the
  // cause. 65001 is positive yet gets the same message, so house numbers have an upper bound as
  // well. In "12А" with "ЛИТЕРА ДОМА" the letter is given twice, once inside the house number.
  const std::pair<std::string, std::string> cases[] = {
      {Part("КВАРТИРА", "0"), "значение \"0\" (КВАРТИРА) должно быть положительным числом"},
      {Part("КВАРТИРА", "12A"), "значение \"12A\" (КВАРТИРА) должно быть положительным числом"},
      {Part("ДОМ", "65001"), "значение \"65001\" (ДОМ) должно быть положительным числом"},
      {Housing("EXT_TPMD", "КОРПУС", "1") + Housing("EXT_TPMD", "КОРПУС", "2"),
       "обнаружены повторяющиеся элементы (КОРПУС)"},
      {Part("ДОМ", "12А") + Part("ЛИТЕРА ДОМА", "Б"),
       "обнаружены повторяющиеся элементы (ЛИТЕРА ДОМА)"},
      {Part("ПОДЪЕЗД", "1"), "не найдено значение \"ПОДЪЕЗД\""},
      {Housing("S_STATE", "ДОМ", "1"), "неправильное имя справочника в подэлементе \"housing\""}};
  std::vector<std::string> addresses;
  for (const auto& [housing, text] : cases) addresses.push_back(Live(Coded("ST1") + housing));
  // The last file has the opposite fault: an unknown street and no housing. With the seven cases
  // above it makes the 8 registrations that the log must count.
  addresses.push_back(Live(Coded("NOSUCH")));
  Import(addresses);
  // The load code is 1 even though the files are taken in part, so it doesn't tell a partial
  // import from a full one; the log does.
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings(addresses.size(), "1"));
  EXPECT_EQ(Column("PREDREG", "КодАдреса"), Strings(addresses.size(), ""));
  // A rejected address must leave no row behind, not even one holding the street that was found.
  EXPECT_TRUE(Column("ADDRESS", "КодАдреса").empty());
  // ErrorTexts joins the wrapped pieces of the table, so a message longer than the column can be
  // sought whole.
  const std::string errors = ErrorTexts();
  for (const auto& [housing, text] : cases) EXPECT_TRUE(Contains(errors, text)) << text;
  EXPECT_TRUE(Contains(errors, "Файл принят частично: В подэлементе \"addressObject\"")) << errors;
  EXPECT_TRUE(Contains(Log(), "Принято частично 8 регистраций.")) << Log();
}

TEST_F(PredRegLiveAddressTest, NineHousingElementsKeepTheFirstEight) {
  // Two more modifiers are needed so that the first eight elements are all known and distinct:
  // four plain parts and four modifiers. Otherwise another error would stand in the way of the
  // limit.
  testsupport::AddRow(C(), "TP_MD_HS",
                      {{"ТипМодфДом", 3}, {"КорНазв", "лит"}, {"Название", "ЛИТЕР"}});
  testsupport::AddRow(C(), "TP_MD_HS",
                      {{"ТипМодфДом", 4}, {"КорНазв", "соор"}, {"Название", "СООРУЖЕНИЕ"}});
  // The ninth repeats the fifth: never read, so no duplicate.
  const std::string housing = Part("ДОМ", "1") + Part("ЛИТЕРА ДОМА", "Б") + Part("КВАРТИРА", "2") +
                              Part("ЛИТЕРА КВАРТИРЫ", "А") + Part("КОРПУС", "3") +
                              Part("СТРОЕНИЕ", "4") + Part("ЛИТЕР", "5") + Part("СООРУЖЕНИЕ", "6") +
                              Part("КОРПУС", "7");
  Import({Live(Coded("ST1") + housing)});
  EXPECT_EQ(Column("PROT_IMP", "КодЗагруз"), Strings{"1"});
  EXPECT_TRUE(Contains(ErrorTexts(),
                       "Превышено максимально допустимое количество элементов "
                       "housing. Обработаны первые 8 элементов"))
      << Log();
  // "корп. 3" and not 7 shows that the ninth element was dropped. Unlike the faults in the
  // previous test, passing the limit still leaves the address written.
  EXPECT_EQ(Column("ADDRESS", "ДопАтрибут"), (Strings{"корп. 3, стр. 4, лит. 5, соор. 6"}));
  EXPECT_EQ(Column("ADDRESS", "ЛитераКв"), (Strings{"А"}));
  EXPECT_TRUE(Contains(Log(), "Принята частично 1 регистрация.")) << Log();
}

TEST_F(PredRegLiveAddressTest, DecomposedAddressIsReusedAndEmptyRegionMatchesOnlyEmpty) {
  // The names are in mixed case while the expected "A_N_FIAS" values are in capitals. The region
  // is resolved to the key R1, whereas city and street are kept as text.
  const std::string moscow =
      "<addressObjectDecomposed region=\"Москва\" city=\"Москва\" street=\"Тверская\"/>";
  const std::string nowhere = "<addressObjectDecomposed city=\"Москва\" street=\"Тверская\"/>";
  Import({Live(moscow + Part("ДОМ", "7")), Live(moscow + Part("ДОМ", "7")),
          Live(nowhere + Part("ДОМ", "7")),
          Live("<addressObjectCombined>г. Москва, ул. Тверская</addressObjectCombined>")});
  const Strings keys = AddressesInFileOrder();
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[1], keys[0]);
  // The third file differs from the first just in having no region. It must get its own address
  // with an empty region, not borrow the one that has R1.
  EXPECT_NE(keys[2], keys[0]);
  // A combined address gives no address key; its text goes to "АдрМЖСтрок" of the pre-registration
  // unchanged.
  EXPECT_EQ(keys[3], "");
  EXPECT_EQ(Column("ADDRESS", "ТипАдреса"), (Strings{"2", "2"}));
  EXPECT_EQ(Column("ADDRESS", "Регион"), (Strings{"R1", ""}));
  EXPECT_EQ(Column("A_N_FIAS", "Улица"), (Strings{"ТВЕРСКАЯ", "ТВЕРСКАЯ"}));
  EXPECT_EQ(Column("A_N_FIAS", "Город"), (Strings{"МОСКВА", "МОСКВА"}));
  EXPECT_EQ(Sorted("PREDREG", "АдрМЖСтрок"), (Strings{"", "", "", "г. Москва, ул. Тверская"}));
}

// A region given as "#" and a code is the actual version of the region
// that the user dictionary "EXT_REG" lists under that code, whichever of its
// versions the dictionary names; an unlisted code gives no region.
TEST_F(PredRegLiveAddressTest, ARegionCodeIsLookedUpThroughTheUserDictionary) {
  // An older version of the region: it shares the GUID "RG" with R1 but is marked 0 in
  // "КодАктОбкт".
  testsupport::AddRow(C(), "ADDROBJ",
                      {{"AOID", "R0"},
                       {"AOGUID", "RG"},
                       {"КодУровИер", 1},
                       {"КодАктОбкт", 0},
                       {"REGIONCODE", "77"},
                       {"FORMALNAME", "МОСКВА"},
                       {"UPDATEDATE", testsupport::Day(2010, 1, 1)}});
  // For "#45" the path is code 45, AOID R0, GUID RG and from there the actual R1. Storing R0
  // itself would fail the test.
  testsupport::AddRow(C(), "EXT_REG", {{"AOID", "R0"}, {"FORMALNAME", "45"}});
  const auto coded = [](const char* Region) {
    return Live(std::string("<addressObjectDecomposed region=\"") + Region +
                "\" city=\"Москва\" street=\"Тверская\"/>" + Part("ДОМ", "7"));
  };
  Import({coded("#45"), coded("#99")});
  // The unlisted "#99" leaves the region empty but the address is still written, as a row apart
  // from the one with R1.
  EXPECT_EQ(Column("ADDRESS", "Регион"), (Strings{"R1", ""})) << Log();
  EXPECT_EQ(Column("ADDRESS", "ТипАдреса"), (Strings{"2", "2"}));
}

}  // namespace
