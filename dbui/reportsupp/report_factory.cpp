/*
 * Carries a report and its datasets through a component stream. For writing, PushReportForSave
 * adds a child tDataSetFactory for a dataset to be stored. For reading, ReadReport creates the
 * report, the children fill datasets of their own, and Loaded has them bound to the report's
 * connectors. References to datasets and data sources are written as dotted names, given by the
 * kEvGetPersistentName handlers and resolved through kEvFindNestedComponent. Ownership moves along
 * the way: a dataset goes to the report in SetupDataSet, and the report goes to the caller in
 * GetLoadedReport.
 */
#include "dbui/reportsupp/report_factory.h"

#include "core/bus/bus.h"
#include "dbui/reportsupp/inheritable_report.h"
#include "dbui/reportsupp/report_datasets.h"
#include "descriptions/components/common_registration.h"
#include "platform/classes/filer.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/reportpack/frx_gzip.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/abstract_db_form_factory.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/safe_recover.h"

namespace {

constexpr char kDataSetLayoutName[] = "DataSetLayout";
constexpr char kDataSetName[] = "DataSet";
constexpr char kDataSourceName[] = "DataSource";

// Only these requests of a dataset are the user's to keep; the others are
// made by the program each time.
bool IsStoredRequest(const std::string& Name) {
  return AnsiSameText(Name, "UserRequest") || AnsiSameText(Name, "AdminRequest");
}

}  // namespace

const TObjectXMLClasses& ReportFactoryClasses() {
  // The static is initialised on the first call, so the classes are registered once and before
  // anyone sees the list.
  static const TObjectXMLClasses classes = [] {
    RegisterCommonClasses();
    RegisterRequestFactoryClasses();
    RegisterClasses({tReportFactory::StaticClass(), tDataSetFactory::StaticClass(),
                     TDataSetLayout::StaticClass()});
    TObjectXMLClasses all = {tReportFactory::StaticClass()->name,
                             tDataSetFactory::StaticClass()->name};
    all.insert(kRequestTextClasses.begin(), kRequestTextClasses.end());
    all.insert(DataSetLayoutClasses().begin(), DataSetLayoutClasses().end());
    return all;
  }();
  return classes;
}

// --- tReportFactory ---

tReportFactory::tReportFactory(TComponent* Owner)
    : factory::tSComponent(Owner), savedCompressor_(frxCompressorClass()) {
  // Writing copies layouts by class name too, not only reading.
  ReportFactoryClasses();
  SetfrxCompressorClass(TfrxGZipCompressor::StaticClass());
}

tReportFactory::~tReportFactory() {
  // These components can outlive the factory, so the handlers and free notifications that point at
  // it are withdrawn first.
  for (TComponent* c : named_) {
    RemoveEventHandler(c, kEvGetPersistentName,
                       TComEventHandler::Bind<&tReportFactory::hnd_GetPersistentName>(this));
    c->RemoveFreeNotification(this);
  }
  // The dataset factories go first: a dataset read but never set up is
  // theirs, one set up is the report's.
  while (ComponentCount() > 0) FreeObject(Components(ComponentCount() - 1));
  // True only for a report that was read but not fetched through GetLoadedReport, for instance
  // because reading failed.
  if (ownsReport_ && report_ != nullptr) FreeObject(report_);
  SetfrxCompressorClass(savedCompressor_);
}

void tReportFactory::PushReportForSave(TfrxReport* Report) {
  if (Report == nullptr) throw EReportFactory(_SNoReportToPush);
  ownsReport_ = false;
  report_ = Report;
  Report->ReportOptions()->SetCompressed(true);
  const TfrxReportDataSets* used = Report->DataSets();
  for (int i = 0; i < used->Count(); ++i) {
    auto* connector = As<TfrxDBDataset>(used->Items(i).DataSet);
    if (connector == nullptr || connector->DataSet() == nullptr) continue;
    TDataSet* dataSet = connector->DataSet();
    // An ancestor dataset is not stored, but stored components may still refer to it or to its
    // data source, so both just get names for the writer.
    if (DataSetIsAncestor(dataSet)) {
      AnswerName(dataSet);
      AnswerName(GetReportDataSource(dataSet));
    } else {
      // The pointer is not lost: this factory owns the child and frees it in its destructor.
      new tDataSetFactory(this, connector);
    }
  }
}

void tReportFactory::AnswerName(TComponent* Component) {
  InstallEventHandler(Component, kEvGetPersistentName,
                      TComEventHandler::Bind<&tReportFactory::hnd_GetPersistentName>(this));
  Component->FreeNotification(this);
  named_.push_back(Component);
}

void tReportFactory::Notification(TComponent* AComponent, TOperation Operation) {
  factory::tSComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A component freed before the factory must leave the list, or the destructor would touch a dead
  // object.
  std::erase(named_, AComponent);
  if (AComponent == report_) report_ = nullptr;
}

