// A module's actions are bound through the bus, so the module's execute
// and update answers stand behind every item that carries the action,
// wherever the joiner put it.
#include "uiframework/forms/shell/menu_modules.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/refs/safe_ref.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/toolbars/stbx.h"
#include "uiframework/shell/authorization.h"

namespace {

const TObjectXMLClasses& MenuModuleClasses() {
  static const TObjectXMLClasses classes{"TWindowsMenu",      "TFileMenu",     "TServiceMenu",
                                         "TConfigMenu",       "TAction",       "TSAction",
                                         "TTBXJoiner",        "TTBXItem",      "TTBXSubmenuItem",
                                         "TTBXSeparatorItem", "TSTBXLabelItem"};
  return classes;
}

std::string NameOf(TComEvent& event) {
  auto* action = static_cast<TComponent*>(*static_cast<TObject**>(event.Data));
  return action->Name().substr(sizeof(kActionPrefix) - 1);
}

}  // namespace

TMenuDataModule::TMenuDataModule(TComponent* AOwner, const std::string& ClassId,
                                 const std::string& KnownActions)
    : TMenuDataModule(AOwner, FormsModule(), ClassId, KnownActions, "") {}

TMenuDataModule::TMenuDataModule(TComponent* AOwner, TModuleHandle Module,
                                 const std::string& ClassId, const std::string& KnownActions,
                                 const std::string& RootClass)
    : TDataModule(AOwner), classId_(ClassId), knownActions_(KnownActions) {
  TObjectXMLClasses allowed = MenuModuleClasses();
  if (!RootClass.empty()) allowed.insert(RootClass);
  LoadAllowedComponentFromResource(this, Module, ClassId, allowed);
  Joiner = As<TTBXJoiner>(FindComponentByName(this, "Joiner", false));
  const std::string prefix = kActionPrefix;
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* action = dynamic_cast<TBasicAction*>(Components(i));
    if (action == nullptr || action->Name().rfind(prefix, 0) != 0) continue;
    if (knownActions_.find("\r" + action->Name().substr(prefix.size()) + "\r") == std::string::npos)
      continue;
    InstallEventHandler(action, kEvActionExecute,
                        TComEventHandler::Bind<&TMenuDataModule::hnd_Execute>(this));
    InstallEventHandler(action, kEvActionUpdate,
                        TComEventHandler::Bind<&TMenuDataModule::hnd_Update>(this));
  }
}

bool TMenuDataModule::DoActionExecute(const std::string& Name) {
  return OnActionExecute ? OnActionExecute(Name) : false;
}

bool TMenuDataModule::DoActionUpdate(const std::string& Name) {
  return OnActionUpdate ? OnActionUpdate(Name) : true;
}

void TMenuDataModule::hnd_Execute(TComEvent& event) {
  event.Handled = true;
  if (!DoActionExecute(NameOf(event)))
    MessageBox(os::AnsiToOem(_SFunctionInProgress), kMbKindInformation | kMbOk);
}

void TMenuDataModule::hnd_Update(TComEvent& event) {
  auto* action = dynamic_cast<TCustomAction*>(*static_cast<TObject**>(event.Data));
  if (action != nullptr) action->SetEnabled(DoActionUpdate(NameOf(event)));
  event.Handled = true;
}

void TMenuDataModule::Setup(const std::string& ItemName, TComponent* Target) {
  Joiner->SetItemName(ItemName);
  Joiner->SetTarget(Target);
}

void TMenuDataModule::Setup(const std::string& ItemName, TComponent* Target, tAddMode AddMode) {
  Joiner->SetAddMode(AddMode);
  Setup(ItemName, Target);
}

TAction* TMenuDataModule::ActionOf(const std::string& Name) const {
  return dynamic_cast<TAction*>(FindComponent(kActionPrefix + Name));
}

// --- TMenuWithConnection ---

TMenuWithConnection::TMenuWithConnection(TComponent* AOwner, const std::string& ClassId,
                                         const std::string& KnownActions)
    : TMenuWithConnection(AOwner, FormsModule(), ClassId, KnownActions, "") {}

TMenuWithConnection::TMenuWithConnection(TComponent* AOwner, TModuleHandle Module,
                                         const std::string& ClassId,
                                         const std::string& KnownActions,
                                         const std::string& RootClass)
    : TMenuDataModule(AOwner, Module, ClassId, KnownActions, RootClass),
      connection_(MakeOwned<TSafeRef>()) {
  InstallAppEventHandler(kEvUserLoggedIn,
                         TComEventHandler::Bind<&TMenuWithConnection::hnd_LoggedIn>(this));
  InstallAppEventHandler(kEvUserLoggedOut,
                         TComEventHandler::Bind<&TMenuWithConnection::hnd_LoggedOut>(this));
}

TMenuWithConnection::~TMenuWithConnection() {
  RemoveAppEventHandler(kEvUserLoggedIn,
                        TComEventHandler::Bind<&TMenuWithConnection::hnd_LoggedIn>(this));
  RemoveAppEventHandler(kEvUserLoggedOut,
                        TComEventHandler::Bind<&TMenuWithConnection::hnd_LoggedOut>(this));
}

