// A section of a record card: a view of data that belongs to the card's
// current record (detail rows in a table browser, one linked record in a
// nested card, a designed frame), reached by a flat button of the card's
// section list (section_list.h). A click shows the section's form as a
// modal window; the form can move into a tab of the section page control
// under the card (section_page_control.h) and back. The list checks at idle
// time whether each section has data and the button and tab show it.
//
// The concrete kinds override CreateForm and DataExists; this class holds
// the movements between window and tab and the saved look of the form that
// a tab takes away. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "descriptions/components/factory.h"
#include "platform/widgets/forms.h"

class TFlatButton;
class TSActionsButton;
class TSafeRef;
class TSection;
class TSectionList;
class TTabSheet;

enum TSectionStatus : uint8_t {
  SECTION_UNDEFINED,   // not yet checked
  SECTION_UNCHECKED,   // checked, no data
  SECTION_CHECKED,     // checked, has data
  SECTION_INACCESIBLE  // the check raised an error
};
// A caption as shown: its accelerator marks removed.
std::string WithoutAmpersands(std::string Text);

KALO_ENUM_TYPE(TSectionStatus, "TSectionStatus",
               {"SECTION_UNDEFINED", "SECTION_UNCHECKED", "SECTION_CHECKED", "SECTION_INACCESIBLE"})

// svmDefault: a click shows a modal window that the user may move into a
// tab; svmOnlySheet: the section lives only in a tab; svmOnlyClick: never in
// a tab.
enum TSectionViewMode : uint8_t { svmDefault, svmOnlySheet, svmOnlyClick };
KALO_ENUM_TYPE(TSectionViewMode, "TSectionViewMode", {"svmDefault", "svmOnlySheet", "svmOnlyClick"})

// Show the section's form modally (on the section; no data; default:
// DoShowModalForm). A handler may show it its own way.
inline constexpr std::string_view kEvSectionShowModalForm = "B216M3NU6";
// The section created its form (on the section; data: TCustomForm*). A
// handler's exception frees the form and propagates.
inline constexpr std::string_view kEvSectionFormCreated = "1HVH5HZPN";

// The modal result with which "Показать во вкладке" closes the window.
inline constexpr TModalResult kSectionToTabResult = 4;

inline constexpr char _SShowInTab[] = "Показать во вкладке";
inline constexpr char _SShowInWindow[] = "Показать в отдельном окне";

// The button of one section in the list's strip.
class TSectionClickControl : public TSBaseClass {
  KALO_CLASS(TSectionClickControl, TSBaseClass)
 public:
  // Calls CreateControl(Parent).
  TSectionClickControl(TSection* Section, TWinControl* Parent);
  TSection* Section() const { return section_; }
  // The windowed control; nil here.
  virtual TWinControl* GetControl() const { return nullptr; }
  // With Ctrl alone held the section first goes into a tab; then Show.
  void ClickSection(TShiftState Shift);
  // The same with the keyboard's present state.
  void ClickSection();
  virtual void UpdateState() {}

 protected:
  // Frees the control.
  ~TSectionClickControl() override;
  virtual void CreateControl(TWinControl*) {}
  // Subclasses call it when CreateControl is done (a constructor cannot
  // reach their override).
  void Init(TWinControl* Parent) { CreateControl(Parent); }

 private:
  TSection* section_;
};

// The flat button (20 high, caption and glyph of the section's status).
class TSectionFlatButton : public TSectionClickControl {
  KALO_CLASS(TSectionFlatButton, TSectionClickControl)
 public:
  TSectionFlatButton(TSection* Section, TWinControl* Parent);
  TWinControl* GetControl() const override;
  TFlatButton* Button() const { return button_; }
  // INACCESIBLE strikes the caption out for good; otherwise the glyph is
  // the image of the section's tab when it has one, else the status's.
  void UpdateState() override;

 protected:
  ~TSectionFlatButton() override;
  void CreateControl(TWinControl* Parent) override;

 private:
  // Caption without '&' in the button's font, plus 28.
  void SetupCaption();
  void hnd_Click(TComEvent& event);
  void hnd_Message(TComEvent& event);

  TFlatButton* button_ = nullptr;
};

class TSection : public factory::tSComponent {
  KALO_CLASS(TSection, factory::tSComponent)
 public:
  TSection() : TSection(nullptr) {}
  explicit TSection(TComponent* AOwner);
  ~TSection() override;