TfrxReport* tReportFactory::GetLoadedReport(TCustomConnection* Connection) {
  // ownsReport_ also marks a read report that was not handed over yet. It is false for a pushed
  // report, whose datasets are therefore left as they are, and a second call opens nothing.
  if (ownsReport_ && report_ != nullptr && Connection != nullptr && Connection->Connected()) {
    for (int i = 0; i < report_->ComponentCount(); ++i) {
      if (auto* dataSet = As<TDataSet>(report_->Components(i))) dataSet->SetActive(true);
    }
  }
  // Cleared after the opening: if a dataset fails to open, the factory still owns the report and
  // frees it.
  ownsReport_ = false;
  return report_;
}

// Binding waits until the whole factory is read, because the connectors that SetupDataSet looks
// for come with the report's own content. Without a report the children keep their datasets and
// free them.
void tReportFactory::Loaded() {
  factory::tSComponent::Loaded();
  if (report_ == nullptr) return;
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* child = As<tDataSetFactory>(Components(i))) child->SetupDataSet(report_);
  }
}

void tReportFactory::DefineProperties(TFiler* Filer) {
  factory::tSComponent::DefineProperties(Filer);
  Filer->DefineBinaryProperty("Report", TStreamProc::Bind<&tReportFactory::ReadReport>(this),
                              TStreamProc::Bind<&tReportFactory::WriteReport>(this), true);
}

void tReportFactory::ReadReport(TStream* Stream) {
  if (report_ == nullptr) {
    // Made this way, the report has its template-loading callback in place before LoadFromStream,
    // so a parent named in the stored form can be fetched.
    report_ = CreateInheritableReport();
    ownsReport_ = true;
    InstallEventHandler(this, kEvFindNestedComponent,
                        TComEventHandler::Bind<&tReportFactory::hnd_FindNestedComponent>(this));
  }
  report_->LoadFromStream(*Stream);
}

void tReportFactory::WriteReport(TStream* Stream) {
  if (report_ != nullptr) report_->SaveToStream(*Stream);
}

void tReportFactory::hnd_GetPersistentName(TComEvent& Event) {
  auto* data = static_cast<TEvent_Component_GetPersistentName*>(Event.Data);
  if (report_ == nullptr) return;
  // With a dataset named Orders in a report named Report, the factory ReportFactory gives
  // "ReportFactory.Report.Orders" for the dataset and "ReportFactory.Report.Orders.DataSource" for
  // its data source.
  std::string name = Name() + "." + report_->Name() + ".";
  if (auto* source = As<TDataSource>(data->Component)) {
    if (source->DataSet() == nullptr) return;
    name += source->DataSet()->Name() + "." + source->Name();
  } else {
    name += data->Component->Name();
  }
  data->Name = name;
  Event.Handled = true;
}

void tReportFactory::hnd_FindNestedComponent(TComEvent& Event) {
  auto* data = static_cast<TEvent_Component_FindNestedComponent*>(Event.Data);
  // Another name leaves the event unhandled. Letter case does not matter here.
  if (report_ == nullptr || !SameText(data->Name, report_->Name())) return;
  data->Result = report_;
  Event.Handled = true;
}

// --- tDataSetFactory ---

tDataSetFactory::tDataSetFactory(TComponent* Owner) : factory::tSComponent(Owner) {
  // Made before any property is read, so that references in the stream find an object. It stays
  // null when the connection cannot make datasets, and SetupDataSet then does nothing.
  dataSet_ = CreateReportDataSet(nullptr);
  if (dataSet_ != nullptr) dataSource_ = GetReportDataSource(dataSet_);
  InstallEventHandler(this, kEvFindNestedComponent,
                      TComEventHandler::Bind<&tDataSetFactory::hnd_FindNestedComponent>(this));
}

tDataSetFactory::tDataSetFactory(TComponent* Owner, TfrxDBDataset* Connector)
    : factory::tSComponent(Owner) {
  // The name comes first because the persistent names handed to the writer begin with it.
  SetName(DesignUniqueName(Owner, ClassName()));
  SetDataSet(Connector->DataSet());
  tableName_ = GetTableName(dataSet_);
  TStringList* requests = GetIRequests(dataSet_)->GetRequests();
  for (int i = 0; i < requests->Count(); ++i) {
    const std::string name = requests->Get(i);
    if (IsStoredRequest(name)) factory::CreateFactoryByObject(requests->GetObject(i), this, name);
  }
  (new TDataSetLayout(this, dataSet_))->SetName(kDataSetLayoutName);
  for (TComponent* c : {static_cast<TComponent*>(dataSet_), static_cast<TComponent*>(dataSource_)})
    InstallEventHandler(c, kEvGetPersistentName,
                        TComEventHandler::Bind<&tDataSetFactory::hnd_GetPersistentName>(this));
  naming_ = true;
  connectorName_ = Connector->Name();
  dataSetName_ = dataSet_->Name();
}

tDataSetFactory::~tDataSetFactory() {
  StopNaming();
  // A dataset with an owner is left to that owner. One without is freed here, and its data source
  // goes with it.
  if (dataSet_ != nullptr && dataSet_->Owner() == nullptr) FreeObject(dataSet_);
}

