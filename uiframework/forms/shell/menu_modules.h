// Menu modules: each group of commands of the main menu lives in a module
// loaded from its own stored layout, holding its actions and a joiner that
// merges the module's items into the main form's menu bar next to a named
// anchor item. The module binds the actions it knows (by name, "Action_" +
// the name) to the bus and answers execute and update through two virtual
// routines, so that a derived module lists its action names and implements
// two switches. The menu tuner builds menu items in code where no stored
// layout exists.
#pragma once

#include <memory>
#include <string>

#include "core/sys/resources.h"
#include "platform/classes/data_module.h"
#include "platform/rtl/delegate.h"
#include "platform/rtl/interface.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/shell/shell_utils.h"

class TAction;
class TBasicAction;
class TCustomConnection;
class TSActionList;
class TSafeRef;

inline constexpr char kActionPrefix[] = "Action_";

// (action name without "Action_") -> handled / enabled.
using TOnActionProc = Delegate<bool(const std::string&)>;

class TMenuDataModule : public TDataModule {
  KALO_CLASS(TMenuDataModule, TDataModule)
 public:
  // Loads the stored layout ClassId of this library into the module (its
  // "Joiner" must be there: a missing one raises and nothing is left), then
  // installs the execute and update handlers on every owned action named
  // "Action_" + one of KnownActions ("\rName1\rName2\r"). Derived modules
  // pass their own two texts (a base constructor reaches no override).
  TMenuDataModule(TComponent* AOwner, const std::string& ClassId, const std::string& KnownActions);
  // The same with the layout stored in another library's Module (a
  // program's own module), whose root is of the class RootClass (allowed
  // besides the standard menu classes; a base constructor cannot ask the
  // derived class its name).
  TMenuDataModule(TComponent* AOwner, TModuleHandle Module, const std::string& ClassId,
                  const std::string& KnownActions, const std::string& RootClass);

  TTBXJoiner* Joiner = nullptr;
  TOnActionProc OnActionExecute;
  TOnActionProc OnActionUpdate;

  const std::string& GetClassId() const { return classId_; }
  const std::string& GetKnownActions() const { return knownActions_; }
  // The execute handler's answer when set, else false (not handled).
  virtual bool DoActionExecute(const std::string& Name);
  // The update handler's answer when set, else true.
  virtual bool DoActionUpdate(const std::string& Name);

  // The joiner merges the module's items into Target next to its item
  // ItemName (before, or as AddMode says).
  void Setup(const std::string& ItemName, TComponent* Target);
  void Setup(const std::string& ItemName, TComponent* Target, tAddMode AddMode);

  // The module's action of that name (without "Action_"); nil when none.
  TAction* ActionOf(const std::string& Name) const;

 private:
  void hnd_Execute(TComEvent& event);
  void hnd_Update(TComEvent& event);

  std::string classId_;
  std::string knownActions_;
};

// A module that follows the connection of the logged-in user.
class TMenuWithConnection : public TMenuDataModule {
  KALO_CLASS(TMenuWithConnection, TMenuDataModule)
 public:
  TMenuWithConnection(TComponent* AOwner, const std::string& ClassId,
                      const std::string& KnownActions);
  // With the layout in Module and the root class RootClass (as
  // TMenuDataModule's).
  TMenuWithConnection(TComponent* AOwner, TModuleHandle Module, const std::string& ClassId,
                      const std::string& KnownActions, const std::string& RootClass);
  ~TMenuWithConnection() override;
  // Nil when nobody is logged in or the connection was freed.
  TCustomConnection* get_Connection() const;

 private:
  void hnd_LoggedIn(TComEvent& event);
  void hnd_LoggedOut(TComEvent& event);
  Owned<TSafeRef> connection_;
};

// Builds menu items in code; calls chain (each returns the tuner).
class IMenuTuner : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{DAC23429-431F-47D1-8E46-8049D9B27ACB}");
  virtual IMenuTuner* AddCommand(const std::string& Caption, uint16_t ShortCut,
                                 TNotifyEvent OnExecute, TNotifyEvent OnUpdate) = 0;
  virtual IMenuTuner* AddCommandAction(TAction*& Action, const std::string& Caption,
                                       TNotifyEvent OnExecute, TNotifyEvent OnUpdate) = 0;
  virtual IMenuTuner* AddActionItem(TBasicAction* Action) = 0;
  virtual IMenuTuner* BeginSubmenu(const std::string& Caption) = 0;
  virtual IMenuTuner* EndSubmenu() = 0;
  // A bold label with the caption, or a separator for an empty one.
  virtual IMenuTuner* AddSeparator(const std::string& Caption) = 0;
  virtual TTBXJoiner* GetJoiner() = 0;
  // Merge the built items into Target (contract: Target is set). MergeInto
  // and MergeIntoAt hand the joiner to Target as an owned component;
  // DetachInto returns it to the caller, who owns it. Either way the tuner
  // no longer holds it.
  virtual void MergeInto(TComponent* Target) = 0;
  virtual void MergeIntoAt(TComponent* Target, const std::string& ItemName, tAddMode AddMode) = 0;
  virtual TTBXJoiner* DetachInto(TComponent* Target) = 0;
};

ComPtr<IMenuTuner> CreateMenuTuner();
// Nil when Target is nil; else one command merged into Target; the new
// action.
TAction* CreateMenuItem(TComponent* Target, const std::string& Caption, TNotifyEvent OnExecute,
                        TNotifyEvent OnUpdate);
