/*
 * Holds the parts of desktop handling that do not depend on how windows are docked: the guard on
 * clearing, the search for the container and for the desktop of a control, file loading and
 * saving, and snapshots. The container and the desktops are reached by events whose data is a
 * pointer for the answer, so these routines need no link to the main form. Work that closes
 * windows is packed into an idle step, which also waits for asynchronous database requests.
 * Loading into a new desktop may run at once, because an empty desktop passes the guard.
 */
#include "uiframework/forms/shell/desktops.h"

#include <QThread>

#include "core/bus/bus.h"
#include "core/streams/cache_routines.h"
#include "core/streams/stream_routines.h"
#include "core/sys/paths.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/idle_action.h"
#include "uiframework/shell/desktop_file.h"
#include "uiframework/shell/login_road.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

constexpr char _SNoActiveDesktop[] = "Нет открытого рабочего стола.";

// Printing leaves the position at the end, so the stream is rewound; a reader would otherwise find
// nothing.
Owned<TMemoryStream> BytesStream(const std::string& Bytes) {
  auto stream = MakeOwned<TMemoryStream>();
  Print(stream.get(), Bytes);
  stream->SetPosition(0);
  return stream;
}

// Deferred steps wait while the database runs an asynchronous request.
void HoldBackOnAsyncRequests(TIdleAvoidProcessMessages* Action) {
  new TIdleProcBlockerOnAsyncReq(Action->IdleClient(), GetDataBaseConnection());
}

// Picks the title in a fixed order: the given one, the first non-empty window caption, then the
// file's name. With an empty Title, captions "" and "Orders" and the file "a.wds", the tab becomes
// "Orders". When all three are empty the title stays as it was. The windows must be loaded before
// this call, since their captions are read here.
void StoreFileNameAndTitle(TDesktop* Desktop, const std::string& Title,
                           const std::string& FileName) {
  Desktop->SetFileName(FileName);
  if (!Title.empty()) {
    Desktop->SetTitle(Title);
    return;
  }
  // A tab says what it shows: the caption of its window ("Регистрации ИГ",
  // not "REGISTRY.wds"); the file's name only when no window has a caption.
  for (TCustomForm* window : Desktop->GetWindows()) {
    if (window != nullptr && !window->Caption().empty()) {
      Desktop->SetTitle(window->Caption());
      return;
    }
  }
  if (!FileName.empty()) Desktop->SetTitle(ExtractFileName(FileName));
}

}  // namespace

// --- TDesktop ---------------------------------------------------------------

void TDesktop::SetTitle(const std::string& Title) {
  if (title_ != Title) title_ = Title;
}

void TDesktop::LoadFromFileStream(TCustomConnection* Connection, TStream* Stream) {
  LoadFromStream(Connection, Stream);
}

void TDesktop::SaveToFileStream(TStream* Stream) { SaveToStream(Stream); }

void TDesktop::CheckClearAllowed() {
  // A running loop has a level above 0; a deferred idle action is the one
  // place inside it where windows may go.
  if (QThread::currentThread()->loopLevel() > 0 && !IsInIdleAvoidProcessMessages())
    throw EClearDesktopException(_SClearDesktopDirectly);
}

// The base only checks; closing the windows is left to the override, which calls this first. An
// empty desktop may be cleared anywhere, and that lets a new desktop load a file directly inside a
// command.
void TDesktop::Clear() {
  if (GetWindowCount() > 0) CheckClearAllowed();
}

void TDesktop::SafeClear() { CheckClearAllowed(); }

// --- TDesktopsContainer -----------------------------------------------------

void TDesktopsContainer::Clear() {
  // The active desktop is asked for anew on each turn, so the loop relies on a freed desktop
  // leaving the container. An exception from Clear ends the loop before Free, and that desktop
  // stays.
  while (TDesktop* desktop = GetActiveDesktop()) {
    desktop->Clear();
    desktop->Free();
  }
}

