// The component framework's .RES editor (res_file.h).
#include "lib/components/res_file.h"

#include "lib/streams/file_stream.h"
#include "lib/streams/paged_slow_stream.h"
#include "lib/streams/stream_errors.h"
#include "platform/rtl/logging.h"

namespace {

constexpr int32_t kPageSize = 16384;

resfmt::ResSource SourceOf(tStream& s) {
  return {[&s] { return int64_t{s.Size()}; },
          [&s](int64_t p) { s.SetPosition(static_cast<int32_t>(p)); },
          [&s](void* b, size_t n) { s.ReadBuffer(b, static_cast<int32_t>(n)); }};
}

}  // namespace

tResFile::tResFile(tStream* stream, bool direct)
    : file_(stream),
      direct_(direct),
      index_({resfmt::OrdinalName(resfmt::kResTypeObject),
              resfmt::OrdinalName(resfmt::kResTypeComponent)}) {
  try {
    if (file_ == nullptr) throw EReadError(_SInvalidStreamFormat);
    BuildStream(file_, 1, kPageSize, true, false);
    if (direct_) {
      work_ = file_;
    } else {
      work_ = new tTempFileStream(std::string(), ".tmp",
                                  kStreamCreateAlways | kStreamReadWrite | kStreamShareExclusive);
      BuildStream(work_, 1, kPageSize, true, false);
      file_->SetPosition(0);
      work_->CopyFrom(*file_, file_->Size());
    }
    if (!resfmt::ReadResEntries(SourceOf(*work_),
                                [&](resfmt::ResEntry& e) { index_.Add(std::move(e)); })) {
      work_->IOError(EReadError(_SInvalidStreamFormat));
    }
  } catch (...) {
    if (work_ != file_) FreeObject(work_);
    FreeObject(file_);
    throw;
  }
}

tResFile::~tResFile() {
  if (!direct_) {
    if (index_.Modified()) LogFailureOf("Ресурсный файл не сохранён", [&] { Flush(); });
    FreeObject(work_);
  }
  FreeObject(file_);
}

tSComponent* tResFile::Get(const std::string& name) {
  tStream* s = GetLoad(name);
  return s == nullptr ? nullptr : ReadComponent(*s, nullptr);
}

tStream* tResFile::GetLoad(const std::string& name) {
  const resfmt::ResEntry* e = index_.Find(name);
  if (e == nullptr) return nullptr;
  work_->SetPosition(static_cast<int32_t>(e->DataPos));
  return work_;
}

resfmt::ResEntry& tResFile::Store(const std::string& type, const std::string& name, bool* added) {
  resfmt::ResEntry& e = index_.BeginStore(type, name, work_->Size(), added);
  work_->SetPosition(static_cast<int32_t>(e.DataPos));
  return e;
}

tStream* tResFile::GetStore(const std::string& type, const std::string& name) {
  bool added;
  Store(type, name, &added);
  return work_;
}

void tResFile::FinishStore(const std::string& name) { index_.FinishStore(name, work_->Size()); }

void tResFile::PutFrom(tResFile& source, const std::string& name, const std::string& newName) {
  const resfmt::ResEntry* found = source.index_.Find(name);
  if (found == nullptr) return;
  const resfmt::ResEntry from = *found;
  bool added;
  resfmt::ResEntry& to = Store(from.Type, newName, &added);
  to.Fixed = from.Fixed;
  source.work_->SetPosition(static_cast<int32_t>(from.DataPos));
  work_->CopyFrom(*source.work_, static_cast<int32_t>(from.DataSize));
  FinishStore(newName);
}

void tResFile::Put(tSComponent* obj, const std::string& name) {
  bool added;
  Store(resfmt::OrdinalName(resfmt::kResTypeComponent), name, &added);
  try {
    WriteComponent(*work_, obj, compression_, false);
  } catch (...) {
    if (added) index_.Remove(name);
    throw;
  }
  FinishStore(name);
}

void tResFile::Delete(const std::string& name) { index_.Delete(name); }

void tResFile::DeleteAll() { index_.DeleteAll(); }

void tResFile::Flush() {
  if (direct_) return;
  file_->SetPosition(0);
  file_->Truncate();
  resfmt::WriteResFile(
      index_, false,
      [&](const std::string& bytes) {
        file_->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
      },
      [&](const resfmt::ResEntry& e) {
        work_->SetPosition(static_cast<int32_t>(e.DataPos));
        file_->CopyFrom(*work_, static_cast<int32_t>(e.DataSize));
      });
  file_->Flush();
  index_.SetModified(false);
}
