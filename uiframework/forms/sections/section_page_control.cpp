// The section page control; see section_page_control.h.
#include "uiframework/forms/sections/section_page_control.h"

#include <QLabel>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/layouts/edit_form_layout.h"
#include "uiframework/forms/layouts/form_resizer.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/sections/section.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// Hosts the forms of sections as tabs under a card and keeps sections_ in step with the pages of
// the page control, so that one index means the same tab in both. AddTabSheet and ClosePage change
// that pairing; the menu, the double click and the hotkey all end in ClosePage. Tabs of a stored
// layout take a longer way: AddDefferedBuildForm registers them, StartBuildForm makes the empty
// sheets under the redraw lock, and IdleRefreshSheet fills them while the user pauses. That lock
// also turns off the card's growth and the switching of resizing.
template <class T>
T* Part(TComponent* Root, const char* Name) {
  return As<T>(FindComponentByName(Root, Name, true));
}

constexpr int32_t kSplitterSize = 4;
// The user's pause, in milliseconds, before a stored tab is filled.
constexpr int32_t kFillPauseMs = 100;

// Runs inside the base class initializer, so a wrong owner raises the error before any part of the
// frame is loaded.
TSectionList* OwningList(TComponent* Owner) {
  auto* list = As<TSectionList>(Owner);
  if (list == nullptr) throw EError(_SSectionPageControlOwner);
  return list;
}

// The control the strip stands in: up from the list, the first control
// whose parent is a form, or the first tab sheet.
TWinControl* StripParent(TSectionList* List) {
  TWinControl* control = List;
  while (control != nullptr) {
    TWinControl* parent = control->Parent();
    if (parent == nullptr) return control;
    if (As<TTabSheet>(control) != nullptr) return control;
    if (As<TCustomForm>(parent) != nullptr) return control;
    control = parent;
  }
  return List;
}

// Resizing forbidden for the scope, allowed again at its end; the
// section's form is asked for again then (closing may have freed it).
struct ResizeGuard {
  TSectionPageControl* pages;
  TCustomForm* card;
  TSection* section;
  ResizeGuard(TSectionPageControl* Pages, TCustomForm* Card, TSection* Section)
      : pages(Pages), card(Card), section(Section) {
    pages->AllowResizeInPage(card, section->Form(), false);
  }
  ~ResizeGuard() { pages->AllowResizeInPage(card, section->Form(), true); }
};

}  // namespace

TSectionPageControl::TSectionPageControl(TComponent* AOwner) : TFrame(OwningList(AOwner)) {
  // A plain cast is enough here, as OwningList has already thrown for an owner of another class.
  auto* list = static_cast<TSectionList*>(AOwner);
  LoadComponentFromResource(this, FormsModule(), kSectionPageControlFrame);
  pageControl_ = Part<TPageControl>(this, "PageControl");
  popupMenu_ = Part<TPopupMenu>(this, "PopupMenu");
  imageList_ = Part<TSImageList>(this, "ImageList");
  actClose_ = Part<TAction>(this, "actClose");
  actCloseOnHotKey_ = Part<TAction>(this, "actCloseOnHotKey");
  actShowModal_ = Part<TAction>(this, "actShowModal");
  // Must come before the handlers below, which use these parts without a check.
  ValidateComponentRefs(
      {pageControl_, popupMenu_, imageList_, actClose_, actCloseOnHotKey_, actShowModal_});
  // One handler serves all three actions; on_Close tells them apart by the sender.
  for (TAction* action : {actClose_, actCloseOnHotKey_, actShowModal_})
    InstallEventHandler(action, kEvActionExecute,
                        TComEventHandler::Bind<&TSectionPageControl::hnd_ActionExecute>(this));
  // Ctrl+W reaches the strip only while the focus stands inside it.
  auto* shortcut = new QShortcut(KeySequenceOf(actCloseOnHotKey_->ShortCut()), Widget());
  shortcut->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(shortcut, &QShortcut::activated, [this] { actCloseOnHotKey_->Execute(); });
  InstallEventHandler(pageControl_, kEvControlContextPopup,
                      TComEventHandler::Bind<&TSectionPageControl::hnd_ContextPopup>(this));
  InstallEventHandler(pageControl_, kEvControlDblClick,
                      TComEventHandler::Bind<&TSectionPageControl::hnd_PageControl_DblClick>(this));

  // The strip and its splitter start hidden; AddTabSheet shows both with the first tab.
  SetVisible(false);
  TWinControl* host = StripParent(list);
  SetName("SectionPageControl");
  SetParent(host->Parent() != nullptr ? host->Parent() : host);
  SetAlign(alBottom);
  Constraints()->SetMinHeight(kSectionPageMinHeight);

  // Owned by the list, not by this frame, so the destructor leaves it alone.
  splitter_ = new TSplitter(list);
  splitter_->SetVisible(false);
  splitter_->SetParent(Parent());
  splitter_->SetHeight(kSplitterSize);
  splitter_->SetWidth(kSplitterSize);

  idleFill_ = new TIdleClient(GetIdleManager(this),
                              TIdleMethod::Bind<&TSectionPageControl::IdleRefreshSheet>(this));
  // Off until StartBuildForm has made sheets to fill.
  idleFill_->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(idleFill_, nullptr);
}

