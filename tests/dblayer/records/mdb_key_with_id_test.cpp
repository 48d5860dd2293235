#include "dblayer/records/mdb_key_with_id.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/text/hex.h"
#include "dblayer/records/usr_util.h"
#include "tests/dblayer/records/key_db.h"
#include "tests/support/error_text.h"
#include "tests/support/project_id_answer.h"

namespace {

using dbtest::EngineDb;

constexpr uint32_t kLow1 = 1u << 20;  // the first key of installation 1
constexpr uint32_t kHigh1 = (2u << 20) - 1;

const std::string kOverflow = "Диапазон значений главного ключа таблицы \"%s\" исчерпан! Обратитесь к администратору.";
std::string Overflow(const char* table) {
  std::string text = kOverflow;
  return text.replace(text.find("%s"), 2, table);
}

// A record of `table` with a zeroed image of its own.
struct FreshRecord {
  FreshRecord(EngineDb& e, const char* table) : record(e.Handler(table)->CreateRec()) {
    image.assign(record->RecordLen(), '\0');
    record->SetData(image.data());
  }
  tIARecord* operator->() const { return record.get(); }
  tIARecord* get() const { return record.get(); }
  Owned<tIARecord> record;
  std::vector<char> image;
};

// The key GetMainKey writes into a fresh record of `table`, or the error
// text; a failing call must leave the sentinel in the field.
template <class Key>
std::string NextKeyOrError(EngineDb& e, const char* table, Key sentinel, Key& key) {
  FreshRecord record(e, table);
  const int16_t field = MainKeyField(record.get());
  record->SetField(field, &sentinel);
  const std::string error = ErrorText([&] { GetMainKey(e.db, record.get()); });
  record->GetField(field, &key);
  if (error != "<no error>") {
    EXPECT_EQ(std::memcmp(&key, &sentinel, sizeof key), 0) << "written on failure";
  }
  return error;
}

TEST(KeyWithId, NextLongKey) {
  const std::string foreignRemembered =
      "Получение значения ключа с учётом сетевой привязки: Значение ключа для таблицы \"GUESTS\", содержащееся "
      "в таблице MAINKEYS, не соответствует сетевой привязке программы. Выполните пункт контроля целостности "
      "\"Соответствие БД сетевому адресу\" в утилите администратора БД.";
  const std::string wrongSum =
      "Получение значения ключа с учётом сетевой привязки: Невозможно получить следующее значение ключа - "
      "запись таблицы \"GUESTS\" повреждена! Необходимо выполнить пункт контроля целостности \"Целостность "
      "записей\".";
  struct Case {
    const char* what;
    uint32_t project;
    std::vector<uint32_t> keys;  // the last one with a wrong sum when badLast
    std::optional<uint32_t> remembered;
    bool badLast;
    uint32_t expected;
    std::string error;
  } cases[] = {
      {"first key", 1, {}, {}, false, kLow1 + 1, ""},
      {"remembered above wins", 1, {kLow1 + 5}, kLow1 + 10, false, kLow1 + 11, ""},
      {"remembered below ignored", 1, {kLow1 + 5}, kLow1 + 2, false, kLow1 + 6, ""},
      {"other installations", 1, {(2u << 20) + 7, 9, kLow1 + 3}, {}, false, kLow1 + 4, ""},
      {"range used up", 1, {kHigh1}, {}, false, 0, Overflow("GUESTS")},
      {"foreign remembered", 1, {}, (2u << 20) + 1, false, 0, foreignRemembered},
      {"wrong sum", 1, {kLow1 + 1, kLow1 + 2}, {}, true, 0, wrongSum},
      {"negative keys", 2048, {}, {}, false, 0x80000001u, ""},
      {"negative among positive", 2048, {0x80000005u, 7, 0x7FF00009u}, {}, false, 0x80000006u, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectIdAnswer project(c.project);
    EngineDb e(&dbtest::MakeKeySchema);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      dbtest::AddKeyed(e.Table("GUESTS"), "GID", &c.keys[i], c.badLast && i + 1 == c.keys.size());
    }
    if (c.remembered) dbtest::Remember(e.Table(kMainKeysTable), "GUESTS", kMainKeysValueField, &*c.remembered);
    uint32_t key = 0;
    EXPECT_EQ(NextKeyOrError<uint32_t>(e, "GUESTS", 12345, key), c.error.empty() ? "<no error>" : c.error);
    if (c.error.empty()) {
      EXPECT_EQ(key, c.expected);
    }
  }
}

TEST(KeyWithId, NegativeKeysKeepTheirAddress) {
  ProjectIdAnswer project(4095);
  EngineDb e(&dbtest::MakeKeySchema);
  FreshRecord record(e, "GUESTS");
  GetMainKey(e.db, record.get());
  EXPECT_EQ(record->GetAsInteger("GID"), -1048575);  // 0xFFF00001
  EXPECT_EQ(TMDB_KeyWithID::ExtractNetAddr(record.get(), std::string("GID")), 4095u);
}

std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> key(hex.size() / 2);
  EXPECT_TRUE(StrToBinary(hex, key.data()));
  return key;
}

