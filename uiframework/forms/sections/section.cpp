// A section of a record card and its button; see section.h.
#include "uiframework/forms/sections/section.h"

#include <QGuiApplication>
#include <algorithm>

#include "core/bus/bus.h"
#include "core/refs/safe_ref.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/buttons/actions_button.h"
#include "uiframework/forms/buttons/flat_button.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/control_arrange.h"
#include "uiframework/forms/controls/captioned_control.h"
#include "uiframework/forms/layouts/edit_form_layout.h"
#include "uiframework/forms/layouts/form_resizer.h"
#include "uiframework/forms/layouts/section_browser_layout.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/pictures/resource_pictures.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/forms/sections/section_page_control.h"
#include "uiframework/forms/text_measure.h"

// Every ampersand goes, doubled ones included: "&Orders" becomes "Orders" and "R&&D" becomes "RD".
std::string WithoutAmpersands(std::string Text) {
  Text.erase(std::remove(Text.begin(), Text.end(), '&'), Text.end());
  return Text;
}

namespace {

constexpr int32_t kButtonHeight = 20;
// Added to the measured text width for the glyph and margins: a caption 60 wide gives a button 88
// wide.
constexpr int32_t kButtonExtraWidth = 28;

TShiftState KeyboardShiftState() {
  // Qt is asked for the keys held down at this moment, not for those of the last event it
  // delivered. Modifiers other than these three are dropped.
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  TShiftState shift = 0;
  if (mods & Qt::ShiftModifier) shift |= ssShift;
  if (mods & Qt::ControlModifier) shift |= ssCtrl;
  if (mods & Qt::AltModifier) shift |= ssAlt;
  return shift;
}

// The form that holds the page control takes the section's form over.
void GiveToCard(TSectionPageControl* PageControl, TCustomForm* Form) {
  TCustomForm* card = GetParentForm(PageControl);
  // Ownership moves only if the form is not already the card's. PrepareFormForSheet has noted the
  // former owner before this, so RestoreFormFromSheet can undo the move.
  if (card != nullptr && Form->Owner() != card) card->InsertComponent(Form);
}

}  // namespace

// ---- the button ----

TSectionClickControl::TSectionClickControl(TSection* Section, TWinControl*) : section_(Section) {}

TSectionClickControl::~TSectionClickControl() = default;

void TSectionClickControl::ClickSection() { ClickSection(KeyboardShiftState()); }

void TSectionClickControl::ClickSection(TShiftState Shift) {
  // The comparison is exact: Ctrl alone moves the section into a tab, while Ctrl+Shift opens it as
  // a plain click does. The tab is made before Show, which then activates it instead of opening a
  // window.
  if (Shift == ssCtrl) section_->SetShowInTab(true);
  section_->Show();
}

TSectionFlatButton::TSectionFlatButton(TSection* Section, TWinControl* Parent)
    : TSectionClickControl(Section, Parent) {
  Init(Parent);
}

TSectionFlatButton::~TSectionFlatButton() { FreeObject(button_); }

TWinControl* TSectionFlatButton::GetControl() const { return button_; }

void TSectionFlatButton::CreateControl(TWinControl* Parent) {
  button_ = new TFlatButton(Parent);
  button_->SetParent(Parent);
  button_->SetHeight(kButtonHeight);
  button_->SetBevelWidth(0);
  button_->SetBevelWidthM(1);
  button_->SetBevelWidthDown(0);
  button_->SetColor(Parent->Color());
  SetupCaption();
  InstallEventHandler(button_, kEvControlClick,
                      TComEventHandler::Bind<&TSectionFlatButton::hnd_Click>(this));
  InstallEventHandler(button_, kEvControlMessage,
                      TComEventHandler::Bind<&TSectionFlatButton::hnd_Message>(this));
}

void TSectionFlatButton::SetupCaption() {
  button_->SetCaption(Section()->Caption());
  // The caption keeps its accelerator marks, but the width is measured without them, since they
  // take no room on the button.
  button_->SetWidth(GetTextWidth(button_, WithoutAmpersands(Section()->Caption())) +
                    kButtonExtraWidth);
}

