/*
 * Drives the dashboard tool bar: maps buttons, actions and labels to commands by their component
 * names and keeps the sender status and the counts current. A button click executes its action,
 * the action looks up its entry in the command table and runs it, and some commands then refresh
 * the bar. A refresh reads the sender status at once but only plans the counts, which an idle
 * client then works off one per turn. The constructor checks that the layout holds the actions and
 * labels of both tables, and later code relies on that.
 */
#include "app/workspace/kalo_tool_bar.h"

#include <functional>

#include "app/workspace/app_module.h"
#include "app/workspace/prj_cnstr.h"
#include "app/workspace/tool_bar_counts.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/export/lock_utils_common.h"
#include "guestdomain/export/lock_utils_export.h"
#include "guestdomain/import/answer_importer.h"
#include "platform/classes/actions.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"
#include "platform/rtl/format.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/idle_vcl.h"

namespace {

constexpr char kActionPrefix[] = "Action_";
// Arrays and not pointers, because ActionNameOfButton takes the prefix lengths with sizeof, less
// one for the terminating zero.
constexpr char kButtonPrefix[] = "Button_";
constexpr char kSpeedButtonPrefix[] = "SpeedButton_";
constexpr char kMiniSuffix[] = "_Mini";

// What a click on a label opens.
struct TLabelTarget {
  const char* Label;
  enum { Desktop, Folder, Report } Kind;
  // A desktop file, a folder name or a report file, depending on Kind.
  const char* Target;
  // Read only for Report targets; the other kinds keep the empty default.
  const char* Template = "";
};

// Each label named here must exist in the layout, or the constructor throws. LabelClick finds its
// entry by the exact component name.
constexpr TLabelTarget kLabelTargets[] = {
    {"Label_Registry_ShowAll", TLabelTarget::Desktop, "REGISTRY.wds"},
    {"Label_Registry_ShowToday", TLabelTarget::Desktop, "reg_ig_s.wds"},
    {"Label_RegRF_ShowAll", TLabelTarget::Desktop, "REG_RF.wds"},
    {"Label_RegRF_ShowToday", TLabelTarget::Desktop, "reg_rf_s.wds"},
    {"Label_Unreg_ShowAll", TLabelTarget::Desktop, "DELO_REG.wds"},
    {"Label_Unreg_ShowToday", TLabelTarget::Desktop, "rg_sn_s.wds"},
    {"Label_PredReg_ShowAll", TLabelTarget::Desktop, "PREDREG.wds"},
    {"Label_PredReg_ShowRF", TLabelTarget::Desktop, "PREDREG_RF.wds"},
    {"Label_PredReg_ShowIG", TLabelTarget::Desktop, "PREDREG_IG.wds"},
    {"Label_ImportPredReg_ShowFiles", TLabelTarget::Folder, "IMPORT"},
    {"Label_Export_ShowData_Registry", TLabelTarget::Desktop, "reg_n_vig.wds"},
    {"Label_Export_ShowData_Unreg", TLabelTarget::Desktop, "ub_n_vig.wds"},
    {"Label_Export_ShowData_RegRF", TLabelTarget::Desktop, "rf_n_vig.wds"},
    {"Label_ImportAnswers_ShowFiles", TLabelTarget::Folder, "MAIL"},
    {"Label_WithWarnings", TLabelTarget::Desktop, "nar_srok.wds"},
    {"Label_AnswerError_Registry", TLabelTarget::Desktop, "ER_REG.wds"},
    {"Label_AnswerError_Unreg", TLabelTarget::Desktop, "ER_UNR.wds"},
    {"Label_AnswerError_RegRF", TLabelTarget::Desktop, "ER_RF.wds"},
    {"Label_NoAnswer_Registry", TLabelTarget::Desktop, "REG_NOTV.WDS"},
    {"Label_NoAnswer_Unreg", TLabelTarget::Desktop, "UNR_NOTV.WDS"},
    {"Label_NoAnswer_RegRF", TLabelTarget::Desktop, "VSE_REG.wds"},
    {"Label_WarningCount", TLabelTarget::Report, "K_NARUSH.RWF", "K_NARUSH.rtf"},
};

bool CommandRegistered(const char* Name) { return FindCommandSlot(Name) != nullptr; }

// The action name a button stands for: "Button_X", "SpeedButton_X" and
// "SpeedButton_X_Mini" all run "Action_X".
std::string ActionNameOfButton(const std::string& Name) {
  std::string name;
  // rfind with position 0 matches only at the start of the name, so "SpeedButton_Export" is not
  // taken for a "Button_" name.
  if (Name.rfind(kButtonPrefix, 0) == 0) {
    name = Name.substr(sizeof(kButtonPrefix) - 1);
  } else if (Name.rfind(kSpeedButtonPrefix, 0) == 0) {
    name = Name.substr(sizeof(kSpeedButtonPrefix) - 1);
  } else {
    // An empty result means that the component is not a command button; callers skip it.
    return "";
  }
  const std::string mini = kMiniSuffix;
  // "SpeedButton_Export_Mini" has become "Export_Mini" by now, 11 characters, and loses the last 5
  // to give "Export". The strict comparison keeps a name that consists of the suffix alone from
  // being cut to nothing.
  if (name.size() > mini.size() && name.compare(name.size() - mini.size(), mini.size(), mini) == 0)
    name.resize(name.size() - mini.size());
  return name;
}

}  // namespace

