#include "uiframework/datasets/blob_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/bus/bus.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/support/array_dataset.h"

namespace {

// Blob data whose stored value is a fixed text.
class TTextBlobData : public TSBlobData {
  KALO_CLASS(TTextBlobData, TSBlobData)
 public:
  TTextBlobData(TBlobField* Field, std::string Stored) : TSBlobData(Field), stored_(std::move(Stored)) {}
  TStream* OpenStoredData() override {
    auto* s = new TMemoryStream();
    s->Write(stored_.data(), static_cast<int32_t>(stored_.size()));
    s->SetPosition(0);
    return s;
  }

 private:
  std::string stored_;
};

class TBlobDataSet : public TArrayDataSet {
  KALO_CLASS(TBlobDataSet, TArrayDataSet)
 public:
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override {
    TSBlobData* data = nullptr;
    TSBlobData::FindBlobData(Field, data);
    return new TSBlobStream(data, Mode);
  }
  int FieldChanges = 0;
  // The field's text as read in the old-value state.
  std::string OldText(TField* Field) {
    TTempState saved = SetTempState(dsOldValue, ActiveBuffer());
    std::string text = Read(Field);
    RestoreState(saved);
    return text;
  }
  std::string Read(TField* Field) {
    std::unique_ptr<TStream> s(CreateBlobStream(Field, bmRead));
    std::string text(static_cast<size_t>(s->Size()), '\0');
    s->Read(text.data(), static_cast<int32_t>(text.size()));
    return text;
  }
  void Write(TField* Field, const std::string& text) {
    std::unique_ptr<TStream> s(CreateBlobStream(Field, bmWrite));
    s->Write(text.data(), static_cast<int32_t>(text.size()));
  }
};

struct Fixture {
  Fixture() {
    ds->FieldDefs()->Add("ID", ftInteger);
    ds->FieldDefs()->Add("Notes", ftMemo);
    ds->AddRow({Variant(1), Null()});
    ds->Open();
    memo = static_cast<TBlobField*>(ds->FieldByName("Notes"));
    data = new TTextBlobData(memo, "stored");
    InstallEventHandler(ds.get(), kEvDataEvent, TComEventHandler::Bind<&Fixture::hnd_Data>(this));
  }
  ~Fixture() {
    RemoveEventHandler(ds.get(), kEvDataEvent, TComEventHandler::Bind<&Fixture::hnd_Data>(this));
  }
  void hnd_Data(TComEvent& event) {
    auto* d = static_cast<TEvent_DataSet_DataEvent*>(event.Data);
    if (d->Event == deFieldChange) ++changes;
    PassEvent(event);
  }
  Owned<TBlobDataSet> ds = MakeOwned<TBlobDataSet>();
  TBlobField* memo = nullptr;
  TTextBlobData* data = nullptr;  // dies with the field
  int changes = 0;
};

TEST(TSBlobStream, PendingContentUntilStoredOrDropped) {
  Fixture f;
  EXPECT_EQ(f.ds->Read(f.memo), "stored");
  f.ds->Edit();
  f.ds->Write(f.memo, "first");
  EXPECT_EQ(f.changes, 1);  // once, when the written stream is freed
  f.ds->Write(f.memo, "new");  // a write stream empties what was pending
  EXPECT_TRUE(f.memo->Modified());
  EXPECT_EQ(f.ds->Read(f.memo), "new");
  EXPECT_EQ(f.ds->OldText(f.memo), "stored");
  EXPECT_EQ(f.ds->Read(f.memo), "new");  // the old value keeps the pending content
  f.ds->Cancel();

  f.ds->Insert();
  f.changes = 0;
  f.ds->Write(f.memo, "draft");
  f.memo->SetModified(false);  // unmarked while inserting: reads empty, drops the draft
  EXPECT_EQ(f.ds->Read(f.memo), "");
  EXPECT_EQ(f.data->Pending(), nullptr);
  EXPECT_EQ(f.changes, 1);
  f.ds->Cancel();
}

TEST(TSBlobStream, StoredValueIsReadOnly) {
  Fixture f;
  std::unique_ptr<TStream> s(f.ds->CreateBlobStream(f.memo, bmRead));
  EXPECT_EQ(static_cast<TSBlobStream*>(s.get())->GetFeatures() & FeatureBit(sfWrite), 0);
  EXPECT_THROW(s->Write("x", 1), EDatabaseError);
  s.reset();
  EXPECT_EQ(f.changes, 0);
  f.memo->SetReadOnly(true);
  f.ds->Edit();
  EXPECT_THROW(f.ds->Write(f.memo, "x"), EDatabaseError);
  EXPECT_EQ(f.data->Pending(), nullptr);
}

TEST(TSBlobStream, TransliteratedMemoStoresOemAndReadsAnsi) {
  Fixture f;
  f.memo->SetTransliterate(true);
  f.ds->Edit();
  f.ds->Write(f.memo, "Гость");
  TStream* pending = f.data->Pending();
  std::string raw(static_cast<size_t>(pending->Size()), '\0');
  pending->ReadAt(0, raw.data(), static_cast<int32_t>(raw.size()));
  EXPECT_EQ(raw, os::AnsiToOem("Гость"));
  EXPECT_EQ(f.ds->Read(f.memo), "Гость");
  EXPECT_THROW(f.ds->Write(f.memo, "€"), EConvertError);
  f.ds->Cancel();
}

}  // namespace