void TDesktopsContainer::SafeClear() {
  while (TDesktop* desktop = GetActiveDesktop()) {
    desktop->SafeClear();
    desktop->Free();
  }
}

// --- TSafeDesktopCloseAction ------------------------------------------------

TSafeDesktopCloseAction::TSafeDesktopCloseAction(TDesktop* Desktop) : desktop_(Desktop) {
  // The mark is set now, not when the step runs, so a second request to close the same tab before
  // the idle moment is ignored.
  AddContext(Desktop, kDesktopClosePendingContext);
  auto* step = new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TSafeDesktopCloseAction::DoSafeClear>(this),
      this);
  HoldBackOnAsyncRequests(step);
}

bool TSafeDesktopCloseAction::IsPending(TDesktop* Desktop) {
  return IsContextExists(Desktop, kDesktopClosePendingContext);
}

void TSafeDesktopCloseAction::DoSafeClear() {
  desktop_->SafeClear();
  DoFree();
}

void TSafeDesktopCloseAction::DoFree() {
  // The pending context goes with the desktop.
  TDesktop* desktop = desktop_;
  // The field is emptied before Free, so that a call arriving during the desktop's end finds
  // nothing left to free.
  desktop_ = nullptr;
  if (desktop != nullptr) desktop->Free();
}

// --- Routines ---------------------------------------------------------------

bool TryGetDesktopsContainer(TDesktopsContainer*& Container) {
  // Cleared before the event, because an answer is written through the pointer: if nobody answers,
  // nil remains and means "not found".
  Container = nullptr;
  SendEvent(GetAppEventList(), kEvGetDesktopsContainer, &Container);
  return Container != nullptr;
}

TDesktopsContainer* GetDesktopsContainer() {
  TDesktopsContainer* container;
  if (!TryGetDesktopsContainer(container))
    throw EDesktopsContainerNotFound(_SDesktopsContainerNotFound);
  return container;
}

TDesktop* GetDesktop(TObject* Object) {
  TDesktop* desktop = nullptr;
  if (Object != nullptr) SendEvent(Object, kEvGetDesktop, &desktop);
  return desktop;
}

bool TryGetParentDeskTop(TWinControl* Control, TDesktop*& Desktop) {
  Desktop = nullptr;
  // The control itself is asked first, so a window and a control deep inside it lead to the same
  // desktop. Desktop is nil again when the walk runs out of parents.
  for (TWinControl* c = Control; c != nullptr; c = c->Parent())
    if ((Desktop = GetDesktop(c)) != nullptr) return true;
  return false;
}

bool IsPlacedOnDesktop(TWinControl* Control) {
  TDesktop* desktop;
  return TryGetParentDeskTop(Control, desktop);
}

void PlaceOnCurrentDesktop(TWinControl* Window) {
  TDesktopsContainer* container = GetDesktopsContainer();
  TDesktop* desktop = container->GetActiveDesktop();
  if (desktop == nullptr) desktop = container->NewDesktop();
  desktop->Add(Window);
}

void PlaceOnNewDesktop(TWinControl* Window, const std::string& Caption) {
  TDesktopsContainer* container = GetDesktopsContainer();
  TDesktop* desktop = container->GetActiveDesktop();
  // An active desktop without windows is reused instead of leaving an empty tab behind: with 0
  // windows it takes Window, with 1 or more a new desktop is made.
  if (desktop == nullptr || desktop->GetWindowCount() > 0) desktop = container->NewDesktop();
  desktop->Add(Window);
  desktop->SetTitle(Caption.empty() ? Window->Caption() : Caption);
}

void ClearAllDesktops() {
  TDesktopsContainer* container;
  // A missing container is no error here, unlike in GetDesktopsContainer: there is simply nothing
  // to close.
  if (TryGetDesktopsContainer(container)) container->Clear();
}

namespace {
void ClearOnRequest(void*, TComEvent&) { ClearAllDesktops(); }
}  // namespace