struct TKaloToolBar::TCommand {
  const char* Name;                 // without "Action_"
  std::function<bool()> Available;  // besides the connection; nil: always
  // Receives the bar as an argument because the table is static and shared by all bars.
  std::function<void(TKaloToolBar&)> Run;
  bool Refresh;  // the counts are refreshed after it
};

const std::vector<TKaloToolBar::TCommand>& TKaloToolBar::Commands() {
  // The lookup runs each time availability is asked, not when the table is built, so a routine
  // registered later is still found. Only the pointer to the name is captured, so the name must
  // outlive the table, as literals and the slot constants do.
  auto slot = [](const char* Name) -> std::function<bool()> {
    return [Name] { return CommandRegistered(Name); };
  };
  auto call = [](const char* Name) -> std::function<void(TKaloToolBar&)> {
    // Dereferences the slot without a test. That relies on ActionExecute asking CommandEnabled
    // just before Run, and on each entry pairing this with slot() for the same name.
    return [Name](TKaloToolBar&) { (*FindCommandSlot(Name))(); };
  };
  auto report = [](const char* Report, const char* Template) -> TCommand {
    // The name stays empty here and is filled in by named(); an entry without it would match no
    // action.
    return {"", [] { return FindEventSlot(kRunReportByTemplateSlot) != nullptr; },
            [Report, Template](TKaloToolBar& Bar) { Bar.RunReport(Report, Template); }, false};
  };
  auto named = [](TCommand Command, const char* Name) {
    Command.Name = Name;
    return Command;
  };
  // Built once, on the first call. A new entry needs an action called "Action_" plus its name in
  // the layout, or constructing the bar fails.
  static const std::vector<TCommand> commands = {
      {"AddRegistry", nullptr,
       [](TKaloToolBar& Bar) { Bar.AddNewRecord("REGISTRY", "REGISTRY.wds", "Регистрации ИГ"); },
       false},
      {"AddRegRF", nullptr,
       [](TKaloToolBar& Bar) {
         Bar.AddNewRecord("REG_RF", "REG_RF.wds", "Регистрации гр. РФ по м/п");
       },
       false},
      {"ImportPredReg", slot(kImportPredRegSlot), call(kImportPredRegSlot), true},
      {"CreateRegByPredReg", slot(kBatchCreateRegistrationsSlot),
       call(kBatchCreateRegistrationsSlot), true},
      {"Export", slot(kExportSlot), call(kExportSlot), true},
      {"SenderStatus", nullptr,
       [](TKaloToolBar& Bar) {
         // Shows the text stored by the last RefreshSenderStatus; the status is not read anew on
         // the click.
         MessageBox(os::AnsiToOem(Bar.senderStatus_), kMbKindInformation | kMbOk);
       },
       false},
      // The importer's class comes from the answer import's slot.
      {"ImportAnswers", [] { return FindEventSlot(kAnswerImporterClassSlot) != nullptr; },
       [](TKaloToolBar& Bar) { RunImportAnswers(Bar.Connection(), nullptr); }, true},
      {"Unreg", nullptr,
       [](TKaloToolBar& Bar) {
         Bar.OpenDesktop("DELO_REG.wds", "Регистрации без отметки об убытии");
       },
       false},
      named(report("SPIS_GR_RF.RWF", "SPIS_GR_RF.rtf"), "Print_RegRF"),
      named(report("FORMA5v.RWF", "FORMA5v.rtf"), "Print_RegRF_Form5"),
      named(report("SPIS_GR_IG.RWF", "SPIS_GR_IG.rtf"), "Print_Registry"),
      named(report("Notification_Dates.RWF", "Notification.XLS"), "Print_Registry_Notification"),
      named(report("Notif_unreg_ig_Dates.RWF", "Notif_unreg_ig.xls"),
            "Print_Registry_UnregNotification"),
      {"Help_UserInterface", slot(kUserInterfaceHelpSlot), call(kUserInterfaceHelpSlot), false},
      {"RollUp", nullptr, [](TKaloToolBar& Bar) { Bar.SetExpanded(false); }, false},
      {"RollDown", nullptr, [](TKaloToolBar& Bar) { Bar.SetExpanded(true); }, false},
  };
  return commands;
}