TCustomConnection* TMenuWithConnection::get_Connection() const {
  return connection_->Assigned() ? static_cast<TCustomConnection*>(connection_->get_Instance())
                                 : nullptr;
}

void TMenuWithConnection::hnd_LoggedIn(TComEvent& event) {
  PassEvent(event);
  connection_->set_Instance(static_cast<TEvent_AuthConnection*>(event.Data)->Connection);
}

void TMenuWithConnection::hnd_LoggedOut(TComEvent& event) {
  PassEvent(event);
  auto* gone = static_cast<TEvent_AuthConnection*>(event.Data)->Connection;
  // The login road logs out before every login, and a module made after the
  // log-in never had the connection.
  if (connection_->Assigned() && gone == connection_->get_Instance())
    connection_->set_Instance(nullptr);
}

// --- The menu tuner ---

namespace {

class TMenuTuner : public TInterfacedObject, public IMenuTuner {
  KALO_CLASS(TMenuTuner, TInterfacedObject)
 public:
  TMenuTuner() : joiner_(new TTBXJoiner(nullptr)) {
    actions_ = new TSActionList(joiner_);
    joiner_->SetAddMode(Add_After);
    joiner_->SetPriority("n");
    current_ = joiner_->Items();
  }
  ~TMenuTuner() override {
    if (joiner_ != nullptr) FreeObject(joiner_);
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<IMenuTuner>(this, iid, out);
  }
  int32_t AddRef() override { return TInterfacedObject::AddRef(); }
  int32_t Release() override { return TInterfacedObject::Release(); }

  IMenuTuner* AddCommand(const std::string& Caption, uint16_t ShortCut, TNotifyEvent OnExecute,
                         TNotifyEvent OnUpdate) override {
    TAction* action = nullptr;
    AddCommandAction(action, Caption, OnExecute, OnUpdate);
    action->SetShortCut(ShortCut);
    return this;
  }
  IMenuTuner* AddCommandAction(TAction*& Action, const std::string& Caption, TNotifyEvent OnExecute,
                               TNotifyEvent OnUpdate) override {
    Action = new TAction(joiner_);
    Action->SetActionList(actions_);
    Action->SetCaption(Caption);
    if (OnExecute) Action->SetOnExecute(OnExecute);
    if (OnUpdate) Action->SetOnUpdate(OnUpdate);
    return AddActionItem(Action);
  }
  IMenuTuner* AddActionItem(TBasicAction* Action) override {
    auto* item = new TTBXItem(joiner_);
    item->SetAction(Action);
    current_->Add(item);
    return this;
  }
  IMenuTuner* BeginSubmenu(const std::string& Caption) override {
    auto* submenu = new TTBXSubmenuItem(joiner_);
    submenu->SetCaption(Caption);
    current_->Add(submenu);
    current_ = submenu;
    return this;
  }
  IMenuTuner* EndSubmenu() override {
    Contract(current_->Parent() != nullptr, "EndSubmenu без BeginSubmenu");
    current_ = current_->Parent();
    return this;
  }
  IMenuTuner* AddSeparator(const std::string& Caption) override {
    if (Caption.empty()) {
      current_->Add(new TTBXSeparatorItem(joiner_));
    } else {
      auto* label = new TSTBXLabelItem(joiner_);
      label->SetCaption(Caption);
      label->SetTitled(true);
      current_->Add(label);
    }
    return this;
  }
  TTBXJoiner* GetJoiner() override { return joiner_; }
  void MergeInto(TComponent* Target) override { Target->InsertComponent(DetachInto(Target)); }
  void MergeIntoAt(TComponent* Target, const std::string& ItemName, tAddMode AddMode) override {
    joiner_->SetItemName(ItemName);
    joiner_->SetAddMode(AddMode);
    MergeInto(Target);
  }
  TTBXJoiner* DetachInto(TComponent* Target) override {
    Contract(Target != nullptr, "Не задано меню для встраивания команд");
    Contract(joiner_ != nullptr, "Команды уже встроены");
    joiner_->Reset();
    joiner_->SetTarget(Target);
    TTBXJoiner* joiner = joiner_;
    joiner_ = nullptr;
    return joiner;
  }

 private:
  TTBXJoiner* joiner_;  // owned until merged
  TSActionList* actions_;
  TMenuItem* current_;
};

}  // namespace

ComPtr<IMenuTuner> CreateMenuTuner() { return ComPtr<IMenuTuner>(new TMenuTuner); }

TAction* CreateMenuItem(TComponent* Target, const std::string& Caption, TNotifyEvent OnExecute,
                        TNotifyEvent OnUpdate) {
  if (Target == nullptr) return nullptr;
  ComPtr<IMenuTuner> tuner = CreateMenuTuner();
  TAction* action = nullptr;
  tuner->AddCommandAction(action, Caption, OnExecute, OnUpdate);
  tuner->MergeInto(Target);
  return action;
}