void InstallClearAllDesktops(bool Install) {
  auto handler = ProcToEventHandler(&ClearOnRequest);
  if (Install)
    InstallAppEventHandler(kEvClearAllDesktops, handler);
  else
    RemoveAppEventHandler(kEvClearAllDesktops, handler);
}

void SafeCloseTab(TDesktop* Desktop) {
  if (!TSafeDesktopCloseAction::IsPending(Desktop)) new TSafeDesktopCloseAction(Desktop);
}

TDesktop* LoadDesktopFromFileStream(TCustomConnection* Connection, TStream* Stream,
                                    const std::string& Title, const std::string& FileName) {
  TDesktop* desktop = GetDesktopsContainer()->NewDesktop();
  desktop->LoadFromFileStream(Connection, Stream);
  StoreFileNameAndTitle(desktop, Title, FileName);
  return desktop;
}

namespace {

// The pending load of IdleLoadDesktopFromFileStream; freed with its step.
class TSafeIdleLoadDestop : public TSBaseClass {
  KALO_CLASS(TSafeIdleLoadDestop, TSBaseClass)
 public:
  // The texts are kept as copies, since the caller's strings may be gone when the step runs. The
  // connection is a plain pointer and has to live until then; the stream is owned.
  TSafeIdleLoadDestop(TCustomConnection* Connection, TStream* Stream, std::string Title,
                      std::string FileName, TDesktopLoadedProc Callback)
      : connection_(Connection),
        stream_(Stream),
        title_(std::move(Title)),
        fileName_(std::move(FileName)),
        callback_(Callback) {}

  void Load() {
    TDesktopsContainer* container = GetDesktopsContainer();
    // The active desktop is looked up when the step runs, not when the load was requested, so
    // switching tabs in between changes the target.
    TDesktop* desktop = container->GetActiveDesktop();
    if (desktop == nullptr) desktop = container->NewDesktop();
    desktop->LoadFromFileStream(connection_, stream_.get());
    StoreFileNameAndTitle(desktop, title_, fileName_);
    if (callback_ != nullptr) callback_(container, desktop);
  }

 private:
  TCustomConnection* connection_;
  Owned<TStream> stream_;
  std::string title_;
  std::string fileName_;
  TDesktopLoadedProc callback_;
};

}  // namespace

void LoadDesktopFromFileStream(TCustomConnection* Connection, TStream* Stream, bool InNewDesktop,
                               const std::string& Title, const std::string& FileName,
                               TDesktopLoadedProc Callback) {
  // Loading over the current desktop has to clear its windows, which the guard refuses inside a
  // running command; hence the deferred way.
  if (!InNewDesktop) {
    IdleLoadDesktopFromFileStream(Connection, Stream, Title, FileName, Callback);
    return;
  }
  // Owned from here on, so an exception in the load still frees the stream. It is released before
  // Callback runs, so the callback must not count on it.
  Owned<TStream> owned(Stream);
  TDesktop* desktop = LoadDesktopFromFileStream(Connection, Stream, Title, FileName);
  owned.reset();
  if (Callback != nullptr) Callback(GetDesktopsContainer(), desktop);
}

void IdleLoadDesktopFromFileStream(TCustomConnection* Connection, TStream* Stream,
                                   const std::string& Title, const std::string& FileName,
                                   TDesktopLoadedProc Callback) {
  auto* loader = new TSafeIdleLoadDestop(Connection, Stream, Title, FileName, Callback);
  auto* step = new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TSafeIdleLoadDestop::Load>(loader), loader);
  HoldBackOnAsyncRequests(step);
}

