// The record browser: the current record of a master data source shown as
// a one-page report in a scroll box. The report's main dataset ("MainDataSet",
// taken from the base report "Базовый для визуализатора") reads the master's
// table narrowed to the master's current record; the first prepared page is
// cut to its text (tSinglePageReportPainter).
//
// The browser follows its master: a move to another record updates the
// picture at idle time once the user has paused for 500 ms (never while the
// connection runs an asynchronous request); the master going inactive or
// away closes the browser (painter hidden, datasets without connection),
// and the next update opens it again.
//
// Stored form: the report travels as the child "ReportFactory" (a report
// factory) and the main dataset's joins as the child "MainDataSetJoins".
// UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"

class TCustomConnection;
class TDataSet;
class TDataSource;
class TIdleClient;
class TSafeRef;
class TfrxReport;
class tSinglePageReportPainter;

// The request that narrows the main dataset to the master's record.
inline constexpr char kRecordBrowserRequest[] = "DBRecordBrowser_Request";
inline constexpr char kRecordBrowserMainDataSet[] = "MainDataSet";
inline constexpr char kRecordBrowserBand[] = "Main";
inline constexpr char kRecordBrowserBaseReport[] = "Базовый для визуализатора";
inline constexpr char kRecordBrowserJoinsName[] = "MainDataSetJoins";

inline constexpr char _SBadRecordBrowserSource[] =
    "CreateDBRecordBrowserDef: Некорректный источник данных.";
inline constexpr char _SNoRecordBrowserBand[] =
    "CreateDBRecordBrowserDef: Отсутствует полоса основного источника данных.";

class tDBRecordBrowser : public TScrollBox {
  KALO_CLASS(tDBRecordBrowser, TScrollBox)
 public:
  // The user's pause after which a move of the master is shown.
  static constexpr int32_t kUpdatePauseMs = 500;

  tDBRecordBrowser() : tDBRecordBrowser(nullptr) {}
  // 185 by 41, a single border; the update client disabled.
  explicit tDBRecordBrowser(TComponent* AOwner);
  ~tDBRecordBrowser() override;

  TDataSource* GetMasterDataSource() const;
  // Nothing when unchanged. The old master is let go (the browser closes);
  // the new one is followed, and an update is asked for when its dataset
  // is active.
  void SetMasterDataSource(TDataSource* Value);
  TCustomConnection* GetDBC() const;
  void SetDBC(TCustomConnection* Value);

  // The main dataset exists and is active.
  bool Opened();
  // Gives the report's datasets the connection (the master's when none was
  // set), the main one the master's table, opens them, validates the
  // report's requests and shows the painter.
  void OpenBrowser();
  // Narrows the main dataset to the master's current record, re-reads it
  // and renders the report. A running update is left alone; without an
  // active master nothing is done.
  void UpdateBrowser();
  // The update client's work: UpdateBrowser once the user has paused.
  void IdleUpdateBrowser();
  // Hides the painter and takes the connection from the report's datasets.
  void CloseBrowser();

  // The report, made on first use (an inheritable report over the base
  // report); setting frees the previous one.
  TfrxReport* GetReport();
  void SetReport(TfrxReport* Value);
  // The report's component "MainDataSet" (nil when it has none), looked
  // up each time: a report set later has its own.
  TDataSet* GetMainDataSet();
  // The report designer on the report, when one is registered and the
  // connection is an engine connection; then an update.
  void Edit();
  bool CanEdit() const;

  tSinglePageReportPainter* Painter() const { return painter_; }
  TIdleClient* UpdateClient() const { return updateClient_; }
  bool Busy() const { return busy_; }

  // Published frame: bsNone or bsSingle.
  TFormBorderStyle BorderStyle() const { return SingleBorder() ? bsSingle : bsNone; }
  void SetBorderStyle(TFormBorderStyle Value) { SetSingleBorder(Value != bsNone); }

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }
  void WriteState(TWriter* Writer) override;
  void Loaded() override;

 private:
  class TMasterLink;
  void hnd_DataChange(TComEvent& Event);
  void hnd_MasterGone(TComEvent& Event);
  void hnd_CreateReportById(TComEvent& Event);
  void hnd_Scale(TComEvent& Event);
  void MasterStateChanged();
  // Every dataset of the report that is bound to a connection.
  template <class F>
  void ForEachConnectionDataSet(F&& Proc);

  tSinglePageReportPainter* painter_;
  TIdleClient* updateClient_;
  TSafeRef* master_;
  TSafeRef* dbc_;
  TMasterLink* masterLink_;
  TfrxReport* report_ = nullptr;
  bool busy_ = false;
  std::string baseReportId_;
};

// A record browser named uniquely in Owner after its class, following
// Source, whose report shows one line for each field of Source's dataset
// that the record's details show; the joins of Source's layout are copied
// onto the main dataset. A source whose dataset is missing, closed or
// without layout raises a logged EError (_SBadRecordBrowserSource); a
// report without the band "Main" too (_SNoRecordBrowserBand). A failure
// frees the browser.
tDBRecordBrowser* CreateDBRecordBrowserDef(TComponent* Owner, TDataSource* Source);

// Lets component streams (desktop files among them) make record browsers
// and the report factories they hold.
void RegisterRecordBrowserClasses();
