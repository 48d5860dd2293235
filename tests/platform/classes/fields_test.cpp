// Field kinds: text in and out, typed access, formats, validation and the
// field change event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/memory_dataset.h"

namespace {

// An open dataset with one field of the type, in insert state.
struct OneField {
  Owned<TInMemoryDataSet> ds = MakeOwned<TInMemoryDataSet>();
  // This points at a field that belongs to the dataset. It is good only while ds stays open,
  // because closing the dataset drops the fields made from its definitions.
  TField* field;
  // The order matters: Open makes the fields from the definitions, so the definition has to be
  // added first, and Append then gives the setters a new record to write to.
  OneField(TFieldType type, int size = 0) {
    ds->FieldDefs()->Add("F", type, size);
    ds->Open();
    ds->Append();
    field = ds->FieldByName("F");
  }
};

// One row is one round: `in` goes through SetAsString, then AsString and DisplayText are compared
// separately. They differ where the display groups thousands or rounds, as for currency, and where
// it shows a marker instead of the content.
struct TextCase {
  TFieldType type;
  int size;
  const char* in;
  const char* asString;  // after SetAsString(in)
  const char* display;   // DisplayText
};

TEST(TFieldTest, KindsTakeAndGiveText) {
  // The string has 302 characters, so a field of size 300 drops "yz" and keeps the 299 w's and the
  // "x". Rows hold c_str() pointers into both strings, which therefore have to live as long as the
  // table.
  const std::string longText = std::string(299, 'w') + "xyz";  // beyond a stack buffer
  const std::string longCut = longText.substr(0, 300);
  const TextCase cases[] = {
      {ftString, 5, "abcdefg", "abcde", "abcde"},  // cut to the size
      {ftString, 300, longText.c_str(), longCut.c_str(), longCut.c_str()},
      {ftString, 5, "", "", ""},
      {ftSmallint, 0, " -12 ", "-12", "-12"},
      {ftWord, 0, "65535", "65535", "65535"},
      {ftInteger, 0, "+2147483647", "2147483647", "2147483647"},
      {ftLargeint, 0, "-9223372036854775808", "-9223372036854775808", "-9223372036854775808"},
      {ftFloat, 0, "1,5", "1.5", "1.5"},
      {ftFloat, 0, "0.1", "0.1", "0.1"},
      {ftCurrency, 0, "1234567.891", "1234567.891", "1 234 567.89"},
      {ftBCD, 4, "-0012.3400", "-12.34", "-12.34"},
      {ftBoolean, 0, "t", "True", "True"},
      {ftBoolean, 0, "FALSE", "False", "False"},
      {ftDate, 0, "1.2.2024", "01.02.2024", "01.02.2024"},
      {ftDate, 0, "29.02.24", "29.02.2024", "29.02.2024"},
      {ftTime, 0, "7:05", "7:05:00", "7:05:00"},
      {ftDateTime, 0, "31.12.1899 23:59:59", "31.12.1899 23:59:59", "31.12.1899 23:59:59"},
      {ftDateTime, 0, "01.01.2000", "01.01.2000", "01.01.2000"},
      {ftBytes, 3, "ab", "ab\\0", "(Bytes)"},  // padded with a zero byte
      {ftVarBytes, 3, "ab", "ab", "(VarBytes)"},
      {ftMemo, 0, "строка", "строка", "(MEMO)"},
      {ftBlob, 0, "", "", "(blob)"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(FieldTypeName(c.type)) + " " + c.in);
    OneField f(c.type, c.size);
    f.field->SetAsString(c.in);
    // A plain C string ends at its first zero byte, so the padded value of a ftBytes field is
    // built here with an explicit length of 3. The row's asString is not used for that type.
    std::string expected = c.type == ftBytes ? std::string("ab\0", 3) : c.asString;
    EXPECT_EQ(f.field->AsString(), expected);
    EXPECT_EQ(f.field->DisplayText(), c.display);
    // What was read back goes in again unchanged, and survives the post.
    std::string back = f.field->AsString();
    // The text a field gives must be text it also accepts. For example "1,5" reads back as "1.5",
    // which is then stored again and must still read "1.5" after the post.
    f.field->SetAsString(back);
    f.ds->Post();
    EXPECT_EQ(f.field->AsString(), back);
  }
}

TEST(TFieldTest, BadTextAndOutOfRangeValuesAreRefused) {
  struct Bad {
    TFieldType type;
    const char* in;
    // Text that is a proper number but does not fit the type is a range error, such as 2147483648,
    // one above the largest 32-bit integer, or -1 for a word. Text that does not parse for the
    // type is a conversion error, such as "1e3" for a whole number.
    bool range;  // ERangeError rather than EConvertError
  };
  const Bad cases[] = {
      {ftInteger, "12a", false}, {ftInteger, "2147483648", true}, {ftSmallint, "40000", true},
      {ftWord, "-1", true},      {ftLargeint, "1e3", false},      {ftFloat, "1..2", false},
      {ftBCD, "1-2", false},     {ftBoolean, "maybe", false},     {ftDate, "30.02.2024", false},
      {ftDate, "1.2", false},    {ftTime, "24:00", false},        {ftDateTime, "x", false},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(std::string(FieldTypeName(c.type)) + " " + c.in);
    OneField f(c.type);
    // Starting from null gives the last check its meaning: if the field is still null after the
    // throw, the refused text left no partial value.
    f.field->SetAsString("");  // empty text clears
    EXPECT_TRUE(f.field->IsNull());
    if (c.range) {
      EXPECT_THROW(f.field->SetAsString(c.in), ERangeError);
    } else {
      EXPECT_THROW(f.field->SetAsString(c.in), EConvertError);
    }
    EXPECT_TRUE(f.field->IsNull());  // nothing was written
  }
}

TEST(TFieldTest, TypedAccessAcrossKinds) {
  OneField s(ftString, 10);
  // A string field stores the number as text, and the typed getters parse that text again on
  // reading.
  s.field->SetAsInteger(42);
  EXPECT_EQ(s.field->AsInteger(), 42);
  EXPECT_DOUBLE_EQ(s.field->AsFloat(), 42);
  s.field->SetAsBoolean(true);
  EXPECT_EQ(s.field->AsString(), "T");
  EXPECT_TRUE(s.field->AsBoolean());
  s.field->SetAsString("n");
  EXPECT_FALSE(s.field->AsBoolean());
  // The text "n" reads as false but is no number, so the integer getter raises instead of quietly
  // giving 0. Only a field without a value reads as 0.
  EXPECT_THROW(s.field->AsInteger(), EConvertError);
  EXPECT_EQ(s.field->Value(), Variant("n"));

  OneField i(ftInteger);
  EXPECT_TRUE(i.field->Value().IsNull());
  EXPECT_EQ(i.field->AsInteger(), 0);  // no value reads as 0
  i.field->SetValue(Variant(2.5));     // rounds half to even
  EXPECT_EQ(i.field->AsInteger(), 2);
  // An integer field has no boolean or date reading at all, whatever its value, so the error is
  // EDatabaseError and not the EConvertError of text that fails to parse.
  EXPECT_THROW(i.field->AsBoolean(), EDatabaseError);
  EXPECT_THROW(i.field->AsDateTime(), EDatabaseError);
  i.field->SetValue(Null());
  EXPECT_TRUE(i.field->IsNull());
  // The limits are set through the concrete class, so the cast relies on ftInteger making a
  // TIntegerField. With limits 1 to 10, the value 11 is refused although it fits the type.
  auto* ranged = static_cast<TIntegerField*>(i.field);
  ranged->SetMinValue(1);
  ranged->SetMaxValue(10);
  EXPECT_THROW(ranged->SetAsInteger(11), ERangeError);

  OneField b(ftBCD, 2);
  // Currency travels as a whole number of ten-thousandths, so 123456 means 12.3456 and -5000 means
  // -0.5.
  b.field->SetAsCurrency(123456);  // 12.3456
  EXPECT_EQ(b.field->AsString(), "12.3456");
  EXPECT_EQ(b.field->AsLargeInt(), 12);
  EXPECT_EQ(b.field->Value(), Variant::FromCurrency(123456));
  b.field->SetValue(Variant::FromCurrency(-5000));
  EXPECT_EQ(b.field->AsLargeInt(), -1);  // -0.5 rounds away from zero

  OneField d(ftDate);
  TDateTime when = 0;
  // An assertion stops the test here, since the checks below mean nothing if the date did not
  // parse.
  ASSERT_TRUE(TryStrToDateTime("15.03.2024 10:30", when));
  d.field->SetAsDateTime(when);  // the time of day is dropped
  EXPECT_EQ(d.field->AsString(), "15.03.2024");
  EXPECT_EQ(d.field->Value().VarType(), varDate);
  // The display format changes DisplayText only. Text, the form used for editing, keeps the
  // default date layout.
  static_cast<TDateTimeField*>(d.field)->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(d.field->DisplayText(), "2024-03-15");
  EXPECT_EQ(d.field->Text(), "15.03.2024");

  OneField bytes(ftBytes, 2);
  bytes.field->SetValue(Variant::FromBytes(std::string("\x01\x02", 2)));
  EXPECT_EQ(bytes.field->Value(), Variant::FromBytes(std::string("\x01\x02", 2)));
}

// A stored float that the integer asked for cannot hold is refused before
// any cast, also when only its rounding leaves the range.
TEST(TFieldTest, FloatsBeyondTheIntegerAskedForAreRefused) {
  OneField f(ftFloat);
  f.field->SetAsFloat(1e300);
  EXPECT_THROW(f.field->AsInteger(), ERangeError);
  EXPECT_THROW(f.field->AsLargeInt(), ERangeError);
  EXPECT_THROW(f.field->AsCurrency(), EConvertError);
  // The value is above the 32-bit maximum by only 0.6 and rounds to 2147483648. That is one too
  // many for AsInteger but fits the 64-bit getter, so the check has to cover the rounded value.
  f.field->SetAsFloat(2147483647.6);
  EXPECT_THROW(f.field->AsInteger(), ERangeError);
  EXPECT_EQ(f.field->AsLargeInt(), 2147483648);
  // Halves go to the even neighbour, so -2.5 gives -2. As currency nothing is lost: -2.5 times
  // 10000 is -25000.
  f.field->SetAsFloat(-2.5);
  EXPECT_EQ(f.field->AsInteger(), -2);
  EXPECT_EQ(f.field->AsCurrency(), -25000);
}

TEST(TFieldTest, NumericFormats) {
  struct Fmt {
    const char* pattern;
    double value;
    const char* text;
  };
  // Semicolons separate the sections for positive, negative and zero values. With "0.0;(0.0)",
  // -2.25 takes the second section, which supplies the brackets in place of a sign, and its half
  // rounds away from zero to 2.3. With "0.#", -0.04 rounds to nothing and loses both the sign and
  // the point.
  const Fmt cases[] = {
      {"0.00", 3.14159, "3.14"}, {"#.##", 0.5, ".5"},
      {"0000", 42, "0042"},      {",0", 1234567, "1 234 567"},
      {",###", 999, "999"},      {"#;-#;\"\"", 0, ""},
      {"#;-#;\"\"", -7, "-7"},   {"0.0;(0.0)", -2.25, "(2.3)"},
      {"\"№\"0", 5, "№5"},       {"0.#", -0.04, "0"},
      {"", 1e21, "1E21"},
  };
  for (const Fmt& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text);
  }
  OneField f(ftFloat);
  auto* num = static_cast<TNumericField*>(f.field);
  num->SetDisplayFormat("0.00");
  // The two formats are independent: 2.5 shows as "2.50" through DisplayText and as "2.5000"
  // through Text.
  num->SetEditFormat("0.0000");
  f.field->SetAsFloat(2.5);
  EXPECT_EQ(f.field->DisplayText(), "2.50");
  EXPECT_EQ(f.field->Text(), "2.5000");
}

