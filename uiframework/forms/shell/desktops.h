// Desktops: workspace pages that hold the working windows, and the
// container of desktops that the main form owns (its tabs). Every part of
// the system finds the container over the bus and puts its windows on the
// current or a new desktop; desktops load from and save to desktop files.
//
// Closing windows runs their own questions and handlers, so it must never
// happen inside the handler of a user command: while the event loop runs,
// clearing a desktop directly is refused unless the caller is a deferred
// idle action. SafeCloseTab and the deferred load schedule such actions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/stream.h"

class TCustomForm;
class TWinControl;
class TDesktopsContainer;

// Asks for the container (application list; data: TDesktopsContainer**,
// nil at start). The main form answers.
inline constexpr std::string_view kEvGetDesktopsContainer = "E8HUUT6G8";
// Which desktop is this object on (on the object; data: TDesktop**, nil at
// start). The dock site and the tab sheet of a desktop answer.
inline constexpr std::string_view kEvGetDesktop = "DVQQ8RFJT";
// The context that marks a desktop whose close is pending.
inline constexpr char kDesktopClosePendingContext[] = "FNAIC7F0C";

inline constexpr char _SClearDesktopDirectly[] =
    "Вызывать очистку рабочего стола напрямую запрещено!";
inline constexpr char _SDesktopsContainerNotFound[] = "Контейнер рабочих столов не найден.";

class EClearDesktopException : public ESException {
  KALO_EXCEPTION(EClearDesktopException, ESException)
 public:
  using ESException::ESException;
};
class EDesktopsContainerNotFound : public ESException {
  KALO_EXCEPTION(EDesktopsContainerNotFound, ESException)
 public:
  using ESException::ESException;
};

using TDesktopWindowDynArray = std::vector<TCustomForm*>;

class TDesktop : public TSBaseClass {
  KALO_CLASS(TDesktop, TSBaseClass)
 public:
  const std::string& Title() const { return title_; }
  // The file the desktop was last loaded from or saved to; empty at first.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& Value) { fileName_ = Value; }

  virtual void SetTitle(const std::string& Title);
  // The window that holds the focus, or nil.
  virtual TCustomForm* GetCurrentWindow() = 0;
  virtual int GetWindowCount() = 0;
  virtual TDesktopWindowDynArray GetWindows() = 0;
  // Replaces the windows by those described in the binary stream.
  virtual void LoadFromStream(TCustomConnection* Connection, TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  // The file form; here the same as the binary one.
  virtual void LoadFromFileStream(TCustomConnection* Connection, TStream* Stream);
  virtual void SaveToFileStream(TStream* Stream);
  // Closes every window at once / through its normal close. Both raise
  // EClearDesktopException while the event loop runs outside a deferred
  // idle action (Clear only when the desktop holds windows).
  virtual void Clear();
  virtual void SafeClear();
  // Puts a window on the desktop.
  virtual void Add(TWinControl* Window) = 0;
  virtual void SelectNextWindow() = 0;
  virtual void SelectPrevWindow() = 0;

 protected:
  // Raises EClearDesktopException where clearing is refused.
  static void CheckClearAllowed();

 private:
  std::string title_;
  std::string fileName_;
};

class TDesktopsContainer : public TSBaseClass {
  KALO_CLASS(TDesktopsContainer, TSBaseClass)
 public:
  virtual TDesktop* GetActiveDesktop() = 0;  // nil when none
  virtual void SetActiveDesktop(TDesktop* Desktop) = 0;
  virtual int GetDesktopCount() = 0;
  virtual TDesktop* GetDesktops(int Index) = 0;
  // Creates, activates and returns a new desktop.
  virtual TDesktop* NewDesktop() = 0;
  virtual void NextDesktop() = 0;
  virtual void PrevDesktop() = 0;
  // While desktops remain: the active one's Clear (SafeClear), then it is
  // freed.
  virtual void Clear();
  virtual void SafeClear();
};

// A pending close of one desktop: marks the desktop with the pending
// context and, at the next idle moment outside any command, closes its
// windows through their normal close and frees it. Frees itself.
class TSafeDesktopCloseAction : public TSBaseClass {
  KALO_CLASS(TSafeDesktopCloseAction, TSBaseClass)
 public:
  explicit TSafeDesktopCloseAction(TDesktop* Desktop);
  static bool IsPending(TDesktop* Desktop);
  virtual void DoSafeClear();
  virtual void DoFree();

