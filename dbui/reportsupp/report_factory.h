// The report factory: a component that carries a report and its datasets
// through a component stream. The report travels as the binary property
// "Report" (the report's own stored form, compressed); every dataset that
// the report's data connectors show travels as a child tDataSetFactory with
// its name, table, stored user and administrator requests and layout, and
// is rebuilt and bound to its connector again when the stream is read.
// Datasets the report took from its parent report are not stored: they
// come back from the parent.
//
// A factory lives for one write or one read. While one exists, the report
// model's compressor class is its gzip compressor; each factory puts back
// the class it found, so factories are freed in the reverse order of their
// creation.
#pragma once

#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "descriptions/components/factory.h"
#include "uiframework/datasets/object_xml.h"

class TCustomConnection;
class TDataSet;
class TDataSource;
class TfrxDBDataset;
class TfrxReport;

class EReportFactory : public Exception {
  KALO_EXCEPTION(EReportFactory, Exception)
 public:
  using Exception::Exception;
};
class EDataSetFactory : public Exception {
  KALO_EXCEPTION(EDataSetFactory, Exception)
 public:
  using Exception::Exception;
};

inline constexpr char _SNoReportToPush[] =
    "tReportFactory.PushReportForSave: Не задан отчет для сохранения.";
inline constexpr char _SNoFactoryToExtract[] = "ExtractReport: Не задана фабрика отчета.";
inline constexpr char _SNoConnectorForDataSet[] =
    "tDataSetFactory.SetupDataSet: Для источника данных \"%s\" не найден соответствующий "
    "коннектор отчета.";

inline constexpr char kReportFactoryName[] = "ReportFactory";

// The classes a stored report factory may create (registered on first use).
const TObjectXMLClasses& ReportFactoryClasses();

class tReportFactory : public factory::tSComponent {
  KALO_CLASS(tReportFactory, factory::tSComponent)
 public:
  tReportFactory() : tReportFactory(nullptr) {}
  explicit tReportFactory(TComponent* Owner);
  ~tReportFactory() override;

  TfrxReport* Report() const { return report_; }
  bool OwnsReport() const { return ownsReport_; }

  // Takes Report for writing (not owned) and sets its Compressed option;
  // every connector's dataset that is not an ancestor dataset gets a child
  // tDataSetFactory. Nil raises EReportFactory.
  void PushReportForSave(TfrxReport* Report);
  // The report read (the caller owns it from then on), its datasets opened
  // when Connection is given and connected; the pushed report unchanged.
  TfrxReport* GetLoadedReport(TCustomConnection* Connection);

  void Loaded() override;
  void DefineProperties(TFiler* Filer) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void ReadReport(TStream* Stream);
  void WriteReport(TStream* Stream);
  void hnd_GetPersistentName(TComEvent& Event);
  void hnd_FindNestedComponent(TComEvent& Event);
  void AnswerName(TComponent* Component);

  TfrxReport* report_ = nullptr;
  bool ownsReport_ = true;
  TClass savedCompressor_;
  // The ancestor datasets and data sources this factory names for the writer.
  std::vector<TComponent*> named_;
};

class tDataSetFactory : public factory::tSComponent {
  KALO_CLASS(tDataSetFactory, factory::tSComponent)
 public:
  tDataSetFactory() : tDataSetFactory(nullptr) {}
  // For reading: a new dataset without owner, answered to the names
  // "DataSet" and "DataSource" of the stream.
  explicit tDataSetFactory(TComponent* Owner);
  // For writing the dataset that Connector shows.
  tDataSetFactory(TComponent* Owner, TfrxDBDataset* Connector);
  ~tDataSetFactory() override;

  const std::string& DataConnectorName() const { return connectorName_; }
  void SetDataConnectorName(const std::string& Value) { connectorName_ = Value; }
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& Value) { tableName_ = Value; }
  const std::string& DataSetName() const { return dataSetName_; }
  void SetDataSetName(const std::string& Value) { dataSetName_ = Value; }

  TDataSet* DataSet() const { return dataSet_; }
  TDataSource* DataSource() const { return dataSource_; }
  // Takes the dataset (and its data source) to write.
  void SetDataSet(TDataSet* DataSet);
  // Names, requests and layout put back on the read dataset, which then
  // goes to Report's connector named DataConnectorName and is owned by the
  // report. No such connector raises EDataSetFactory.
  void SetupDataSet(TfrxReport* Report);

 private:
  void hnd_GetPersistentName(TComEvent& Event);
  void hnd_FindNestedComponent(TComEvent& Event);
  void StopNaming();

  std::string connectorName_;
  std::string tableName_;
  std::string dataSetName_;
  TDataSet* dataSet_ = nullptr;
  TDataSource* dataSource_ = nullptr;
  bool naming_ = false;
};

// A factory without owner, named "ReportFactory", holding Report for
// writing (not owned).
tReportFactory* CreateReportFactory(TfrxReport* Report);
// The report Factory read (see GetLoadedReport). Nil raises a logged EError.
TfrxReport* ExtractReport(tReportFactory* Factory, TCustomConnection* Connection);
