// The object library's .RES editor (res_file.h).
#include "lib/objects/res_file.h"

#include "core/exceptions/exceptions.h"
#include "lib/objects/dos_stream.h"
#include "lib/objects/paged_stream.h"
#include "lib/objects/part_stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace objlib {
namespace {

constexpr uint16_t kWorkPageSize = 16384;

resfmt::ResSource SourceOf(tStream& s) {
  return {[&s] { return int64_t{s.GetSize()}; },
          [&s](int64_t p) { s.Seek(static_cast<int32_t>(p)); },
          [&s](void* b, size_t n) { s.Read(b, static_cast<uint16_t>(n)); }};
}

void WriteBytes(tStream& s, const std::string& bytes) {
  StreamWriteLargeBlock(s, bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace

tResFile::tResFile(tStream* stream, bool direct)
    : outer_(stream),
      work_(nullptr),
      direct_(direct),
      index_({resfmt::OrdinalName(resfmt::kResTypeObject)}) {
  if (outer_ == nullptr) {
    throw ELog(EError("Ошибка инициализации ресурсного файла: некорректный поток"), 1);
  }
  const auto* file = dynamic_cast<const tDosStream*>(outer_);
  const std::string fileName = file != nullptr ? file->FileName() : std::string();
  try {
    BuildStream(outer_, 1, kWorkPageSize);
    if (direct_) {
      work_ = outer_;
    } else {
      work_ = new tTempStream(std::string());
      BuildStream(work_, 1, kWorkPageSize);
      work_->MoveFrom(*outer_, 0, outer_->GetSize(), 0);
    }
    bool duplicate = false;
    const bool whole = resfmt::ReadResEntries(SourceOf(*work_), [&](resfmt::ResEntry& e) {
      if (!index_.Add(std::move(e))) duplicate = true;
    });
    if (!whole || duplicate) {
      throw ELog(
          EError(fileName.empty() ? std::string("Ошибка инициализации ресурсного файла.")
                                  : Format("Ошибка инициализации ресурсного файла.\rФайл %s.",
                                           fileName.c_str())),
          1);
    }
  } catch (...) {
    if (work_ != outer_) FreeObject(work_);
    FreeObject(outer_);
    throw;
  }
}

tResFile::~tResFile() {
  if (!direct_) {
    if (index_.Modified()) LogFailureOf("Ресурсный файл не сохранён", [&] { Flush(); });
    FreeObject(work_);
  }
  FreeObject(outer_);
}

void tResFile::Delete(const std::string& name) { index_.Delete(name); }

void tResFile::DeleteAll() { index_.DeleteAll(); }

tSObject* tResFile::Get(const std::string& name) {
  const resfmt::ResEntry* e = index_.Find(name);
  if (e == nullptr) return nullptr;
  tPartStream part(work_, static_cast<int32_t>(e->DataPos), static_cast<int32_t>(e->DataSize));
  return part.Get();
}

tStream* tResFile::GetLoad(const std::string& name) {
  const resfmt::ResEntry* e = index_.Find(name);
  if (e == nullptr) return nullptr;
  work_->Seek(static_cast<int32_t>(e->DataPos));
  return work_;
}

resfmt::ResEntry& tResFile::Store(const std::string& type, const std::string& name, bool* added) {
  resfmt::ResEntry& e = index_.BeginStore(type, name, work_->GetSize(), added);
  work_->Seek(static_cast<int32_t>(e.DataPos));
  return e;
}

tStream* tResFile::GetStore(const std::string& type, const std::string& name) {
  bool added;
  Store(type, name, &added);
  return work_;
}

void tResFile::FinishStore(const std::string& name) { index_.FinishStore(name, work_->GetSize()); }

void tResFile::Put(tSObject* obj, const std::string& name) {
  bool added;
  Store(resfmt::OrdinalName(resfmt::kResTypeObject), name, &added);
  try {
    work_->Put(obj);
  } catch (...) {
    if (added) index_.Remove(name);
    throw;
  }
  FinishStore(name);
}

void tResFile::PutFrom(tResFile& source, const std::string& name, const std::string& newName) {
  const resfmt::ResEntry* found = source.index_.Find(name);
  if (found == nullptr) return;
  const resfmt::ResEntry from = *found;
  bool added;
  resfmt::ResEntry& to = Store(from.Type, newName, &added);
  to.Fixed = from.Fixed;
  work_->MoveFrom(*source.work_, static_cast<int32_t>(to.DataPos),
                  static_cast<int32_t>(from.DataSize), static_cast<int32_t>(from.DataPos));
  FinishStore(newName);
}

void tResFile::Flush() {
  if (!index_.Modified() || direct_) return;
  outer_->Seek(0);
  outer_->Truncate();
  resfmt::WriteResFile(
      index_, true, [&](const std::string& bytes) { WriteBytes(*outer_, bytes); },
      [&](const resfmt::ResEntry& e) {
        outer_->MoveFrom(*work_, outer_->GetPos(), static_cast<int32_t>(e.DataSize),
                         static_cast<int32_t>(e.DataPos));
      });
  outer_->Flush();
  index_.SetModified(false);
}

}  // namespace objlib
