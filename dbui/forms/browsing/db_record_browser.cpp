#include "dbui/forms/browsing/db_record_browser.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/refs/safe_ref.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_const.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/forms/browsing/record_browser_layout.h"
#include "dbui/forms/browsing/single_page_report_painter.h"
#include "dbui/reportsupp/design_report.h"
#include "dbui/reportsupp/inheritable_report.h"
#include "dbui/reportsupp/report_datasets.h"
#include "dbui/reportsupp/report_factory.h"
#include "dbui/reportsupp/report_id.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/abstract_db_form_factory.h"
#include "uiframework/input/idle_vcl.h"

KALO_PUBLISHED(tDBRecordBrowser) {
  using B = tDBRecordBrowser;
  p.Property("BorderStyle", &B::BorderStyle, &B::SetBorderStyle).Default(bsSingle);
  p.Property("MasterDataSource", &B::GetMasterDataSource, &B::SetMasterDataSource);
}

// Tells the browser when the master's dataset opens or closes.
class tDBRecordBrowser::TMasterLink : public TDataLink {
 public:
  explicit TMasterLink(tDBRecordBrowser* Browser) : browser_(Browser) {}

 protected:
  void ActiveChanged() override { browser_->MasterStateChanged(); }

 private:
  tDBRecordBrowser* browser_;
};

namespace {

constexpr int32_t kInitialWidth = 185;
constexpr int32_t kInitialHeight = 41;
constexpr double kBaseBandHeight = 40;

// The base report: a data page with the main dataset and its connector, a
// report page with the band "Main" over it.
TfrxReport* NewBaseReport() {
  Owned<TfrxReport> report = MakeOwned<TfrxReport>();
  auto* dataPage = new TfrxDataPage(report.get());
  dataPage->CreateUniqueName();
  auto* page = new TfrxReportPage(report.get());
  page->CreateUniqueName();
  auto* band = new TfrxMasterData(page);
  band->SetName(kRecordBrowserBand);
  band->SetHeight(kBaseBandHeight);
  if (TDataSet* dataSet = CreateReportDataSet(report.get())) {
    dataSet->SetName(kRecordBrowserMainDataSet);
    GetReportDataSource(dataSet);
    auto* connector = new TfrxDBDataset(dataPage);
    connector->CreateUniqueName();
    connector->SetUserName(dataSet->Name());
    connector->SetDataSet(dataSet);
    report->DataSets()->Add(connector);
    band->SetDataSet(connector);
  }
  return report.release();
}

TfrxDBDataset* ConnectorOf(TfrxReport* Report, TDataSet* DataSet) {
  const TfrxReportDataSets* used = Report->DataSets();
  for (int i = 0; i < used->Count(); ++i) {
    auto* connector = As<TfrxDBDataset>(used->Items(i).DataSet);
    if (connector != nullptr && connector->DataSet() == DataSet) return connector;
  }
  return nullptr;
}

TSubSchema* TableDescr(TCustomConnection* Connection, const std::string& TableName) {
  return mdbapi::GetTableDescr(GetIConnection(Connection)->GetDBSchemaSpecObject(), TableName);
}

// The dataset's own connection; else the one that the application's
// handlers name for it.
TCustomConnection* ConnectionOf(TDataSet* DataSet) {
  ComPtr<IDataSetWithConnection> withConnection;
  if (TryGetIDataSetWithConnection(DataSet, withConnection) && withConnection->GetDBConnection())
    return withConnection->GetDBConnection();
  return As<TCustomConnection>(ExtractConnection(DataSet));
}

// A component read as a child whose own Loaded has not run yet (the reader
// tells a parent before its children).
void FinishLoading(TComponent* Component) {
  if ((Component->ComponentState() & csLoading) != 0) Component->Loaded();
}

}  // namespace

