#include "core/registry/reg_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(RegTypesTest, CodesAndIdsMapBothWays) {
  struct Row {
    uint8_t code;
    std::string_view id;
    const char* name;
  };
  const Row rows[] = {{2, kRegTypeInteger, "Integer"},     {3, kRegTypeFloat, "Float"},
                      {4, kRegTypeBoolean, "Boolean"},     {5, kRegTypeAscii, "ASCII"},
                      {6, kRegTypeText, "Text"},           {7, kRegTypeBinary, "Binary"},
                      {8, kRegTypeComponent, "Component"}, {1, kRegTypeNode, "Node"}};
  for (const Row& r : rows) {
    EXPECT_EQ(TypeId2Code(r.id), r.code) << r.name;
    EXPECT_EQ(Code2TypeId(r.code), r.id) << r.name;
    ASSERT_NE(FindRegTypeByName(r.name), nullptr);
    EXPECT_EQ(FindRegTypeByName(r.name)->Id(), r.id);
  }
  EXPECT_TRUE(FindRegTypeByCode(8)->Is<tRtBinary>());  // Component is a Binary
}

TEST(RegTypesTest, UnknownKeysRaise) {
  // Ids compare exactly: the node id in lower case is unknown.
  try {
    TypeId2Code("k9ox06znm");
    FAIL();
  } catch (const ERegException& e) {
    EXPECT_STREQ(e.what(), "Ошибка получения кода типа (id=k9ox06znm)");
  }
  try {
    Code2TypeId(99);
    FAIL();
  } catch (const ERegException& e) {
    EXPECT_STREQ(e.what(), "Ошибка получения типа по коду (код 99)");
  }
}

TEST(RegTypesTest, RegisteringAClashRaisesInCodeIdNameOrder) {
  auto cls = RegTypeClassOf<tRtInteger>();
  struct Row {
    const char* id;
    uint8_t code;
    const char* name;
    const char* message;
  };
  const Row rows[] = {
      {"F2LYZ2A2Q", 2, "Integer", "Ошибка. Тип с кодом 2 уже зарегистрирован."},
      {"F2LYZ2A2Q", 90, "Integer", "Ошибка. Тип с Id='F2LYZ2A2Q' уже зарегистрирован."},
      {"NEWTYPE01", 91, "integer", "Ошибка. Тип с именем 'integer' уже зарегистрирован."},
  };
  for (const Row& r : rows) {
    try {
      RegisterRegType(r.id, r.code, r.name, cls);
      ADD_FAILURE() << r.id;
    } catch (const ERegException& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
  EXPECT_EQ(FindRegTypeByCode(91), nullptr);
}

std::string ToData(std::string_view id, const std::string& text, int32_t bufferSize) {
  std::string buffer(static_cast<size_t>(bufferSize) + 1, '\0');
  int32_t size = -1;
  FindRegTypeById(id)->StringToData(buffer.data(), bufferSize, size, text);
  return buffer.substr(0, static_cast<size_t>(size));
}

TEST(RegTypesTest, TextConversions) {
  struct Row {
    std::string_view id;
    std::string text;
    std::string bytes;
  };
  const Row rows[] = {
      {kRegTypeInteger, "-5", std::string("\xFB\xFF\xFF\xFF", 4)},
      {kRegTypeBoolean, "TRUE", std::string("\x01", 1)},
      {kRegTypeBoolean, "false", std::string("\x00", 1)},
      {kRegTypeAscii, "Привет", "Привет"},
      {kRegTypeBinary, "0A 1b\r\nff", "\x0A\x1B\xFF"},
      {kRegTypeBinary, "0A1", "\x0A"},  // a lone last digit ends the conversion
      {kRegTypeBinary, "0AZZ", "\x0A"},
  };
  for (const Row& r : rows) EXPECT_EQ(ToData(r.id, r.text, 16), r.bytes) << r.text;

  EXPECT_EQ(ToData(kRegTypeAscii, "abcdef", 3), "abc");
  EXPECT_EQ(ToData(kRegTypeFloat, "1,5", 8), ToData(kRegTypeFloat, "1.5", 8));

  tRegType* binary = FindRegTypeById(kRegTypeBinary);
  EXPECT_EQ(binary->DataToString("\x00\xAB\x7F", 3), "00AB7F");
  EXPECT_EQ(FindRegTypeById(kRegTypeText)->DataToString("ab\0cd", 5), "ab");
  EXPECT_EQ(FindRegTypeById(kRegTypeBoolean)->DataToString("\x02", 1), "True");
  EXPECT_EQ(FindRegTypeById(kRegTypeInteger)->DataToString("\xFB\xFF\xFF\xFF", 4), "-5");
  EXPECT_EQ(
      FindRegTypeById(kRegTypeFloat)->DataToString(ToData(kRegTypeFloat, "2.25", 8).data(), 8),
      "2.25");
}

TEST(RegTypesTest, ShortValuesAreNeverReadPast) {
  // Exactly sized heap copies, so that a read past Size is caught.
  std::string shortInt("\x05\x01", 2);
  auto* two = new char[2]{shortInt[0], shortInt[1]};
  EXPECT_EQ(FindRegTypeById(kRegTypeInteger)->DataToString(two, 2), "261");
  EXPECT_EQ(FindRegTypeById(kRegTypeFloat)->DataToString(two, 0), "0");
  EXPECT_EQ(FindRegTypeById(kRegTypeBoolean)->DataToString(two, 0), "False");
  delete[] two;
}

TEST(RegTypesTest, ConversionErrors) {
  try {
    ToData(kRegTypeBoolean, "yes", 1);
    FAIL();
  } catch (const ERegException& e) {
    EXPECT_STREQ(e.what(),
                 "Ошибка. Невозможно преобразовать строку в Boolean.\r\nОна не равна ни "
                 "\"True\", ни \"False\".");
  }
  try {
    ToData(kRegTypeBinary, "0123456789", 5);
    FAIL();
  } catch (const ERegException& e) {
    EXPECT_STREQ(e.what(), "Ошибка. Не хватает длины буфера (5, требуется 6).");
  }
  EXPECT_THROW(ToData(kRegTypeInteger, "12x", 4), EConvertError);
  EXPECT_THROW(ToData(kRegTypeInteger, "99999999999", 4), EConvertError);
  EXPECT_THROW(ToData(kRegTypeFloat, "abc", 8), EConvertError);
}

TEST(RegTypesTest, NewDataIsAllocatedForTheWholeText) {
  void* buffer = nullptr;
  int32_t size = 0;
  FindRegTypeById(kRegTypeText)->StringToNewData(buffer, size, "hello");
  EXPECT_EQ(size, 5);
  EXPECT_STREQ(static_cast<char*>(buffer), "hello");
  std::free(buffer);
  FindRegTypeById(kRegTypeBinary)->StringToNewData(buffer, size, "CAFE");
  EXPECT_EQ(std::string(static_cast<char*>(buffer), size), "\xCA\xFE");
  std::free(buffer);
}

}  // namespace
