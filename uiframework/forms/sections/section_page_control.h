// The strip of tabs under a record card in which sections show their forms.
// Made on demand by the first section list of a card region that needs it
// and shared by every list of that region; hidden, with its splitter, while
// it has no tab. It keeps the section of each tab, adds and closes tabs on
// the sections' behalf, offers the tab commands (close, show in a separate
// window, Ctrl+W), and when a card reopens the tabs of its stored layout it
// makes the tabs at once and fills them one per idle tick.
//
// The frame's content comes from kSectionPageControlFrame: ScrollBox1,
// PageControl (images from ImageList, context menu PopupMenu), PopupMenu,
// ImageList, and the actions actClose, actCloseOnHotKey (Ctrl+W) and
// actShowModal.
//
// A tab stored at a position at or beyond the number of stored tabs is not
// reopened: positions 0 to n-1 are searched, n being the number of stored
// tabs, and each position takes the first tab stored there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/components/factory.h"
#include "platform/classes/actions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"

class TIdleClient;
class TSImageList;
class TSection;
class TSplitter;

inline constexpr char kSectionPageControlFrame[] = "{B195590B-873F-4F22-8965-61AC06479C78}";
inline constexpr char _SSectionPageControlOwner[] =
    "Область вкладок (TPageControl) должна создаваться списком разделов (TSectionList)";
inline constexpr int32_t kSectionPageMinHeight = 60;

// A tab registered for the deferred build of a stored layout.
class TDefferedSection : public TObject {
  KALO_CLASS(TDefferedSection, TObject)
 public:
  TDefferedSection(TSection* Section, const std::string& Caption)
      : Section(Section), Caption(Caption) {}
  TSection* Section;
  std::string Caption;
};

class TSectionPageControl : public TFrame {
  KALO_CLASS(TSectionPageControl, TFrame)
 public:
  // Owner must be a section list (else EError with
  // _SSectionPageControlOwner). The frame stands hidden, bottom-aligned,
  // in the first control up from the list whose parent is a form, or the
  // first tab sheet.
  explicit TSectionPageControl(TComponent* AOwner);
  ~TSectionPageControl() override;

  TPageControl* PageControl() const { return pageControl_; }
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  TSImageList* ImageList() const { return imageList_; }
  TAction* ActClose() const { return actClose_; }
  TAction* ActCloseOnHotKey() const { return actCloseOnHotKey_; }
  TAction* ActShowModal() const { return actShowModal_; }
  TSplitter* Splitter() const { return splitter_; }
  TIdleClient* FillClient() const { return idleFill_; }
  int32_t NextFillIndex() const { return nextFill_; }

  // A tab for the section (the active tab stays active); its form, when it
  // has one, moves into the sheet. A failure frees the sheet.
  TTabSheet* AddTabSheet(TSection* Section, const std::string& Caption);
  // The section decides what closing means (CloseSheet); the last tab
  // hides the strip.
  void ClosePage(int Index, bool ToWindow);
  TSection* GetSectionByPage(int Index) const;
  int PageOfSection(const TSection* Section) const;
  void AddDefferedBuildForm(TSection* Section, const std::string& Caption);
  // Makes the registered tabs (see the file comment) and starts filling
  // them at idle time.
  void StartBuildForm();
  // The tab's image: ImageName's place among the image list's names, -1
  // without a name.
  void UpdateSheetState(int Index, const std::string& ImageName);
  void LockRedraw() { ++redrawLock_; }
  void UnlockRedraw() { --redrawLock_; }
  void AllowResizeInPage(TCustomForm* Form, TCustomForm* SectionForm, bool Allow);

  // The tab under the last context menu, -1 when none.
  int PopupPageIndex() const { return popupIndex_; }
  // The context menu at a point of the page control.
  void ContextPopupAt(int32_t X, int32_t Y);
  void IdleRefreshSheet();
  void on_Close(TObject* Sender);

 private:
  void hnd_ContextPopup(TComEvent& event);
  void hnd_PageControl_DblClick(TComEvent& event);
  void hnd_ActionExecute(TComEvent& event);
  TCustomForm* CardForm() const;

  TPageControl* pageControl_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  TSImageList* imageList_ = nullptr;
  TAction* actClose_ = nullptr;
  TAction* actCloseOnHotKey_ = nullptr;
  TAction* actShowModal_ = nullptr;

  int32_t nextFill_ = -1;
  int32_t redrawLock_ = 0;
  std::vector<TSection*> sections_;  // by tab position, not owned
  std::vector<Owned<TDefferedSection>> deferred_;
  bool hasDeferred_ = false;
  int32_t popupIndex_ = -1;
  TSplitter* splitter_ = nullptr;    // owned by the list
  TIdleClient* idleFill_ = nullptr;  // owned
};