// naming_ tells whether the two handlers are installed, so a factory made for reading removes
// nothing. While it is true, the dataset and its data source must stay alive, since both are used
// here.
void tDataSetFactory::StopNaming() {
  if (!naming_) return;
  naming_ = false;
  for (TComponent* c : {static_cast<TComponent*>(dataSet_), static_cast<TComponent*>(dataSource_)})
    RemoveEventHandler(c, kEvGetPersistentName,
                       TComEventHandler::Bind<&tDataSetFactory::hnd_GetPersistentName>(this));
}

void tDataSetFactory::SetDataSet(TDataSet* DataSet) {
  // Has to run before the pointers change: the handlers sit on the old pair.
  StopNaming();
  dataSet_ = DataSet;
  dataSource_ = DataSet != nullptr ? GetReportDataSource(DataSet) : nullptr;
}

// The dataset is completed while it has no owner and is handed over last. If a step before the
// handover throws, it still belongs to this factory, whose destructor frees it.
void tDataSetFactory::SetupDataSet(TfrxReport* Report) {
  if (dataSet_ == nullptr) return;
  // The next call needs its leading "::"; a plain SetTableName would find this class's own setter.
  dataSet_->SetName(dataSetName_);
  ::SetTableName(dataSet_, tableName_);
  ComPtr<IDataSetWithConnection> withConnection;
  // The connection stays null for a dataset that does not offer IDataSetWithConnection.
  TCustomConnection* connection = TryGetIDataSetWithConnection(dataSet_, withConnection)
                                      ? withConnection->GetDBConnection()
                                      : nullptr;
  SafeRecoverRequests(connection, this, GetIRequests(dataSet_)->GetRequests(), false);
  if (auto* layout = As<TDataSetLayout>(FindComponent(kDataSetLayoutName))) {
    // The reader tells the owner it was loaded before its children.
    if ((layout->ComponentState() & csLoading) != 0) layout->Loaded();
    layout->Apply(dataSet_);
  }
  TfrxDBDataset* connector = nullptr;
  const TfrxReportDataSets* used = Report->DataSets();
  // Stops at the first connector whose name matches exactly, letter case included.
  for (int i = 0; i < used->Count() && connector == nullptr; ++i) {
    auto* c = As<TfrxDBDataset>(used->Items(i).DataSet);
    if (c != nullptr && c->Name() == connectorName_) connector = c;
  }
  if (connector == nullptr)
    throw EDataSetFactory(Format(_SNoConnectorForDataSet, tableName_.c_str()));
  connector->SetDataSet(dataSet_);
  Report->InsertComponent(dataSet_);
  // The report owns the dataset now. Clearing both pointers keeps the destructor away from it,
  // ends the answers of hnd_FindNestedComponent and makes a repeated call return at once.
  dataSet_ = nullptr;
  dataSource_ = nullptr;
}

void tDataSetFactory::hnd_GetPersistentName(TComEvent& Event) {
  auto* data = static_cast<TEvent_Component_GetPersistentName*>(Event.Data);
  // Fixed words stand in for the components' own names: a factory named F1 gives "F1.DataSet" and
  // "F1.DataSource", the words that hnd_FindNestedComponent recognises on reading.
  data->Name = Name() + "." + (data->Component == dataSet_ ? kDataSetName : kDataSourceName);
  Event.Handled = true;
}

void tDataSetFactory::hnd_FindNestedComponent(TComEvent& Event) {
  auto* data = static_cast<TEvent_Component_FindNestedComponent*>(Event.Data);
  // The pointer is checked too, so that a missing object leaves the event unhandled instead of
  // answering with null.
  if (data->Name == kDataSourceName && dataSource_ != nullptr) {
    data->Result = dataSource_;
  } else if (data->Name == kDataSetName && dataSet_ != nullptr) {
    data->Result = dataSet_;
  } else {
    return;
  }
  Event.Handled = true;
}

KALO_PUBLISHED(tDataSetFactory) {
  using F = tDataSetFactory;
  // The writing constructor fills these three values and SetupDataSet uses them after reading. The
  // quoted names are part of the stored form, so changing one breaks the reading of reports
  // already stored.
  p.Property("DataConnectorName", &F::DataConnectorName, &F::SetDataConnectorName);
  p.Property("TableName", &F::TableName, &F::SetTableName);
  p.Property("DataSetName", &F::DataSetName, &F::SetDataSetName);
}

// --- functions ---

tReportFactory* CreateReportFactory(TfrxReport* Report) {
  // If PushReportForSave throws, Owned frees the factory, which also puts the previous compressor
  // class back.
  Owned<tReportFactory> factory = MakeOwned<tReportFactory>();
  factory->SetName(kReportFactoryName);
  factory->PushReportForSave(Report);
  return factory.release();
}

// The factory may be freed afterwards without harming the report, because GetLoadedReport gives up
// ownership.
TfrxReport* ExtractReport(tReportFactory* Factory, TCustomConnection* Connection) {
  if (Factory == nullptr) throw ELog(EError(_SNoFactoryToExtract), 1);
  return Factory->GetLoadedReport(Connection);
}
