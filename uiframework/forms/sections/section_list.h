// The section list of a record card: a group box "Разделы" with a strip of
// flat buttons, one per visible section (the sections are its owned
// components and its children in streams). The list checks at idle time,
// one section a tick and only while the user pauses, whether each section
// has data, starting again on every new current record of the card. It
// keeps which sections stand open as tabs in the card's stored layout
// (TSectionListLayout) and reopens them from it.
//
// The frame's content comes from the stored frame kSectionListFrame:
// GroupBox (client-aligned, "Разделы"), ScrollBox inside it (clWindow, the
// buttons' owner and parent) and ImageList (the buttons' glyphs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "descriptions/components/factory.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/sections/section.h"

class TDataSetRecordController;
class TIdleClient;
class TSImageList;
class TSectionPageControl;

inline constexpr char kSectionListFrame[] = "{E0C6F11C-0C82-4B1F-8641-EBCB3EA0E1EE}";

// The list checks one section (on the list; data: TSection*; default:
// DataExists(true) true sets SECTION_CHECKED, an exception sets
// SECTION_INACCESIBLE and goes on). Handlers may check their own way.
inline constexpr std::string_view kEvSectionListRefreshSection = "EN1FA01RC";
// A full pass of the data check is finished (on the list; no data).
inline constexpr std::string_view kEvSectionListRefreshed = "UN077OAX";

// The height of a list whose sections are all hidden.
inline constexpr int32_t kHiddenSectionListHeight = 5;
// The user's pause before a section is checked.
inline constexpr int32_t kSectionCheckPauseMs = 100;

// One section list in a card's stored layout: its height, and as owned
// children the TCustomSectionLayout of each open tab in page order.
class TSectionListLayout : public factory::tSComponent {
  KALO_CLASS(TSectionListLayout, factory::tSComponent)
 public:
  explicit TSectionListLayout(TComponent* AOwner = nullptr) : tSComponent(AOwner) {}
  // Copies the list's height.
  explicit TSectionListLayout(class TSectionList* List);
  int32_t Height() const { return height_; }
  void SetHeight(int32_t Value) { height_ = Value; }
  bool PresentOpenSection() const { return ComponentCount() > 0; }

 private:
  int32_t height_ = 0;
};

class TSectionList : public TFrame {
  KALO_CLASS(TSectionList, TFrame)
 public:
  TSectionList() : TSectionList(nullptr) {}
  // Loads the frame's content; a missing part raises the component
  // reference error.
  explicit TSectionList(TComponent* AOwner);
  ~TSectionList() override;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* Value);
  bool FixedWidth() const { return fixedWidth_; }
  void SetFixedWidth(bool Value);
  bool FixedHeight() const { return fixedHeight_; }
  void SetFixedHeight(bool Value);
  std::string Caption() const override;
  void SetCaption(const std::string& Value) override;

  TGroupBox* GroupBox() const { return groupBox_; }
  TScrollBox* ScrollBox() const { return scrollBox_; }
  TSImageList* ImageList() const { return imageList_; }
  TIdleClient* RefreshClient() const { return idleRefresh_; }
  // The owned sections in order.
  std::vector<TSection*> Sections() const;

  // The region's page control: found among the children of the parents
  // (up to a tab sheet or a form), else made, owned by this list.
  TSectionPageControl* GetPageControl();
  static TSectionPageControl* FindSectionPageControl(TControl* Control);

  // Rights checked, buttons made and arranged; nothing while locked or
  // being destroyed.
  void ResetList();
  void Rebuild();
  void LockReset() { ++resetLock_; }
  void UnLockReset();
  void ReArrange();

  void SetLayout(TSectionListLayout* Layout);
  void SaveLayout(TSectionListLayout* Layout);
  // The section of that caption asks for its tab when the layout is built.
  virtual void SetDefferedBuildForm(factory::tSComponent* Layout);

  // UNDEFINED, then the check is armed (nil: nothing).
  void RefreshSection(TSection* Section);
  void RefreshAll();
  // Every section checked at once, then kEvSectionListRefreshed.
  void ForceRefreshAll();
  void DoRefreshSection(TSection* Section);
  // The scan starts again at the first section.
  void IdleRefresh();
  TSection* GetSectionByPage(int Index);
  // Exact comparison; the first of that caption.
  TSection* GetSectionByName(const std::string& Caption) const;

  // Every section out of its tab, then the list as high as it really is.
  void ResetSize();

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void idle_Refresh();
  void TakeController(TDataSet* DataSet);
  void hnd_SetDataSet(TComEvent& event);
  void hnd_PrepareRecord(TComEvent& event);
  void hnd_ControllerFree(TComEvent& event);
  void hnd_Scale(TComEvent& event);
  // The resize-reset notification: ResetSize.
  void hnd_Message(TComEvent& event);
  void hnd_NCSize(TComEvent& event);
  void hnd_ButtonMessage(TComEvent& event);
  void hnd_ButtonEnter(TComEvent& event);
  static void default_RefreshSection(void* self, TComEvent& event);

  TGroupBox* groupBox_ = nullptr;
  TScrollBox* scrollBox_ = nullptr;
  TSImageList* imageList_ = nullptr;
  TDataSource* dataSource_ = nullptr;
  bool fixedWidth_ = false;
  bool fixedHeight_ = false;
  TSectionPageControl* pageControl_ = nullptr;
  TIdleClient* idleRefresh_ = nullptr;  // owned
  int32_t scanIndex_ = -1;
  int32_t resetLock_ = 0;
  TWinControl* tabStopButton_ = nullptr;
  TDataSetRecordController* controller_ = nullptr;
};

// The Index-th (from 0) section list among the components that Component
// owns, depth first in ownership order, not inside owned forms nor inside
// a found list; nil when there are fewer.
TSectionList* FindSectionList(TComponent* Component, int Index);

// The arrow keys between the buttons of a strip. Candidates stand in
// component order with their bounds; Eligible tells which can take the
// focus. Key is one of VK_HOME, VK_END, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN;
// the answer is the index to focus, or -1 to stay.
struct TSectionButtonCandidate {
  TRect Bounds;
  bool Eligible = false;
};
int NextSectionButton(const std::vector<TSectionButtonCandidate>& Candidates, int Current,
                      uint16_t Key);