  // The owner when it is a section list.
  TSectionList* SectionList() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  bool ShowInTab() const { return showInTab_; }
  // Nothing when unchanged or for svmOnlyClick. On: the form is prepared
  // for a sheet and the page control adds a tab; off: the page control
  // closes the tab (not while the tab waits for its deferred build).
  virtual void SetShowInTab(bool Value);
  TSectionViewMode ViewMode() const { return viewMode_; }
  // svmOnlySheet puts the section into a tab, svmOnlyClick takes it out.
  void SetViewMode(TSectionViewMode Value);
  TSectionStatus Status() const { return status_; }
  // Updates tab and button (a change between UNDEFINED and UNCHECKED leaves
  // a button out of a tab alone); UNDEFINED arms the list's check again.
  void SetStatus(TSectionStatus Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value) { visible_ = Value; }
  bool DeferredBuild() const { return deferredBuild_; }
  void SetDeferredBuild(bool Value) { deferredBuild_ = Value; }
  bool AddToTabRequested() const { return addToTabRequested_; }
  // The stored sub-layout for the form when it is created (not owned).
  tSComponent* Layout() const { return layout_; }
  virtual void SetLayout(tSComponent* Value) { layout_ = Value; }

  // The form, nil when none or freed.
  TCustomForm* Form() const;
  TTabSheet* Sheet() const;
  TSectionClickControl* ClickControl() const { return clickControl_; }
  // The form's button that moves it between tab and window; nil without a
  // form.
  TSActionsButton* ShowInTabButton() const {
    return Form() != nullptr ? showInTabButton_ : nullptr;
  }

  // Creates the form; nil when the section has none (base).
  virtual TCustomForm* CreateForm() { return nullptr; }
  // Hides the form and takes the look a sheet needs, saving the old one.
  virtual void PrepareFormForSheet();
  // Gives the saved look back.
  virtual void RestoreFormFromSheet();
  // The tab's image from the status.
  virtual void UpdateSheetState();
  // Marks the section invisible when the user may not see it (base: never).
  virtual void CheckVisible() {}
  virtual TModalResult DoShowModalForm();
  // A new layout object of the open tab (base: TCustomSectionLayout).
  virtual tSComponent* DoGetLayout();
  // In a tab: shows and focuses the sheet; else the modal window, then a
  // tab when asked for or the view mode wants one.
  virtual void Show();
  virtual void BeforeCloseSheet(bool) {}
  // After the page control removed the page: towards a window the form
  // opens modally; a plain close closes the form (not for svmOnlySheet).
  virtual void CloseSheet(bool ToWindow);
  // Whether the section has data; Full asks the database again.
  virtual bool DataExists(bool) { return false; }

  TModalResult ShowModalForm();
  void CheckAssignForm();
  // Nil: creates the form (with the stored Layout answering the layout
  // events for that time). Otherwise takes Form.
  void AssignForm(TCustomForm* Form);
  TCustomForm* DoCreateForm();
  // DoGetLayout with the caption and the tab's position.
  tSComponent* GetLayout();
  void SetupClickControl();
  void SetupSheet(TTabSheet* Sheet);
  // The page control builds the tab's content now.
  void SetSheetContent();
  void UpdateSectionStatus();
  // Frees button, form and sheet.
  void Clear();
  void InitShowInTabButton(bool InTab);
  void CreateShowInTabButton();
  void UpdateButton();

  void on_AddToTabClick(TObject* Sender);
  void on_RemoveFromTabClick(TObject* Sender);

 private:
  void hnd_CustomForm_Close(TComEvent& event);
  void hnd_LoadFormLayout(TComEvent& event);
  void hnd_LoadBrowserLayout(TComEvent& event);
  static void default_ShowModalForm(void* self, TComEvent& event);

  tSComponent* layout_ = nullptr;
  TSActionsButton* showInTabButton_ = nullptr;
  bool addToTabRequested_ = false;
  // The form's look before it went into a tab.
  struct SavedForm {
    TFormBorderStyle BorderStyle = bsSizeable;
    TPosition Position = poDesigned;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0, FontSize = 0;
    int32_t MinWidth = 0, MinHeight = 0;
    TComponent* Owner = nullptr;
    bool Saved = false;
  } saved_;
  std::string caption_;
  TSectionStatus status_ = SECTION_UNDEFINED;
  bool showInTab_ = false;
  bool visible_ = true;
  TSectionViewMode viewMode_ = svmDefault;
  TSafeRef* form_;                                // owned reference, not owning the form
  TSafeRef* sheet_;                               // owned reference, not owning the sheet
  TSectionClickControl* clickControl_ = nullptr;  // owned
  bool deferredBuild_ = false;
};
