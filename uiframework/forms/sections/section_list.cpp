// The section list of a record card; see section_list.h.
#include "uiframework/forms/sections/section_list.h"

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/component_state.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/forms/control_arrange.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/layouts/edit_form_layout.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/real_size.h"
#include "uiframework/forms/sections/section_page_control.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"

namespace {

// A part that is missing or of another class comes back as nil, so a caller tests one pointer for
// both cases.
template <class T>
T* Part(TComponent* Root, const char* Name) {
  return As<T>(FindComponentByName(Root, Name, true));
}

// The list's non-client height grows by this at the smallest form font.
constexpr int32_t kNCHeightAtMinFont = 4;

}  // namespace

// The height is copied once, when the layout object is made; later resizing of the list does not
// reach it.
TSectionListLayout::TSectionListLayout(TSectionList* List)
    : tSComponent(nullptr), height_(List->Height()) {}

KALO_PUBLISHED(TSectionListLayout) {
  p.Property("Height", &TSectionListLayout::Height, &TSectionListLayout::SetHeight);
}

// ---- creation ----

TSectionList::TSectionList(TComponent* AOwner) : TFrame(AOwner) {
  LoadComponentFromResource(this, FormsModule(), kSectionListFrame);
  // Several lists stand on one card.
  SetName("");
  groupBox_ = Part<TGroupBox>(this, "GroupBox");
  scrollBox_ = Part<TScrollBox>(this, "ScrollBox");
  imageList_ = Part<TSImageList>(this, "ImageList");
  ValidateComponentRefs({groupBox_, scrollBox_, imageList_});
  idleRefresh_ =
      new TIdleClient(GetIdleManager(this), TIdleMethod::Bind<&TSectionList::idle_Refresh>(this));
  new TIdleProcBlockerOnAsyncReq(idleRefresh_, nullptr);
  IdleRefresh();
  // This event is application-wide and arrives for other controls too, so hnd_NCSize compares the
  // control with this list, and the destructor has to take the handler off again.
  InstallAppEventHandler(kEvNCSize, TComEventHandler::Bind<&TSectionList::hnd_NCSize>(this));
  InstallEventHandler(this, kEvControlScale,
                      TComEventHandler::Bind<&TSectionList::hnd_Scale>(this));
  InstallEventHandler(this, kEvControlMessage,
                      TComEventHandler::Bind<&TSectionList::hnd_Message>(this));
  // Set directly and not through SetFixedWidth, which would arrange the buttons at once. The value
  // matches the published default of FixedWidth.
  fixedWidth_ = true;
}

TSectionList::~TSectionList() {
  // Raises csDestroying first. ResetList and Notification test it, so clearing the sections below
  // does not build new buttons in a list that is going away.
  Destroying();
  RemoveAppEventHandler(kEvNCSize, TComEventHandler::Bind<&TSectionList::hnd_NCSize>(this));
  // The control's own teardown still sends messages: not to this part.
  RemoveEventHandler(this, kEvControlMessage,
                     TComEventHandler::Bind<&TSectionList::hnd_Message>(this));
  RemoveEventHandler(this, kEvControlScale, TComEventHandler::Bind<&TSectionList::hnd_Scale>(this));
  // Goes through the setter because that also takes the handlers off the record controller, by way
  // of TakeController(nullptr).
  SetDataSource(nullptr);
  // The sections' forms and tabs go before the page control and the frame.
  for (TSection* section : Sections()) section->Clear();
  FreeObject(idleRefresh_);
}

// Builds a new vector on each call, in component order, which is also the order in which buttons
// are created. Callers walk this copy, so creating or freeing other components inside the loop
// does not upset the walk; a section freed meanwhile would still leave a stale pointer in it.
std::vector<TSection*> TSectionList::Sections() const {
  std::vector<TSection*> sections;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* section = As<TSection>(Components(i))) sections.push_back(section);
  return sections;
}

std::string TSectionList::Caption() const { return groupBox_->Caption(); }
void TSectionList::SetCaption(const std::string& Value) { groupBox_->SetCaption(Value); }

// Only the sections are streamed as children. The group box, scroll box and image list come from
// the frame's own resource in the constructor and would be doubled if they were written too.
void TSectionList::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TSection* section : Sections()) Proc(section);
}