void TSectionFlatButton::hnd_Click(TComEvent&) { ClickSection(); }

void TSectionFlatButton::hnd_Message(TComEvent& event) {
  // The button handles the message first, so on a font change SetupCaption measures the text with
  // the new font.
  PassEvent(event);
  if (static_cast<TMessage*>(event.Data)->Msg == kMsgFontChange) SetupCaption();
}

// A section in a tab shows the same picture on its button as on the tab, so the tab has to be
// updated before the button. Without a tab, or when the tab has no picture, the button falls back
// to the checked or unchecked glyph. An undefined status looks like unchecked here.
void TSectionFlatButton::UpdateState() {
  if (button_ == nullptr) return;
  TSection* section = Section();
  if (section->Status() == SECTION_INACCESIBLE) {
    button_->Font()->SetStyle(button_->Font()->Style() | fsStrikeOut);
  } else {
    Owned<TBitmap> glyph;
    TTabSheet* sheet = section->Sheet();
    TSectionList* list = section->SectionList();
    if (sheet != nullptr && sheet->ImageIndex() >= 0 && list != nullptr) {
      const QImage image = list->GetPageControl()->ImageList()->Image(sheet->ImageIndex());
      glyph = MakeOwned<TBitmap>();
      glyph->SetImage(image);
    } else {
      glyph = LoadGlyph(section->Status() == SECTION_CHECKED ? "im_SectionChecked"
                                                             : "im_SectionUnchecked");
    }
    button_->SetGlyph(glyph.get());
  }
  SetupCaption();
}

// ---- the section ----

TSection::TSection(TComponent* AOwner)
    : tSComponent(AOwner), form_(new TSafeRef), sheet_(new TSafeRef) {}

TSection::~TSection() {
  // Clear reads form_ and sheet_, so the two references are freed after it. A derived destructor
  // may have called Clear already; the second call then finds nothing left to free.
  Clear();
  FreeObject(form_);
  FreeObject(sheet_);
}

// The list is simply the owner, so a section owned by something else has none, and callers must
// allow for nil.
TSectionList* TSection::SectionList() const { return As<TSectionList>(Owner()); }

// The form and the tab can be destroyed by others, for instance by the form closing itself. Ask
// these accessors again after a call that may free them, and do not keep the pointer.
TCustomForm* TSection::Form() const { return form_->InstanceAs<TCustomForm>(); }
TTabSheet* TSection::Sheet() const { return sheet_->InstanceAs<TTabSheet>(); }

void TSection::SetCaption(const std::string& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  // While loading, just the text is stored; there is no use in redrawing the button and
  // rearranging the list for each value read.
  if ((ComponentState() & csLoading) != 0) return;
  UpdateButton();
  if (TSectionList* list = SectionList()) list->ReArrange();
}

void TSection::SetShowInTab(bool Value) {
  // A section that opens by click only refuses a tab here. Otherwise true without a tab prepares
  // the form and adds the page, and false asks the page control to close it. Without a list
  // nothing is built and just the flag changes.
  if (Value == showInTab_ || viewMode_ == svmOnlyClick) return;
  TSectionList* list = SectionList();
  if (Value && Sheet() == nullptr && list != nullptr) {
    PrepareFormForSheet();
    SetupSheet(list->GetPageControl()->AddTabSheet(this, caption_));
  } else if (!Value && Sheet() != nullptr && !deferredBuild_ && list != nullptr) {
    TSectionPageControl* pages = list->GetPageControl();
    pages->ClosePage(pages->PageOfSection(this), false);
  }
  // A tab that stays (its form refused to close, or the section lives
  // only in a tab) keeps the section in it.
  showInTab_ = Value || Sheet() != nullptr;
  UpdateButton();
}

void TSection::SetViewMode(TSectionViewMode Value) {
  if (Value == viewMode_) return;
  if (Value == svmOnlyClick) {
    // Out of the tab first: a section that never has a tab cannot leave one.
    viewMode_ = svmDefault;
    SetShowInTab(false);
  }
  // The mode is stored before SetShowInTab is called. When changing from svmOnlyClick to
  // svmOnlySheet, the old mode would still make SetShowInTab refuse the tab.
  viewMode_ = Value;
  if (Value == svmOnlySheet) SetShowInTab(true);
}