// Whole numbers skip the format's parser where the format is the one that
// only hides the zero; the text must be what the parser gives.
TEST(TFieldTest, AWholeNumbersTextIsTheFormatsWhateverItsFormat) {
  for (TFieldType type : {ftInteger, ftLargeint}) {
    OneField f(type);
    auto* num = static_cast<TNumericField*>(f.field);
    // The first and last formats differ only in their zero section, so 0 must give an empty text
    // for one and "-" for the other. A shortcut that matched on the first two sections alone would
    // fail here.
    for (const char* format : {"#;-#;\"\"", "", "0000", ",0", "#;-#;\"-\""}) {
      num->SetDisplayFormat(format);
      for (int64_t value :
           {int64_t{0}, int64_t{7}, int64_t{-7}, int64_t{2147483647}, int64_t{-2147483647}}) {
        SCOPED_TRACE(std::string(format) + " " + std::to_string(value));
        f.field->SetAsLargeInt(value);
        // An empty format means the plain decimal digits. For the others FormatFloat gives the
        // expected text, and the cast is exact because a double holds each of these values without
        // loss.
        EXPECT_EQ(f.field->DisplayText(), *format == 0
                                              ? std::to_string(value)
                                              : FormatFloat(format, static_cast<double>(value)));
      }
    }
  }
}