void TSectionList::Loaded() {
  TFrame::Loaded();
  // Notification holds back ResetList while csLoading is set, so the sections read from the stream
  // get their buttons here in one pass.
  ResetList();
}

void TSectionList::Notification(TComponent* AComponent, TOperation Operation) {
  TFrame::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    if (AComponent == dataSource_) SetDataSource(nullptr);
    if (AComponent == pageControl_) pageControl_ = nullptr;
    if (AComponent == tabStopButton_) tabStopButton_ = nullptr;
  }
  // Operation is not tested: a section that arrives changes the strip as much as one that leaves.
  if (As<TSection>(AComponent) != nullptr && (ComponentState() & (csLoading | csDestroying)) == 0)
    ResetList();
}

// ---- resetting and arranging ----

void TSectionList::ResetList() {
  // While the frame's own content loads there are no parts yet.
  if ((ComponentState() & csDestroying) != 0 || resetLock_ > 0 || scrollBox_ == nullptr) return;
  // The strip has one tab stop. The old choice is dropped and the first enabled button in
  // component order takes it: with buttons A (disabled), B and C, B gets it. Tab then enters the
  // strip once, and the arrow keys move within it.
  tabStopButton_ = nullptr;
  bool anyVisible = false;
  for (TSection* section : Sections()) {
    if ((section->ComponentState() & csDestroying) != 0) continue;
    section->CheckVisible();
    if (!section->Visible()) continue;
    anyVisible = true;
    // Must be read before SetupClickControl, which creates the button. Handlers go only onto a new
    // button; without this test each reset would install them again on the same one.
    const bool fresh = section->ClickControl() == nullptr;
    section->SetupClickControl();
    section->UpdateButton();
    TWinControl* button = section->ClickControl()->GetControl();
    if (button == nullptr) continue;
    if (fresh) {
      InstallEventHandler(button, kEvControlMessage,
                          TComEventHandler::Bind<&TSectionList::hnd_ButtonMessage>(this));
      InstallEventHandler(button, kEvControlEnter,
                          TComEventHandler::Bind<&TSectionList::hnd_ButtonEnter>(this));
    }
    const bool first = tabStopButton_ == nullptr && button->Enabled();
    button->SetTabStop(first);
    if (first) tabStopButton_ = button;
  }
  ReArrange();
  // Comes after ReArrange, which may set the height itself. A list without sections keeps the
  // arranged height; only one whose sections are all hidden shrinks.
  if (!Sections().empty() && !anyVisible) SetHeight(kHiddenSectionListHeight);
}

void TSectionList::UnLockReset() {
  // Locks nest: with two held, the first unlock leaves 1 and does nothing, the second reaches 0
  // and resets once for all the changes made in between.
  if (--resetLock_ == 0) ResetList();
}

void TSectionList::Rebuild() {
  // Clear frees the buttons, so ResetList finds every visible section without one, creates it anew
  // and hooks its handlers.
  for (TSection* section : Sections()) section->Clear();
  ResetList();
}

void TSectionList::ReArrange() {
  if (scrollBox_ == nullptr) return;
  const TRect client{0, 0, scrollBox_->ClientWidth(), scrollBox_->ClientHeight()};
  TArrangeParams params = TArrangeParams::Create(client, fixedWidth_, fixedHeight_, false);
  const TRect used = ArrangeAllControls(scrollBox_, params, true);
  // Width minus client width is the border around the buttons, and it is kept. With Width 200,
  // ClientWidth 180 and 150 used, the list becomes 200 - 180 + 150 = 170 wide. The height follows
  // the same rule.
  if (!fixedWidth_) SetWidth(Width() - scrollBox_->ClientWidth() + (used.Right - used.Left));
  if (!fixedHeight_) SetHeight(Height() - scrollBox_->ClientHeight() + (used.Bottom - used.Top));
}

void TSectionList::SetFixedWidth(bool Value) {
  if (Value == fixedWidth_) return;
  fixedWidth_ = Value;
  ReArrange();
}

void TSectionList::SetFixedHeight(bool Value) {
  if (Value == fixedHeight_) return;
  fixedHeight_ = Value;
  ReArrange();
}

void TSectionList::ResetSize() {
  // Sections leave their tabs before the real size is measured, so the measurement sees the list
  // without them.
  for (TSection* section : Sections()) section->SetShowInTab(false);
  SetClientHeight(CalcRealSize(this).cy);
}