// Redraws what the change affects. Undefined and unchecked share one glyph on the button, so
// switching between those two skips the redraw. Becoming undefined also asks the list for an idle
// refresh, but a section that is already undefined returns early and asks for nothing more.
void TSection::SetStatus(TSectionStatus Value) {
  if (Value == status_) return;
  const TSectionStatus old = status_;
  status_ = Value;
  if (showInTab_ && Sheet() != nullptr) {
    UpdateSectionStatus();
  } else if (!showInTab_) {
    const bool sameLook = (old == SECTION_UNDEFINED && Value == SECTION_UNCHECKED) ||
                          (old == SECTION_UNCHECKED && Value == SECTION_UNDEFINED);
    if (!sameLook) UpdateButton();
  }
  if (Value == SECTION_UNDEFINED)
    if (TSectionList* list = SectionList()) list->IdleRefresh();
}

void TSection::UpdateButton() {
  if (clickControl_ != nullptr) clickControl_->UpdateState();
}

void TSection::UpdateSheetState() {
  TTabSheet* sheet = Sheet();
  TSectionList* list = SectionList();
  if (sheet == nullptr || list == nullptr) return;
  const char* image = status_ == SECTION_UNDEFINED ? "im_Question"
                      : status_ == SECTION_CHECKED ? "im_Tick"
                                                   : "";
  TSectionPageControl* pages = list->GetPageControl();
  pages->UpdateSheetState(sheet->PageIndex(), image);
}

void TSection::UpdateSectionStatus() {
  // The order matters: the button copies the tab's picture, so drawing it first would show the
  // previous state.
  UpdateSheetState();
  UpdateButton();
}

TModalResult TSection::DoShowModalForm() { return Form()->ShowModal(); }

void TSection::default_ShowModalForm(void* self, TComEvent&) {
  static_cast<TSection*>(self)->DoShowModalForm();
}

TModalResult TSection::ShowModalForm() {
  // The showing is sent as an event with DoShowModalForm as its default, so a handler can present
  // the form in another way. The result is therefore read from the form afterwards, or is mrNone
  // if the form no longer exists.
  SendEventEx(this, kEvSectionShowModalForm, nullptr,
              ProcToEventHandler(this, &TSection::default_ShowModalForm));
  TCustomForm* form = Form();
  return form != nullptr ? form->ModalResult() : mrNone;
}

factory::tSComponent* TSection::DoGetLayout() { return new TCustomSectionLayout(nullptr); }

factory::tSComponent* TSection::GetLayout() {
  tSComponent* layout = DoGetLayout();
  // Caption and page are filled in for section layouts; other layout classes are returned as
  // DoGetLayout made them. A page index of -1 means that the section has no tab.
  if (auto* custom = As<TCustomSectionLayout>(layout)) {
    custom->SetCaption(caption_);
    custom->SetPageIndex(Sheet() != nullptr ? Sheet()->PageIndex() : -1);
  }
  return layout;
}

void TSection::SetupClickControl() {
  TSectionList* list = SectionList();
  if (clickControl_ == nullptr && list != nullptr)
    clickControl_ = new TSectionFlatButton(this, list->ScrollBox());
}

void TSection::SetupSheet(TTabSheet* Value) {
  if (Value == nullptr) {
    TTabSheet* old = Sheet();
    // The reference is cleared before the tab is freed, so code that runs during its destruction
    // already sees a section without a tab.
    sheet_->set_Instance(nullptr);
    if (old != nullptr) FreeObject(old);
    return;
  }
  sheet_->set_Instance(Value);
  UpdateSectionStatus();
}

// The form goes before the tab, because in a tab it is a child of the sheet and must not be left
// to the sheet's destruction. The tab button lived on the form, so its pointer is just forgotten.
void TSection::Clear() {
  if (clickControl_ != nullptr) FreeAndNil(clickControl_);
  if (TCustomForm* form = Form()) FreeObject(form);
  SetupSheet(nullptr);
  showInTabButton_ = nullptr;
}