TEST(TFieldTest, ValidationSeesTheNewValueAndCanRefuseIt) {
  OneField f(ftInteger);
  // Both handlers log into one list, so it shows their order as well as their values. Changed adds
  // 1000 to tell its entries apart.
  struct TCheck : TSBaseClass {
    std::vector<int> seen;
    // The field already reads as the new value while this runs, and throwing from here brings the
    // previous value back.
    void Validate(TField* field) {
      seen.push_back(field->AsInteger());
      if (field->AsInteger() < 0) throw EDatabaseError("меньше нуля");
    }
    void Changed(TField* field) { seen.push_back(1000 + field->AsInteger()); }
  } check;
  f.field->SetOnValidate(TFieldNotifyEvent::Bind<&TCheck::Validate>(&check));
  f.field->SetOnChange(TFieldNotifyEvent::Bind<&TCheck::Changed>(&check));
  f.field->SetAsInteger(5);
  EXPECT_THROW(f.field->SetAsInteger(-1), EDatabaseError);
  EXPECT_EQ(f.field->AsInteger(), 5);
  // Storing 5 logs 5 and then 1005. The refused -1 was seen by the validation, but no 999 follows,
  // so no change was announced for it.
  EXPECT_EQ(check.seen, (std::vector<int>{5, 1005, -1}));

  // A bus handler of the change event runs before OnChange and may keep it
  // from running.
  struct TStop : TSBaseClass {
    int calls = 0;
    void hnd_Change(TComEvent& e) {
      ++calls;
      EXPECT_NE(static_cast<TEvent_Field_Change*>(e.Data)->Field, nullptr);
      // Marking the event as handled is what keeps OnChange from running; installing a handler
      // alone does not say that it will.
      e.Handled = true;
    }
  };
  auto stop = MakeOwned<TStop>();
  InstallEventHandler(f.field, kEvFieldChange,
                      TComEventHandler::Bind<&TStop::hnd_Change>(stop.get()));
  // Validation still logs 6, but 1006 never follows, because the handler has taken the event.
  f.field->SetAsInteger(6);
  EXPECT_EQ(stop->calls, 1);
  EXPECT_EQ(check.seen.back(), 6);  // validated, OnChange not called
  // Without a handler the change goes straight to OnChange again.
  RemoveEventHandler(f.field, kEvFieldChange,
                     TComEventHandler::Bind<&TStop::hnd_Change>(stop.get()));
  f.field->SetAsInteger(7);
  EXPECT_EQ(stop->calls, 1);
  EXPECT_EQ(check.seen.back(), 1007);
}