 private:
  TDesktop* desktop_;
};

using TDesktopLoadedProc = void (*)(TDesktopsContainer* Container, TDesktop* Desktop);

bool TryGetDesktopsContainer(TDesktopsContainer*& Container);
// Raises EDesktopsContainerNotFound when nobody answers.
TDesktopsContainer* GetDesktopsContainer();
// The desktop that Object says it carries, or nil.
TDesktop* GetDesktop(TObject* Object);
// Asks Control, then its parents, until one answers; false for none (and
// for a nil control).
bool TryGetParentDeskTop(TWinControl* Control, TDesktop*& Desktop);
bool IsPlacedOnDesktop(TWinControl* Control);
// Adds Window to the active desktop (a new one when there is none).
void PlaceOnCurrentDesktop(TWinControl* Window);
// Adds Window to the active desktop when it holds no window, else to a new
// one, and titles that desktop Caption (or the window's text).
void PlaceOnNewDesktop(TWinControl* Window, const std::string& Caption = "");
// The container's Clear, when there is a container.
void ClearAllDesktops();
// Makes the login road's request to close every desktop
// (kEvClearAllDesktops, uiframework/shell/login_road.h) clear the container;
// the forms library's start installs it.
void InstallClearAllDesktops(bool Install);
// Schedules the safe close of Desktop unless one is pending already.
void SafeCloseTab(TDesktop* Desktop);

// A new desktop in the container loaded from the file form in Stream (the
// caller's), with FileName stored and the title Title (or the file's name
// without folder when Title is empty and FileName is not).
TDesktop* LoadDesktopFromFileStream(TCustomConnection* Connection, TStream* Stream,
                                    const std::string& Title, const std::string& FileName);
// Stream becomes the routine's. InNewDesktop: loads at once into a new
// desktop, frees the stream (also on failure) and calls Callback; else
// IdleLoadDesktopFromFileStream.
void LoadDesktopFromFileStream(TCustomConnection* Connection, TStream* Stream, bool InNewDesktop,
                               const std::string& Title, const std::string& FileName,
                               TDesktopLoadedProc Callback = nullptr);
// Loads into the current desktop (a new one when none) at the next idle
// moment; takes Stream over.
void IdleLoadDesktopFromFileStream(TCustomConnection* Connection, TStream* Stream,
                                   const std::string& Title, const std::string& FileName,
                                   TDesktopLoadedProc Callback = nullptr);

// The container's desktops as their windows' streams, titles and files, and
// which one was active: taken before a run that must have no window open
// over the data, and opened again after it.
class TDesktopsSnapshot {
 public:
  // Saves every desktop of the container (nothing without a container).
  void Take();
  // Opens each saved desktop again in a new desktop, in the saved order,
  // and activates the one that was active. A desktop that cannot be opened
  // again is logged and left out; the others still open.
  void Reopen(TCustomConnection* Connection);
  int Count() const { return static_cast<int>(saved_.size()); }

 private:
  struct TSaved {
    std::string title;
    std::string fileName;
    std::string windows;
  };
  std::vector<TSaved> saved_;
  int active_ = -1;
};

// The option text of the desktop file dialogs, with the storage folder of
// desktop files of the application's connection.
std::string DesktopDialogOptions();
// Saves the active desktop (none: EError "Нет открытого рабочего стола.")
// into a file the user
// chooses: written whole or not at all. False when the user cancelled.
bool SaveDesktopToFileWithDialog();
// Loads a file the user chooses, into a new desktop or (at idle) into the
// current one. False when the user cancelled.
bool LoadDesktopFromFileWithDialog(TCustomConnection* Connection, bool InNewDesktop);
