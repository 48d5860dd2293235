#include "dbui/reportsupp/inheritable_report.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dbui/reportsupp/report_datasets.h"
#include "dbui/reportsupp/report_id.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/widgets/reportpack/frx_report.h"

TfrxReport* CreateInheritableReport() {
  Owned<TfrxReport> report = MakeOwned<TfrxReport>();
  report->SetName("Report");
  report->EngineOptions()->SetDestroyForms(false);
  new tInheritableReportMaker(report.get());
  return report.release();
}

tInheritableReportMaker::tInheritableReportMaker(TfrxReport* Report) {
  Report->SetOnLoadTemplate(
      TfrxLoadTemplateEvent::Bind<&tInheritableReportMaker::LoadTemplate>(this));
  InstallEventHandler(Report, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void tInheritableReportMaker::LoadTemplate(TfrxReport* Report, const std::string& ParentName) {
  try {
    Owned<TfrxReport> parent(CreateReportById(ParentName));
    TakeParent(Report, parent.get());
  } catch (Exception& e) {
    e.SetMessage(Format(_SParentLoadError, ParentName.c_str()) + e.Message());
    throw;
  }
}

void tInheritableReportMaker::TakeParent(TfrxReport* Report, TfrxReport* Parent) {
  Report->AssignAll(Parent);
  TfrxReportDataSets* used = Report->DataSets();
  for (int i = 0; i < used->Count(); ++i) {
    auto* connector = As<TfrxDBDataset>(used->Items(i).DataSet);
    if (connector == nullptr) continue;
    auto* source = As<TfrxDBDataset>(Parent->FindObject(connector->Name()));
    if (source == nullptr)
      throw ELog(EError(Format(_SNoParentConnector, connector->Name().c_str())), 1);
    // The copy already names the parent's dataset; any other is the
    // child's own and would be lost.
    if (connector->DataSet() != nullptr && connector->DataSet() != source->DataSet())
      throw ELog(EError(Format(_SConnectorHasDataSet, connector->Name().c_str())), 1);
    TDataSet* dataSet = source->DataSet();
    connector->SetDataSet(dataSet);
    if (dataSet == nullptr) continue;
    dataSet->set_Attr(kAttrAncestorDataSet, Variant(true));
    // Freeing the parent must not free the dataset now shown by the child.
    // Leaving its owner is announced to the dataset's own components too,
    // and its data source lets go of it: bound again after the move.
    TDataSource* dataSource = GetReportDataSource(dataSet);
    if (dataSet->Owner() != nullptr) dataSet->Owner()->RemoveComponent(dataSet);
    Report->InsertComponent(dataSet);
    dataSource->SetDataSet(dataSet);
  }
}
