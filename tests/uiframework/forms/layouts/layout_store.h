// A small in-memory layout store for tests: layouts by "table/kind" as
// stored bytes, read back through the allow-list as a database-bound store
// reads them; it answers the layout-manager events and notes its calls.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "uiframework/forms/layouts/layout_manager.h"

namespace layouttest {

// The string is built from the stream's size, not up to a terminator, so zero bytes inside the
// binary form are kept.
inline std::string Bytes(TComponent* component) {
  TMemoryStream stream;
  WriteComponentToStream(&stream, component);
  return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// The handlers below share layouts, keyed as "REGCARDS/View". They are bound to this object's
// address, so Setup(false) has to run before the store is destroyed.
struct Store {
  std::map<std::string, std::string> layouts;
  std::vector<std::string> asked, saved;
  bool raise = false;
  bool refuse = false;
  bool drop = false;  // a store that passes over the layouts it is given

  // The key is noted before the raise and before the lookup, so a test also sees the requests that
  // failed or found nothing. An unknown key leaves data->Layout as it came.
  void Get(TComEvent& event) {
    auto* data = static_cast<tEvent_GetTableLayout*>(event.Data);
    const std::string key = data->TableName + "/" + data->Kind;
    asked.push_back(key);
    if (raise) throw EError("Хранилище недоступно");
    auto it = layouts.find(key);
    if (it == layouts.end()) return;
    TMemoryStream stream;
    stream.WriteBuffer(it->second.data(), int32_t(it->second.size()));
    // Writing leaves the position at the end, and the reader has to start from the first byte.
    stream.SetPosition(0);
    data->Layout = ReadStoredLayout(stream);
  }
  // Neither asked nor raise plays a part here, so the counts in asked speak of Get alone. The
  // stream goes out as a raw pointer and is not freed here.
  void Stream(TComEvent& event) {
    auto* data = static_cast<TEvent_GetTableLayoutStream*>(event.Data);
    auto it = layouts.find(data->TableName + "/" + data->Kind);
    if (it == layouts.end()) return;
    auto* stream = new TMemoryStream;
    stream->WriteBuffer(it->second.data(), int32_t(it->second.size()));
    stream->SetPosition(0);
    data->Stream = stream;
  }
  // A second save under the same key replaces the bytes but adds another line to saved, so saved
  // counts calls and layouts holds the latest state.
  void Save(TComEvent& event) {
    auto* data = static_cast<tEvent_GetTableLayout*>(event.Data);
    const std::string key = data->TableName + "/" + data->Kind;
    if (drop) return;
    saved.push_back(key);
    layouts[key] = Bytes(data->Layout);
  }
  void Path(TComEvent& event) {
    auto* data = static_cast<TEvent_GetFormLayoutPath*>(event.Data);
    // With an empty Kind the path "cards/REGCARDS" becomes the key "cards/REGCARDS/" in Get and
    // Save, trailing slash included.
    data->Path = "cards/" + data->TableName;
  }
  void CanStore(TComEvent& event) {
    if (refuse) static_cast<TEvent_CanStoreLayout*>(event.Data)->Allowed = false;
  }
  void Setup(bool install) {
    SetupAppEventHandler(kEvGetTableLayout, TComEventHandler::Bind<&Store::Get>(this), install);
    SetupAppEventHandler(kEvGetTableLayoutStream, TComEventHandler::Bind<&Store::Stream>(this),
                         install);
    SetupAppEventHandler(kEvSaveTableLayout, TComEventHandler::Bind<&Store::Save>(this), install);
    SetupAppEventHandler(kEvGetFormLayoutPath, TComEventHandler::Bind<&Store::Path>(this), install);
    SetupAppEventHandler(kEvCanStoreLayout, TComEventHandler::Bind<&Store::CanStore>(this),
                         install);
  }
};

}  // namespace layouttest