void TSectionList::hnd_Message(TComEvent& event) {
  // The control handles the message first; the reset then works on the finished state.
  PassEvent(event);
  if (static_cast<TMessage*>(event.Data)->Msg == CM_RESIZERESET) ResetSize();
}

void TSectionList::hnd_Scale(TComEvent& event) {
  PassEvent(event);
  const TRect area = Screen()->WorkAreaRect();
  const int32_t half = (area.Bottom - area.Top) / 2;
  // After scaling, the list may take at most half of the work area's height: with 1040 available,
  // a height of 600 is cut to 520 and one of 400 stays.
  if (Height() > half) SetHeight(half);
}

void TSectionList::hnd_NCSize(TComEvent& event) {
  auto* data = static_cast<TEvent_ControlSize*>(event.Data);
  if (data->Control != this) return;
  // Adds to the height already in the event instead of replacing it, in proportion to the font.
  // With a smallest form font of 8 and a font of 12 the addition is 4 * 12 / 8 = 6.
  data->Height += MulDivRound(kNCHeightAtMinFont, Font()->Size(), GetMinFormFontSize());
}

// ---- the data source ----

void TSectionList::SetDataSource(TDataSource* Value) {
  if (Value == dataSource_) return;
  const TComEventHandler handler = TComEventHandler::Bind<&TSectionList::hnd_SetDataSet>(this);
  // The old source is released completely before the field changes, so at most one source has this
  // list's handler and free notification.
  if (dataSource_ != nullptr) {
    RemoveEventHandler(dataSource_, kEvSourceSetDataSet, handler);
    dataSource_->RemoveFreeNotification(this);
  }
  dataSource_ = Value;
  if (dataSource_ != nullptr) {
    InstallEventHandler(dataSource_, kEvSourceSetDataSet, handler);
    dataSource_->FreeNotification(this);
  }
  // Runs for nil as well, so that losing the source also lets go of its record controller.
  TakeController(dataSource_ != nullptr ? dataSource_->DataSet() : nullptr);
}

void TSectionList::hnd_SetDataSet(TComEvent& event) {
  TDataSet* next = static_cast<TEvent_DataSource_SetDataSet*>(event.Data)->DataSet;
  // Compared before PassEvent: passing the event on lets the source take the new data set, and
  // afterwards the two would always look equal.
  const bool changed = dataSource_ == nullptr || next != dataSource_->DataSet();
  PassEvent(event);
  if (changed) TakeController(next);
}

void TSectionList::TakeController(TDataSet* DataSet) {
  TDataSetRecordController* next = DataSet != nullptr ? GetRecordController(DataSet) : nullptr;
  // Different data sets may lead to the same controller. Returning here keeps its handlers from
  // being installed twice.
  if (next == controller_) return;
  const TComEventHandler handler = TComEventHandler::Bind<&TSectionList::hnd_PrepareRecord>(this);
  const TComEventHandler freed = TComEventHandler::Bind<&TSectionList::hnd_ControllerFree>(this);
  if (controller_ != nullptr) {
    RemoveEventHandler(controller_, kEvPrepareRecord, handler);
    RemoveEventHandler(controller_, kEvBeforeFree, freed);
  }
  controller_ = next;
  if (controller_ != nullptr) {
    InstallEventHandler(controller_, kEvPrepareRecord, handler);
    InstallEventHandler(controller_, kEvBeforeFree, freed);
  }
}

void TSectionList::hnd_ControllerFree(TComEvent& event) {
  // The list does not own the controller. With the pointer cleared, a later TakeController does
  // not try to remove handlers from a freed object.
  if (EventObject(event) == controller_) controller_ = nullptr;
}

void TSectionList::hnd_PrepareRecord(TComEvent& event) {
  PassEvent(event);
  // Only marks the sections as undefined; the data checks themselves run later at idle time, so
  // moving to another record does not wait for them.
  RefreshAll();
}

// ---- the data check ----

void TSectionList::IdleRefresh() {
  scanIndex_ = 0;
  if (idleRefresh_ != nullptr) idleRefresh_->Enabled = true;
}