TEST(KeyWithId, NextRecordIdentifier) {
  const std::string prefix = "Получение значения ключа с учётом сетевой привязки. ";
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    const char* remembered;
    bool badLast;
    const char* expected;
    std::string error;
  } cases[] = {
      {"first key", {}, nullptr, false, "03000001", ""},
      {"remembered above wins", {"03000005"}, "03000100", false, "03000101", ""},
      {"remembered below ignored", {"03000105"}, "03000100", false, "03000106", ""},
      {"other installations", {"04000009", "02000001", "03000010"}, nullptr, false, "03000011", ""},
      {"range used up", {"03FFFFFE"}, nullptr, false, "", Overflow("CARDS")},
      {"foreign remembered", {}, "04000001", false, "",
       prefix + "Значение ключа для таблицы \"CARDS\", содержащееся в таблице RECIDS5, не соответствует "
                "сетевой привязке программы. Выполните пункт контроля целостности \"Соответствие БД сетевому "
                "адресу\" в утилите администратора БД."},
      {"wrong sum", {"03000001", "03000002"}, nullptr, true, "",
       prefix + "Невозможно получить следующее значение ключа - запись таблицы \"CARDS\" повреждена! Необходимо "
                "выполнить пункт контроля целостности \"Целостность записей\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectIdAnswer project(3);
    EngineDb e(&dbtest::MakeKeySchema);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      dbtest::AddKeyed(e.Table("CARDS"), "CID", Bytes(c.keys[i]).data(), c.badLast && i + 1 == c.keys.size());
    }
    if (c.remembered != nullptr) {
      dbtest::Remember(e.Table(kRecIdsTable), "CARDS", kRecIdsValueField, Bytes(c.remembered).data());
    }
    uint32_t key = 0;
    const std::string error = NextKeyOrError<uint32_t>(e, "CARDS", 0x55555555u, key);
    EXPECT_EQ(error, c.error.empty() ? "<no error>" : c.error);
    if (c.error.empty()) {
      EXPECT_EQ(BinaryToStr(reinterpret_cast<uint8_t*>(&key), 4), c.expected);
    }
  }
}

TEST(KeyWithId, ParamsOfTheDatabase) {
  EngineDb e(&dbtest::MakeKeySchema);
  uint16_t size = 0, bits = 0;
  TMDB_KeyWithID::ParamsInDB(e.db, size, bits);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(bits, 8);
  EXPECT_TRUE(AreParamsInDBCorrect(e.db));
  auto* other = static_cast<TpSchemaSpecField*>(
      dbtest::AddSchemaField(e.db->Schema(), new TpSchemaSpecField(e.db->Schema()), "CID2", "", indRecordId, 4));
  other->PutCharacteristic(12);
  EXPECT_FALSE(AreParamsInDBCorrect(e.db));
  EXPECT_EQ(ErrorText([&] { CheckParamsInDBAreCorrect(e.db); }),
            "В БД поля типа идентификатор записи имеют разные параметры (длину и/или характеристику). Такая "
            "структура ошибочна, все такие поля в БД должны иметь одинаковые параметры. Работа с такой БД может "
            "привести к ошибкам.\rОбратитесь к разработчику.");
}