// ---- the form ----

void TSection::CheckAssignForm() {
  // An existing form is kept, so callers can use this freely before they need one. The form can
  // still be nil afterwards, when CreateForm makes none.
  if (Form() != nullptr) return;
  AssignForm(nullptr);
  CreateShowInTabButton();
}

void TSection::hnd_LoadFormLayout(TComEvent& event) {
  auto* card = As<tCommonViewEditForm>(static_cast<TObject*>(event.Data));
  auto* layout = As<TSectionLayout>(layout_);
  if (card == nullptr || layout == nullptr) return;
  // A card layout belongs to the card once applied; the section forgets it.
  layout_ = nullptr;
  layout->Apply(card);
  event.Handled = true;
}

void TSection::hnd_LoadBrowserLayout(TComEvent& event) {
  auto* data = static_cast<TEvent_TableBrowser_ApplyLayout*>(event.Data);
  auto* layout = As<tSectionBrowserLayout>(layout_);
  if (data->Browser == nullptr || layout == nullptr) return;
  // The tab's browser has its look; a browser made later keeps its own.
  layout_ = nullptr;
  layout->Apply(data->Browser);
  event.Handled = true;
}

void TSection::AssignForm(TCustomForm* Value) {
  // The tab button lived on the previous form.
  showInTabButton_ = nullptr;
  if (Value == nullptr) {
    // A stored card layout answers the card, any other the browser.
    const bool cardLayout = As<TSectionLayout>(layout_) != nullptr;
    const std::string_view event = cardLayout ? kEvLoadEditFormLayout : kEvTableBrowserApplyLayout;
    const TComEventHandler handler =
        cardLayout ? TComEventHandler::Bind<&TSection::hnd_LoadFormLayout>(this)
                   : TComEventHandler::Bind<&TSection::hnd_LoadBrowserLayout>(this);
    // The handler is installed for the whole application, so it must exist only while this
    // section's form is being created; otherwise it could answer for a card or browser made
    // elsewhere. The destructor removes it even when creation throws.
    struct Remove {
      bool on;
      std::string_view event;
      TComEventHandler handler;
      ~Remove() {
        if (on) RemoveAppEventHandler(event, handler);
      }
    } remove{layout_ != nullptr, event, handler};
    if (remove.on) InstallAppEventHandler(event, handler);
    Value = DoCreateForm();
  }
  form_->set_Instance(Value);
}

TCustomForm* TSection::DoCreateForm() {
  TCustomForm* form = CreateForm();
  if (form == nullptr) return nullptr;
  try {
    SendEvent(this, kEvSectionFormCreated, form);
  } catch (...) {
    // The form is not yet stored in form_ at this point, so nobody else would free it if a handler
    // of the event throws.
    FreeObject(form);
    throw;
  }
  return form;
}

void TSection::CreateShowInTabButton() {
  TCustomForm* form = Form();
  // Just the default mode lets the user switch between tab and window; the other two modes fix the
  // place, so they get no button.
  if (showInTabButton_ != nullptr || form == nullptr || viewMode_ != svmDefault) return;
  showInTabButton_ = CreateSActionsButton(form);
  showInTabButton_->ClickOnIdle = true;
  showInTabButton_->AlwaysVisible = true;
}

void TSection::InitShowInTabButton(bool InTab) {
  TCustomForm* form = Form();
  if (form == nullptr) showInTabButton_ = nullptr;
  if (showInTabButton_ == nullptr) return;
  if (InTab) {
    showInTabButton_->set_OnClick(TNotifyEvent::Bind<&TSection::on_RemoveFromTabClick>(this));
    showInTabButton_->set_Hint(_SShowInWindow);
    showInTabButton_->SetButtonImage("im_RemoveSectionFromTab");
    if (form != nullptr) HideSActionsButtons(form);
  } else {
    showInTabButton_->set_OnClick(TNotifyEvent::Bind<&TSection::on_AddToTabClick>(this));
    showInTabButton_->set_Hint(_SShowInTab);
    showInTabButton_->SetButtonImage("im_AddSectionToTab");
    if (form != nullptr) ShowSActionsButtons(form);
  }
}