TKaloToolBar::TKaloToolBar(TComponent* AOwner)
    : TProjectToolBar(AOwner, KaloAppModule(), kKaloToolBarLayout) {
  // Created before anything else in this body because StateChanged and RefreshCounts use the
  // client without testing it, and SetExpanded below starts a refresh. It stays disabled until
  // counts are waiting.
  countClient_ = new TIdleClient(GetIdleManager(nullptr),
                                 TIdleMethod::Bind<&TKaloToolBar::CountWaiting>(this));
  countClient_->Enabled = false;
  for (const TCommand& command : Commands()) {
    TAction* action = ActionOf(command.Name);
    // Failing here lets UpdateCommands and ButtonClick use the result of ActionOf for a command
    // without testing it for null.
    if (action == nullptr) throw EError(Format("Нет действия \"Action_%s\"", command.Name));
    action->SetOnExecute(TNotifyEvent::Bind<&TKaloToolBar::ActionExecute>(this));
  }
  for (const TLabelTarget& target : kLabelTargets) {
    TLabel* label = LabelOf(target.Label);
    if (label == nullptr) throw EError(Format("Нет надписи \"%s\"", target.Label));
    label->SetOnClick(TNotifyEvent::Bind<&TKaloToolBar::LabelClick>(this));
  }
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(Components(i));
    // Controls are picked by name alone. A button whose name matches no command still gets the
    // handler, but ButtonClick then finds no command and does nothing.
    if (control == nullptr || ActionNameOfButton(control->Name()).empty()) continue;
    control->SetOnClick(TNotifyEvent::Bind<&TKaloToolBar::ButtonClick>(this));
  }
  // The member starts as false, so this call is what brings panels, height and commands into the
  // expanded state.
  SetExpanded(true);
}

// The client calls back into this bar and its counts. The destructor body runs before the members
// are destroyed, so no turn can come after counts_ is gone.
TKaloToolBar::~TKaloToolBar() { FreeObject(countClient_); }

TAction* TKaloToolBar::ActionOf(const std::string& Name) const {
  // Gives null both when no component has the name and when the one found is not an action. The
  // cast only removes const for the lookup.
  return dynamic_cast<TAction*>(
      FindComponentByName(const_cast<TKaloToolBar*>(this), kActionPrefix + Name, false));
}

TLabel* TKaloToolBar::LabelOf(const std::string& Name) const {
  return dynamic_cast<TLabel*>(FindComponentByName(const_cast<TKaloToolBar*>(this), Name, false));
}

