/*
 * Checks the splitting of a qualified field name into alias and field, the joining of the two
 * parts, and the reading of an occurrence number out of an alias. Parsing and forming are inverse
 * here: a name formed from PERSON:2 and Имя is parsed back into the same parts. The cases work on
 * plain strings and share no state.
 */
#include "descriptions/qualified_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QualifiedName, ReadsAliasAndField) {
  struct Case {
    const char* text;
    const char* alias;
    const char* field;
  } cases[] = {
      {"[PERSON:1].Фамилия", "PERSON:1", "Фамилия"},
      {"Фамилия", "", "Фамилия"},
      {"[PERSON]", "PERSON", ""},
      {"[PERSON.Фамилия", "", "[PERSON.Фамилия"},  // no closing bracket
      {"[PERSON].", "PERSON", ""},
      {"[].Номер", "", "Номер"},
      {"", "", ""},
      {"[A].[B].C", "A", "[B].C"},
  };
  // Just the first bracket pair can be an alias: [A].[B].C splits into A and [B].C. Empty brackets
  // give an empty alias.
  for (const Case& c : cases) {
    TQualifiedName name = StringToQualifiedName(c.text);
    EXPECT_EQ(name.Alias, c.alias) << c.text;
    EXPECT_EQ(name.FieldName, c.field) << c.text;
  }
  TQualifiedName angled = StringToQualifiedNameEx("<DOC>.Серия", '<', '>');
  EXPECT_EQ(angled.Alias, "DOC");
  EXPECT_EQ(angled.FieldName, "Серия");
}

TEST(QualifiedName, MissingDotAfterAliasIsRefused) {
  try {
    StringToQualifiedName("[PERSON]Фамилия");
    FAIL();
  } catch (const EInvalidQualifiedName& e) {
    EXPECT_STREQ(e.what(),
                 "Неверная запись полного имени поля ([PERSON]Фамилия) отсутствует точка после "
                 "имени алиаса.");
  }
}

TEST(QualifiedName, FormsText) {
  struct Case {
    const char* alias;
    const char* field;
    const char* defaultAlias;
    const char* text;
  } cases[] = {
      {"REGISTRY", "Номер", "REGISTRY", "Номер"},
      {"REGISTRY", "Номер", "PERSON", "[REGISTRY].Номер"},
      {"", "Номер", "", "Номер"},
      {"", "Номер", "PERSON", "Номер"},  // the default alias is the default
      {"PERSON", "", "", "[PERSON]"},
      {"registry", "Номер", "REGISTRY", "[registry].Номер"},  // case-sensitive
  };
  // The alias is left out when it is empty or equals the default exactly, so registry against
  // REGISTRY stays. With an empty field the dot goes too: PERSON alone forms [PERSON].
  for (const Case& c : cases) {
    EXPECT_EQ(FormQualifiedNameString(c.alias, c.field, c.defaultAlias), c.text) << c.text;
  }
  EXPECT_EQ(QualifiedNameToString({"PERSON:1", "Имя"}), "[PERSON:1].Имя");
  EXPECT_EQ(QualifiedNameToStringEx({"PERSON:1", "Имя"}, '"', '"'), "\"PERSON:1\".Имя");
  // Reading back what was formed gives the parts again.
  TQualifiedName back = StringToQualifiedName(QualifiedNameToString({"PERSON:2", "Имя"}));
  EXPECT_EQ(back.Alias, "PERSON:2");
  EXPECT_EQ(back.FieldName, "Имя");
}

TEST(QualifiedName, AliasesOfTableOccurrences) {
  EXPECT_EQ(AliasToTableName("PERSON:1"), "PERSON");
  EXPECT_EQ(AliasToTableName("PERSON"), "PERSON");
  EXPECT_EQ(AliasNumber("PERSON:1"), 1);
  EXPECT_EQ(AliasNumber("PERSON"), 0);
  EXPECT_EQ(TableNameToAlias("PERSON", 0), "PERSON");
  EXPECT_EQ(TableNameToAlias("PERSON", 2), "PERSON:2");
  EXPECT_EQ(AliasNumber(TableNameToAlias("PERSON", 12)), 12);
  // Once a colon is there a number must follow it; the plain name counts as occurrence 0, which
  // TableNameToAlias writes without a colon.
  EXPECT_THROW(AliasNumber("PERSON:x"), EConvertError);
  EXPECT_THROW(AliasNumber("PERSON:"), EConvertError);
}

}  // namespace