// Checks at most one section per idle call, so the user interface stays responsive between the
// queries. The client stays enabled until a full round finds no visible section in
// SECTION_UNDEFINED.
void TSectionList::idle_Refresh() {
  TDataSet* dataSet = dataSource_ != nullptr ? dataSource_->DataSet() : nullptr;
  // Waits instead of switching off, because sections are still unchecked and the check must go on
  // once the data set is open.
  if (dataSet == nullptr || !dataSet->Active()) return idleRefresh_->Wait();
  if (!IsComeBackgroundTime(kSectionCheckPauseMs))
    return idleRefresh_->Wait(ComeBackgroundTimeDue(kSectionCheckPauseMs));
  const int count = ComponentCount();
  // The index counts all components, not just sections. It is -1 after a finished round and may
  // equal count when the last component was checked; both start again at 0.
  if (scanIndex_ < 0 || scanIndex_ >= count) scanIndex_ = 0;
  for (int step = 0; step < count; ++step) {
    // Wraps around once: with 5 components and a start at 3 the order is 3, 4, 0, 1, 2.
    const int index = (scanIndex_ + step) % count;
    auto* section = As<TSection>(Components(index));
    if (section == nullptr || !section->Visible() || section->Status() != SECTION_UNDEFINED)
      continue;
    // Stored before the check, which may throw or call IdleRefresh. The next call then goes on
    // behind this section, and a restart from 0 is not overwritten.
    scanIndex_ = index + 1;
    DoRefreshSection(section);
    return;
  }
  scanIndex_ = -1;
  // Switched off before the event is sent, so a handler that asks for a new refresh can enable the
  // client again and have it stay enabled.
  idleRefresh_->Enabled = false;
  SendEvent(this, kEvSectionListRefreshed, nullptr);
}

void TSectionList::default_RefreshSection(void*, TComEvent& event) {
  auto* section = static_cast<TSection*>(event.Data);
  try {
    if (section->DataExists(true)) section->SetStatus(SECTION_CHECKED);
  } catch (...) {
    // The status changes before the exception goes on. The section is then no longer undefined,
    // and the idle scan does not repeat the failing query until a refresh is asked for.
    section->SetStatus(SECTION_INACCESIBLE);
    throw;
  }
}

void TSectionList::DoRefreshSection(TSection* Section) {
  SendEventEx(this, kEvSectionListRefreshSection, Section,
              ProcToEventHandler(&TSectionList::default_RefreshSection));
  // The default handler sets nothing when there is no data. Turning undefined into unchecked
  // records that the check took place; otherwise the idle scan would pick this section again and
  // again. A status set by an event handler stays.
  if (Section->Status() == SECTION_UNDEFINED) Section->SetStatus(SECTION_UNCHECKED);
}

void TSectionList::RefreshSection(TSection* Section) {
  if (Section == nullptr) return;
  Section->SetStatus(SECTION_UNDEFINED);
  IdleRefresh();
}

void TSectionList::RefreshAll() {
  for (TSection* section : Sections()) RefreshSection(section);
}

void TSectionList::ForceRefreshAll() {
  for (TSection* section : Sections()) DoRefreshSection(section);
  SendEvent(this, kEvSectionListRefreshed, nullptr);
}

// ---- tabs and layouts ----

TSectionPageControl* TSectionList::FindSectionPageControl(TControl* Control) {
  for (TWinControl* parent = Control->Parent(); parent != nullptr; parent = parent->Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* pages = As<TSectionPageControl>(parent->Controls(i))) return pages;
    // The test follows the search of this level, so the sheet or form itself is still searched but
    // nothing outside it: a list on a tab does not take the page control of the surrounding card.
    if (As<TTabSheet>(parent) != nullptr || As<TCustomForm>(parent) != nullptr) break;
  }
  return nullptr;
}

TSectionPageControl* TSectionList::GetPageControl() {
  if (pageControl_ != nullptr) return pageControl_;
  pageControl_ = FindSectionPageControl(this);
  if (pageControl_ == nullptr) pageControl_ = new TSectionPageControl(this);
  // Needed for a found page control as well as a created one: Notification clears the pointer when
  // it is freed, and the next call searches again.
  pageControl_->FreeNotification(this);
  return pageControl_;
}

TSection* TSectionList::GetSectionByPage(int Index) {
  return GetPageControl()->GetSectionByPage(Index);
}