const TKaloToolBar::TCommand* TKaloToolBar::CommandOf(TObject* Sender) const {
  auto* component = dynamic_cast<TComponent*>(Sender);
  if (component == nullptr) return nullptr;
  std::string name = component->Name();
  const std::string prefix = kActionPrefix;
  // Accepts an action as well as a button: "Action_Export", "Button_Export" and
  // "SpeedButton_Export_Mini" all lead to the command "Export".
  if (name.rfind(prefix, 0) == 0) {
    name = name.substr(prefix.size());
  } else {
    name = ActionNameOfButton(name);
  }
  for (const TCommand& command : Commands())
    if (name == command.Name) return &command;
  return nullptr;
}

bool TKaloToolBar::CommandEnabled(const TCommand& Command) const {
  // The connection is required even for commands without a condition of their own, RollUp and
  // RollDown included.
  return Connection() != nullptr && (!Command.Available || Command.Available());
}

void TKaloToolBar::ActionExecute(TObject* Sender) {
  const TCommand* command = CommandOf(Sender);
  // Tested again although the action was enabled or disabled earlier: that state dates from the
  // last UpdateCommands, and the connection or the registered routines may have changed since.
  if (command == nullptr || !CommandEnabled(*command)) return;
  command->Run(*this);
  // Reached only when Run returns normally; an exception from the command skips the refresh.
  if (command->Refresh) Refresh();
}

void TKaloToolBar::ButtonClick(TObject* Sender) {
  const TCommand* command = CommandOf(Sender);
  // Goes through the action instead of running the command directly, so that the availability test
  // and the refresh in ActionExecute apply to buttons too.
  if (command != nullptr) ActionOf(command->Name)->Execute();
}

void TKaloToolBar::LabelClick(TObject* Sender) {
  if (Connection() == nullptr) return;
  // The static cast holds because the constructor binds this handler to labels only.
  auto* label = static_cast<TComponent*>(Sender);
  for (const TLabelTarget& target : kLabelTargets) {
    if (label->Name() != target.Label) continue;
    switch (target.Kind) {
      case TLabelTarget::Desktop:
        OpenDesktop(target.Target, "");
        break;
      case TLabelTarget::Folder:
        OpenFolder(target.Target);
        break;
      case TLabelTarget::Report:
        // A label click does not pass through CommandEnabled, so the routine is looked for here;
        // without it the click does nothing.
        if (FindEventSlot(kRunReportByTemplateSlot) != nullptr)
          RunReport(target.Target, target.Template);
        break;
    }
    return;
  }
}

void TKaloToolBar::RunReport(const std::string& Report, const std::string& Template) {
  // Both the data and the event live on this stack frame, so the routine may use the pointer only
  // until the call returns.
  TReportByTemplate data{Connection(), Report, Template};
  TComEvent event{};
  event.Data = &data;
  CallEventSlot(kRunReportByTemplateSlot, event);
}

void TKaloToolBar::SetExpanded(bool Value) {
  expanded_ = Value;
  auto* full = static_cast<TControl*>(FindComponentByName(this, "Panel_ProjectToolBar", false));
  auto* mini =
      static_cast<TControl*>(FindComponentByName(this, "Panel_ProjectToolBar_Mini", false));
  full->SetVisible(expanded_);
  mini->SetVisible(!expanded_);
  // The bar takes the height of the panel now visible, which is moved to the top because the two
  // panels may lie at different places in the layout.
  TControl* shown = expanded_ ? full : mini;
  shown->SetTop(0);
  SetHeight(shown->Height());
  // Must follow the change of expanded_, which decides whether RollUp or RollDown is visible.
  UpdateCommands();
  Refresh();
}

void TKaloToolBar::StateChanged() {
  // Drops the planned counts and stops the client, so that no idle turn goes on with work planned
  // before the change.
  counts_.Clear();
  countClient_->Enabled = false;
  UpdateCommands();
}

