/*
 * Implements desktops on Qt dock widgets and the tabbed container that shows them. A dock site
 * wraps forms in dock widgets without owning the forms; a docking desktop saves and rebuilds the
 * site's windows through a factory; a tab desktop adds the page that carries the site; the
 * container maps pages to desktops. That mapping goes through kEvGetDesktop: a form forwards the
 * question to its site, and site and page are answered by their desktop. Freeing a form or a
 * desktop reports back, to the site or the container, and this keeps their lists free of dead
 * pointers.
 */
#include "uiframework/forms/shell/docking_desktop.h"

#include <QApplication>
#include <QByteArray>
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>

#include "core/bus/bus.h"
#include "core/streams/stream_routines.h"
#include "core/sys/message_box.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/controls/spage_control.h"

namespace {

constexpr char _SInvalidPointer[] = "Неверная операция с указателем.";

}  // namespace

// Prefers the child that last had the focus in this form, then the first usable tab stop inside
// it, then the form itself. A hidden or disabled form is refused with false, so a caller stepping
// through windows can try the next one.
bool FocusDockedForm(TCustomForm* Form) {
  QWidget* form = Form->Widget();
  if (!form->isVisible() || !form->isEnabled()) return false;
  QWidget* target = form->focusWidget();
  // Qt's focus chain is a ring through the whole top-level window, so it also passes controls
  // outside the form, which the ancestor test drops. Coming back to the form ends the walk.
  for (QWidget* w = form->nextInFocusChain(); target == nullptr && w != form;
       w = w->nextInFocusChain()) {
    if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
        w->isEnabled())
      target = w;
  }
  (target != nullptr ? target : form)->setFocus(Qt::OtherFocusReason);
  return true;
}

// --- TDockSite --------------------------------------------------------------

TDockSite::TDockSite(TComponent* AOwner) : TWinControl(AOwner, new QMainWindow) {
  // A main window is a top-level window by default; this flag lets it sit inside the tab as an
  // ordinary child.
  Site()->setWindowFlags(Qt::Widget);
  Site()->setDockNestingEnabled(true);
  Site()->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
  SetTabStop(false);
}

// Each call removes the last entry from the list, which ends the loop, and also takes this site's
// handler and free notification off the surviving form.
TDockSite::~TDockSite() {
  // The forms stay their owners'; their widgets leave the dock widgets.
  while (!clients_.empty()) Undock(clients_.back(), false);
}

QMainWindow* TDockSite::Site() const { return WidgetAs<QMainWindow>(); }

void TDockSite::DockForm(TCustomForm* Form) {
  auto* dock = new QDockWidget(Site());
  // Qt saves and restores a dock layout by object name, so a form needs the same name in both runs
  // to get its place back. A nameless form is named by the number of docks present: the third
  // becomes "Window2".
  dock->setObjectName(
      ToQString(Form->Name().empty() ? "Window" + std::to_string(docks_.size()) : Form->Name()));
  dock->setWindowTitle(ToQString(Form->Caption()));
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  dock->setWidget(Form->Widget());
  // Each new window goes below the others, and they share the height.
  if (docks_.empty())
    Site()->addDockWidget(Qt::BottomDockWidgetArea, dock);
  else
    Site()->splitDockWidget(docks_.back(), dock, Qt::Vertical);
  dock->show();  // a child added to a shown widget stays hidden until shown
  // The three lists run in parallel: one index gives a form, its dock and its widget. They must be
  // changed together, as Undock does.
  clients_.push_back(Form);
  docks_.push_back(dock);
  widgets_.emplace_back(Form->Widget());
  QList<QDockWidget*> all(docks_.begin(), docks_.end());
  // The height is split evenly among all docks, the new one included: 600 with three docks gives
  // 200 each. The minimum of 1 covers a site that has no height yet.
  Site()->resizeDocks(all, QList<int>(all.size(), std::max(1, Height() / int(all.size()))),
                      Qt::Vertical);
  // Tells the site when the form is freed elsewhere; Notification then drops the form's entry and
  // its dock.
  Form->FreeNotification(this);
  InstallEventHandler(Form, kEvGetDesktop,
                      TComEventHandler::Bind<&TDockSite::hnd_ClientDesktop>(this));
  Form->Show();
}

