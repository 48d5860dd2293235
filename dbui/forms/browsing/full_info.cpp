/*
 * Builds the window that shows one record browser, and saves and restores that window through a
 * desktop factory. The handler owns the form, hosts a popup frame inside it, and places the
 * browser in that frame. Lifetimes are tied by kEvBeforeFree events: a dying frame closes its
 * popup object, and a dying form or master data source closes the handler. When a desktop is
 * saved, the form's event makes a factory describing the window, which borrows the browser while
 * it is written. On reading, a factory starts with an empty window of its own, receives the
 * browser as a child, and passes both on when the desktop asks for its window.
 */
#include "dbui/forms/browsing/full_info.h"

#include <cmath>

#include "core/bus/bus.h"
#include "core/refs/safe_ref.h"
#include "dbui/forms/browsing/db_record_browser.h"
#include "dbui/forms/regedit/reg_edit_text.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "dbui/reportsupp/report_factory.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/forms/browser/abstract_db_form_factory.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/shell/desktop_file.h"

KALO_PUBLISHED(tFullInfoBrowserFormFactory) {
  using F = tFullInfoBrowserFormFactory;
  // These names are the stored form, so renaming one breaks saved desktops. A bound equal to its
  // default 0 is left out of the stream, which reads back correctly because the fields also start
  // at 0.
  p.Property("Caption", &F::Caption, &F::SetCaption);
  p.Property("FormName", &F::FormName, &F::SetFormName);
  p.Property("Left", &F::Left, &F::SetLeft).Default(0);
  p.Property("Top", &F::Top, &F::SetTop).Default(0);
  p.Property("Width", &F::Width, &F::SetWidth).Default(0);
  p.Property("Height", &F::Height, &F::SetHeight).Default(0);
}

namespace {

// Serves only as the stem of the window's component name; the class expected in the resource is
// TForm.
constexpr char kFullInfoFormClass[] = "TFullInfoForm";

template <class T>
T* Need(TComponent* Root, const char* Name) {
  return NeedComponent<T>(Root, Name, "полной информации");
}

const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TForm"};
  return classes;
}

const TObjectXMLClasses& PopupClasses() {
  static const TObjectXMLClasses classes{"TFrame", "TActionList", "TAction", "TPopupMenu",
                                         "TMenuItem"};
  return classes;
}

// Rounds to nearest, halves away from zero: 33 at scale 1.5 is 49.5 and gives 50, and -33 gives
// -50.
int32_t Scaled(int32_t Value, double Scale) {
  return static_cast<int32_t>(std::lround(Value * Scale));
}

}  // namespace

// ---- the popup frame ----