void TKaloToolBar::UpdateCommands() {
  for (const TCommand& command : Commands())
    ActionOf(command.Name)->SetEnabled(CommandEnabled(command));
  // Exactly one of the two is visible at a time. Like the enabled states above, this must be set
  // before the loop below copies the action states to the buttons.
  ActionOf("RollUp")->SetVisible(expanded_);
  ActionOf("RollDown")->SetVisible(!expanded_);
  // The buttons show their actions' state (controls carry no action link).
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(Components(i));
    if (control == nullptr) continue;
    const std::string name = ActionNameOfButton(control->Name());
    if (name.empty()) continue;
    TAction* action = ActionOf(name);
    // A button without a matching action keeps its own state.
    if (action == nullptr) continue;
    control->SetEnabled(action->Enabled());
    control->SetVisible(action->Visible());
    // An action without a hint leaves the button's own hint in place.
    if (!action->Hint().empty()) control->SetHint(action->Hint());
    // Only this button takes its caption from the action, since RefreshSenderStatus changes that
    // caption at run time.
    if (name == "SenderStatus") control->SetCaption(action->Caption());
  }
}

void TKaloToolBar::RefreshSenderStatus() {
  std::string reasons;
  auto add = [&reasons](const char* Reason) {
    // The text so far goes in as the first argument, so each reason is appended as a new bulleted
    // line and the order of the calls below is the order shown.
    reasons = Format(_SSenderReasonLine, reasons.c_str(), Reason);
  };
  if (!IsSignerRunning()) add(_SStartSigner);
  if (!ReadIniAutoSignFlag()) add(_SSetAutoSign);
  const std::string region = ReadStringSettingFromDB(Connection(), kRegionOkatoKey);
  // True when the region has a record with scheme 3 or scheme 6. For a region with only scheme 4
  // it is false, and a stopped web sender is then no reason for suspension.
  const bool webSender = CheckByReqStr(
      Connection(), "REG_INTR",
      GetSelectStr("КодИзОКАТО", slEqual, region) +
          GetListSelects(opOr, false,
                         GetSelectStr("Схема", slEqual, 3) + GetSelectStr("Схема", slEqual, 6)));
  if (webSender && !IsWebSenderRunning()) add(_SStartWebSender);
  TAction* action = ActionOf("SenderStatus");
  // The list of reasons alone decides the status: one entry is enough to show it as suspended.
  if (reasons.empty()) {
    senderStatus_ = _SSenderAutomatic;
    action->SetCaption(_SSenderAutomaticCaption);
    action->SetImageIndex(kSenderAutomaticImage);
  } else {
    senderStatus_ = Format(_SSenderSuspended, reasons.c_str());
    action->SetCaption(_SSenderSuspendedCaption);
    action->SetImageIndex(kSenderSuspendedImage);
  }
  action->SetHint(senderStatus_);
}

void TKaloToolBar::RefreshCounts() {
  // The status comes first because it changes the action's caption and hint, which UpdateCommands
  // then copies to the buttons. It also precedes the early return, so the collapsed view gets it
  // too.
  RefreshSenderStatus();
  UpdateCommands();
  if (!expanded_) {
    counts_.Clear();
    countClient_->Enabled = false;
    return;
  }
  // Plan returns the caption to show for now and may leave the count waiting for an idle turn. The
  // date is taken anew at each refresh, so the counts follow a change of day.
  for (const TToolBarCount& count : KaloToolBarCounts(Today()))
    LabelOf(count.Label)->SetCaption(counts_.Plan(Connection(), count));
  countClient_->Enabled = counts_.Waiting();
}

void TKaloToolBar::CountWaiting() {
  // Switched off for the length of the turn and switched on again only at the end. After the early
  // return or an exception it stays off, so a failing count is not repeated at every idle moment.
  countClient_->Enabled = false;
  if (Connection() == nullptr || !counts_.Waiting()) return;
  try {
    // Does at most one count; an empty result means there is no caption to change this turn.
    if (const auto done = counts_.CountNext(Connection()))
      LabelOf(done->first)->SetCaption(done->second);
    // Inside a transaction of this station: again in a second.
    if (counts_.Blocked()) countClient_->Wait(os::TickCount() + kToolBarFirstRefreshMs);
  } catch (...) {
    Forget();
    throw;
  }
  // Asked again after the count: the client goes on while something is waiting and stops after the
  // last one.
  countClient_->Enabled = counts_.Waiting();
}

namespace {
// The constant exists for its initializer, which registers the bar's class while static data is
// set up.
const bool kRegistered = RegisterClass(TKaloToolBar::StaticClass());
}  // namespace