tDBRecordBrowser::tDBRecordBrowser(TComponent* AOwner)
    : TScrollBox(AOwner),
      painter_(new tSinglePageReportPainter(this)),
      updateClient_(new TIdleClient(GetIdleManager(nullptr),
                                    TIdleMethod::Bind<&tDBRecordBrowser::IdleUpdateBrowser>(this))),
      master_(new TSafeRef),
      dbc_(new TSafeRef),
      masterLink_(new TMasterLink(this)),
      baseReportId_(CreateReportId(kRecordBrowserBaseReport, kReportKindObject, ClassName())) {
  SetBounds(0, 0, kInitialWidth, kInitialHeight);
  SetSingleBorder(true);
  SetParentBackground(false);
  painter_->SetParent(this);
  painter_->SetVisible(false);
  updateClient_->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(updateClient_, nullptr);
  InstallEventHandler(master_, kEvSafeRefCleared,
                      TComEventHandler::Bind<&tDBRecordBrowser::hnd_MasterGone>(this));
  InstallEventHandler(this, kEvControlScale,
                      TComEventHandler::Bind<&tDBRecordBrowser::hnd_Scale>(this));
  InstallAppEventHandler(kEvCreateReportById,
                         TComEventHandler::Bind<&tDBRecordBrowser::hnd_CreateReportById>(this));
}

tDBRecordBrowser::~tDBRecordBrowser() {
  RemoveAppEventHandler(kEvCreateReportById,
                        TComEventHandler::Bind<&tDBRecordBrowser::hnd_CreateReportById>(this));
  if (TDataSource* master = GetMasterDataSource())
    RemoveEventHandler(master, kEvSourceDataChange,
                       TComEventHandler::Bind<&tDBRecordBrowser::hnd_DataChange>(this));
  FreeObject(masterLink_);
  FreeObject(updateClient_);
  painter_->SetReport(nullptr);
  if (report_ != nullptr) FreeObject(report_);
  FreeObject(master_);
  FreeObject(dbc_);
}

// ---- the master ----

TDataSource* tDBRecordBrowser::GetMasterDataSource() const {
  return master_->InstanceAs<TDataSource>();
}

void tDBRecordBrowser::SetMasterDataSource(TDataSource* Value) {
  TDataSource* old = GetMasterDataSource();
  if (old == Value) return;
  if (old != nullptr) {
    CloseBrowser();
    RemoveEventHandler(old, kEvSourceDataChange,
                       TComEventHandler::Bind<&tDBRecordBrowser::hnd_DataChange>(this));
    masterLink_->SetDataSource(nullptr);
  }
  master_->set_Instance(Value);
  if (Value == nullptr) return;
  InstallEventHandler(Value, kEvSourceDataChange,
                      TComEventHandler::Bind<&tDBRecordBrowser::hnd_DataChange>(this));
  masterLink_->SetDataSource(Value);
  if (Value->DataSet() != nullptr && Value->DataSet()->Active()) updateClient_->Enabled = true;
}

void tDBRecordBrowser::hnd_DataChange(TComEvent& Event) {
  PassEvent(Event);
  if (static_cast<TEvent_DataSource_DataChange*>(Event.Data)->Field == nullptr)
    updateClient_->Enabled = true;
}

void tDBRecordBrowser::MasterStateChanged() {
  if (!masterLink_->Active()) CloseBrowser();
}

void tDBRecordBrowser::hnd_MasterGone(TComEvent&) {
  masterLink_->SetDataSource(nullptr);
  CloseBrowser();
}

TCustomConnection* tDBRecordBrowser::GetDBC() const { return dbc_->InstanceAs<TCustomConnection>(); }
void tDBRecordBrowser::SetDBC(TCustomConnection* Value) { dbc_->set_Instance(Value); }

// ---- opening, updating, closing ----

template <class F>
void tDBRecordBrowser::ForEachConnectionDataSet(F&& Proc) {
  if (report_ == nullptr) return;
  for (int i = 0; i < report_->ComponentCount(); ++i) {
    auto* dataSet = As<TDataSet>(report_->Components(i));
    ComPtr<IDataSetWithConnection> withConnection;
    if (dataSet != nullptr && TryGetIDataSetWithConnection(dataSet, withConnection))
      Proc(dataSet, withConnection.get());
  }
}

bool tDBRecordBrowser::Opened() {
  TDataSet* main = report_ != nullptr ? GetMainDataSet() : nullptr;
  return main != nullptr && main->Active();
}