TEST(TFieldTest, ReadOnlyFieldsAndTextEvents) {
  OneField f(ftString, 10);
  f.field->SetReadOnly(true);
  EXPECT_THROW(f.field->SetAsString("x"), EDatabaseError);
  EXPECT_FALSE(f.field->CanModify());
  f.field->SetReadOnly(false);
  struct TText : TSBaseClass {
    // The handler gets the text the field has made and may alter it in place. The flag is true for
    // DisplayText and false for Text, so only the displayed form gets the brackets.
    void Get(TField*, std::string& text, bool display) {
      if (display) text = "<" + text + ">";
    }
    // With this handler set, SetText leaves the storing to it. It stores through SetAsString,
    // which does not lead back to this handler as SetText would.
    void Set(TField* field, const std::string& text) { field->SetAsString(text + "!"); }
  } text;
  f.field->SetOnGetText(TFieldGetTextEvent::Bind<&TText::Get>(&text));
  f.field->SetOnSetText(TFieldSetTextEvent::Bind<&TText::Set>(&text));
  f.field->SetText("a");
  EXPECT_EQ(f.field->AsString(), "a!");
  EXPECT_EQ(f.field->DisplayText(), "<a!>");
  EXPECT_EQ(f.field->Text(), "a!");
}

TEST(TFieldTest, BlobsKeepTheirValueBesideTheRecord) {
  OneField f(ftBlob);
  std::string big(100000, 'x');
  // The zero byte inside the value shows that its length is carried along and not found by
  // searching for a terminator.
  big[5] = '\0';
  f.field->SetAsString(big);
  f.ds->Post();
  EXPECT_EQ(f.field->AsString(), big);
  EXPECT_EQ(static_cast<TBlobField*>(f.field)->BlobSize(), 100000);
  f.ds->Edit();
  f.field->Clear();
  EXPECT_TRUE(f.field->IsNull());
  EXPECT_EQ(f.field->OldValue(), Variant(big));  // the stored value, while edited
  f.ds->Cancel();                                // the stored value stays
  EXPECT_EQ(f.field->AsString(), big);
  // The marker tells whether there is a value: capitals when there is one, small letters when the
  // field is null.
  EXPECT_EQ(f.field->DisplayText(), "(BLOB)");
  f.ds->Edit();
  f.field->SetAsString("");  // empty is no value
  f.ds->Post();
  EXPECT_TRUE(f.field->IsNull());
  EXPECT_EQ(f.field->DisplayText(), "(blob)");
}