void TDockSite::Undock(TCustomForm* Form, bool Dying) {
  for (size_t i = 0; i < clients_.size(); ++i) {
    if (clients_[i] != Form) continue;
    QDockWidget* dock = docks_[i];
    // A guarded pointer, because a dying form's widget may already be deleted; it then reads as
    // null and is left alone.
    QPointer<QWidget> widget = widgets_[i];
    clients_.erase(clients_.begin() + long(i));
    docks_.erase(docks_.begin() + long(i));
    widgets_.erase(widgets_.begin() + long(i));
    // The form's widget is the form's (a dying form may have handed it to
    // Qt's deferred delete): out of the dock before the dock goes.
    if (widget != nullptr) {
      // Qt deletes children along with their parent, so without this step deleting the dock would
      // delete the form's widget too.
      widget->hide();
      widget->setParent(nullptr);
    }
    // A dying form is already partly destroyed, so it is not called any more; a living one must
    // lose its ties to this site.
    if (!Dying) {
      Form->RemoveFreeNotification(this);
      RemoveEventHandler(Form, kEvGetDesktop,
                         TComEventHandler::Bind<&TDockSite::hnd_ClientDesktop>(this));
    }
    delete dock;
    return;
  }
}

void TDockSite::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  for (TCustomForm* form : clients_) {
    // Compared by address only: the form is half gone.
    if (static_cast<TComponent*>(form) == AComponent) {
      // Undock erases from the list being walked, so the loop must not continue after it.
      Undock(form, true);
      return;
    }
  }
}

void TDockSite::hnd_ClientDesktop(TComEvent& Event) {
  // Passes the question on to the site, where the desktop has its handler. Data is the asker's own
  // pointer, so the answer lands there directly, and the event counts as handled only when one was
  // given.
  SendEvent(this, kEvGetDesktop, Event.Data);
  Event.Handled = *static_cast<TDesktop**>(Event.Data) != nullptr;
}

void TDockSite::FixArrangement() {
  // Covers the docks present now: they can no longer be moved, floated or closed. A form docked
  // later gets the movable features again.
  for (QDockWidget* dock : docks_) dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
}

TCustomForm* TDockSite::FocusedClient() const {
  QWidget* focus = QApplication::focusWidget();
  // The focus usually sits on a control deep inside a form, so descendants count as well as the
  // form's own widget. Focus on the bare site gives nil.
  for (TCustomForm* form : clients_)
    if (focus != nullptr && (focus == form->Widget() || form->Widget()->isAncestorOf(focus)))
      return form;
  return nullptr;
}

std::string TDockSite::SaveLayout() const {
  const QByteArray state = Site()->saveState();
  return std::string(state.constData(), static_cast<size_t>(state.size()));
}

bool TDockSite::RestoreLayout(const std::string& Layout) {
  // Qt matches the saved state to docks by object name, so the forms have to be docked before this
  // call. False means that Qt did not accept the data.
  return Site()->restoreState(QByteArray(Layout.data(), static_cast<qsizetype>(Layout.size())));
}

KALO_PUBLISHED(TDockSite) {}
KALO_WIDGET_CLASS(TDockSite);

bool DockFormInto(TCustomForm* Form, TWinControl* Site) {
  auto* site = dynamic_cast<TDockSite*>(Site);
  if (site == nullptr) return false;
  site->DockForm(Form);
  return true;
}

// --- TDockingDesktop --------------------------------------------------------

TDockingDesktop::TDockingDesktop(TDockSite* DockSite) : site_(DockSite) {
  InstallEventHandler(site_, kEvGetDesktop,
                      TComEventHandler::Bind<&TDockingDesktop::hnd_GetDesktop>(this));
}

TDockingDesktop::~TDockingDesktop() {
  RemoveEventHandler(site_, kEvGetDesktop,
                     TComEventHandler::Bind<&TDockingDesktop::hnd_GetDesktop>(this));
}

void TDockingDesktop::hnd_GetDesktop(TComEvent& Event) {
  *static_cast<TDesktop**>(Event.Data) = this;
  Event.Handled = true;
}

