#include "uiframework/reports/export_targets.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/streams/cache_routines.h"
#include "core/streams/stream_routines.h"
#include "core/sys/files.h"
#include "core/sys/message_box.h"
#include "lib/progress/clipboard.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/open_save_dialog.h"
#include "uiframework/shell/shell_utils.h"

tExport::~tExport() = default;

bool tExport::PrepareForImport(TObject* Object) {
  TEvent_PrepareForImport data{Object, false};
  SendEventEx(this, kEvPrepareForImport, &data,
              ProcToEventHandler(this, [](void* self, TComEvent& event) {
                auto* d = static_cast<TEvent_PrepareForImport*>(event.Data);
                if (!static_cast<tExport*>(self)->DoPrepareForImport(d->Object)) d->Refused = true;
              }));
  return !data.Refused;
}

bool tExport::Import(const std::string& Text, bool AlreadyOem) {
  std::string text = AlreadyOem ? Text : os::AnsiToOem(Text);
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
  return ImportChar(text);
}

void tExport::SetVisible(bool Visible) {
  SendEventEx(this, kEvExportSetVisible, &Visible,
              ProcToEventHandler(this, [](void* self, TComEvent& event) {
                auto* e = static_cast<tExport*>(self);
                if (*static_cast<bool*>(event.Data))
                  e->Visualize();
                else
                  e->progress_.reset();
              }));
}

void tExport::Visualize() {
  progress_ = CreateProgressWindowDef("Экспорт данных", "Копируем " + GetInName(), false, 2000);
  if (progress_ != nullptr) progress_->SetSwitch(2, true);
}

bool tExport::UpDate(double Ratio) {
  TEvent_ExportUpdate data{Ratio, false};
  SendEventEx(
      this, kEvExportUpdate, &data, ProcToEventHandler(this, [](void* self, TComEvent& event) {
        auto* e = static_cast<tExport*>(self);
        auto* d = static_cast<TEvent_ExportUpdate*>(event.Data);
        if (e->progress_ != nullptr && !e->progress_->UpdateRatio(static_cast<float>(d->Ratio))) {
          const std::string question = Format(_SStopExport, e->GetInName().c_str());
          d->Cancel =
              MessageBox(os::AnsiToOem(question), kMbKindConfirmation | kMbYesNo) == kMbResultYes;
        }
      }));
  if (data.Cancel && Ratio < 0.9) Complete = false;
  return !data.Cancel;
}

bool tExport::ImportStream(TStream* Stream) {
  if (Stream == nullptr || Stream->GetSize() == 0) return ImportChar(std::string());
  const int64_t saved = Stream->Position();
  const int64_t size = Stream->GetSize();
  bool whole = true;
  try {
    Stream->SetPosition(0);
    while (Stream->Position() < size) {
      std::string line = ReadLine(Stream);
      const int64_t at = Stream->Position();
      // The line's own CR LF goes with it.
      if (at >= 2) {
        char end[2];
        Stream->ReadAt(at - 2, end, 2);
        if (end[0] == '\r' && end[1] == '\n') line += "\r\n";
      }
      Stream->SetPosition(at);
      if (!ImportChar(line) || !UpDate(static_cast<double>(at) / static_cast<double>(size))) {
        whole = false;
        break;
      }
    }
  } catch (...) {
    Stream->SetPosition(saved);
    throw;
  }
  Stream->SetPosition(saved);
  return whole;
}

bool tStreamExport::ImportChar(const std::string& Text) {
  if (stream_ != nullptr && !Text.empty())
    stream_->WriteBuffer(Text.data(), static_cast<int32_t>(Text.size()));
  return true;
}

void tStreamExport::CloseImport(TObject*) {
  SetVisible(false);
  fileName_.clear();
  stream_.reset();
}

void tStreamExport::SetStream(TStream* Stream) { stream_.reset(Stream); }

bool tFileExport::DoPrepareForImport(TObject*) {
  TOpenSaveDialog dialog;
  dialog.Save = true;
  dialog.Filter = "*.*|*.*";
  dialog.InitialDir = ".";
  if (!ExecuteOpenSaveDialog(dialog) || dialog.FileName.empty()) return false;
  const bool create = FileOverridge || !SFileExistsE(dialog.FileName);
  auto* file = new TFileStream(dialog.FileName, create ? fmCreate : fmOpenWrite | fmShareDenyWrite);
  if (!create) file->Seek(0, soEnd);
  SetStream(file);
  fileName_ = dialog.FileName;
  StartTime = Now();
  return true;
}

