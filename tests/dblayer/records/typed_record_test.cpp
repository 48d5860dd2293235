#include "dblayer/records/typed_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/bus/bus.h"
#include "lib/objects/string_collections.h"
#include "tests/support/error_text.h"

namespace Records {
namespace {

// A field over a buffer of its own, given through the value-buffer event.
struct Bound {
  explicit Bound(int32_t id, int32_t dataSize = -1) : field(CreateField(id)) {
    if (dataSize >= 0) static_cast<tVarLenFields*>(field.get())->SetDataSize(dataSize);
    std::memset(buffer, 0, sizeof buffer);
    InstallEventHandler(field.get(), kEvFieldValueBuffer,
                        ProcToEventHandler(buffer, [](void* data, TComEvent& event) {
                          *static_cast<char**>(event.Data) = static_cast<char*>(data);
                        }));
  }
  std::string Stored(size_t n) const { return std::string(buffer, n); }
  Owned<tField> field;
  char buffer[64];
};

TEST(TypedFields, RegistryAndTypeIds) {
  EXPECT_EQ(GetTypeDef(9).Name, "Real");
  EXPECT_EQ(GetTypeDef(9).DataSize, 6);
  EXPECT_EQ(ErrorText<EInvalidTypeId>([] { GetTypeDef(20); }),
            "GetTypeDef: Неверный идентификатор типа 20.");
  EXPECT_EQ(ErrorText<EInvalidTypeId>([] { CreateField(kTypeNone); }),
            "GetTypeDef: Неверный идентификатор типа 0.");
  Owned<tField> f = CreateField(kTypeLongInt);
  EXPECT_EQ(ErrorText<ECanNotChangeFieldType>([&] { f->SetTypeId(kTypeByte); }),
            "Изменение типа поля не допускается.");
  EXPECT_EQ(f->get_Attr("TypeName").ToString(), "LongInt");
  f->set_Attr("Name", Variant("GUEST"));
  EXPECT_EQ(f->Name, "GUEST");
  EXPECT_EQ(ErrorText<EShortStringTooLarge>([] { Bound b(kTypeShortStr, 257); }),
            "Попытка установить длину поля типа ShortStr более 256 байт.");
}

TEST(TypedFields, ConversionsStoreInTheTypesForm) {
  struct {
    int32_t id;
    int32_t size;  // DataSize of variable-length types, -1 otherwise
    std::function<void(tField&)> set;
    std::string stored;
    std::string text;
  } cases[] = {
      {kTypeLongInt, -1, [](tField& f) { f.SetAsFloat(2.5); }, std::string("\2\0\0\0", 4), "2"},
      {kTypeLongInt, -1, [](tField& f) { f.SetAsFloat(3.5); }, std::string("\4\0\0\0", 4), "4"},
      {kTypeSmallInt, -1, [](tField& f) { f.SetAsString(" -2 "); }, "\xFE\xFF", "-2"},
      {kTypeInt64, -1, [](tField& f) { f.SetAsString("9223372036854775807"); },
       "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", "9223372036854775807"},
      {kTypeComp, -1, [](tField& f) { f.SetAsString("-4294967296"); },
       std::string("\0\0\0\0\xFF\xFF\xFF\xFF", 8), "-4294967296"},
      {kTypeDouble, -1, [](tField& f) { f.SetAsString("1,5"); },
       std::string("\0\0\0\0\0\0\xF8\x3F", 8), "1.5"},
      {kTypeReal, -1, [](tField& f) { f.SetAsInteger(-1); }, std::string("\x81\0\0\0\0\x80", 6),
       "-1"},
      {kTypeBoolean, -1, [](tField& f) { f.SetAsString("true"); }, "\x01", "True"},
      {kTypeASCII, 5, [](tField& f) { f.SetAsString("abcdefg"); }, "abcde", "abcde"},
      {kTypeShortStr, 10, [](tField& f) { f.SetAsString(std::string(20, 'x')); },
       "\x09" + std::string(9, 'x'), std::string(9, 'x')},
      {kTypeChar, 1, [](tField& f) { f.SetAsString("q"); }, "q", "q"},
      {kTypeBinary, 4, [](tField& f) { f.SetAsString("ab"); }, std::string("ab\0\0", 4),
       std::string("ab\0\0", 4)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Bound b(c.id, c.size);
    c.set(*b.field);
    EXPECT_EQ(b.Stored(c.stored.size()), c.stored);
    EXPECT_EQ(b.field->GetAsString(), c.text);
  }
}

TEST(TypedFields, ExtendedKeepsEveryBit) {
  Bound b(kTypeExtended);
  auto* f = static_cast<tExtendedField*>(b.field.get());
  f->SetAsExtended(0.1L);
  EXPECT_EQ(f->GetAsExtended(), 0.1L);
  f->SetAsExtended(-3.0L);
  EXPECT_EQ(b.Stored(10), std::string("\0\0\0\0\0\0\0\xC0\x00\xC0", 10));
}

TEST(TypedFields, DateAndTimeTexts) {
  Bound d(kTypeDate);
  d.field->Format = "dd.mm.yyyy";
  d.field->SetAsString("02.01.1900");
  EXPECT_EQ(d.field->GetAsInteger(), 2);
  d.field->SetAsString("  ");
  EXPECT_EQ(d.field->GetAsInteger(), 0);
  EXPECT_EQ(ErrorText<EConvertError>([&] { d.field->SetAsString("1900-01-02"); }),
            "Ошибка преобразования строки в значение даты. Строковое значение: \"1900-01-02\".");
  Bound t(kTypeTime);
  t.field->SetAsString("13:45:10");
  EXPECT_EQ(t.field->GetAsInteger(), 13 * 3600 + 45 * 60 + 10);
  EXPECT_EQ(ErrorText<EConvertError>([&] { t.field->SetAsString("25:00:00"); }),
            "Ошибка преобразования строки в значение времени. Шаблон: \"hh:mm:ss\", Строковое "
            "значение: \"25:00:00\".");
}

TEST(TypedFields, EmptyValues) {
  Bound boolean(kTypeBoolean), number(kTypeLongInt), text(kTypeASCII, 8);
  EXPECT_TRUE(boolean.field->IsNull());  // a zero byte is empty, true is a value
  boolean.field->SetAsBoolean(true);
  EXPECT_FALSE(boolean.field->IsNull());
  EXPECT_TRUE(number.field->IsNull());
  number.field->SetAsInteger(5);
  EXPECT_FALSE(number.field->IsNull());
  number.field->Clear();
  EXPECT_TRUE(number.field->IsNull());
  text.field->SetAsString("   ");
  EXPECT_TRUE(text.field->IsNull());

  Owned<tField> loose = CreateField(kTypeLongInt);
  loose->Name = "N";
  EXPECT_EQ(ErrorText<EFieldBufferNotAssigned>([&] { loose->IsNull(); }),
            "Для поля не установлена область для хранения данных.\rИмя: N, тип: LongInt");
}

TEST(TypedRecord, FieldsAreMadeOnFirstRequest) {
  auto record = MakeOwned<tRecord>();
  record->Append("B");
  record->Insert(0, "A");
  EXPECT_EQ(record->GetField(0), nullptr);  // nobody makes fields yet
  int made = 0;
  InstallEventHandler(record.get(), kEvCreateField,
                      ProcToEventHandler(&made, [](void* count, TComEvent& event) {
                        ++*static_cast<int*>(count);
                        auto* d = static_cast<tEvent_CreateField*>(event.Data);
                        d->Field = CreateField(kTypeLongInt).release();
                        d->Field->Name = d->FieldName;
                      }));
  tField* a = record->GetField(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Name, "A");
  EXPECT_EQ(record->GetField(0), a);
  EXPECT_EQ(record->FieldByName("b"), nullptr);  // exact names only
  EXPECT_EQ(made, 1);
  EXPECT_EQ(record->FieldByName("B")->Name, "B");
  EXPECT_EQ(a->get_Attr("Owner").ToInt64(), reinterpret_cast<intptr_t>(record.get()));
  Owned<tField> removed = record->Remove(0);
  EXPECT_EQ(removed.get(), a);
  EXPECT_TRUE(removed->get_Attr("Owner").IsNull());
  EXPECT_EQ(record->GetFieldsCount(), 1);
  record->SetName(2, "ROOMS");
  EXPECT_EQ(record->GetName(2), "ROOMS");
  record->SetName(2, "");
  EXPECT_EQ(record->GetName(2), "");
  EXPECT_EQ(record->GetName(3), "");
}

TEST(TypedRecord, AddStrKeepsOneCopyOfAName) {
  auto names = MakeOwned<objlib::tStringCollection>(4, 4);
  AddStr(names.get(), "ROOMS");
  AddStr(names.get(), "GUESTS");
  AddStr(names.get(), "ROOMS");
  AddStr(nullptr, "ROOMS");
  EXPECT_EQ(names->Count(), 2);
}

}  // namespace
}  // namespace Records