TDesktopWindowDynArray TDockingDesktop::GetWindows() {
  TDesktopWindowDynArray windows;
  // Hidden forms do not count as windows, though they stay docked: saving and clearing go through
  // DockClients and include them.
  for (TCustomForm* form : site_->DockClients())
    if (form->Visible()) windows.push_back(form);
  return windows;
}

int TDockingDesktop::GetWindowCount() { return static_cast<int>(GetWindows().size()); }

TCustomForm* TDockingDesktop::GetCurrentWindow() { return site_->FocusedClient(); }

TDesktopFactory* TDockingDesktop::GetDesktopFactory() {
  // Held by an owner until the end, so that the exceptions below free the half-built factory; on
  // success it becomes the caller's.
  auto factory = MakeOwned<TDesktopFactory>();
  factory->SetWidth(site_->Width());
  factory->SetHeight(site_->Height());
  factory->SetCaption(site_->Caption());
  for (TCustomForm* form : site_->DockClients()) {
    // Each docked form must describe itself; one that does not answer stops the whole save, so no
    // window is dropped silently.
    TEvent_CreateWindowFactory ask{factory.get(), false};
    SendEvent(form, kEvCreateWindowFactory, &ask);
    if (!ask.Result) throw ECantCreateFactory(Format(_SCantCreateFactory, form->Caption().c_str()));
  }
  // With nothing to describe, the user is told and EAbort ends the operation before anything
  // reaches the stream.
  if (factory->ComponentCount() == 0) {
    MessageBox(os::AnsiToOem(_SNothingToSave), kMbKindInformation | kMbOk);
    throw EAbort("");
  }
  if (TCustomForm* focused = site_->FocusedClient()) factory->SetFocusedWindowName(focused->Name());
  factory->SetDockInfo(site_->SaveLayout());
  return factory.release();
}

void TDockingDesktop::SaveToStream(TStream* Stream) {
  if (Stream == nullptr) throw EError(_SInvalidPointer);
  Owned<TDesktopFactory> factory(GetDesktopFactory());
  Print(Stream, DesktopFactoryToBinary(factory.get()));
  // Rewound so that the caller can read at once; the snapshot does so without setting the position
  // itself.
  Stream->SetPosition(0);
}

void TDockingDesktop::SaveToFileStream(TStream* Stream) {
  if (Stream == nullptr) throw EError(_SInvalidPointer);
  TMemoryStream binary;
  SaveToStream(&binary);
  Print(Stream, DesktopBinaryToFile(binary));
}

void TDockingDesktop::LoadFromFileStream(TCustomConnection* Connection, TStream* Stream) {
  if (Stream == nullptr) throw EError(_SInvalidPointer);
  // Parsed and checked against the allow-list before a window goes.
  const std::string binary = DesktopFileToBinary(ReadToEnd(Stream));
  // LoadFromStream does not clear by itself, so the old windows go here. Clear may refuse by
  // raising, and then they all stay.
  Clear();
  TMemoryStream in;
  Print(&in, binary);
  in.SetPosition(0);
  LoadFromStream(Connection, &in);
}

void TDockingDesktop::LoadFromStream(TCustomConnection* Connection, TStream* Stream) {
  if (Stream == nullptr) throw EError(_SInvalidPointer);
  Owned<TDesktopFactory> factory(DesktopFactoryFromBinary(*Stream));
  LoadFromFactory(Connection, factory.get(), false);
}

void TDockingDesktop::LoadFromFactory(TCustomConnection* Connection, TDesktopFactory* Factory,
                                      bool SkipDockInfo) {
  TEvent_CreateDesktopWindow make;
  make.Owner = site_->Owner();
  make.Parent = site_;
  make.Connection = Connection;
  // The ratio of the present size to the saved one: a site 1200 wide with a saved width of 800
  // gives 1.5. A saved size of 0 means no scaling and avoids a division by zero.
  make.ScaleX = Factory->Width() == 0 ? 1.0 : double(site_->Width()) / Factory->Width();
  make.ScaleY = Factory->Height() == 0 ? 1.0 : double(site_->Height()) / Factory->Height();
  for (int i = 0; i < Factory->ComponentCount(); ++i)
    SendEvent(Factory->Components(i), kEvCreateDesktopWindow, &make);
  // The layout comes last, since it can only place docks that already exist.
  if (!SkipDockInfo) LoadDockInfo(Factory);
}