TEST(KeyWithId, KeysAdvancedInPlaceAndCheckedAgainstTheRange) {
  ProjectIdAnswer project(1);
  EngineDb e(&dbtest::MakeKeySchema);
  FreshRecord guest(e, "GUESTS");
  const int16_t gid = guest->FieldFromName("GID");
  guest->SetAsIntegerByNumber(gid, kHigh1 - 1);
  EXPECT_NO_THROW(CheckGreaterKeyValueInNetAddrDiap(guest.get(), gid, 1));
  EXPECT_EQ(ErrorText([&] { CheckGreaterKeyValueInNetAddrDiap(guest.get(), gid, 2); }), Overflow("GUESTS"));
  EXPECT_TRUE(TryGetNextKeyWithId(guest.get(), gid));
  EXPECT_EQ(guest->GetAsIntegerByNumber(gid), kHigh1);
  EXPECT_FALSE(TryGetNextKeyWithId(guest.get(), gid));
  EXPECT_EQ(guest->GetAsIntegerByNumber(gid), kHigh1);

  FreshRecord card(e, "CARDS");
  const int16_t cid = card->FieldFromName("CID");
  card->SetField(cid, Bytes("010000FE").data());
  EXPECT_TRUE(TryGetNextKeyWithId(card.get(), cid));
  EXPECT_EQ(TMDB_KeyWithID::ExtractNetAddr(card.get(), cid), 1u);
  uint32_t key = 0;
  card->GetField(cid, &key);
  EXPECT_EQ(BinaryToStr(reinterpret_cast<uint8_t*>(&key), 4), "01000100");

  const int16_t name = card->FieldFromName("NAME");
  EXPECT_EQ(ErrorText([&] { GetKeyWithId(e.db, card.get(), name); }),
            "Установка ключа с учётом сетевой привзяки. Неверный тип ключа. Таблица \"CARDS\", номер поля 2. Имя "
            "поля NAME.");
  EXPECT_EQ(ErrorText([&] { TryGetNextKeyWithId(card.get(), 9); }),
            "Установка ключа с учётом сетевой привзяки. Неверный тип ключа. Таблица \"CARDS\", номер поля 9.");
  EXPECT_EQ(ErrorText([&] { TMDB_KeyWithID::ExtractNetAddr(card.get(), name); }),
            "Получение сетевого адреса из идентификатора записи. Неверный тип поля, должен быть: идентификатор "
            "записи.");
  EXPECT_EQ(ErrorText([&] { TMDB_KeyWithID::ExtractNetAddr(card.get(), std::string("NAME")); }),
            "Получение сетевого адреса по значению ключа. Неверный тип поля, должен быть идентификатор записи или "
            "длинное целое.");
  FreshRecord plain(e, kMainKeysTable);
  EXPECT_EQ(ErrorText([&] { GetMainKey(e.db, plain.get()); }),
            "GetMainKey: в подсхеме \"MAINKEYS\" отсутствует главный ключ.");
}

TEST(KeyWithId, ATableFoundRightIsNotCheckedAgainWhileTheDatabaseLives) {
  ProjectIdAnswer project(1);
  EngineDb e(&dbtest::MakeKeySchema);
  const uint32_t first = kLow1 + 1, second = kLow1 + 2;
  dbtest::AddKeyed(e.Table("GUESTS"), "GID", &first);
  uint32_t key = 0;
  EXPECT_EQ(NextKeyOrError<uint32_t>(e, "GUESTS", 0, key), "<no error>");
  // The damaged record is now the greatest, but the table was found right.
  dbtest::AddKeyed(e.Table("GUESTS"), "GID", &second, true);
  EXPECT_EQ(NextKeyOrError<uint32_t>(e, "GUESTS", 0, key), "<no error>");
  EXPECT_EQ(key, kLow1 + 3);
  // A record finds its database through its table.
  tTabSelect* guests = e.Table("GUESTS");
  guests->ItemGet(2);
  EXPECT_TRUE(CheckRCVForGettingKeyWithID(guests->Record())) << "found right before";
  // Another table is checked on its own.
  dbtest::AddKeyed(e.Table("CARDS"), "CID", Bytes("01000001").data(), true);
  EXPECT_NE(NextKeyOrError<uint32_t>(e, "CARDS", 0, key), "<no error>");
}

}  // namespace
