// The program's tool bar, the front desk's dashboard: new registrations,
// the pre-registration import and the batch creation of registrations, the
// export to the state system and the answer import, the reports of the
// period, whether signing and sending run by themselves, and a count behind
// each step that opens the saved desktop of its records when clicked.
//
// Commands that other parts of the program carry out are named command
// routines (workspace_slots.h); a command whose routine is not registered
// is disabled. The collapsed view shows a few commands and refreshes only
// the sender status.
#pragma once

#include <string>
#include <vector>

#include "app/workspace/project_tool_bar.h"
#include "app/workspace/tool_bar_counts.h"

class TAction;
class TIdleClient;
class TLabel;

inline constexpr char kKaloToolBarLayout[] = "{1B96D290-F2B5-4824-AA36-6091058852B4}";

// Images of the sender status action.
inline constexpr int32_t kSenderAutomaticImage = 11;
inline constexpr int32_t kSenderSuspendedImage = 12;

inline constexpr char _SSenderReasonLine[] = "%s\r\n  * %s\r\n";
inline constexpr char _SStartSigner[] =
    "Запустите Подписыватель:\r\nв каталоге с ярлыками Кало запустите ярлык «Подписать файлы».";
inline constexpr char _SSetAutoSign[] =
    "Настройте в Подписывателе автоматическую обработку:\r\nв запущенном Подписывателе выберите "
    "сертификат ЭЦП и убедитесь,\r\nчто снят флажок «Запускать формирование ЭЦП только вручную».";
inline constexpr char _SStartWebSender[] = "Запустите Web-передатчик.";
inline constexpr char _SSenderAutomatic[] =
    "Настроено автоматическое подписывание и отправка данных.\r\n\r\nПосле экспорта файлы будут "
    "автоматически подписаны\r\nс использованием выбранного в Подписывателе сертификата ЭЦП\r\nи "
    "отправлены в МВД.";
inline constexpr char _SSenderSuspended[] =
    "Для настройки автоматической отправки данных в МВД:\r\n%s\r\nЕсли настройка по каким-либо "
    "причинам невозможна,\r\nпроэкспортированные файлы можно подписать и передать вручную.";
inline constexpr char _SSenderAutomaticCaption[] = "Автоматически";
inline constexpr char _SSenderSuspendedCaption[] = "Приостановлена";

// The setting of the hotel's region and the region schemes that send
// through the web sender.
inline constexpr char kRegionOkatoKey[] = "notice.code_region_okato";

// A report run by its template, for the routine registered under
// kRunReportByTemplateSlot (event data).
struct TReportByTemplate {
  TCustomConnection* Connection = nullptr;
  std::string Report;    // the report file in the storage folder "WRW"
  std::string Template;  // the template file beside it
};
inline constexpr char kRunReportByTemplateSlot[] = "ExecuteRWFReportByTemplate";
// The other commands' routines.
inline constexpr char kImportPredRegSlot[] = "ImportPredRegFromXML";
inline constexpr char kBatchCreateRegistrationsSlot[] = "BatchCreateRegistrationsFromPredReg";
inline constexpr char kExportSlot[] = "RunExportToTerritory";
// Help topic 1000002, the user interface, is opened by the help menus.
inline constexpr char kUserInterfaceHelpSlot[] = "ShowUserInterfaceHelp";

class TKaloToolBar : public TProjectToolBar {
  KALO_CLASS(TKaloToolBar, TProjectToolBar)
 public:
  explicit TKaloToolBar(TComponent* AOwner = nullptr);
  ~TKaloToolBar() override;

  bool Expanded() const { return expanded_; }
  // The counts waiting for their idle turns after a refresh.
  TToolBarCountCache& Counts() { return counts_; }
  TIdleClient* CountClient() const { return countClient_; }
  // Shows the full or the collapsed view and refreshes.
  void SetExpanded(bool Value);
  // The sender status text as the last refresh found it.
  const std::string& SenderStatus() const { return senderStatus_; }

  // The action of that name ("Action_" + Name) and the label.
  TAction* ActionOf(const std::string& Name) const;
  TLabel* LabelOf(const std::string& Name) const;

 protected:
  void RefreshCounts() override;
  void StateChanged() override;

 private:
  struct TCommand;
  static const std::vector<TCommand>& Commands();
  const TCommand* CommandOf(TObject* Sender) const;
  bool CommandEnabled(const TCommand& Command) const;
  void UpdateCommands();
  void RefreshSenderStatus();
  void CountWaiting();
  void RunReport(const std::string& Report, const std::string& Template);
  void ActionExecute(TObject* Sender);
  void ButtonClick(TObject* Sender);
  void LabelClick(TObject* Sender);

  bool expanded_ = false;
  std::string senderStatus_;
  // The counts are read again only where a table changed.
  TToolBarCountCache counts_;
  // Counts one waiting count a turn, so the window answers between them.
  TIdleClient* countClient_ = nullptr;
};