void TSection::on_AddToTabClick(TObject*) {
  // Setting a modal result ends the form's modal loop. Show then continues after ShowModalForm,
  // finds the flag set and moves the section into a tab.
  if (TCustomForm* form = Form()) form->SetModalResult(kSectionToTabResult);
  addToTabRequested_ = true;
}

void TSection::on_RemoveFromTabClick(TObject*) {
  TSectionList* list = SectionList();
  if (list == nullptr) return;
  TSectionPageControl* pages = list->GetPageControl();
  // The clicked button sits on the visible page, so the active page is the one to close. The index
  // is negative when no page is active.
  const int index = pages->PageControl()->ActivePageIndex();
  if (index >= 0) pages->ClosePage(index, true);
}

// A tab is just brought to the front. A window runs modally, and its form is freed afterwards, so
// the next click builds a fresh one. If the user asked for a tab, SetShowInTab turns the same form
// into the page's content, the inner Show takes the tab branch, and the form is kept.
void TSection::Show() {
  CheckAssignForm();
  InitShowInTabButton(showInTab_);
  if (showInTab_) {
    if (TTabSheet* sheet = Sheet()) {
      sheet->SetVisible(true);
      if (TPageControl* pages = sheet->PageControl()) pages->SetActivePage(sheet);
      SelectFirst(sheet);
    }
    return;
  }
  TCustomForm* form = Form();
  if (form == nullptr) return;
  // Reset before showing, or a request left from an earlier window would move this one into a tab
  // when it closes.
  addToTabRequested_ = false;
  if (clickControl_ != nullptr && clickControl_->GetControl() != nullptr)
    SetDefaultFormSize(form, clickControl_->GetControl());
  ShowModalForm();
  // The window may have changed records, so what was known about the data no longer holds.
  SetStatus(SECTION_UNDEFINED);
  if (addToTabRequested_ || viewMode_ == svmOnlySheet) {
    SetShowInTab(true);
    Show();
  }
  if (!showInTab_)
    if (TCustomForm* left = Form()) FreeObject(left);
}

// ---- tabs ----

void TSection::PrepareFormForSheet() {
  CheckAssignForm();
  TCustomForm* form = Form();
  if (form == nullptr) return;
  saved_.BorderStyle = form->BorderStyle();
  saved_.Position = form->Position();
  saved_.Left = form->Left();
  saved_.Top = form->Top();
  saved_.Width = form->Width();
  saved_.Height = form->Height();
  saved_.FontSize = form->Font()->Size();
  saved_.MinWidth = form->Constraints()->MinWidth();
  saved_.MinHeight = form->Constraints()->MinHeight();
  saved_.Owner = form->Owner();
  saved_.Saved = true;
  form->SetKeyPreview(false);
  form->SetVisible(false);
  form->SetBorderStyle(bsNone);
  // The minimum sizes are lifted because the tab may be smaller than the window was allowed to be,
  // and alClient below has to fit the form to it.
  form->Constraints()->SetMinWidth(0);
  form->Constraints()->SetMinHeight(0);
  form->SetPosition(poDesigned);
  form->SetLeft(0);
  form->SetTop(0);
  form->SetAlign(alClient);
  InitShowInTabButton(true);
}

void TSection::RestoreFormFromSheet() {
  TCustomForm* form = Form();
  if (form == nullptr || !saved_.Saved) return;
  form->SetVisible(false);
  form->SetAlign(alNone);
  form->SetParent(nullptr);
  form->SetBorderStyle(saved_.BorderStyle);
  form->SetPosition(saved_.Position);
  form->Constraints()->SetMinWidth(saved_.MinWidth);
  form->Constraints()->SetMinHeight(saved_.MinHeight);
  // The font may have been changed while the form was in the tab. With 8 saved and 10 now, the
  // form is scaled with 8 and 10. The bounds are set after this, since scaling would alter them.
  if (saved_.FontSize != 0 && saved_.FontSize != form->Font()->Size())
    ScaleForm(form, saved_.FontSize, form->Font()->Size(), true);
  form->SetBounds(saved_.Left, saved_.Top, saved_.Width, saved_.Height);
  form->SetKeyPreview(true);
  // A form that had no owner is taken from the card again, or the card would destroy it along with
  // its own components.
  if (saved_.Owner != nullptr) {
    if (form->Owner() != saved_.Owner) saved_.Owner->InsertComponent(form);
  } else if (form->Owner() != nullptr) {
    form->Owner()->RemoveComponent(form);
  }
  saved_.Saved = false;
  InitShowInTabButton(false);
}