TSection* TSectionList::GetSectionByName(const std::string& Caption) const {
  // Captions are compared exactly and the first match in component order wins. Stored tabs are
  // found this way, so a section with a changed caption does not get its saved tab back.
  for (TSection* section : Sections())
    if (section->Caption() == Caption) return section;
  return nullptr;
}

void TSectionList::SaveLayout(TSectionListLayout* Layout) {
  // Tests the field and not GetPageControl, so saving does not create a page control just to find
  // it empty.
  if (pageControl_ == nullptr) return;
  TPageControl* pages = pageControl_->PageControl();
  for (int i = 0; i < pages->PageCount(); ++i) {
    TSection* section = pageControl_->GetSectionByPage(i);
    // Lists on one card can find the same page control; each saves only the tabs of its own
    // sections.
    if (section == nullptr || section->SectionList() != this) continue;
    factory::tSComponent* child = section->GetLayout();
    Layout->InsertComponent(child);
  }
}

void TSectionList::SetLayout(TSectionListLayout* Layout) {
  if (Layout == nullptr) return;
  SetHeight(Layout->Height());
  // A layout without stored tabs sets the height alone and leaves open tabs as they are.
  if (Layout->ComponentCount() == 0) return;
  for (TSection* section : Sections()) section->SetShowInTab(false);
  for (int i = 0; i < Layout->ComponentCount(); ++i)
    if (auto* child = As<TCustomSectionLayout>(Layout->Components(i))) SetDefferedBuildForm(child);
}

void TSectionList::SetDefferedBuildForm(factory::tSComponent* Layout) {
  auto* stored = As<TCustomSectionLayout>(Layout);
  if (stored == nullptr) return;
  TSection* section = GetSectionByName(stored->Caption());
  // A section that never has a tab is not reopened in one either.
  if (section == nullptr || !section->Visible() || section->ViewMode() == svmOnlyClick) return;
  // The flag and the layout are in place before the page control gets the section. The section
  // does not own the layout, so the layout must live until the form has been built from it.
  section->SetDeferredBuild(true);
  section->SetLayout(stored);
  GetPageControl()->AddDefferedBuildForm(section, section->Caption());
}

// ---- the keyboard ----

void TSectionList::hnd_ButtonEnter(TComEvent& event) {
  PassEvent(event);
  auto* button = As<TWinControl>(static_cast<TObject*>(EventObject(event)));
  if (button == nullptr) return;
  // The tab stop follows the focus, so Tab returns to the button used last and there is still just
  // one stop.
  if (tabStopButton_ != nullptr && tabStopButton_ != button) tabStopButton_->SetTabStop(false);
  button->SetTabStop(true);
  tabStopButton_ = button;
}

void TSectionList::hnd_ButtonMessage(TComEvent& event) {
  auto* message = static_cast<TMessage*>(event.Data);
  const uint16_t key = static_cast<uint16_t>(message->WParam);
  const bool arrow = key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_UP ||
                     key == VK_RIGHT || key == VK_DOWN;
  if (message->Msg != WM_KEYDOWN || !arrow) return;
  // Set before the search: an arrow key that finds no target is used up too and is not passed on.
  event.Handled = true;
  message->Result = 1;
  auto* current = As<TControl>(static_cast<TObject*>(EventObject(event)));
  std::vector<TSectionButtonCandidate> candidates;
  std::vector<TWinControl*> controls;
  int currentIndex = -1;
  for (int i = 0; i < scrollBox_->ComponentCount(); ++i) {
    auto* control = As<TControl>(scrollBox_->Components(i));
    if (control == nullptr) continue;
    auto* windowed = As<TWinControl>(control);
    if (control == current) currentIndex = static_cast<int>(candidates.size());
    // Controls that cannot take the focus are entered as well, so both vectors keep the same
    // indexes. A control without a window gets a nil entry but is never eligible, so the entry
    // chosen below is not nil.
    candidates.push_back({TRect{control->Left(), control->Top(), control->Left() + control->Width(),
                                control->Top() + control->Height()},
                          windowed != nullptr && windowed->CanFocus()});
    controls.push_back(windowed);
  }
  const int next = NextSectionButton(candidates, currentIndex, key);
  if (next >= 0) controls[next]->SetFocus();
}

