#include "dblayer/bindata/photo_compress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "descriptions/jpeg_limit.h"
#include "tests/dblayer/bindata/scans_fixture.h"

namespace {

using namespace bindatatest;

// SCANS with the photograph's "Тип файла".
TSchemaDef* MakePhotoSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::MakeEngineSchema(folder);
  tpSchemaField* type =
      dbtest::AddSchemaField(d, new tpSchemaField(d), "Тип файла", "", indInteger, 6);
  dbtest::Use(d->FindSubSchemaAddr("SCANS"), type, kSfData);
  return d;
}

// A photograph of noise, large as JPEG for its few pixels.
std::string NoisePhoto() {
  RgbImage image;
  image.Width = image.Height = 96;
  image.Pixels.resize(96 * 96 * 3);
  uint32_t x = 12345;
  for (uint8_t& p : image.Pixels) {
    x = x * 1103515245u + 12345u;
    p = static_cast<uint8_t>(x >> 24);
  }
  return EncodeJpeg(image, 100);
}

class PhotoCompressTest : public ScansTest {
 public:
  void SetUp() override {}
  // A fresh database in its own folder under the test's.
  void OpenIn(const std::string& name) {
    def_ = nullptr;
    db_.reset();
    const std::string root = root_.path() + "/" + name;
    std::filesystem::create_directories(root);
    db_ = std::make_unique<dbtest::EngineDb>(root, "ST", true, &MakePhotoSchema);
    BinData_PrepareSUBD(db_->db);
    def_ = GetBinDataDefByName(db_->db, "SCANS");
    ASSERT_NE(def_, nullptr);
    CreateBinDataLockFile(def_->FileName(true));
  }
  void AddPhoto(int32_t id, int16_t type, const std::string& value) {
    tTabSelect* t = Scans();
    t->ClearDomain();
    t->Record()->SetAsIntegerByNumber(t->Record()->FieldFromName("ID"), id);
    t->Record()->SetAsIntegerByNumber(TypeField(), type);
    auto source = StreamOf(value);
    def_->PutData(source.get(), t->Record(), false);
    t->AddDomain();
  }
  int16_t TypeField() { return Scans()->Record()->FieldFromName("Тип файла"); }
};

// Only a photograph (type 1 or 2) whose re-encoding comes out smaller is
// replaced, and it becomes type 1 with its sizes and CRC; anything else,
// and everything with a limit of 0, keeps its bytes and its type.
TEST_F(PhotoCompressTest, OnlySmallerReencodedPhotographsReplaceTheOld) {
  const std::string photo = NoisePhoto();
  ASSERT_GT(photo.size(), 8000u);
  struct Case {
    int16_t type;
    int32_t limit;
    bool shrunk;
  } cases[] = {
      {2, 4000, true},                                    // re-encoded: type 2 ends 1
      {1, 4000, true},
      {2, static_cast<int32_t>(photo.size()) + 1, false},  // re-encoding not smaller
      {2, 0, false},                                       // 0: no re-encoding
      {0, 4000, false},                                    // no photograph
      {3, 4000, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " limit " << c.limit);
    OpenIn("case" + std::to_string(++n));
    AddPhoto(1, c.type, photo);
    const int64_t storedBefore = Field(1, def_->StoredSizeField());
    TPhotoCompressBinDataCopier copier(c.limit);
    PackBinData(*def_, true, &copier);

    const std::string value = Values()[0];
    EXPECT_EQ(Field(1, TypeField()), c.shrunk ? 1 : c.type);
    EXPECT_EQ(Field(1, def_->SizeField()), static_cast<int64_t>(value.size()));
    if (c.shrunk) {
      EXPECT_LT(value.size(), photo.size());
      EXPECT_LE(value.size(), 4000u);
      EXPECT_NO_THROW(DecodeJpeg(value));
    } else {
      EXPECT_EQ(value, photo);
      EXPECT_EQ(Field(1, def_->StoredSizeField()), storedBefore);
    }
  }
}

// A record without "Тип файла" cannot be packed with the photo copier.
TEST_F(ScansTest, PhotoCopierNeedsTheFileTypeField) {
  Add(1, Value(1, 300));
  TPhotoCompressBinDataCopier copier(1000);
  EXPECT_ANY_THROW(PackBinData(*def_, true, &copier));
  EXPECT_EQ(Values()[0], Value(1, 300));
}

}  // namespace