void TDesktopsSnapshot::Take() {
  saved_.clear();
  active_ = -1;
  TDesktopsContainer* container;
  if (!TryGetDesktopsContainer(container)) return;
  TDesktop* active = container->GetActiveDesktop();
  for (int i = 0; i < container->GetDesktopCount(); ++i) {
    TDesktop* desktop = container->GetDesktops(i);
    TMemoryStream windows;
    desktop->SaveToStream(&windows);
    // The size before the insertion is the index this desktop is about to get: with two already
    // saved it is 2. Without an active desktop the value stays -1 and Reopen activates none.
    if (desktop == active) active_ = static_cast<int>(saved_.size());
    saved_.push_back({desktop->Title(), desktop->FileName(), ReadToEnd(&windows)});
  }
}

void TDesktopsSnapshot::Reopen(TCustomConnection* Connection) {
  TDesktopsContainer* container;
  if (!TryGetDesktopsContainer(container)) return;
  TDesktop* active = nullptr;
  for (size_t i = 0; i < saved_.size(); ++i) {
    const TSaved& saved = saved_[i];
    TDesktop* desktop = container->NewDesktop();
    // The exception is caught inside the loop, so one failed load does not stop the rest. File
    // name and title are set after it in either case, because the window stream holds neither of
    // them for the desktop object.
    try {
      Owned<TMemoryStream> windows = BytesStream(saved.windows);
      desktop->LoadFromStream(Connection, windows.get());
    } catch (Exception& e) {
      LogException(e);
    }
    desktop->SetFileName(saved.fileName);
    desktop->SetTitle(saved.title);
    if (static_cast<int>(i) == active_) active = desktop;
  }
  // This has to follow the loop, since NewDesktop activates what it creates and the last one would
  // otherwise stay in front. Emptying the list afterwards makes a second Reopen do nothing.
  if (active != nullptr) container->SetActiveDesktop(active);
  saved_.clear();
  active_ = -1;
}

std::string DesktopDialogOptions() {
  return "--ext=\".wds\" --filter=\"Сохранённый рабочий стол|*.wds\" --dir=\"" +
         GetStorageDir("WDS", GetDataBaseConnection()) + "\"";
}

bool SaveDesktopToFileWithDialog() {
  TDesktop* desktop = GetDesktopsContainer()->GetActiveDesktop();
  if (desktop == nullptr) throw EError(_SNoActiveDesktop);
  TMemoryStream file;
  // The desktop is written to memory before the dialog opens, so a desktop that cannot be saved
  // fails before the user has chosen a file.
  desktop->SaveToFileStream(&file);
  file.SetPosition(0);
  TOpenSaveDialog dialog;
  dialog.Save = true;
  dialog.OverwritePrompt = true;
  SetupOpenSaveDialog(dialog, DesktopDialogOptions());
  if (!desktop->FileName().empty()) {
    dialog.InitialDir = ExtractFilePath(desktop->FileName());
    dialog.FileName = desktop->FileName();
  }
  if (!ExecuteOpenSaveDialog(dialog)) return false;
  // File name and title change only after the write has returned; if it raises, the desktop keeps
  // its former ones.
  WriteDesktopFile(dialog.FileName, ReadToEnd(&file));
  desktop->SetFileName(dialog.FileName);
  desktop->SetTitle(ExtractFileName(dialog.FileName));
  return true;
}

bool LoadDesktopFromFileWithDialog(TCustomConnection* Connection, bool InNewDesktop) {
  TOpenSaveDialog dialog;
  SetupOpenSaveDialog(dialog, DesktopDialogOptions());
  if (!ExecuteOpenSaveDialog(dialog)) return false;
  // The file is read whole while others may not write it.
  Owned<TStream> file(CreateFileStream(dialog.FileName, fmOpenRead | fmShareDenyWrite, false));
  // The contents are copied to memory so that the file can be closed at once. A deferred load
  // would otherwise keep it open, and closed to writers, until the idle moment.
  Owned<TMemoryStream> bytes = BytesStream(ReadToEnd(file.get()));
  file.reset();
  LoadDesktopFromFileStream(Connection, bytes.release(), InNewDesktop, "", dialog.FileName);
  return true;
}