void tDBRecordBrowser::OpenBrowser() {
  TDataSource* master = GetMasterDataSource();
  TDataSet* masterData = master != nullptr ? master->DataSet() : nullptr;
  if (GetDBC() == nullptr && masterData != nullptr) SetDBC(ConnectionOf(masterData));
  TfrxReport* report = GetReport();
  TDataSet* main = GetMainDataSet();
  const std::string table = masterData != nullptr ? GetTableName(masterData) : std::string();
  ForEachConnectionDataSet([&](TDataSet* DataSet, IDataSetWithConnection* WithConnection) {
    WithConnection->SetDBConnection(GetDBC());
    if (DataSet == main) WithConnection->SetTableName(table);
    DataSet->Open();
  });
  if (main != nullptr && GetDBC() != nullptr && !table.empty()) {
    if (TfrxDBDataset* connector = ConnectorOf(report, main))
      connector->SetUserName(GetSubTitle(TableDescr(GetDBC(), table)));
  }
  for (int i = 0; i < report->ComponentCount(); ++i) {
    ComPtr<IMeridRequests> requests;
    if (TryGetIRequests(report->Components(i), requests)) requests->ValidateRequests();
  }
  painter_->SetVisible(true);
}

void tDBRecordBrowser::UpdateBrowser() {
  updateClient_->Enabled = false;
  if (busy_) return;
  busy_ = true;
  struct TDone {
    bool& Busy;
    ~TDone() { Busy = false; }
  } done{busy_};
  TDataSource* master = GetMasterDataSource();
  TDataSet* masterData = master != nullptr ? master->DataSet() : nullptr;
  if (!Opened()) {
    if (masterData == nullptr || !masterData->Active()) return;
    OpenBrowser();
  }
  TDataSet* main = GetMainDataSet();
  if (main == nullptr || masterData == nullptr) return;
  const std::string recId = GetDataSetRecId(masterData);
  const std::string table = GetTableName(masterData);
  TObject* schema = GetIConnection(GetDBC())->GetDBSchemaSpecObject();
  tRootReq* root = NewRootReq(mdbapi::GetTableDescr(schema, table), rqAnd);
  try {
    // Field 0 is the engine's record number, compared as the text of the
    // identifier. A limit copies a value of its whole size (an empty
    // identifier, without a current record, would get the type's default
    // length): the text is padded to that size.
    const uint32_t length = std::max<uint32_t>(static_cast<uint32_t>(recId.size()), 1);
    std::string value = recId;
    value.resize(SizeOfLimitValue(indASCII, length));
    NewRequest(root, slEqual, nullptr, 0, NewVLimit(0, indASCII, length, value.data()), nullptr);
    root->SetUp();
  } catch (...) {
    FreeObject(root);
    throw;
  }
  // The list owns the request from here on, also when it refuses it; it
  // takes the place of the last one.
  AddDataSetRequest(main, kRecordBrowserRequest, root);
  GetIDataSet(main)->Requery();
  painter_->Render();
  FitInside();
}

void tDBRecordBrowser::IdleUpdateBrowser() {
  if (!IsComeBackgroundTime(kUpdatePauseMs))
    return updateClient_->Wait(ComeBackgroundTimeDue(kUpdatePauseMs));
  UpdateBrowser();
}

void tDBRecordBrowser::CloseBrowser() {
  painter_->SetVisible(false);
  if (Opened()) {
    ForEachConnectionDataSet([](TDataSet* DataSet, IDataSetWithConnection* WithConnection) {
      DataSet->Close();
      WithConnection->SetDBConnection(nullptr);
    });
  }
  SetDBC(nullptr);
}

// ---- the report ----

TfrxReport* tDBRecordBrowser::GetReport() {
  if (report_ == nullptr) {
    Owned<TfrxReport> report(CreateInheritableReport());
    report->SetParentReport(baseReportId_);
    report_ = report.release();
    painter_->SetReport(report_);
  }
  return report_;
}

void tDBRecordBrowser::SetReport(TfrxReport* Value) {
  if (Value == report_) return;
  painter_->SetReport(nullptr);
  if (report_ != nullptr) FreeObject(report_);
  report_ = Value;
  painter_->SetReport(Value);
}

TDataSet* tDBRecordBrowser::GetMainDataSet() {
  return As<TDataSet>(GetReport()->FindComponent(kRecordBrowserMainDataSet));
}

bool tDBRecordBrowser::CanEdit() const { return CanDesignReport(); }

void tDBRecordBrowser::Edit() {
  auto* connection = As<TMeridDB_Connection>(GetDBC());
  if (connection == nullptr) return;
  if (DesignReport(GetReport(), connection)) updateClient_->Enabled = true;
}

