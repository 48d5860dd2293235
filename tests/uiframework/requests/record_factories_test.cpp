// Record factories: records stored and read back, their attribute and
// display sets, range bounds, values, and the fields of older streams.
#include "uiframework/requests/record_factories.h"

#include <gtest/gtest.h>

#include "core/dates/old_sdate.h"
#include "descriptions/components/factory.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "tests/support/error_text.h"

namespace {

// The stream holds binary data with zero bytes inside, so the string is built from pointer and
// length; a build from the pointer alone would stop at the first zero.
std::string Stream(TComponent* c) {
  TMemoryStream s;
  WriteComponentToStream(&s, c);
  return std::string(s.Memory(), static_cast<size_t>(s.Size()));
}

Owned<TRecordFactory> Read(const std::string& bytes) {
  TMemoryStream s;
  s.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position behind the last byte; without the move to 0 the reader would start
  // at the end and find nothing.
  s.SetPosition(0);
  return Owned<TRecordFactory>(As<TRecordFactory>(ReadComponentFromStream(&s, nullptr)));
}

// Registers the factory classes on each call, so every test can run on its own and in any order.
// The factory is chosen by the record object and owned here; the caller gets just the bytes.
std::string StreamOf(tRecord* record) {
  RegisterRequestFactoryClasses();
  Owned<TComponent> f(factory::CreateFactoryByObject(record, nullptr, "ParamsRec"));
  return Stream(f.get());
}

// A date field with a low bound, a name field, a mixed-attribute field.
void AddFields(tRecord& r) {
  r.AddField(indDate, 10, "С", "Дата с", "");
  // A date takes two bytes. Two zero bytes for the high bound mean that none is set: the stream
  // then has no MaxVal, and the bound reads back as 0.
  char low[2], high[2] = {0, 0};
  EncodeFixed16(low, 42930);
  r.SetRange(1, low, high);
  r.AddField(indASCII, 20, "ИМЯ", "Имя гостя", "");
  r.AddField(indLongInt, 11, "ЧИСЛО", "", "");
  r.SetSpecific(3, 0x80000);
  r.SetVis(3, 0x21);
}

TEST(RecordFactories, AMemoryRecordRoundTripsWithItsValuesAndBounds) {
  tMemRecord record(3, "Параметры", "PAR");
  AddFields(record);
  // Gives the record its value image. It has to follow the last AddField and come before the first
  // SetField; a record without an image is stored without Data.
  record.AllocateRecord();
  char date[2];
  EncodeFixed16(date, 43000);
  record.SetField(1, date);
  const std::string oem = os::AnsiToOem("Иванов");  // record texts are OEM
  record.SetField(2, oem.c_str());
  std::string bytes = StreamOf(&record);
  EXPECT_NE(bytes.find("tfMixed"), std::string::npos);
  EXPECT_EQ(bytes.find("tfMixer"), std::string::npos);
  EXPECT_EQ(bytes.find("MaxVal"), std::string::npos) << "only the bound that is set";
  Owned<tRecord> back(Read(bytes)->RecoverRecord());
  ASSERT_NE(dynamic_cast<tMemRecord*>(back.get()), nullptr);
  EXPECT_EQ(back->DataName(), "Параметры");
  ASSERT_EQ(back->FieldNum(), 3);
  EXPECT_EQ(back->FieldSelfName(2), "ИМЯ");
  EXPECT_EQ(back->FullFieldSelfName(2), "Имя гостя");
  // The field was added with length 20. A record also stores a text's closing NUL, so its length
  // reads back as 21.
  EXPECT_EQ(back->FieldLen(2), 21);
  EXPECT_EQ(back->FieldSpecific(3), 0x80000);
  EXPECT_EQ(back->FieldVis(3), 0x21);
  EXPECT_EQ(DecodeFixed16(back->GetFieldAddr(1)), 43000);
  EXPECT_EQ(std::string(back->GetFieldAddr(2)), oem);
  char low[2], high[2];
  back->GetFieldLow(1, low);
  back->GetFieldHigh(1, high);
  EXPECT_EQ(DecodeFixed16(low), 42930);
  EXPECT_EQ(DecodeFixed16(high), 0);
}

TEST(RecordFactories, APlainRecordStoresNoValuesAndIsHandedOverOnce) {
  tRecord record(3, "Параметры", "PAR");
  AddFields(record);
  std::string bytes = StreamOf(&record);
  EXPECT_EQ(bytes.find("Data"), std::string::npos);
  // A memory record whose image was not allocated is stored like a plain one, without values.
  tMemRecord noImage(3, "", "");
  AddFields(noImage);
  EXPECT_EQ(StreamOf(&noImage).find("Data"), std::string::npos);
  // The factory is held in a variable because it is asked twice: the first RecoverRecord hands the
  // record over to the caller, and the second has nothing left and gives null.
  Owned<TRecordFactory> f = Read(bytes);
  Owned<tRecord> first(f->RecoverRecord());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(dynamic_cast<tMemRecord*>(first.get()), nullptr);
  EXPECT_EQ(f->RecoverRecord(), nullptr);
}

TEST(RecordFactories, OldFieldsConvertTheirDatesAndNewOnesDoNot) {
  tMemRecord record(3, "", "");
  AddFields(record);
  record.AllocateRecord();
  char date[2];
  EncodeFixed16(date, 43000);
  record.SetField(1, date);
  std::string bytes = StreamOf(&record);
  std::string old = bytes;
  // Class names in the stream carry a length byte, 0x0F for these 15 letters. The shorter name has
  // 12, so its prefix must become 0x0C, or the reader would take the wrong number of bytes. The
  // loop ends because the new name does not contain the old one.
  const std::string name = "\x0FTRecordField_1v";
  for (size_t at; (at = old.find(name)) != std::string::npos;)
    old.replace(at, name.size(), "\x0CtRecordField");
  // The same values are read under both class names. The newer class gives 43000 and 42930 back
  // untouched, the older one passes the value and the low bound through ConvertOldSDateValue.
  for (const auto& [stream, converted] : {std::pair{bytes, false}, std::pair{old, true}}) {
    Owned<tRecord> back(Read(stream)->RecoverRecord());
    char low[2];
    back->GetFieldLow(1, low);
    EXPECT_EQ(DecodeFixed16(back->GetFieldAddr(1)),
              converted ? ConvertOldSDateValue(43000) : 43000);
    EXPECT_EQ(DecodeFixed16(low), converted ? ConvertOldSDateValue(42930) : 42930);
  }
}

TEST(RecordFactories, AttributeWordAndSets) {
  // Member numbers are not bit numbers: 0x80000 is bit 19 but member 17.
  EXPECT_EQ(FieldFlagsToSet(0x80000), uint64_t{1} << 17);
  // Member 21 has no bit in the word, so it drops out without an error and 0x80000 remains.
  EXPECT_EQ(FieldSetToFlags((uint64_t{1} << 17) | (uint64_t{1} << 21)), 0x80000u);
  EXPECT_EQ(FieldSetToFlags(FieldFlagsToSet(0x1FFFF3FF)), 0x1FFFF3FFu);
  // 0x401 mixes the known bit 0 with 0x400, which has no member; the error names the unknown part
  // alone. The same holds for 0x81 and 0x80 in the next check.
  EXPECT_EQ(ErrorText([] { FieldFlagsToSet(0x401); }), Format(_SUnknownFieldFlags, 0x400));
  EXPECT_EQ(ErrorText([] { FieldVisToSet(0x81); }), Format(_SUnknownFieldVisFlags, 0x80));
}

}  // namespace