void TDockingDesktop::LoadDockInfo(TDesktopFactory* Factory) {
  // Layouts that Qt cannot read (an older program's) leave the default.
  if (!Factory->DockInfo().empty()) site_->RestoreLayout(Factory->DockInfo());
  if (Factory->FocusedWindowName().empty()) return;
  // The focus is set after the layout, and by form name. If no docked form bears the saved name,
  // it stays where it is.
  for (TCustomForm* form : site_->DockClients())
    if (form->Name() == Factory->FocusedWindowName()) FocusDockedForm(form);
}

void TDockingDesktop::FreeWindows() {
  // Works on a copy, because each freed form makes the site erase it from its own list during the
  // loop. The newest go first.
  std::vector<TCustomForm*> clients = site_->DockClients();
  for (auto it = clients.rbegin(); it != clients.rend(); ++it) (*it)->Free();
}

void TDockingDesktop::Clear() {
  // The guard runs before any window is touched; when it raises, the desktop is still complete.
  TDesktop::Clear();
  FreeWindows();
}

void TDockingDesktop::SafeClear() {
  TDesktop::SafeClear();
  std::vector<TCustomForm*> clients = site_->DockClients();
  for (auto it = clients.rbegin(); it != clients.rend(); ++it) (*it)->Close();
}

void TDockingDesktop::Add(TWinControl* Window) {
  auto* form = dynamic_cast<TCustomForm*>(Window);
  if (form == nullptr) throw EInvalidCast();
  site_->DockForm(form);
}

void TDockingDesktop::SelectWindow(int Step) {
  const TDesktopWindowDynArray windows = GetWindows();
  const int n = static_cast<int>(windows.size());
  if (n == 0) return;
  int at = -1;
  TCustomForm* current = site_->FocusedClient();
  for (int i = 0; i < n; ++i)
    if (windows[i] == current) at = i;
  // Without a current window the walk starts before the first.
  if (at < 0) at = Step > 0 ? -1 : 0;
  for (int k = 1; k <= n; ++k) {
    // Adding n before the second remainder keeps the index in range when stepping back: with 3
    // windows, at 0 and Step -1, -1 becomes 2. Without a current window, forward starts at the
    // first and backward at the last. Windows that refuse the focus are skipped, and reaching the
    // current one ends the walk.
    TCustomForm* next = windows[((at + Step * k) % n + n) % n];
    if (next == current || FocusDockedForm(next)) return;
  }
}

void TDockingDesktop::SelectNextWindow() { SelectWindow(1); }
void TDockingDesktop::SelectPrevWindow() { SelectWindow(-1); }

// --- TTabDesktop ------------------------------------------------------------

namespace {

TDockSite* NewSiteOn(TSTabSheet* Sheet) {
  auto* site = new TDockSite(Sheet->Owner());
  site->SetParent(Sheet);
  site->SetAlign(alClient);
  return site;
}

TSTabSheet* NewSheet(TSPageControl* PageControl) {
  auto* sheet = new TSTabSheet(PageControl->Owner());
  sheet->SetPageControl(PageControl);
  return sheet;
}

}  // namespace

// The page has to exist before the base class is built, because the base takes the dock site that
// stands on it; hence the detour through the second constructor.
TTabDesktop::TTabDesktop(TSPageControl* PageControl)
    : TTabDesktop(PageControl, NewSheet(PageControl)) {}

TTabDesktop::TTabDesktop(TSPageControl* PageControl, TSTabSheet* Sheet)
    : TDockingDesktop(NewSiteOn(Sheet)), sheet_(Sheet) {
  // The page answers as well as the site: the container finds the desktop of a page by asking its
  // sheet.
  InstallEventHandler(sheet_, kEvGetDesktop,
                      TComEventHandler::Bind<&TTabDesktop::hnd_GetDesktop>(this));
  (void)PageControl;
}

