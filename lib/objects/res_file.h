// `tResFile` of the object library: an editor of .RES files
// (win_res_format.h) that keeps object records under resource type 55.
//
// In copy mode (not direct) every change goes to a temporary working copy
// and `Flush` rewrites the outer stream from it; in direct mode the editor
// reads the outer stream itself and writes nothing back.
#pragma once

#include <string>

#include "lib/objects/stream.h"
#include "lib/objects/win_res.h"

namespace objlib {

class tResFile : public tSObject {
  KALO_CLASS(tResFile, tSObject)
 public:
  // Takes ownership of `stream` and reads every entry. A nil stream or a
  // damaged or repeated entry is EError (logged).
  tResFile(tStream* stream, bool direct);
  // In copy mode flushes when modified (a failure is logged).
  ~tResFile() override;
  tResFile(const tResFile&) = delete;
  tResFile& operator=(const tResFile&) = delete;

  int Count() const { return index_.Count(); }
  const resfmt::ResIndex& Index() const { return index_; }
  void Delete(const std::string& name);
  void DeleteAll();
  // The object stored under `name`; nil when absent. The caller owns it.
  tSObject* Get(const std::string& name);
  // The working stream at the entry's data; nil when absent.
  tStream* GetLoad(const std::string& name);
  // The working stream at its end, for the caller to write the data of the
  // entry (made when absent); FinishStore records its size.
  tStream* GetStore(const std::string& type, const std::string& name);
  void FinishStore(const std::string& name);
  // An object record under type 55.
  void Put(tSObject* obj, const std::string& name);
  void PutFrom(tResFile& source, const std::string& name, const std::string& newName);
  // Copy mode: rewrites the outer stream.
  void Flush();

 private:
  resfmt::ResEntry& Store(const std::string& type, const std::string& name, bool* added);

  tStream* outer_;
  tStream* work_;
  bool direct_;
  resfmt::ResIndex index_;
};

}  // namespace objlib