TSectionPageControl::~TSectionPageControl() { FreeObject(idleFill_); }

// Climbs to the very top instead of stopping at the first form, so a card embedded in another form
// yields the outer one. Null when no form stands above the strip.
TCustomForm* TSectionPageControl::CardForm() const {
  TCustomForm* top = nullptr;
  for (TControl* c = const_cast<TSectionPageControl*>(this); c != nullptr; c = c->Parent())
    if (auto* form = As<TCustomForm>(c)) top = form;
  return top;
}

void TSectionPageControl::AllowResizeInPage(TCustomForm* Form, TCustomForm* SectionForm,
                                            bool Allow) {
  if (redrawLock_ > 0) return;
  if (Form != nullptr) AllowResizingState(Form, Allow);
  if (SectionForm != nullptr) AllowResizingState(SectionForm, Allow);
}

// The section is entered in sections_ first, at the index its sheet will get as the last page.
// SetupSheet is left to the caller, as StartBuildForm shows.
TTabSheet* TSectionPageControl::AddTabSheet(TSection* Section, const std::string& Caption) {
  sections_.push_back(Section);
  TCustomForm* card = CardForm();
  // The card is not redrawn until the tab stands (hiding the window itself
  // would unmap it and lose its place and focus).
  struct Freeze {
    QWidget* widget;
    ~Freeze() {
      if (widget != nullptr) widget->setUpdatesEnabled(true);
    }
  } freeze{redrawLock_ == 0 && card != nullptr && card->Widget()->updatesEnabled() ? card->Widget()
                                                                                   : nullptr};
  if (freeze.widget != nullptr) freeze.widget->setUpdatesEnabled(false);
  // Declared after the freeze and so destroyed before it: resizing is allowed again while the card
  // is still not painted.
  ResizeGuard guard(this, card, Section);
  if (pageControl_->PageCount() == 0) {
    // The card grows by the strip, within the work area, so that its own
    // content keeps its room; a card that applies a stored layout keeps
    // the stored size.
    if (redrawLock_ == 0 && card != nullptr && GetWindowState(card) == wsNormal) {
      const TRect area = Screen()->WorkAreaRect();
      const int32_t room = (area.Bottom - area.Top) - card->Height();
      // With a work area 1040 high, a card of 900 and a strip with splitter of 204, room is 140
      // and the card grows to 1040. A card already taller than the area gives a negative room,
      // which the outer max turns into no growth.
      card->SetHeight(card->Height() + std::max(0, std::min(room, Height() + splitter_->Height())));
    }
    SetVisible(true);
    splitter_->SetVisible(true);
    // Top first, then bottom: the splitter lands right above the strip.
    splitter_->SetAlign(alTop);
    splitter_->SetAlign(alBottom);
    splitter_->SetTop(Top() - splitter_->Height());
    AllowResizeInPage(card, Section->Form(), true);
  }
  // Remembered so that the new tab doesn't take over the active place; null for the first tab, and
  // then nothing is restored.
  TTabSheet* active = pageControl_->ActivePage();
  auto* sheet = new TTabSheet(pageControl_);
  try {
    // Takes the lowest free number, since names must be unique within the owner: with TTabSheet1
    // and TTabSheet3 present the new sheet becomes TTabSheet2.
    for (int n = 1;; ++n) {
      const std::string name = "TTabSheet" + std::to_string(n);
      if (pageControl_->FindComponent(name) == nullptr) {
        sheet->SetName(name);
        break;
      }
    }
    sheet->SetCaption(Caption);
    sheet->SetPageControl(pageControl_);
    sheet->SetImageIndex(-1);
    if (TCustomForm* form = Section->Form()) {
      form->SetParent(sheet);
      form->SetVisible(true);
      // The card becomes the owner of the form, whoever owned it before; the sheet is only its
      // parent.
      if (card != nullptr && form->Owner() != card) card->InsertComponent(form);
    }
  } catch (...) {
    // Undoes the push_back at the top; otherwise sections_ would be one longer than the pages and
    // later tabs would find the wrong section.
    sections_.pop_back();
    FreeObject(sheet);
    if (active != nullptr) pageControl_->SetActivePage(active);
    throw;
  }
  if (active != nullptr) pageControl_->SetActivePage(active);
  return sheet;
}

