// The full-information window: a sizeable tool window holding one record
// browser, with "Изменить" (the report designer on the browser's report) in
// its context menu. The window closes with the browser's master; a desktop
// saves it as a tFullInfoBrowserFormFactory, which carries the browser with
// its report, and makes it again from one.
//
// tFullInfoFormHandler lives as long as its window; thPopupFullInfo as long
// as its frame. UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/factory.h"

class TAction;
class TForm;
class TFrame;
class TPopupMenu;
class TSafeRef;
class tDBRecordBrowser;
class tFullInfoFormHandler;

inline constexpr char kFullInfoFormLayout[] = "{62EF79D8-890E-40F5-B14D-0702F8E11E2E}";
inline constexpr char kFullInfoPopupLayout[] = "{9625011C-5323-462B-AC68-C88B054AE52D}";

// On a master data source: the full-information handler that shows it
// (data: tFullInfoFormHandler**, nil on sending).
inline constexpr std::string_view kEvGetFullInfoHandler = "DZ1ZZDFJC";

inline constexpr char _SFullInfoBrowserNotRestored[] =
    "tFullInfoBrowserFormFactory.hnd_CreateForm: Не восстановлен визуализатор полной информации.";

class EFullInfoBrowserFormFactory : public EError {
  KALO_EXCEPTION(EFullInfoBrowserFormFactory, EError)
 public:
  using EError::EError;
};

// The popup frame over a record browser: its menu edits the browser's
// report ("Изменить", enabled while a designer is registered) or, for
// "Изменить (Fast Report)", nothing.
class thPopupFullInfo : public TSBaseClass {
  KALO_CLASS(thPopupFullInfo, TSBaseClass)
 public:
  // The frame is Owner's; without Owner it is this object's.
  explicit thPopupFullInfo(TComponent* Owner);
  ~thPopupFullInfo() override;

  TFrame* Frame() const;
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  TAction* Action_Edit() const { return actionEdit_; }
  TAction* Action_Edit_FR() const { return actionEditFR_; }
  tDBRecordBrowser* Browser() const { return browser_; }
  void SetBrowser(tDBRecordBrowser* Value) { browser_ = Value; }

 private:
  void EditExecute(TObject* Sender);
  void EditUpdate(TObject* Sender);
  void EditFRUpdate(TObject* Sender);

  TSafeRef* frame_;
  TPopupMenu* popupMenu_;
  TAction* actionEdit_;
  TAction* actionEditFR_;
  tDBRecordBrowser* browser_ = nullptr;
};

class tFullInfoFormHandler : public TSBaseClass {
  KALO_CLASS(tFullInfoFormHandler, TSBaseClass)
 public:
  // The window from its resource, inserted into Owner when given, with the
  // popup frame filling it.
  explicit tFullInfoFormHandler(TComponent* Owner);
  ~tFullInfoFormHandler() override;

  TForm* Form() const;
  thPopupFullInfo* Popup() const { return popup_; }
  tDBRecordBrowser* Browser() const { return browser_; }
  // Frees the old browser (letting its master go); the new one becomes the
  // window's, fills the popup frame, and its master's end closes the window.
  void SetBrowser(tDBRecordBrowser* Value);

 private:
  void hnd_CreateFactory(TComEvent& Event);
  void hnd_GetHandler(TComEvent& Event);
  void WatchMaster(bool Watch);

  TSafeRef* form_;
  thPopupFullInfo* popup_;
  tDBRecordBrowser* browser_ = nullptr;
  // The master the window watches (it may outlive the browser's link).
  TSafeRef* master_;
};

// A full-information window as a desktop keeps it: its name, caption and
// bounds, and the record browser as its child.
class tFullInfoBrowserFormFactory : public factory::tSComponent {
  KALO_CLASS(tFullInfoBrowserFormFactory, factory::tSComponent)
 public:
  // For reading: a new window (without browser) that the factory hands over
  // once, when asked to create its window.
  tFullInfoBrowserFormFactory() : tFullInfoBrowserFormFactory(nullptr) {}
  explicit tFullInfoBrowserFormFactory(TComponent* Owner);
  // Describes Handler's window, which gets a new unique component name.
  tFullInfoBrowserFormFactory(TComponent* Owner, tFullInfoFormHandler* Handler);
  ~tFullInfoBrowserFormFactory() override;

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& Value) { caption_ = Value; }
  std::string FormName() const { return formName_; }
  void SetFormName(const std::string& Value) { formName_ = Value; }
  int32_t Left() const { return left_; }
  void SetLeft(int32_t Value) { left_ = Value; }
  int32_t Top() const { return top_; }
  void SetTop(int32_t Value) { top_ = Value; }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value) { width_ = Value; }
  int32_t Height() const { return height_; }
  void SetHeight(int32_t Value) { height_ = Value; }

  tFullInfoFormHandler* Handler() const;
  // The window's record browser is the factory's child while it is written.
  void WriteState(TWriter* Writer) override;

 private:
  void hnd_CreateForm(TComEvent& Event);
  void Init();

  std::string caption_;
  std::string formName_;
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  TSafeRef* handler_;
  // Whether the window is this factory's to free (made for reading and not
  // handed over yet).
  bool ownsForm_ = false;
};

// Lets desktop files hold full-information windows (idempotent).
void RegisterFullInfoWindows();