void TSection::SetSheetContent() {
  PrepareFormForSheet();
  TCustomForm* form = Form();
  TTabSheet* sheet = Sheet();
  if (form == nullptr || sheet == nullptr || sheet->PageControl() == nullptr) return;
  form->SetParent(sheet);
  form->SetVisible(true);
  if (TSectionList* list = SectionList()) GiveToCard(list->GetPageControl(), form);
  // Cleared before the status is worked out, as the content now exists. SetShowInTab finds the
  // sheet already there, so it sets the flag and updates the button without adding another page.
  deferredBuild_ = false;
  SetShowInTab(true);
  // Assigned directly and not through SetStatus, which would skip the drawing if the value were
  // the same; a new tab needs its picture in either case.
  status_ = DataExists(false) ? SECTION_CHECKED : SECTION_UNCHECKED;
  UpdateSectionStatus();
}

void TSection::CloseSheet(bool ToWindow) {
  TCustomForm* form = Form();
  if (Sheet() == nullptr || form == nullptr) return;
  // A section that lives only in a tab cannot simply be closed; only the move to a window gets
  // past this line.
  if (!ToWindow && viewMode_ == svmOnlySheet) return;
  if (ToWindow) {
    // The form leaves the sheet before the sheet is freed, so it survives the move. The flag is
    // cleared before Show, which otherwise would look for the tab and not open a window.
    RestoreFormFromSheet();
    SetupSheet(nullptr);
    showInTab_ = false;
    UpdateButton();
    Show();
    return;
  }
  const TComEventHandler handler = TComEventHandler::Bind<&TSection::hnd_CustomForm_Close>(this);
  InstallEventHandler(form, kEvFormClose, handler);
  struct Remove {
    TSafeRef* form;
    TComEventHandler handler;
    ~Remove() {
      // Close may already have destroyed the form, so it is looked up again through the reference
      // instead of using the local pointer.
      if (TObject* f = form->InstanceAs<TObject>()) RemoveEventHandler(f, kEvFormClose, handler);
    }
  } remove{form_, handler};
  if (saved_.Saved && saved_.Owner != nullptr && form->Owner() != saved_.Owner)
    saved_.Owner->InsertComponent(form);
  form->Close();
}

void TSection::hnd_CustomForm_Close(TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<TEvent_Form_Close*>(event.Data);
  // The form's other handlers have had their say by now. If one of them refused with caNone, the
  // tab, its form and the flag stay as they are, which SetShowInTab detects by the remaining
  // sheet.
  if (data->Action == caNone) return;
  data->Action = caFree;
  TCustomForm* form = Form();
  form->SetVisible(false);
  // Detached before SetupSheet frees the tab, since the form is still inside its own close and is
  // to be freed by caFree instead.
  form->SetParent(nullptr);
  SetupSheet(nullptr);
  showInTab_ = false;
  UpdateButton();
}

// Values are read through the setters, so a stored ShowInTab or ViewMode has the same effects as
// setting it in code, including building a tab when the section has a list.
KALO_PUBLISHED(TSection) {
  p.Property<const std::string&>("Caption", &TSection::Caption, &TSection::SetCaption);
  p.Property("ShowInTab", &TSection::ShowInTab, &TSection::SetShowInTab).Default(0);
  p.Property("ViewMode", &TSection::ViewMode, &TSection::SetViewMode).Default(svmDefault);
}
KALO_WIDGET_CLASS(TSection);
