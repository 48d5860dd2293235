// `tResFile` of the component framework: an editor of .RES files
// (lib/objects/win_res_format.h) whose entries hold component streams under
// resource type 86. Its files and those of the object library's editor
// share one layout, so each reads what the other writes.
//
// Not direct, every change goes to a temporary working copy and `Flush`
// rewrites the file from it; direct, it reads the file in place.
#pragma once

#include <string>

#include "lib/components/filer.h"
#include "lib/objects/win_res.h"
#include "lib/streams/stream.h"

class tResFile : public TObject {
  KALO_CLASS(tResFile, TObject)
 public:
  // Takes ownership of `stream` and reads every entry; an entry whose name
  // is already listed is passed over. A damaged entry is EReadError.
  tResFile(tStream* stream, bool direct);
  // Not direct: flushes when modified (a failure is logged).
  ~tResFile() override;
  tResFile(const tResFile&) = delete;
  tResFile& operator=(const tResFile&) = delete;

  int Count() const { return index_.Count(); }
  const resfmt::ResIndex& Index() const { return index_; }
  // The first component of the entry's stream (the caller owns it); nil
  // when the name is absent.
  tSComponent* Get(const std::string& name);
  // The working stream at the entry's data; nil when absent.
  tStream* GetLoad(const std::string& name);
  tStream* GetStore(const std::string& type, const std::string& name);
  void FinishStore(const std::string& name);
  void PutFrom(tResFile& source, const std::string& name, const std::string& newName);
  // The component stream of `obj` (registered classes only) under type 86.
  void Put(tSComponent* obj, const std::string& name);
  void Delete(const std::string& name);
  void DeleteAll();
  void Flush();

  tCompressOption Compression() const { return compression_; }
  void SetCompression(tCompressOption value) { compression_ = value; }

 private:
  resfmt::ResEntry& Store(const std::string& type, const std::string& name, bool* added);

  tStream* file_;
  tStream* work_ = nullptr;
  bool direct_;
  resfmt::ResIndex index_;
  tCompressOption compression_ = coSizeBased;
};