// Field and definition names are found whatever the case of their Latin
// letters, the first one too; Cyrillic letters keep their case, and a
// name of another length is never the one.
TEST(TFieldDefsTest, NamesAreFoundWhateverTheCaseOfTheirLatinLetters) {
  auto ds = MakeOwned<TInMemoryDataSet>();
  // Several names share a beginning, such as Id, idx and ID2, so a search that compared only a
  // prefix would pick the wrong one. For the same reason "I" and "Idx " with its trailing space
  // must find nothing.
  for (const char* name : {"Id", "idx", "Фамилия", "Name", "name2", "ID2"}) {
    ds->FieldDefs()->Add(name, ftInteger);
  }
  ds->Open();
  struct {
    const char* asked;
    const char* found;  // nullptr: none
  } cases[] = {{"id", "Id"},         {"ID", "Id"},       {"iD", "Id"},   {"IDX", "idx"},
               {"NAME", "Name"},     {"nAME2", "name2"}, {"id2", "ID2"}, {"Фамилия", "Фамилия"},
               {"фамилия", nullptr}, {"I", nullptr},     {"", nullptr},  {"Idx ", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    TField* f = ds->FindField(c.asked);
    TFieldDef* def = ds->FieldDefs()->FindDef(c.asked);
    if (c.found == nullptr) {
      EXPECT_EQ(f, nullptr);
      EXPECT_EQ(def, nullptr);
    } else {
      ASSERT_NE(f, nullptr);
      ASSERT_NE(def, nullptr);
      EXPECT_EQ(f->FieldName(), c.found);
      EXPECT_EQ(def->Name(), c.found);
    }
  }
  // Adding follows the same rule as finding: "NAME" clashes with the existing "Name".
  EXPECT_THROW(ds->FieldDefs()->Add("NAME", ftInteger), EDatabaseError);
}

TEST(TFieldDefsTest, DefinitionsMakeFieldsOfTheirKind) {
  auto ds = MakeOwned<TInMemoryDataSet>();
  // The order counts: the checks below compare field i with entry i, and field number 3 must be
  // the ftInteger entry at index 2, since field numbers start at 1.
  const TFieldType types[] = {ftString,   ftSmallint, ftInteger,   ftWord,     ftBoolean,
                              ftFloat,    ftCurrency, ftBCD,       ftDate,     ftTime,
                              ftDateTime, ftBytes,    ftVarBytes,  ftAutoInc,  ftBlob,
                              ftMemo,     ftGraphic,  ftFixedChar, ftLargeint, ftFMTBcd};
  for (TFieldType t : types) ds->FieldDefs()->Add(std::string("F") + FieldTypeName(t), t, 4);
  // The attributes are set before the open, because the field takes them over from its definition
  // when it is made.
  ds->FieldDefs()->Items(0)->SetAttributes(faReadonly | faRequired);
  ds->Open();
  ASSERT_EQ(ds->FieldCount(), static_cast<int>(std::size(types)));
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields()->Fields(i);
    EXPECT_EQ(f->DataType(), types[i]) << f->FieldName();
    EXPECT_EQ(f->FieldNo(), i + 1);
  }
  EXPECT_TRUE(ds->Fields()->Fields(0)->ReadOnly());
  EXPECT_TRUE(ds->Fields()->Fields(0)->Required());
  EXPECT_EQ(ds->FieldByName("FString")->Size(), 4);
  EXPECT_EQ(ds->Fields()->FieldByNumber(3), ds->FieldByName("FInteger"));
  ds->Close();
  EXPECT_EQ(ds->FieldCount(), 0);  // made at open, gone at close
  // Find raises for an unknown name, whereas FindDef returns null.
  EXPECT_THROW(ds->FieldDefs()->Find("nothing"), EDatabaseError);

  // A persistent field whose type differs from its definition is refused.
  auto* wrong = new TStringField(ds.get());
  // The name ties this string field to the definition of type ftInteger. The open must fail on the
  // mismatch and leave the dataset inactive.
  wrong->SetFieldName("FInteger");
  wrong->SetDataSet(ds.get());
  EXPECT_THROW(ds->Open(), EDatabaseError);
  EXPECT_FALSE(ds->Active());
}

}  // namespace
