// Export targets: where text (print markup in code page 866) or a stream
// goes when a viewer prints, copies or saves what it shows. Every target
// runs the same steps: PrepareForImport (object), then Import / ImportChar
// / ImportStream, then CloseImport, with a progress window the user may
// cancel. This file holds the family and the targets that need no window
// system; the clipboard, printers, the RTF target and the master's pop-up
// menu live with the visual layer (uiframework/forms/reports/).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lib/objects/subjects.h"
#include "lib/progress/progress.h"
#include "platform/classes/stream.h"

// On the export (data: TEvent_PrepareForImport); the default refuses when
// DoPrepareForImport answers false.
inline constexpr std::string_view kEvPrepareForImport = "GT9N75075";
struct TEvent_PrepareForImport {
  TObject* Object = nullptr;
  bool Refused = false;
};
// On the export (data: bool, show); the default shows or frees the progress.
inline constexpr std::string_view kEvExportSetVisible = "I60HH58UP";
// On the export (data: TEvent_ExportUpdate); the default asks whether to
// stop when the user pressed cancel.
inline constexpr std::string_view kEvExportUpdate = "IIRVNBR4H";
struct TEvent_ExportUpdate {
  double Ratio = 0;
  bool Cancel = false;
};

inline constexpr char _SStopExport[] = "Прервать экспорт %s?";

class tExport : public objlib::tSubject {
  KALO_CLASS(tExport, objlib::tSubject)
 public:
  tExport() : objlib::tSubject(2) {}
  ~tExport() override;

  // Sends kEvPrepareForImport; true when nobody refused.
  bool PrepareForImport(TObject* Object);
  // Text (OEM when AlreadyOem, else ANSI and converted) with CR LF added
  // unless it ends so, to ImportChar.
  bool Import(const std::string& Text, bool AlreadyOem = true);
  void SetVisible(bool Visible);
  // Tells the progress the ratio (0..1); false when the user stopped the
  // export. A stop before 0.9 clears Complete.
  bool UpDate(double Ratio);

  virtual bool DoPrepareForImport(TObject* /*Object*/) { return true; }
  // A piece of text; false stops the export.
  virtual bool ImportChar(const std::string& Text) = 0;
  // The stream line by line (CR LF kept) with UpDate after each; an absent
  // or empty stream gives one empty ImportChar. The stream's position is
  // kept. True when it was taken completely.
  virtual bool ImportStream(TStream* Stream);
  virtual void CloseImport(TObject* Object) = 0;
  // The progress window "Экспорт данных" ("Копируем " + GetInName).
  virtual void Visualize();
  // Where the data go (for messages) and the menu caption.
  virtual std::string GetInName() = 0;
  virtual std::string Name() = 0;

  // True while no cancel came before 90 per cent.
  bool Complete = true;
  uint8_t Kind = 0;
  double StartTime = 0;
  tProgress* Progress() const { return progress_.get(); }

 private:
  Owned<tProgress> progress_;
};

// Takes everything and delivers nothing.
class tDummyExport : public tExport {
  KALO_CLASS(tDummyExport, tExport)
 public:
  bool ImportChar(const std::string&) override { return true; }
  void CloseImport(TObject*) override {}
  std::string GetInName() override { return {}; }
  std::string Name() override { return {}; }
};

// Writes text into its stream (owned); closing frees the stream.
class tStreamExport : public tExport {
  KALO_CLASS(tStreamExport, tExport)
 public:
  bool ImportChar(const std::string& Text) override;
  void CloseImport(TObject* Object) override;
  std::string GetInName() override { return {}; }
  std::string Name() override { return {}; }
  void SetStream(TStream* Stream);
  TStream* Stream() const { return stream_.get(); }

 protected:
  std::string fileName_;

 private:
  Owned<TStream> stream_;
};

// A file the caller writes itself (in the callback of
// ExportToExportClassForProtocol); the target has no stream and stands for
// "a file" to whoever watches the export's steps.
class tSimpleFileExport : public tStreamExport {
  KALO_CLASS(tSimpleFileExport, tStreamExport)
 public:
  tSimpleFileExport() { Kind = 4; }
};

// A print the caller makes itself, as tSimpleFileExport does for files.
class tSimplePrinterExport : public tExport {
  KALO_CLASS(tSimplePrinterExport, tExport)
 public:
  tSimplePrinterExport() { Kind = 1; }
  bool ImportChar(const std::string&) override { return true; }
  void CloseImport(TObject*) override { SetVisible(false); }
  std::string GetInName() override { return {}; }
  std::string Name() override { return {}; }
};

// A file chosen in a save dialog: created anew with FileOverridge or when
// missing, else appended to.
class tFileExport : public tStreamExport {
  KALO_CLASS(tFileExport, tStreamExport)
 public:
  tFileExport() { Kind = 4; }
  bool DoPrepareForImport(TObject* Object) override;
  std::string GetInName() override { return "в файл " + fileName_; }
  std::string Name() override { return "&Файл"; }
};

// The clipboard: a single stream goes there whole as it is; anything more
// is collected in a temporary file first. Closing puts it on the clipboard.
class tWindowsClipboardWriter;
class tWinClipExport : public tStreamExport {
  KALO_CLASS(tWinClipExport, tStreamExport)
 public:
  tWinClipExport();
  ~tWinClipExport() override;
  bool DoPrepareForImport(TObject* Object) override;
  bool ImportChar(const std::string& Text) override;
  bool ImportStream(TStream* Stream) override;
  void CloseImport(TObject* Object) override;
  std::string GetInName() override { return "в буфер обмена Windows"; }
  std::string Name() override { return "Буфер обмена &Windows"; }

 private:
  // Moves a stream kept whole into the temporary file.
  void MovePending();
  Owned<tWindowsClipboardWriter> writer_;
};

// What a protocolled export calls to deliver its data; true lets the
// export close.
class tCaller : public TSBaseClass {
  KALO_CLASS(tCaller, TSBaseClass)
 public:
  virtual bool Call() = 0;
};
// A caller of Proc with Record; it answers true.
Owned<tCaller> CreateCaller(void (*Proc)(void* Record), void* Record);
// A caller of Method with Text; it answers true.
Owned<tCaller> CreateCaller(std::function<void(const std::string&)> Method, std::string Text);

// Hooks of the export protocol for a program that keeps a record of what is
// exported; this system sets none. Each is called with the exported object
// and its target: the prepare hooks once the target is ready (false
// refuses, and the export ends as a refused prepare does), the close hooks
// before the target closes (their answer is not asked). ExportHook is
// called at both steps, after the step's own hook.
enum TExportStep { esPrepare, esClose };
using TExportStepHook = bool (*)(TObject* Object, tExport* Target);
using TExportHookProc = bool (*)(TExportStep Step, TObject* Object, tExport* Target);
extern TExportStepHook ExportPrepareHook;
extern TExportStepHook ExportCloseHook;
extern TExportHookProc ExportHook;

// Creates a target of Class; when PrepareForImport (Object) succeeds, the
// prepare hooks let it and Feed (nil or answering true) lets it, the close
// hooks and CloseImport follow. The target is freed in every case.
void ExportToExportClassForProtocol(TObject* Object, TClass Class,
                                    const std::function<bool(tExport*)>& Feed);
// As ExportToExportClassForProtocol, Caller's Call feeding the target;
// Caller is freed.
void ExportToExportClassForProtocolCaller(TObject* Object, TClass Class, Owned<tCaller> Caller);
