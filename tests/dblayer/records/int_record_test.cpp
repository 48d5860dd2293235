#include "dblayer/records/int_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dblayer/records/field_text.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/arifm_op.h"
#include "platform/rtl/exception.h"

namespace {

// The smallest concrete record: values kept apart per field, so that only
// the field-by-field walk of the base class builds the image.
class ListRecord : public tIARecord {
  KALO_CLASS(ListRecord, tIARecord)
 public:
  struct Field {
    uint8_t type;
    int32_t specific;
    std::string value;  // stored bytes
  };
  explicit ListRecord(std::vector<Field> fields) : fields_(std::move(fields)) {
    for (auto& f : fields_) f.value.resize(IntFieldLen(&f - fields_.data() + 1), '\0');
  }
  Owned<tIARecord> CopyIRec() override { return MakeOwned<ListRecord>(fields_); }
  std::string DataFName() const override { return "LIST"; }
  int16_t FieldNum() const override { return static_cast<int16_t>(fields_.size()); }
  uint8_t IntFieldType(int16_t n) const override { return fields_[n - 1].type; }
  int32_t IntFieldSpecific(int16_t n) const override { return fields_[n - 1].specific; }
  void IntFieldInfo(int16_t, FieldInfoType& info) const override { info = {}; }
  void IntGetField(int16_t n, void* buffer) const override {
    std::memcpy(buffer, fields_[n - 1].value.data(), fields_[n - 1].value.size());
  }
  void IntSetField(int16_t n, const void* buffer) override {
    std::memcpy(fields_[n - 1].value.data(), buffer, fields_[n - 1].value.size());
  }
  void IntGetFieldHigh(int16_t, void*) const override {}
  void IntGetFieldLow(int16_t, void*) const override {}
  void IntSetFullSize(int16_t, uint8_t) override {}
  void IntSetSpecific(int16_t n, int32_t bits) override { fields_[n - 1].specific = bits; }
  void IntSetVis(int16_t, uint8_t) override {}

 private:
  std::vector<Field> fields_;
};

TEST(IntRecord, TheImageWalkSkipsFieldsWithoutPlace) {
  ListRecord r({{indWord, kDefaultSpecific, ""},
                {indLongInt, kSpecVirtual, ""},
                {indByte, kDefaultSpecific, ""}});
  EXPECT_EQ(r.RecordLen(), 3);
  r.SetAsIntegerByNumber(1, 0x0201);
  r.SetAsIntegerByNumber(2, -1);
  r.SetAsIntegerByNumber(3, 3);
  std::string image(3, '\0');
  r.GetData(image.data());
  EXPECT_EQ(image, "\x01\x02\x03");
  r.SetToData("\x0A\x0B\x0C");
  EXPECT_EQ(r.GetAsIntegerByNumber(1), 0x0B0A);
  EXPECT_EQ(r.GetAsIntegerByNumber(2), -1);  // untouched
  EXPECT_EQ(r.GetAsIntegerByNumber(3), 0x0C);
  // Defaults of the base: sizes by type, effective names, classes.
  EXPECT_EQ(r.FieldSize(2), 11);
  EXPECT_EQ(r.FullSize(1), 5);
  EXPECT_EQ(r.FieldCType(3), 2);
  EXPECT_EQ(r.FieldName(1), "");
  EXPECT_EQ(r.NumMixed(), -1);
}

// Stored bytes that no writer of ours produces are read without running
// past the field, and a damaged BCD record is reported, never guessed.
TEST(IntRecord, DamagedStoredValues) {
  tMemRecord r(3, "", "T");
  r.AddField(indBcd, 0, "B", "", "");
  r.AddField(indStr, 4, "S", "", "");
  r.AddField(indMemo, 4, "M", "", "");
  r.AllocateRecord();
  std::memset(r.GetFieldAddr(1), 0xFF, 34);  // precision 255, digits above 9
  EXPECT_THROW(r.GetAsDoubleByNumber(1), EConvertError);
  EXPECT_THROW(r.FieldToStr(1), EConvertError);
  EXPECT_FALSE(ArifmOp::NumericConvert(r.GetFieldAddr(1), indBcd, r.GetFieldAddr(1), indDouble));
  std::memcpy(r.GetFieldAddr(2), "\xFFwxyz", 5);  // a length byte far beyond the field
  EXPECT_EQ(r.GetAsStringByNumber(2), "wxyz");
  EXPECT_EQ(r.FieldToStr(2), "wxyz");
  std::memset(r.GetFieldAddr(3), 'm', 5);  // a memo without its NUL
  EXPECT_EQ(r.FieldToStr(3), "mmmm");
}

}  // namespace
