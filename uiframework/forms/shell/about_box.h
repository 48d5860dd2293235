// The About box: the program's icon, name, version with build date,
// copyright and the publisher's contacts (a program parameter, empty unless
// set). It opens from the Help menu and, unless the program says otherwise,
// once at start as soon as the database login allows it.
#pragma once

#include <string>
#include <string_view>

#include "platform/widgets/forms.h"
#include "uiframework/shell/about_box.h"  // EnableAboutBox, the one refusal of the box

class TFrame;
class TIdleClient;

// The About dialog is executed (application list; no data; default: shown
// modally). A handler may pass first and act afterwards.
inline constexpr std::string_view kEvExecuteAbout = "DZB9VDRN0";
// Is the About box shown at start (application list; data: bool*, preset
// true; default: false when the program carries the resource below).
inline constexpr std::string_view kEvShowAboutOnStart = "9YZE371IX";
// May the About box be shown now (application list; data: bool*, preset
// false). The database library answers whether it is logged in.
inline constexpr std::string_view kEvMayShowAbout = kEvAboutBoxAllowed;
// An RCDATA resource of this name in the program turns the box at start off.
inline constexpr char kNoAboutOnStartResource[] = "UIDBF43B5906BF44D87AEF8B288A18F451D";
// The program parameter with the publisher's contact lines (CR LF apart).
inline constexpr char kAboutContactsParam[] = "AboutContacts";

class TAboutForm : public TForm {
  KALO_CLASS(TAboutForm, TForm)
 public:
  // Loads the form and the About frame into it, filled and sized.
  explicit TAboutForm(TComponent* AOwner = nullptr);
  TFrame* Frame() const { return frame_; }
  // Creates a form of the class without owner, shows it modally, frees it.
  static void CreateAndExecute(TClass FormClass = StaticClass());

 private:
  void FocusOk(TObject* Sender);
  TFrame* frame_ = nullptr;
  TWinControl* ok_ = nullptr;
};

// Sends kEvExecuteAbout.
void ExecuteAboutDialog();
bool NeedShowAboutOnStart();
// Installs (removes) the before-run handler that schedules the box at start.
void InstallShowAboutOnStart(bool Install);

// The box at start: asks kEvMayShowAbout at every idle pass of the
// application and, at the first yes, frees itself and executes the dialog.
class TAboutApplicationShower : public TSBaseClass {
  KALO_CLASS(TAboutApplicationShower, TSBaseClass)
 public:
  TAboutApplicationShower();
  ~TAboutApplicationShower() override;

 private:
  void Step();
  TIdleClient* idle_;
};