tWinClipExport::tWinClipExport() { Kind = 13; }
tWinClipExport::~tWinClipExport() = default;

bool tWinClipExport::DoPrepareForImport(TObject*) {
  writer_.reset();
  SetStream(CreateTempFileStream(16, 2048));
  StartTime = Now();
  return true;
}

void tWinClipExport::MovePending() {
  if (writer_ == nullptr) return;
  tStreamExport::ImportChar(
      std::string(writer_->Text(), static_cast<size_t>(writer_->GetLength())));
  writer_.reset();
}

bool tWinClipExport::ImportStream(TStream* Stream) {
  const bool nothingYet =
      writer_ == nullptr && (this->Stream() == nullptr || this->Stream()->GetSize() == 0);
  if (!nothingYet || Stream == nullptr) {
    MovePending();
    return tExport::ImportStream(Stream);
  }
  const int64_t saved = Stream->Position();
  Stream->SetPosition(0);
  const std::string bytes = ReadToEnd(Stream);
  Stream->SetPosition(saved);
  writer_ = MakeOwned<tWindowsClipboardWriter>();
  writer_->SetLength(static_cast<int32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), writer_->Text());
  return true;
}

bool tWinClipExport::ImportChar(const std::string& Text) {
  MovePending();
  return tStreamExport::ImportChar(Text);
}

void tWinClipExport::CloseImport(TObject* Object) {
  if (writer_ != nullptr) {
    writer_->Commit();
    writer_.reset();
  } else if (Stream() != nullptr && Stream()->GetSize() > 0) {
    Stream()->SetPosition(0);
    const std::string text = ReadToEnd(Stream());
    WinClip_SetTextBuffer(text.data(), static_cast<int32_t>(text.size()));
  }
  tStreamExport::CloseImport(Object);
}

TExportStepHook ExportPrepareHook = nullptr;
TExportStepHook ExportCloseHook = nullptr;
TExportHookProc ExportHook = nullptr;

void ExportToExportClassForProtocol(TObject* Object, TClass Class,
                                    const std::function<bool(tExport*)>& Feed) {
  Owned<TObject> made(Class->create());
  auto* target = dynamic_cast<tExport*>(made.get());
  Contract(target != nullptr);
  if (!target->PrepareForImport(Object)) return;
  if (ExportPrepareHook != nullptr && !ExportPrepareHook(Object, target)) return;
  if (ExportHook != nullptr && !ExportHook(esPrepare, Object, target)) return;
  if (Feed && !Feed(target)) return;
  if (ExportCloseHook != nullptr) ExportCloseHook(Object, target);
  if (ExportHook != nullptr) ExportHook(esClose, Object, target);
  target->CloseImport(Object);
}

namespace {

class tProcCaller : public tCaller {
 public:
  tProcCaller(void (*Proc)(void*), void* Record) : proc_(Proc), record_(Record) {}
  bool Call() override {
    proc_(record_);
    return true;
  }

 private:
  void (*proc_)(void*);
  void* record_;
};

class tMethodCaller : public tCaller {
 public:
  tMethodCaller(std::function<void(const std::string&)> Method, std::string Text)
      : method_(std::move(Method)), text_(std::move(Text)) {}
  bool Call() override {
    method_(text_);
    return true;
  }

 private:
  std::function<void(const std::string&)> method_;
  std::string text_;
};

}  // namespace

Owned<tCaller> CreateCaller(void (*Proc)(void* Record), void* Record) {
  return MakeOwned<tProcCaller>(Proc, Record);
}

Owned<tCaller> CreateCaller(std::function<void(const std::string&)> Method, std::string Text) {
  return MakeOwned<tMethodCaller>(std::move(Method), std::move(Text));
}

void ExportToExportClassForProtocolCaller(TObject* Object, TClass Class, Owned<tCaller> Caller) {
  ExportToExportClassForProtocol(Object, Class,
                                 [&](tExport*) { return Caller == nullptr || Caller->Call(); });
}