TTabDesktop::~TTabDesktop() {
  // The container is told first, while the sheet is still a page, since it needs the page index to
  // choose the next active tab.
  if (container_ != nullptr) container_->DesktopGone(this);
  // The desktop's own end: its windows go without the guard.
  FreeWindows();
  RemoveEventHandler(sheet_, kEvGetDesktop,
                     TComEventHandler::Bind<&TTabDesktop::hnd_GetDesktop>(this));
  TSTabSheet* sheet = sheet_;
  sheet_ = nullptr;
  sheet->Free();  // and the dock site on it
}

void TTabDesktop::hnd_GetDesktop(TComEvent& Event) {
  *static_cast<TDesktop**>(Event.Data) = this;
  Event.Handled = true;
}

void TTabDesktop::SetTitle(const std::string& Title) {
  TDockingDesktop::SetTitle(Title);
  sheet_->SetCaption(Title);
}

// --- TMultiTabbedDesktopsContainer -------------------------------------------

TMultiTabbedDesktopsContainer::TMultiTabbedDesktopsContainer(TSPageControl* PageControl)
    : pages_(PageControl) {
  // Handlers are installed here and removed in the destructor on the same double-click target, so
  // the page control must keep its parent while the container lives.
  InstallEventHandler(pages_, kEvSPageControlClosePage,
                      TComEventHandler::Bind<&TMultiTabbedDesktopsContainer::hnd_ClosePage>(this));
  InstallEventHandler(DblClickTarget(), kEvControlDblClick,
                      TComEventHandler::Bind<&TMultiTabbedDesktopsContainer::hnd_DblClick>(this));
  // The former handler is kept, called first on each page change, and put back at the end.
  onChange_ = pages_->OnChange();
  pages_->SetOnChange(TNotifyEvent::Bind<&TMultiTabbedDesktopsContainer::PageChanged>(this));
  focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged,
                                 [this](QWidget*, QWidget* Now) { FocusChanged(Now); });
}

// The focus connection goes first, as its function holds this object. Each freed desktop calls
// DesktopGone and so leaves the list, which ends the loop.
TMultiTabbedDesktopsContainer::~TMultiTabbedDesktopsContainer() {
  QObject::disconnect(focusWatch_);
  pages_->SetOnChange(onChange_);
  RemoveEventHandler(pages_, kEvSPageControlClosePage,
                     TComEventHandler::Bind<&TMultiTabbedDesktopsContainer::hnd_ClosePage>(this));
  RemoveEventHandler(DblClickTarget(), kEvControlDblClick,
                     TComEventHandler::Bind<&TMultiTabbedDesktopsContainer::hnd_DblClick>(this));
  // The desktops are the container's.
  while (!desktops_.empty()) desktops_.back()->Free();
}

void TMultiTabbedDesktopsContainer::DesktopGone(TTabDesktop* Desktop) {
  std::erase(desktops_, Desktop);
  Desktop->container_ = nullptr;
  // The active tab going makes the one before it active.
  const int index = Desktop->Sheet()->PageIndex();
  // With tab 2 active and leaving, tab 1 is activated. The first tab has none before it, so that
  // choice is left to the page control.
  if (index > 0 && index == pages_->ActivePageIndex()) pages_->SetActivePageIndex(index - 1);
}

void TMultiTabbedDesktopsContainer::hnd_ClosePage(TComEvent& Event) {
  // Data holds the page index. The close is only scheduled, as this runs inside a user command
  // where closing windows is refused.
  if (TDesktop* desktop = GetDesktop(pages_->Pages(*static_cast<int*>(Event.Data))))
    SafeCloseTab(desktop);
  Event.Handled = true;
}

TWinControl* TMultiTabbedDesktopsContainer::DblClickTarget() const {
  // A double click beside the tabs goes on to the page control's parent (the
  // page control keeps those on its tabs); that parent also takes them while
  // the page control is hidden.
  return pages_->Parent() != nullptr ? pages_->Parent() : pages_;
}