// Index out of range is ignored. ToWindow is handed on to the section, which carries out the
// closing itself.
void TSectionPageControl::ClosePage(int Index, bool ToWindow) {
  TSection* section = GetSectionByPage(Index);
  if (section == nullptr) return;
  // Told first, while the tab, its sections_ entry and the strip still stand unchanged.
  section->BeforeCloseSheet(ToWindow);
  TCustomForm* card = CardForm();
  ResizeGuard guard(this, card, section);
  if (pageControl_->PageCount() == 1) {
    splitter_->SetVisible(false);
    SetVisible(false);
    AllowResizeInPage(card, section->Form(), true);
  }
  // Erased before CloseSheet, so PageOfSection answers -1 for this section while it closes.
  sections_.erase(sections_.begin() + Index);
  if (section->Form() != nullptr) {
    section->CloseSheet(ToWindow);
  } else {
    // Without a form there is nothing to close: the section just lets go of its sheet and
    // refreshes its button.
    section->SetupSheet(nullptr);
    section->UpdateButton();
  }
  // A sheet that stayed (its form refused to close, or svmOnlySheet) keeps
  // its section.
  if (section->Sheet() != nullptr && PageOfSection(section) < 0) {
    const int page = section->Sheet()->PageIndex();
    if (page >= 0 && page <= static_cast<int>(sections_.size()))
      sections_.insert(sections_.begin() + page, section);
    if (!sections_.empty()) {
      // Brings back a strip that was hidden above because this was its only tab.
      SetVisible(true);
      splitter_->SetVisible(true);
    }
  }
}

// Null for an index out of range, so callers may pass the -1 of a missing active page unchecked.
TSection* TSectionPageControl::GetSectionByPage(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(sections_.size())) return nullptr;
  return sections_[Index];
}

int TSectionPageControl::PageOfSection(const TSection* Section) const {
  auto it = std::find(sections_.begin(), sections_.end(), Section);
  return it == sections_.end() ? -1 : static_cast<int>(it - sections_.begin());
}

// An empty name clears the image by setting -1.
void TSectionPageControl::UpdateSheetState(int Index, const std::string& ImageName) {
  if (Index < 0 || Index >= pageControl_->PageCount()) return;
  int image = -1;
  if (!ImageName.empty()) image = imageList_->ResourceIds()->IndexOf(ImageName);
  pageControl_->Pages(Index)->SetImageIndex(image);
}

// ---- tab commands ----

void TSectionPageControl::ContextPopupAt(int32_t X, int32_t Y) {
  // Reset first, so a click beside the tabs leaves -1 and on_Close then ignores the menu commands.
  popupIndex_ = -1;
  for (int i = 0; i < pageControl_->PageCount(); ++i) {
    const TRect r = pageControl_->TabRect(i);
    // Right and bottom edges are exclusive, so a point on the border of two adjoining tabs belongs
    // to one of them.
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) popupIndex_ = i;
  }
  if (popupIndex_ < 0) return;
  TSection* section = GetSectionByPage(popupIndex_);
  // A section shown only as a sheet can't be closed from the menu; showing in a window needs a
  // form to move.
  actClose_->SetEnabled(section == nullptr || section->ViewMode() != svmOnlySheet);
  actShowModal_->SetEnabled(section != nullptr && section->Form() != nullptr);
}

void TSectionPageControl::hnd_ContextPopup(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_ContextPopup*>(event.Data);
  ContextPopupAt(data->X, data->Y);
  PassEvent(event);
}

