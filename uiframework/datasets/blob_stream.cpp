/*
 * Keeps a blob field's unposted content in a TSBlobData, found by an event on the field, and gives
 * access to it through TSBlobStream. The stream's constructor chooses its base: the pending
 * content, an empty temporary stream or the stored value. Writing marks the field modified at
 * once, while the dataset is told only when the stream is destroyed. The stream reaches its field
 * through the blob data, which therefore has to outlive it.
 */
#include "uiframework/datasets/blob_stream.h"

#include <string>

#include "core/bus/bus.h"
#include "core/streams/cache_routines.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/mdb_values.h"

// --- TSBlobData ---

TSBlobData::TSBlobData(TBlobField* Field) : FField(Field) {
  // The field announces its end before it is freed, so this object closes while FField is still
  // valid; the destructor needs that.
  InstallEventHandler(Field, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Field, kEvFindBlobData, TComEventHandler::Bind<&TSBlobData::hnd_Find>(this));
}

TSBlobData::~TSBlobData() {
  RemoveEventHandler(FField, kEvFindBlobData, TComEventHandler::Bind<&TSBlobData::hnd_Find>(this));
  RemoveEventHandler(FField, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  Clear();
}

void TSBlobData::Clear() {
  delete FPending;
  FPending = nullptr;
  FField->SetModified(false);
}

void TSBlobData::hnd_Find(TComEvent& event) {
  *static_cast<TSBlobData**>(event.Data) = this;
  event.Handled = true;
}

bool TSBlobData::FindBlobData(TField* Field, TSBlobData*& Data) {
  // Emptied first, so that a field nobody answers for gives false and not a stale pointer.
  Data = nullptr;
  SendEvent(Field, kEvFindBlobData, &Data);
  return Data != nullptr;
}

// --- TSBlobStream ---

TSBlobStream::TSBlobStream(TSBlobData* Data, TBlobStreamMode Mode)
    : TStreamWrapper(nullptr), FData(Data) {
  TDataSet* ds = DataSet();
  if (Mode == bmWrite) {
    // Checked before the pending content is emptied, so a read-only field loses nothing by the
    // refused attempt.
    CheckWrite();
    if (FData->FPending != nullptr)
      FData->FPending->SetSize(0);
    else
      FData->FPending = CreateTempFileStream(16, 2048);
    SetBaseStream(FData->FPending);
    // The pending stream belongs to the blob data and must survive this wrapper.
    SetKeepBase(true);
    // Opening for writing already counts as a change, so a stream closed without a write leaves
    // the field modified and empty.
    Modified();
    return;
  }
  // In the old-value state the reader wants the stored value even though a new one is pending.
  bool oldValue = ds != nullptr && ds->State() == dsOldValue;
  if (Field()->Modified() && FData->FPending != nullptr && !oldValue) {
    FData->FPending->SetPosition(0);
    SetBaseStream(FData->FPending);
    SetKeepBase(true);
  } else if (ds == nullptr || ds->State() == dsInsert || ds->RecNo() < 1 ||
             ds->RecordCount() < ds->RecNo()) {
    // Not marked to be kept, unlike the pending content, so this stream goes with the wrapper.
    SetBaseStream(CreateTempFileStream(16, 2048));
    FData->Clear();
  } else {
    // While old values are read, the pending content is still the record's new value and must
    // stay.
    if (!oldValue) FData->Clear();
    SetBaseStream(FData->OpenStoredData());
    FReadOnly = true;
  }
}

// Many writes through one stream thus give a single field-change event.
TSBlobStream::~TSBlobStream() {
  if (FModified && DataSet() != nullptr)
    DataSet()->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field()));
}

TDataSet* TSBlobStream::DataSet() const { return Field()->DataSet(); }

void TSBlobStream::CheckWrite() {
  if (FReadOnly) DatabaseError(Format("%s: %s", _SBlobReadOnly, Field()->DisplayName().c_str()), DataSet());
  if (Field()->ReadOnly()) DatabaseError(Format(_SFieldReadOnly, Field()->DisplayName().c_str()), DataSet());
}

void TSBlobStream::Modified() {
  Field()->SetModified(true);
  FModified = true;
}

int64_t TSBlobStream::GetSize() { return BaseStream() != nullptr ? BaseStream()->Size() : 0; }

void TSBlobStream::SetSize(int64_t NewSize) {
  CheckWrite();
  TStreamWrapper::SetSize(NewSize);
  Modified();
}

int32_t TSBlobStream::Read(void* Buffer, int32_t Count) {
  int32_t n = TStreamWrapper::Read(Buffer, Count);
  if (n > 0 && Field()->Transliterate()) {
    auto* p = static_cast<char*>(Buffer);
    // Both code pages use one byte per character, so the converted text has n bytes again and fits
    // back into the caller's buffer.
    std::string ansi = os::OemToAnsi(std::string_view(p, static_cast<size_t>(n)));
    ansi.copy(p, ansi.size());
  }
  return n;
}

int32_t TSBlobStream::Write(const void* Buffer, int32_t Count) {
  CheckWrite();
  int32_t n;
  if (Field()->Transliterate()) {
    std::string oem = AnsiToOemChecked(
        std::string_view(static_cast<const char*>(Buffer), static_cast<size_t>(Count)));
    // Count also fits the converted text, as the conversion keeps the length.
    n = TStreamWrapper::Write(oem.data(), Count);
  } else {
    n = TStreamWrapper::Write(Buffer, Count);
  }
  Modified();
  return n;
}

uint8_t TSBlobStream::GetFeatures() {
  uint8_t features = BaseStream() != nullptr ? kAllStreamFeatures : 0;
  // A base that is itself a wrapper may offer less than the full set, so its own answer replaces
  // the assumed one before the write bit is taken away.
  if (auto* wrapper = As<TStreamWrapper>(BaseStream())) features = wrapper->GetFeatures();
  if (FReadOnly) features &= static_cast<uint8_t>(~FeatureBit(sfWrite));
  return features;
}