// Works on rectangles and indexes alone, without touching controls. The result is an eligible
// index or -1 when the focus should stay.
int NextSectionButton(const std::vector<TSectionButtonCandidate>& Candidates, int Current,
                      uint16_t Key) {
  const int count = static_cast<int>(Candidates.size());
  if (count == 0) return -1;
  const auto eligible = [&](int i) { return i >= 0 && i < count && Candidates[i].Eligible; };
  // Home and End test only the outermost candidate and do not look further inward when it is not
  // eligible.
  if (Key == VK_HOME) return eligible(0) ? 0 : -1;
  if (Key == VK_END) return eligible(count - 1) ? count - 1 : -1;
  if (Current < 0 || Current >= count) return -1;
  const int step = (Key == VK_LEFT || Key == VK_UP) ? -1 : 1;
  const int farEnd = step < 0 ? count - 1 : 0;
  const TRect& own = Candidates[Current].Bounds;
  const auto sameRow = [&](int i) {
    const TRect& r = Candidates[i].Bounds;
    const int32_t centre = (r.Top + r.Bottom) / 2;
    // Row membership goes by the centre, so small offsets do not matter: for a button from 0 to
    // 20, one from 2 to 22 has its centre at 12 and is in the row, one from 24 to 44 has 34 and is
    // not.
    return centre > own.Top && centre < own.Bottom;
  };
  if (Key == VK_UP || Key == VK_DOWN) {
    int i = Current + step;
    // Up and Down ignore rows and follow the component order. They wrap only when Current is
    // itself the outermost one: with three buttons, Down on index 2 starts at 0, while Down on 1
    // with 2 not eligible gives -1.
    if (i < 0 || i >= count) i = farEnd;
    for (; i >= 0 && i < count; i += step)
      if (eligible(i)) return i;
    return -1;
  }
  // Left and Right: the nearest eligible neighbour in the same row.
  int i = Current + step;
  if (i < 0 || i >= count) {
    // Past the end: the row no longer matters.
    for (i = farEnd; i >= 0 && i < count; i += step)
      if (eligible(i)) return i;
    return -1;
  }
  for (; i >= 0 && i < count; i += step)
    if (sameRow(i) && eligible(i)) return i;
  // The row ends here: from the far end, skip to the first candidate of
  // this row and take the next eligible one after it.
  i = farEnd;
  while (i >= 0 && i < count && !sameRow(i)) i += step;
  // With rows 0 to 2 and 3 to 5, all eligible, Right on 2 stops skipping at 0 and returns 1; Left
  // on 3 stops at 5 and returns 4. The skipping ends at Current at the latest. This last scan is
  // not held to the row.
  for (i += step; i >= 0 && i < count; i += step)
    if (eligible(i)) return i;
  return -1;
}

// ---- finding lists ----

namespace {

// Searches owned components depth first. Index is shared by reference through the recursion, so
// lists are numbered across all branches.
bool FindList(TComponent* Component, int& Index, TSectionList*& Found) {
  for (int i = 0; i < Component->ComponentCount(); ++i) {
    TComponent* child = Component->Components(i);
    if (auto* list = As<TSectionList>(child)) {
      // With Index 1 the first list lowers it to 0 and the second one matches. A list that does
      // not match is not searched inside.
      if (Index-- == 0) {
        Found = list;
        return true;
      }
      continue;
    }
    // Lists in a nested form belong to that form and are not counted; a form passed in as the
    // starting component is searched.
    if (As<TCustomForm>(child) != nullptr) continue;
    if (FindList(child, Index, Found)) return true;
  }
  return false;
}

}  // namespace

TSectionList* FindSectionList(TComponent* Component, int Index) {
  TSectionList* found = nullptr;
  // A negative index would be counted further down and never match, so it gives nil without a
  // search.
  if (Component != nullptr && Index >= 0) FindList(Component, Index, found);
  return found;
}

KALO_PUBLISHED(TSectionList) {
  p.Property("DataSource", &TSectionList::DataSource, &TSectionList::SetDataSource);
  // The declared default must equal the constructor's value: a property at its default is not
  // written to the stream, and reading then relies on the constructor.
  p.Property("FixedWidth", &TSectionList::FixedWidth, &TSectionList::SetFixedWidth).Default(1);
  p.Property("FixedHeight", &TSectionList::FixedHeight, &TSectionList::SetFixedHeight).Default(0);
  p.Property("Caption", &TSectionList::Caption, &TSectionList::SetCaption);
}
KALO_WIDGET_CLASS(TSectionList);