void TSectionPageControl::hnd_PageControl_DblClick(TComEvent& event) {
  PassEvent(event);
  const int index = pageControl_->ActivePageIndex();
  TSection* section = GetSectionByPage(index);
  if (section == nullptr) return;
  // For a section in svmOnlySheet mode the double click asks for a window instead of a plain
  // close.
  ClosePage(index, section->ViewMode() == svmOnlySheet);
}

void TSectionPageControl::hnd_ActionExecute(TComEvent& event) {
  on_Close(*static_cast<TObject**>(event.Data));
  event.Handled = true;
}

// The hotkey works on the active page, the menu commands on the tab remembered in popupIndex_,
// which need not be the active one.
void TSectionPageControl::on_Close(TObject* Sender) {
  if (Sender == actCloseOnHotKey_) {
    TTabSheet* page = pageControl_->ActivePage();
    // Acts only when the focus is inside the page itself.
    if (page == nullptr || !page->Visible() || !page->ContainsFocus()) return;
    ClosePage(pageControl_->ActivePageIndex(), false);
    return;
  }
  // Checked again, as pages may have gone since the menu was opened.
  if (popupIndex_ < 0 || popupIndex_ >= pageControl_->PageCount()) return;
  ClosePage(popupIndex_, Sender == actShowModal_);
}

// ---- deferred tabs ----

void TSectionPageControl::AddDefferedBuildForm(TSection* Section, const std::string& Caption) {
  deferred_.push_back(MakeOwned<TDefferedSection>(Section, Caption));
}

void TSectionPageControl::StartBuildForm() {
  if (deferred_.empty()) return;
  // Keeps AddTabSheet from growing the card, whose size comes from the stored layout.
  LockRedraw();
  struct Unlock {
    TSectionPageControl* pages;
    ~Unlock() { pages->UnlockRedraw(); }
  } unlock{this};
  const int count = static_cast<int>(deferred_.size());
  // Going by position makes the tabs in stored order, whatever the order of registration. Gaps
  // close up: stored positions 0, 2, 2 give two tabs, at pages 0 and 1, and the third entry is
  // dropped.
  for (int position = 0; position < count; ++position) {
    for (const Owned<TDefferedSection>& entry : deferred_) {
      auto* stored = As<TCustomSectionLayout>(entry->Section->Layout());
      if (stored == nullptr || stored->PageIndex() != position) continue;
      entry->Section->SetupSheet(AddTabSheet(entry->Section, entry->Caption));
      break;
    }
  }
  deferred_.clear();
  // The sheets are still empty here; filling starts at the first page.
  nextFill_ = 0;
  idleFill_->Enabled = true;
}

void TSectionPageControl::IdleRefreshSheet() {
  // The user is still busy, so the client sleeps until the pause could be complete.
  if (!IsComeBackgroundTime(kFillPauseMs))
    return idleFill_->Wait(ComeBackgroundTimeDue(kFillPauseMs));
  if (nextFill_ >= 0 && nextFill_ < pageControl_->PageCount()) {
    // Advanced before the filling, so a tab that fails isn't tried again on the next tick.
    const int index = nextFill_++;
    TSection* section = GetSectionByPage(index);
    if (section == nullptr) return;
    try {
      section->SetSheetContent();
    } catch (const Exception& e) {
      // The tab says why it stayed empty; the next tab fills on the next
      // tick. A silent abort has already told the user (a hint at its
      // control) and goes no further.
      TTabSheet* sheet = section->Sheet();
      // With no sheet there is no place for the message, so the exception goes on as it is.
      if (sheet == nullptr) throw;
      auto* label = new TLabel(sheet);
      label->SetParent(sheet);
      label->SetAlign(alClient);
      label->WidgetAs<QLabel>()->setAlignment(Qt::AlignCenter);
      label->SetCaption(e.Message());
      if (dynamic_cast<const EAbort*>(&e) == nullptr) throw;
    }
    return;
  }
  nextFill_ = -1;
  idleFill_->Enabled = false;
  if (TCustomForm* card = CardForm()) {
    // The redraw lock kept AddTabSheet from switching resizing, so the card gets it back here,
    // along with scaling, once the last tab has had its turn.
    AllowResizingState(card, true);
    AllowScaling(card, true);
  }
}