thPopupFullInfo::thPopupFullInfo(TComponent* Owner) : frame_(new TSafeRef) {
  auto* frame = new TFrame(nullptr);
  // The reference owns the frame from the start, so a failure while loading or looking up
  // components releases it through the catch below.
  frame_->Assign(frame, true);
  try {
    LoadAllowedComponentFromResource(frame, TarqksFormsModule(), kFullInfoPopupLayout,
                                     PopupClasses());
    // The resource must hold components with exactly these names and types; the pointers are
    // borrowed from the frame and live no longer than it.
    popupMenu_ = Need<TPopupMenu>(frame, "PopupMenu");
    actionEdit_ = Need<TAction>(frame, "Action_Edit");
    actionEditFR_ = Need<TAction>(frame, "Action_Edit_FR");
    if (Owner != nullptr) {
      // The unique name is set before insertion because an owner refuses two components with the
      // same name.
      frame->SetName(DesignUniqueName(Owner, "T" + frame->Name()));
      Owner->InsertComponent(frame);
      // From here Owner frees the frame, so the reference must stop owning it or it would be freed
      // twice.
      frame_->SetOwned(false);
    }
  } catch (...) {
    FreeObject(frame_);
    throw;
  }
  actionEdit_->SetOnExecute(TNotifyEvent::Bind<&thPopupFullInfo::EditExecute>(this));
  actionEdit_->SetOnUpdate(TNotifyEvent::Bind<&thPopupFullInfo::EditUpdate>(this));
  // Nothing is bound to it: it stays disabled.
  actionEditFR_->SetEnabled(false);
  // Sets the initial state at once instead of waiting for the first action update; with no browser
  // yet, the action starts disabled.
  EditUpdate(actionEdit_);
  // Installed only after construction has succeeded, so the catch above can free the frame without
  // calling back into a half-built object.
  InstallEventHandler(frame, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

thPopupFullInfo::~thPopupFullInfo() { FreeObject(frame_); }

TFrame* thPopupFullInfo::Frame() const { return frame_->InstanceAs<TFrame>(); }

void thPopupFullInfo::EditExecute(TObject*) {
  if (browser_ != nullptr) browser_->Edit();
}

void thPopupFullInfo::EditUpdate(TObject*) {
  actionEdit_->SetEnabled(browser_ != nullptr && browser_->CanEdit());
}

// ---- the window's handler ----

tFullInfoFormHandler::tFullInfoFormHandler(TComponent* Owner)
    : form_(new TSafeRef), master_(new TSafeRef) {
  auto* form = new TForm(nullptr);
  form_->Assign(form, true);
  try {
    LoadAllowedComponentFromResource(form, TarqksFormsModule(), kFullInfoFormLayout, FormClasses());
    // Several windows may share an owner.
    form->SetName(DesignUniqueName(Owner, kFullInfoFormClass));
    if (Owner != nullptr) Owner->InsertComponent(form);
    popup_ = new thPopupFullInfo(form);
    TFrame* frame = popup_->Frame();
    // Ownership and display are separate: the form already owns the frame through the popup's
    // constructor, and this makes it visible there.
    frame->SetParent(form);
    frame->SetAlign(alClient);
    form->SetPopupMenu(popup_->PopupMenu());
  } catch (...) {
    // The popup object needs no release of its own here: its frame belongs to the form, and the
    // frame's kEvBeforeFree closes it.
    FreeObject(form_);
    FreeObject(master_);
    throw;
  }
  InstallEventHandler(form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(form, kEvCreateWindowFactory,
                      TComEventHandler::Bind<&tFullInfoFormHandler::hnd_CreateFactory>(this));
}

tFullInfoFormHandler::~tFullInfoFormHandler() {
  // The master may live on, so its handlers bound to this object have to be removed before the
  // object goes.
  WatchMaster(false);
  FreeObject(master_);
  FreeObject(form_);
}

TForm* tFullInfoFormHandler::Form() const { return form_->InstanceAs<TForm>(); }

// Always unhooks the source remembered in master_, not the browser's present one, so removal
// matches what was installed even if the browser's master has changed since. With Watch false, or
// without a browser or master, it ends watching nothing.
void tFullInfoFormHandler::WatchMaster(bool Watch) {
  auto* master = master_->InstanceAs<TDataSource>();
  if (master != nullptr) {
    RemoveEventHandler(master, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    RemoveEventHandler(master, kEvGetFullInfoHandler,
                       TComEventHandler::Bind<&tFullInfoFormHandler::hnd_GetHandler>(this));
    master_->set_Instance(nullptr);
  }
  master = Watch && browser_ != nullptr ? browser_->GetMasterDataSource() : nullptr;
  if (master == nullptr) return;
  master_->set_Instance(master);
  InstallEventHandler(master, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(master, kEvGetFullInfoHandler,
                      TComEventHandler::Bind<&tFullInfoFormHandler::hnd_GetHandler>(this));
}

void tFullInfoFormHandler::SetBrowser(tDBRecordBrowser* Value) {
  if (Value == browser_) return;
  WatchMaster(false);
  if (tDBRecordBrowser* old = browser_) {
    // Both pointers are cleared before the old browser is freed, so an action update during its
    // destruction finds no browser instead of a dying one.
    browser_ = nullptr;
    popup_->SetBrowser(nullptr);
    FreeObject(old);
  }
  if (Value == nullptr) return;
  TForm* form = Form();
  // The form becomes the owner whoever held the browser before; for a restored window that is the
  // factory, which would otherwise free it along with itself.
  if (Value->Owner() != form) {
    if (Value->Owner() != nullptr) Value->Owner()->RemoveComponent(Value);
    form->InsertComponent(Value);
  }
  browser_ = Value;
  popup_->SetBrowser(Value);
  popup_->Action_Edit()->Update();
  Value->SetParent(popup_->Frame());
  Value->SetAlign(alClient);
  // Comes last because it reads browser_. The master is picked up at this moment, so the browser
  // should already have it when passed in.
  WatchMaster(true);
}

void tFullInfoFormHandler::hnd_CreateFactory(TComEvent& Event) {
  auto* ask = static_cast<TEvent_CreateWindowFactory*>(Event.Data);
  // The factory is not kept here; it belongs to the asking parent, which is its owner.
  new tFullInfoBrowserFormFactory(ask->Parent, this);
  ask->Result = true;
  Event.Handled = true;
}

// Lets a sender holding only the master data source find the window already showing it.
void tFullInfoFormHandler::hnd_GetHandler(TComEvent& Event) {
  *static_cast<tFullInfoFormHandler**>(Event.Data) = this;
  Event.Handled = true;
}

// ---- the factory ----

void tFullInfoBrowserFormFactory::Init() {
  InstallEventHandler(this, kEvCreateDesktopWindow,
                      TComEventHandler::Bind<&tFullInfoBrowserFormFactory::hnd_CreateForm>(this));
}

tFullInfoBrowserFormFactory::tFullInfoBrowserFormFactory(TComponent* Owner)
    : factory::tSComponent(Owner), handler_(new TSafeRef) {
  Init();
  handler_->set_Instance(new tFullInfoFormHandler(nullptr));
  // Marks the window as still to be handed over; the describing constructor leaves this false, so
  // that factory neither frees nor recreates the live window.
  ownsForm_ = true;
}

tFullInfoBrowserFormFactory::tFullInfoBrowserFormFactory(TComponent* Owner,
                                                         tFullInfoFormHandler* Handler)
    : factory::tSComponent(Owner), handler_(new TSafeRef(Handler)) {
  Init();
  SetName(DesignUniqueName(Owner, ClassName()));
  TForm* form = Handler->Form();
  left_ = form->Left();
  top_ = form->Top();
  width_ = form->Width();
  height_ = form->Height();
  caption_ = form->Caption();
  // The live form takes the same name that is stored, so the saved description and the window
  // agree.
  formName_ = GetUniqueComponentName();
  form->SetName(formName_);
}

tFullInfoBrowserFormFactory::~tFullInfoBrowserFormFactory() {
  // A window made for reading and never handed over goes with the factory.
  if (ownsForm_) FreeObject(Handler());
  FreeObject(handler_);
}

tFullInfoFormHandler* tFullInfoBrowserFormFactory::Handler() const {
  return handler_->InstanceAs<tFullInfoFormHandler>();
}

void tFullInfoBrowserFormFactory::WriteState(TWriter* Writer) {
  tFullInfoFormHandler* handler = Handler();
  tDBRecordBrowser* browser = handler != nullptr ? handler->Browser() : nullptr;
  // With no browser, or one that is already a child of the factory, there is nothing to borrow and
  // plain writing suffices.
  if (browser == nullptr || browser->Owner() == this) return factory::tSComponent::WriteState(Writer);
  TComponent* owner = browser->Owner();
  if (owner != nullptr) owner->RemoveComponent(browser);
  InsertComponent(browser);
  // Returns the browser to its former owner on scope exit, also when writing throws; otherwise the
  // factory's end would take the browser out of an open window.
  struct TGiveBack {
    tFullInfoBrowserFormFactory* Self;
    tDBRecordBrowser* Browser;
    TComponent* Owner;
    ~TGiveBack() {
      Self->RemoveComponent(Browser);
      if (Owner != nullptr) Owner->InsertComponent(Browser);
    }
  } giveBack{this, browser, owner};
  factory::tSComponent::WriteState(Writer);
}

void tFullInfoBrowserFormFactory::hnd_CreateForm(TComEvent& Event) {
  // Not marked handled: every factory of a desktop makes its window.
  tFullInfoFormHandler* handler = Handler();
  // Makes a repeated request harmless: after the first hand-over ownsForm_ is false and no second
  // window appears.
  if (!ownsForm_ || handler == nullptr) return;
  auto* make = static_cast<TEvent_CreateDesktopWindow*>(Event.Data);
  tDBRecordBrowser* browser = nullptr;
  for (int i = 0; i < ComponentCount() && browser == nullptr; ++i)
    browser = As<tDBRecordBrowser>(Components(i));
  // Thrown before ownership changes, so the unused window is still freed with the factory.
  if (browser == nullptr) throw EFullInfoBrowserFormFactory(_SFullInfoBrowserNotRestored);
  TForm* form = handler->Form();
  if (!formName_.empty()) form->SetName(formName_);
  if (make->Owner != nullptr) make->Owner->InsertComponent(form);
  // Given up before the browser moves over, so the factory's destructor no longer touches the
  // window.
  ownsForm_ = false;
  handler->SetBrowser(browser);
  MakeFormDockable(form);
  form->SetCaption(caption_);
  // The stored place, not the main form's centre.
  form->SetPosition(poDesigned);
  form->SetBounds(Scaled(left_, make->ScaleX), Scaled(top_, make->ScaleY),
                  Scaled(width_, make->ScaleX), Scaled(height_, make->ScaleY));
  // When docking does not take the form, it is shown as an ordinary window, inside the given
  // parent if there is one.
  if (!DockFormInto(form, make->Parent)) {
    if (make->Parent != nullptr) form->SetParent(make->Parent);
    form->Show();
  }
}

void RegisterFullInfoWindows() {
  // Names only: the classes inside a stored report (requests, joins) are
  // registered by the report factory when it is made, before its own
  // children are read.
  RegisterRecordBrowserClasses();
  RegisterDesktopWindowFactory(tFullInfoBrowserFormFactory::StaticClass());
  AllowInDesktopFiles({tDBRecordBrowser::StaticClass()->name, tReportFactory::StaticClass()->name,
                       tDataSetFactory::StaticClass()->name});
  AllowInDesktopFiles(kRequestTextClasses);
  AllowInDesktopFiles(DataSetLayoutClasses());
}