void tDBRecordBrowser::hnd_CreateReportById(TComEvent& Event) {
  auto* ask = static_cast<tEvent_CreateReportById*>(Event.Data);
  if (ask->Report != nullptr || ask->Id != baseReportId_) return;
  ask->Report = NewBaseReport();
  Event.Handled = true;
}

void tDBRecordBrowser::hnd_Scale(TComEvent& Event) {
  PassEvent(Event);
  const auto* scale = static_cast<TEvent_Control_Scale*>(Event.Data);
  if (report_ == nullptr || scale->D == 0 || scale->M == scale->D) return;
  auto by = [scale](double Value) {
    return static_cast<double>(MulDivRound(static_cast<int32_t>(Value), scale->M, scale->D));
  };
  for (TfrxComponent* object : report_->AllObjects()) {
    auto* memo = As<TfrxMemoView>(object);
    if (memo == nullptr) continue;
    memo->SetLeft(by(memo->Left()));
    memo->SetTop(by(memo->Top()));
    memo->SetWidth(by(memo->Width()));
    memo->SetHeight(by(memo->Height()));
    memo->Font()->SetSize(MulDivRound(memo->Font()->Size(), scale->M, scale->D));
  }
  UpdateBrowser();
}

// ---- the stored form ----

void tDBRecordBrowser::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TScrollBox::GetChildren(
      [&](TComponent* Child) {
        if (Child != painter_) Proc(Child);
      },
      Root);
  for (const char* name : {kReportFactoryName, kRecordBrowserJoinsName}) {
    if (TComponent* child = FindComponent(name)) Proc(child);
  }
}

void tDBRecordBrowser::WriteState(TWriter* Writer) {
  Owned<tReportFactory> factory(CreateReportFactory(GetReport()));
  InsertComponent(factory.get());
  Owned<TComponent> joins;
  if (TDataSet* main = GetMainDataSet()) {
    if (TJoinInfo* info = GetDataSetJoinInfo(main)) {
      joins.reset(CloneComponent(info, this, nullptr));
      joins->SetName(kRecordBrowserJoinsName);
    }
  }
  TScrollBox::WriteState(Writer);
}

void tDBRecordBrowser::Loaded() {
  TScrollBox::Loaded();
  if (auto* factory = As<tReportFactory>(FindComponent(kReportFactoryName))) {
    Owned<tReportFactory> owned(factory);
    FinishLoading(factory);
    SetReport(ExtractReport(factory, GetDBC()));
  }
  if (auto* joins = As<TJoinInfo>(FindComponent(kRecordBrowserJoinsName))) {
    RemoveComponent(joins);
    FinishLoading(joins);
    TDataSet* main = GetMainDataSet();
    if (main != nullptr)
      SetDataSetJoinInfo(main, joins);
    else
      FreeObject(joins);
  }
}

// ---- the default browser ----

tDBRecordBrowser* CreateDBRecordBrowserDef(TComponent* Owner, TDataSource* Source) {
  TDataSet* dataSet = Source != nullptr ? Source->DataSet() : nullptr;
  ComPtr<ISDataSetLayout> layout;
  if (dataSet == nullptr || !dataSet->Active() || !TryGetIDataSetLayout(dataSet, layout))
    throw ELog(EError(_SBadRecordBrowserSource), 1);
  Owned<tDBRecordBrowser> browser = MakeOwned<tDBRecordBrowser>(Owner);
  browser->SetName(DesignUniqueName(Owner, browser->ClassName()));
  browser->SetMasterDataSource(Source);
  TfrxReport* report = browser->GetReport();
  auto* band = As<TfrxDataBand>(report->FindObject(kRecordBrowserBand));
  if (band == nullptr) throw ELog(EError(_SNoRecordBrowserBand), 1);
  TDataSet* main = browser->GetMainDataSet();
  if (main != nullptr && layout->GetJoinInfo() != nullptr)
    SetDataSetJoinInfo(main, As<TJoinInfo>(CloneComponent(layout->GetJoinInfo(), nullptr, nullptr)));
  LayOutRecordLines(band, dataSet, band->DataSet());
  return browser.release();
}

void RegisterRecordBrowserClasses() {
  RegisterClasses({tDBRecordBrowser::StaticClass(), tReportFactory::StaticClass(),
                   tDataSetFactory::StaticClass()});
}
