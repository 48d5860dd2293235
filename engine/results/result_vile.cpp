// Result contents and spill-file descriptors.
#include "engine/results/result_vile.h"

#include <cstring>
#include <string>

#include "engine/io/am_files.h"
#include "engine/io/context_io.h"
#include "engine/io/db_file.h"
#include "engine/io/db_file_stream.h"
#include "engine/io/io_manager.h"
#include "engine/results/results_api.h"
#include "lib/streams/file_stream.h"
#include "lib/streams/memory_stream.h"

namespace {

// The full name of the file behind a result's file contents, or empty.
std::string ContentsFile(tStream& contents) {
  if (auto* f = dynamic_cast<tFileStream*>(&contents)) return f->FileName();
  if (auto* f = dynamic_cast<tDBFileStream*>(&contents)) return f->File()->FileName();
  // An empty name fails the folder test in amBuildResultVile, so any other stream type ends there
  // as kKsIOError.
  return {};
}

}  // namespace

tKsStatus amBuildResultVile(tReqResult& result, VILE& v) {
  std::memset(&v, 0, sizeof v);
  if (!result.HasContents()) return kKsNoResults;
  v.ItemSize = result.Kind() == kResRecordSet ? 1 : result.SrcItemLen();
  v.Size = result.DataLength();
  if (auto* memory = dynamic_cast<tCustomMemoryStream*>(result.Contents())) {
    v.Data = static_cast<char*>(memory->Memory());
    return kKsOk;
  }
  // A file set is opened by its bare name in the context's temp folder.
  const std::string path = ContentsFile(*result.Contents());
  tDataIOManager* manager = amIOManager();
  const std::string& folder = manager != nullptr ? manager->TempFolder() : std::string();
  // The folder has to end in a slash: with "/tmp/w/", the path "/tmp/w/a1" yields the name "a1",
  // while "/tmp/w/sub/a1" is refused for its further slash.
  const bool inFolder = !folder.empty() && path.size() > folder.size() &&
                        path.compare(0, folder.size(), folder) == 0 &&
                        path.find('/', folder.size()) == std::string::npos;
  // Wraps around for a path shorter than the folder; the value is used only once inFolder holds.
  const size_t nameLength = path.size() - folder.size();
  if (!inFolder || nameLength >= sizeof v.Name) {
    std::memset(&v, 0, sizeof v);
    return kKsIOError;
  }
  v.Flags = kVileInFile;
  // No terminator is copied: the memset above left zeros, and nameLength is below sizeof v.Name.
  std::memcpy(v.Name, path.data() + folder.size(), nameLength);
  return kKsOk;
}

tKsStatus amCloseMAB(tReqResult& result, VILE& v) {
  const bool inFile = (v.Flags & kVileStorageMask) == kVileInFile;
  if (!inFile) {
    amCloseVile(v);
    auto memory = MakeOwned<tMemoryStream>();
    memory->SetSize(v.Size);
    // The bytes are copied before amDeleteVile gives up the descriptor's data, so the result ends
    // up with a block of its own.
    if (v.Size > 0) std::memcpy(memory->Memory(), v.Data, static_cast<size_t>(v.Size));
    result.AssignStream(std::move(memory), v.Size, kResInMemory);
    amDeleteVile(v);
    return kKsOk;
  }
  amCloseVile(v);
  tDBFile* file = nullptr;
  // The file changes hands by name: closed through the descriptor, then opened again for a stream
  // the result owns. v is zeroed last because its name and size are needed until then.
  if (amOpenT(v.Name, kDBOpenShared, file) != kKsOk) return kKsIOError;
  result.AssignStream(MakeOwned<tDBTempFileStream>(file), v.Size, kResInFile);
  std::memset(&v, 0, sizeof v);
  return kKsOk;
}