void TMultiTabbedDesktopsContainer::hnd_DblClick(TComEvent& Event) {
  NewDesktop();
  Event.Handled = true;
}

TDesktop* TMultiTabbedDesktopsContainer::GetActiveDesktop() {
  // The active page is asked for its desktop, so no separate record of it can go stale. Without a
  // page the result is nil.
  return GetDesktop(pages_->ActivePage());
}

void TMultiTabbedDesktopsContainer::SetActiveDesktop(TDesktop* Desktop) {
  auto* tab = dynamic_cast<TTabDesktop*>(Desktop);
  // A desktop of another container is refused, because its sheet is no page of this page control.
  if (tab == nullptr || tab->container_ != this) throw EInvalidCast();
  pages_->ChangeActivePage(tab->Sheet());
}

// Counts pages, the same numbering that GetDesktops uses; it follows the tab order, while
// desktops_ keeps the order of creation.
int TMultiTabbedDesktopsContainer::GetDesktopCount() { return pages_->PageCount(); }

TDesktop* TMultiTabbedDesktopsContainer::GetDesktops(int Index) {
  return GetDesktop(pages_->Pages(Index));
}

TDesktop* TMultiTabbedDesktopsContainer::NewDesktop() {
  pages_->SetVisible(true);
  // Owned until the end, so a failure on the way frees the desktop. It is entered in the list
  // before its page is activated, and its destructor takes it out again.
  Owned<TTabDesktop> desktop = MakeOwned<TTabDesktop>(pages_);
  desktop->SetTitle(_SNewDesktopTitle);
  desktop->container_ = this;
  desktops_.push_back(desktop.get());
  pages_->ChangeActivePage(desktop->Sheet());
  return desktop.release();
}

void TMultiTabbedDesktopsContainer::Step(int Delta) {
  const int n = pages_->PageCount();
  if (n == 0) return;
  const int from = pages_->ActivePageIndex();
  for (int k = 1; k <= n; ++k) {
    // Wraps at both ends: with 4 pages, from 0 and Delta -1, the index is 3. Hidden pages are
    // passed over, and after n steps the walk is back where it began.
    const int i = ((from + Delta * k) % n + n) % n;
    if (pages_->Pages(i)->Visible()) {
      pages_->SetActivePageIndex(i);
      return;
    }
  }
}

void TMultiTabbedDesktopsContainer::FocusChanged(QWidget* Now) {
  // Qt reports null when no widget has the focus, for example when another application comes to
  // the front. The remembered control is kept for the return.
  if (Now == nullptr) return;
  QWidget* pages = pages_->Widget();
  if (Now != pages && !pages->isAncestorOf(Now)) {
    // The focus went elsewhere (the tool bar, another window): the active
    // tab has nothing of its own to give back.
    if (auto* active = dynamic_cast<TTabDesktop*>(GetActiveDesktop())) active->lastFocused_.clear();
    return;
  }
  for (TTabDesktop* desktop : desktops_) {
    if (!desktop->Sheet()->Widget()->isAncestorOf(Now)) continue;
    // Only a control of one of the tab's windows, not the dock site itself.
    if (desktop->GetCurrentWindow() != nullptr) desktop->lastFocused_ = Now;
    return;
  }
}

void TMultiTabbedDesktopsContainer::PageChanged(TObject* Sender) {
  if (onChange_) onChange_(Sender);
  auto* active = dynamic_cast<TTabDesktop*>(GetActiveDesktop());
  if (active == nullptr) return;
  QWidget* sheet = active->Sheet()->Widget();
  QWidget* last = active->lastFocused_;
  // The remembered control is used only if it is still on this page and able to take the focus;
  // its window may have closed or moved since.
  if (last != nullptr && sheet->isAncestorOf(last) && last->isVisible() && last->isEnabled()) {
    last->setFocus(Qt::OtherFocusReason);
    return;
  }
  // No control of a hidden tab keeps the focus: the page control takes it.
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && !sheet->isAncestorOf(focus)) pages_->Widget()->setFocus();
}

void TMultiTabbedDesktopsContainer::NextDesktop() { Step(1); }
void TMultiTabbedDesktopsContainer::PrevDesktop() { Step(-1); }
