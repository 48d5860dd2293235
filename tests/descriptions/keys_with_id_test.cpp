/*
 * Checks record identifiers that pack a network address into the leading bits of a byte key and a
 * counter into the rest. The tests cover packing, text, stepping, ranges and bit access on plain
 * byte buffers, with size in bytes and address width in bits given to each call. The last tests go
 * through the event bus, where handlers supply the connection, the main-key answer and the field
 * specs. Those handlers are installed for the whole application and must be removed before the
 * test ends.
 */
#include "descriptions/keys_with_id.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/sbase_class.h"
#include "core/sys/resources.h"
#include "core/text/hex.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/schema_items.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_dataset.h"
#include "tests/descriptions/schema/schema_test_util.h"
#include "tests/support/project_id_answer.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& key) { return BinaryToStr(key.data(), static_cast<int>(key.size())); }

// Takes two digits per byte. A bad digit is reported as a failure, but the key is still returned.
Bytes FromHex(const std::string& hex) {
  Bytes key(hex.size() / 2);
  EXPECT_TRUE(StrToBinary(hex, key.data()));
  return key;
}

// The low byte of the stored counter never becomes FF: the stored number is counter + counter /
// 255. So 254 is stored as 0000FE, 255 as 255 + 1 = 000100, and 65279 as 65279 + 255 = 00FFFE.
TEST(KeysWithID, PackAndText) {
  struct Case {
    int size, bits;
    uint16_t addr;
    uint64_t counter;
    std::string hex, text;
  } cases[] = {
      {4, 8, 3, 255, "03000100", "3:255"},
      {4, 8, 3, 254, "030000FE", "3:254"},
      {4, 8, 3, 0, "03000000", "3:0"},
      {4, 8, 3, 255 * 255 + 254, "0300FFFE", "3:65279"},
      {4, 8, 3, 255 * 256, "03010000", "3:65280"},
      // An address that does not end on a byte boundary shares its byte.
      {3, 12, 0xABC, 1, "ABC001", "2748:1"},
      {2, 0, 0, 300, "012D", "0:300"},
      // A counter wider than 64 bits and an address wider than 16.
      {10, 8, 1, kMaxRecordIdCounter, "0100FFFFFFFFFFFFFFFE", "1:18374686479671623679"},
      {4, 20, 5, 3, "00005003", "5:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Filled with 0x55, so that a byte the packing leaves unwritten shows up in the comparison.
    Bytes key(static_cast<size_t>(c.size), 0x55);
    ASSERT_TRUE(TKeyWithID::TryPack({c.addr, c.counter}, key.data(), c.size, c.bits));
    EXPECT_EQ(Hex(key), c.hex);
    tRecordIdRec rec = TKeyWithID::Unpack(key.data(), c.size, c.bits);
    EXPECT_EQ(rec.NetAddr, c.addr);
    EXPECT_EQ(rec.Counter, c.counter);
    EXPECT_EQ(TKeyWithID::ToStr(key.data(), c.size, c.bits), c.text);
    Bytes back(static_cast<size_t>(c.size), 0x55);
    EXPECT_TRUE(TKeyWithID::FromStr(c.text, back.data(), c.size, c.bits));
    EXPECT_EQ(back, key);
  }
}

// The second case has a counter of 16711680, which fits 24 bits by itself. Stored it becomes
// 16711680 + 65536 = 16777216, one more than 24 bits can hold.
TEST(KeysWithID, PackOverflow) {
  struct Case {
    int size, bits;
    tRecordIdRec rec;
  } cases[] = {
      {4, 8, {256, 0}},                       // address wider than 8 bits
      {4, 8, {3, 0xFFFFFF - 0xFFFF}},         // stored counter needs 25 bits
      {10, 8, {1, kMaxRecordIdCounter + 1}},  // above the highest counter
      {2, 0, {1, 0}},                         // no address bits
  };
  for (const Case& c : cases) {
    Bytes key(static_cast<size_t>(c.size), 0x77);
    EXPECT_FALSE(TKeyWithID::TryPack(c.rec, key.data(), c.size, c.bits));
    // A refused TryPack leaves the buffer as it was. Pack refuses the same input by throwing.
    EXPECT_EQ(key, Bytes(static_cast<size_t>(c.size), 0x77)) << "nothing written";
    try {
      TKeyWithID::Pack(c.rec, key.data(), c.size, c.bits);
      ADD_FAILURE() << "Pack accepted an overflow";
    } catch (const EError& e) {
      EXPECT_STREQ(e.what(),
                   "Ошибка запаковки идентификатора записи: Переполнение (значение слишком "
                   "велико).");
      EXPECT_TRUE(e.GetExceptionFlag(0));
    }
  }
}

TEST(KeysWithID, BadParametersAndWideFields) {
  Bytes key(12, 0);
  // The address must leave at least one bit for the counter, so 8 address bits in a 1-byte key are
  // refused.
  struct Case {
    int size, bits;
    const char* message;
  } cases[] = {
      {0, 0, "Неверные параметры идентификатора записи. Неверная длина ключа - 0."},
      {1, 8,
       "Неверные параметры идентификатора записи. Длина сетевого адреса (8 бит) больше или равна "
       "длине ключа (1 байт)."},
  };
  for (const Case& c : cases) {
    try {
      TKeyWithID::Unpack(key.data(), c.size, c.bits);
      ADD_FAILURE() << c.message;
    } catch (const EError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_THROW(TKeyWithID::NextValue(key.data(), c.size, c.bits), EError);
  }
  // Leading bits beyond what the unpacked fields hold must be zero.
  for (const std::string& hex : {std::string("0100000000000000000000"),     // 24-bit address
                                 std::string("0000010000000000000000")}) {  // 72-bit counter
    Bytes wide = FromHex(hex);
    // The second digit tells the two keys apart: the one starting with 01 is read with a 24-bit
    // address of 0x010000, which is too large for 16 bits. The other has a 16-bit address and a
    // 72-bit counter whose top byte is 1.
    int bits = hex[1] == '1' ? 24 : 16;
    EXPECT_THROW(TKeyWithID::Unpack(wide.data(), 11, bits), EError) << hex;
  }
  Bytes wideAddr = FromHex("000000010005");
  // The first five bytes are 00 00 00 01 00, so a 40-bit address is accepted while its value fits
  // 32 bits. The next key sets bit 32 and is refused.
  EXPECT_EQ(TKeyWithID::ExtractNetAddr(wideAddr.data(), 40), 0x100u);
  Bytes tooWide = FromHex("010000000000");
  EXPECT_THROW(TKeyWithID::ExtractNetAddr(tooWide.data(), 40), EError);
}

// Stepping skips FF in the low byte: 0300FFFE goes straight to 03010000. When the counter is at
// its highest value, as in 03FFFFFE, the call returns false and leaves the key unchanged, so the
// carry never reaches the address.
TEST(KeysWithID, NextValue) {
  struct Case {
    int size, bits;
    std::string before, after;  // after empty: no next value
  } cases[] = {
      {4, 8, "030000FE", "03000100"},
      {4, 8, "03000000", "03000001"},
      {4, 8, "0300FFFE", "03010000"},
      {4, 8, "03FFFFFE", ""},
      // A partial counter byte keeps its address bits: 12 address bits.
      {3, 12, "ABC5FE", "ABC600"},
      {3, 12, "ABCFFE", ""},
      // The counter lies in part of the last byte only: 4 bits, limit 14.
      {1, 4, "3D", "3E"},
      {1, 4, "3E", ""},
  };
  for (const Case& c : cases) {
    Bytes key = FromHex(c.before);
    EXPECT_EQ(TKeyWithID::NextValue(key.data(), c.size, c.bits), !c.after.empty()) << c.before;
    EXPECT_EQ(Hex(key), c.after.empty() ? c.before : c.after);
  }
}

TEST(KeysWithID, FromStrRefusals) {
  // Several numbers would pass if they wrapped: 65539 is 3 in 16 bits, and 18446744073709551616 is
  // 0 in 64 bits. Signs, blanks and trailing characters are refused as well.
  for (const char* text :
       {"", "3", "3:", ":5", "a:5", "3:5x", "3:-5", "-3:5", "3: 5", "256:1", "65536:1", "65539:1",
        "99999999999:1", "3:16777216", "3:18446744073709551616"}) {
    Bytes key(4, 0x11);
    EXPECT_FALSE(TKeyWithID::FromStr(text, key.data(), 4, 8)) << text;
    // Unlike TryPack, a refused FromStr clears the key.
    EXPECT_EQ(key, Bytes(4, 0)) << text;
  }
  // The first colon splits: a second one makes the counter invalid.
  Bytes key(8, 0);
  EXPECT_FALSE(TKeyWithID::FromStr("1:2:3", key.data(), 8, 16));
  EXPECT_TRUE(TKeyWithID::FromStr("65535:7", key.data(), 8, 16));
  EXPECT_EQ(Hex(key), "FFFF000000000007");
}

TEST(KeysWithID, BitsAndWidths) {
  Bytes key(2, 0);
  // Bits are counted from the highest bit of the first byte, so bit 0 gives 80 in the first byte
  // and bit 15 gives 01 in the second.
  TKeyWithID::SetBit(key.data(), 0, 1);
  TKeyWithID::SetBit(key.data(), 15, 1);
  EXPECT_EQ(Hex(key), "8001");
  EXPECT_TRUE(TKeyWithID::GetBit(key.data(), 15));
  TKeyWithID::SetBit(key.data(), 0, 0);
  EXPECT_EQ(Hex(key), "0001");
  try {
    TKeyWithID::SetBit(key.data(), 3, 2);
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Установка бита. Неправильное значение бита - 2.");
  }
  // The value ends at bit 11 and is 8 bits wide, so AB fills bits 4 to 11 and the 1 in the last
  // four bits stays. Below, 16 does not fit 4 bits and nothing is written.
  EXPECT_TRUE(TKeyWithID::InsertOrder(key.data(), 11, 8, 0xAB));
  EXPECT_EQ(Hex(key), "0AB1");
  EXPECT_FALSE(TKeyWithID::InsertOrder(key.data(), 11, 4, 16));
  EXPECT_EQ(Hex(key), "0AB1");

  struct Width {
    int size, bits, width;
  } widths[] = {{8, 16, 21}, {4, 8, 3 + 8 + 1}, {2, 0, 20 + 5 + 1}, {10, 8, 3 + 20 + 1}};
  // The width is the address digits, the counter digits and the colon. For 8 bytes with 16 address
  // bits that is 5 + 15 + 1 = 21, since a 48-bit number has up to 15 digits.
  for (const Width& w : widths) {
    EXPECT_EQ(TKeyWithID::MaxStrWidth(w.size, w.bits), w.width) << w.size << " " << w.bits;
  }
}

TEST(KeysWithID, RangesOfTheProject) {
  Bytes low(4), high(4);
  // The low end has counter 0. The high end stops at FE in its last byte, the highest value a
  // packed counter can have.
  TKeyWithID::AssignRange(3, 4, 8, low.data(), high.data());
  EXPECT_EQ(Hex(low), "03000000");
  EXPECT_EQ(Hex(high), "03FFFFFE");
  try {
    TKeyWithID::AssignRange(300, 4, 8, low.data(), high.data());
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(),
                 "Получение диапазона значений идентификатора записи по сетевому адресу. Сетевой "
                 "адрес слишком большой. Сетевой адрес - 300.");
  }

  // Calls that are given no address use the project's, answered as 2 here; in 12 bits that is the
  // leading 002 of both ends.
  ProjectIdAnswer project(2);
  Bytes low3(3), high3(3);
  TKeyWithID::AssignRange(FieldInfoType{3, 12}, low3.data(), high3.data());
  EXPECT_EQ(Hex(low3), "002000");
  EXPECT_EQ(Hex(high3), "002FFE");
  Bytes key = FromHex("002FFC");
  EXPECT_TRUE(TKeyWithID::IsValidForProjectID(key.data(), 12));
  // The counter part FFC can move on by 2 to FFE, the last value; an offset of 3 would go past it.
  // A key with another project's address fails even with offset 0.
  EXPECT_TRUE(TKeyWithID::IsOffsetValid(key.data(), 3, 12, 2));
  EXPECT_FALSE(TKeyWithID::IsOffsetValid(key.data(), 3, 12, 3));
  Bytes other = FromHex("003000");
  EXPECT_FALSE(TKeyWithID::IsValidForProjectID(other.data(), 12));
  EXPECT_FALSE(TKeyWithID::IsOffsetValid(other.data(), 3, 12, 0));

  uint32_t lo = 0, hi = 0;
  // The integer form keeps 20 bits for the counter: 2 * 1048576 = 2097152 up to 3 * 1048576 - 1 =
  // 3145727. Here the whole range is used, including values whose low byte is FF.
  TKeyWithID_Long::AssignRange(TKeyWithID_Long::kMainKeyShift, lo, hi);
  EXPECT_EQ(lo, 2097152u);
  EXPECT_EQ(hi, 3145727u);
  tRecordIdRec rec = TKeyWithID_Long::Unpack(3145727u, 20);
  EXPECT_EQ(rec.NetAddr, 2);
  EXPECT_EQ(rec.Counter, 0xFFFFFu);
}

TEST(KeysWithID, MainKeyOverflow) {
  try {
    RaiseEMainKeyOverflow("GUESTS");
    ADD_FAILURE();
  } catch (const EKeyWithId_Overflow& e) {
    EXPECT_STREQ(e.what(),
                 "Диапазон значений главного ключа таблицы \"GUESTS\" исчерпан! Обратитесь к "
                 "администратору.");
    // The table name is also kept apart from the text, so a catcher need not parse the message.
    EXPECT_EQ(e.TableName(), "GUESTS");
  }
}

void AnswerConnection(void* connection, TComEvent& event) {
  auto* rec = static_cast<tEvent_ExtractConnection*>(event.Data);
  // Names the connection for any object but the connection itself; a question about that one is
  // left unanswered.
  if (rec->Object != connection) rec->Connection = static_cast<TObject*>(connection);
}

void AnswerMainKey(void*, TComEvent& event) {
  auto* rec = static_cast<tEvent_IsMainKeyWithID*>(event.Data);
  // Only ROOMS is refused, so its key field alone is not enough for IsKeyWithID.
  rec->Result = rec->TableName != "ROOMS";
}

TEST(KeysWithID, KeyFieldOfATable) {
  Owned<SchemaOfSpecs> schema(new SchemaOfSpecs);
  SchemaOfSpecs::AddField(schema->AddTable("GUESTS"), "ИДГОСТЯ", true);
  SchemaOfSpecs::AddField(schema->AddTable("ROOMS"), "НОМЕР", true);
  SchemaOfSpecs::AddField(schema->AddTable("STAYS"), "ИДПРОЖ", true)->AlternateName = "ПРОЖ";
  schema->AddTable("NOTES");
  // Starts non-empty to show that a negative answer clears it.
  std::string key = "x";
  EXPECT_FALSE(IsKeyWithID(schema.get(), "GUESTS", key)) << "no connection";
  EXPECT_EQ(key, "");
  // Without a connection IsMainKeyWithID throws, while IsKeyWithID above just answers no.
  EXPECT_THROW(IsMainKeyWithID(schema.get(), "GUESTS"), ECantExtract);

  Owned<TSBaseClass> connection = MakeOwned<TSBaseClass>();
  TComEventHandler serve = ProcToEventHandler(connection.get(), &AnswerConnection);
  SetupAppEventHandler(kEvExtractConnection, serve, true);
  EXPECT_FALSE(IsMainKeyWithID(schema.get(), "GUESTS")) << "nobody answers";
  // Installed on the connection, not on the application: the question goes to the object that the
  // first event named.
  InstallEventHandler(connection.get(), kEvIsMainKeyWithID, ProcToEventHandler(&AnswerMainKey));
  struct Case {
    const char* table;
    const char* key;
  } cases[] = {
      {"GUESTS", "ИДГОСТЯ"}, {"ROOMS", ""}, {"STAYS", "ПРОЖ"}, {"NOTES", ""}, {"NONE", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsKeyWithID(schema.get(), c.table, key), *c.key != 0) << c.table;
    EXPECT_EQ(key, c.key);
  }
  // The handler holds a plain pointer to the connection, which is destroyed when the test ends.
  SetupAppEventHandler(kEvExtractConnection, serve, false);
}

// The address in a dataset field's value, by the data type of its spec.
TEST(KeysWithID, NetAddrOfADatasetField) {
  TInMemoryDataSet ds;
  ds.FieldDefs()->Add("MAIN", ftInteger);
  ds.FieldDefs()->Add("RID", ftBytes, 4);
  ds.FieldDefs()->Add("NAME", ftString, 10);
  ds.FieldDefs()->Add("FREE", ftInteger);
  ds.Open();
  ds.Append();
  // The top 12 bits are the address 0xFFF and the low 20 the counter 5. Shifted as a signed number
  // it would fill up with ones, so the 0xFFF expected below needs an unsigned shift.
  ds.FieldByName("MAIN")->SetAsInteger(static_cast<int32_t>(0xFFF00005u));  // negative as signed
  ds.FieldByName("NAME")->SetAsString("Иванов");
  ds.Post();

  static TCustomizedFieldSpec mainSpec, idSpec, nameSpec;
  auto* integer = new TIntegerTypeSpec;
  integer->SetTypeId(indLongInt);
  mainSpec.set_DataTypeSpec(integer);
  auto* id = new TRecordIdTypeSpec;
  id->SetTypeId(indRecordId);
  id->BytesForIdentifier = 4;
  id->BitsForNetAddr = 12;
  idSpec.set_DataTypeSpec(id);
  auto* text = new TStringTypeSpec;
  text->SetTypeId(indASCII);
  nameSpec.set_DataTypeSpec(text);
  static TDataSet* answered;
  // The handler captures nothing and reaches the dataset through this static pointer, so it has to
  // be set anew in each run.
  answered = &ds;
  // Answers by the identity of the field. FREE gets no spec, which is why its address cannot be
  // extracted below.
  auto answer = ProcToEventHandler([](void*, TComEvent& e) {
    auto* data = static_cast<TEvent_ExtractFieldSpec*>(e.Data);
    if (data->Obj == answered->FieldByName("MAIN")) data->Spec = ComPtr<IFieldSpec>(&mainSpec);
    if (data->Obj == answered->FieldByName("RID")) data->Spec = ComPtr<IFieldSpec>(&idSpec);
    if (data->Obj == answered->FieldByName("NAME")) data->Spec = ComPtr<IFieldSpec>(&nameSpec);
  });
  InstallAppEventHandler(kEvExtractFieldSpec, answer);

  EXPECT_EQ(ExtractNetAddr(ds.FieldByName("MAIN")), 0xFFFu);
  EXPECT_EQ(ExtractNetAddr(ds.FieldByName("RID")), 0u) << "a NULL identifier";
  // The posted record must be put back into edit mode before a field can change.
  ds.Edit();
  // The length is given because the value contains a zero byte. The first 12 of the bits AB C0 00
  // 01 are the address ABC.
  ds.FieldByName("RID")->SetValue(Variant::FromBytes(std::string("\xAB\xC0\x00\x01", 4)));
  ds.Post();
  EXPECT_EQ(ExtractNetAddr(ds.FieldByName("RID")), 0xABCu);
  try {
    ExtractNetAddr(ds.FieldByName("NAME"));
    ADD_FAILURE();
  } catch (const ESException& e) {
    EXPECT_EQ(e.Message(),
              "Не удалось получить сетевой адрес из значения поля. Неверный тип поля. Поле  "
              "\"NAME\".");
  }
  EXPECT_THROW(ExtractNetAddr(ds.FieldByName("FREE")), ECantExtract);
  // The handler would otherwise stay installed and use a dataset that no longer exists.
  RemoveAppEventHandler(kEvExtractFieldSpec, answer);
}

}  // namespace
