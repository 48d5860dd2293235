// The report: options, the list of used data connectors, the picture
// cache, the stored form and the way to the engine, preview and printer.
#include "platform/widgets/reportpack/frx_report.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "platform/classes/class_errors.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_engine.h"
#include "platform/widgets/reportpack/frx_gzip.h"
#include "platform/widgets/reportpack/frx_preview.h"
#include "platform/widgets/reportpack/frx_render.h"
#include "platform/widgets/reportpack/frx_xml.h"
#include "platform/widgets/widget_classes.h"

const TTypeInfo kFrxPreviewButtonsType{
    tkSet,
    "TfrxPreviewButtons",
    {"pbPrint", "pbLoad", "pbSave", "pbExport", "pbZoom", "pbFind", "pbOutline", "pbPageSetup",
     "pbTools", "pbEdit", "pbNavigator", "pbExportQuick", "pbNoClose", "pbNoFullScreen",
     "pbNoEmail"}};

#define KALO_FRX_ASSIGN(Class)                       \
  void Class::Assign(TPersistent* Source) {          \
    if (auto* from = dynamic_cast<Class*>(Source)) { \
      AssignPublished(this, from);                   \
    } else {                                         \
      TPersistent::Assign(Source);                   \
    }                                                \
  }
KALO_FRX_ASSIGN(TfrxReportOptions)
KALO_FRX_ASSIGN(TfrxEngineOptions)
KALO_FRX_ASSIGN(TfrxPrintOptions)
KALO_FRX_ASSIGN(TfrxPreviewOptions)
#undef KALO_FRX_ASSIGN

const TfrxDataSetItem& TfrxReportDataSets::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(_SListIndexError);
  return items_[size_t(Index)];
}

void TfrxReportDataSets::Add(TfrxDataSet* DataSet) {
  if (DataSet == nullptr || IndexOf(DataSet) >= 0) return;
  items_.push_back({DataSet, DataSet->UserName()});
  report_->FreeNotification(DataSet);
}

void TfrxReportDataSets::Delete(int Index) {
  TfrxDataSet* ds = Items(Index).DataSet;
  items_.erase(items_.begin() + Index);
  report_->RemoveFreeNotification(ds);
}

void TfrxReportDataSets::Remove(TfrxDataSet* DataSet) {
  int i = IndexOf(DataSet);
  if (i >= 0) Delete(i);
}

void TfrxReportDataSets::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

int TfrxReportDataSets::IndexOf(const TfrxDataSet* DataSet) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].DataSet == DataSet) return static_cast<int>(i);
  }
  return -1;
}

TfrxDataSet* TfrxReportDataSets::Find(const std::string& UserName) const {
  for (const auto& item : items_) {
    if (SameText(item.DataSet->UserName(), UserName)) return item.DataSet;
  }
  return nullptr;
}

int TfrxPictureCache::Add(const QImage& Image) {
  images_.push_back(Image);
  return Count() - 1;
}

QImage TfrxPictureCache::Get(int Index) const {
  return Index >= 0 && Index < Count() ? images_[size_t(Index)] : QImage();
}

TfrxReport::TfrxReport(TComponent* AOwner)
    : TfrxReportComponent(AOwner),
      reportOptions_(MakeOwned<TfrxReportOptions>()),
      engineOptions_(MakeOwned<TfrxEngineOptions>()),
      printOptions_(MakeOwned<TfrxPrintOptions>()),
      previewOptions_(MakeOwned<TfrxPreviewOptions>()),
      previewPages_(std::make_unique<TfrxPreviewPages>()) {}

TfrxReport::~TfrxReport() { dataSets_.Clear(); }

void TfrxReport::SetParentReport(const std::string& Value) {
  // Copying the parent's content (AssignAll) sets this property again:
  // that copy must neither recurse nor change the name.
  if (inTemplate_ || Value == parentReport_) return;
  parentReport_ = Value;
  if (Value.empty() || !onLoadTemplate_) return;
  inTemplate_ = true;
  try {
    onLoadTemplate_(this, Value);
  } catch (...) {
    inTemplate_ = false;
    parentReport_ = Value;
    throw;
  }
  inTemplate_ = false;
  parentReport_ = Value;
}

int TfrxReport::PagesCount() const {
  int n = 0;
  for (TfrxComponent* c : Objects()) n += dynamic_cast<TfrxPage*>(c) != nullptr ? 1 : 0;
  return n;
}

TfrxPage* TfrxReport::Pages(int Index) const {
  for (TfrxComponent* c : Objects()) {
    if (auto* page = dynamic_cast<TfrxPage*>(c)) {
      if (Index-- == 0) return page;
    }
  }
  throw EListError(_SListIndexError);
}

void TfrxReport::Clear() {
  dataSets_.Clear();
  while (!Objects().empty()) FreeObject(Objects().back());
  pictureCache_.Clear();
  previewPages_->Clear();
  Owned<TfrxReport> fresh = MakeOwned<TfrxReport>();
  inTemplate_ = true;
  AssignPublished(this, fresh.get());
  inTemplate_ = false;
  parentReport_.clear();
}

void TfrxReport::SaveToStream(TStream& Stream) {
  std::string bytes = ReportToXML(this);
  if (reportOptions_->Compressed() && frxCompressorClass() != nullptr) {
    Owned<TObject> compressor(frxCompressorClass()->CreateInstance());
    bytes = static_cast<TfrxCustomCompressor*>(compressor.get())->Compress(bytes);
  }
  Stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TfrxReport::LoadFromStream(TStream& Stream) {
  int64_t left = Stream.Size() - Stream.Position();
  if (left < 0 || static_cast<uint64_t>(left) > kFrxMaxXmlBytes) {
    Clear();
    throw EfrxReadError("Описание отчета слишком велико");
  }
  std::string bytes(static_cast<size_t>(left), '\0');
  if (left > 0) Stream.ReadBuffer(bytes.data(), static_cast<int32_t>(left));
  if (IsGZipData(bytes)) {
    TClass cls =
        frxCompressorClass() != nullptr ? frxCompressorClass() : TfrxGZipCompressor::StaticClass();
    Owned<TObject> compressor(cls->CreateInstance());
    try {
      bytes = static_cast<TfrxCustomCompressor*>(compressor.get())->Decompress(bytes);
    } catch (...) {
      Clear();
      throw;
    }
  }
  ReportFromXML(this, bytes);
}

void TfrxReport::SaveToFile(const std::string& FileName) {
  TMemoryStream stream;
  SaveToStream(stream);
  // A crash while saving leaves the old file or the new one, never half.
  int err = os::ReplaceFile(*os::CurrentFileSystem(), FileName, stream.Memory(),
                            static_cast<size_t>(stream.Size()));
  if (err != 0) {
    throw EFCreateError(Format("Не удалось сохранить отчет в файл \"%s\": %s", FileName.c_str(),
                               os::ErrorText(err).c_str()));
  }
  fileName_ = FileName;
}

void TfrxReport::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead);
  LoadFromStream(stream);
  fileName_ = FileName;
}

bool TfrxReport::PrepareReport(bool ClearLastReport) {
  if (ClearLastReport) previewPages_->Clear();
  PrepareReportPages(this, previewPages_.get());
  return previewPages_->Count() > 0 || engineOptions_->PrintIfEmpty();
}

void TfrxReport::SetPreview(TfrxPreview* Value) { SetReference(preview_, Value); }

void TfrxReport::ShowReport() {
  if (PrepareReport()) ShowPreparedReport();
}

void TfrxReport::ShowPreparedReport() {
  if (preview_ != nullptr) {
    preview_->SetReport(this);
    return;
  }
  if (previewOptions_->Modal()) {
    TfrxPreviewForm form(this);
    form.Exec();
    return;
  }
  auto* form = new TfrxPreviewForm(this);
  form->setAttribute(Qt::WA_DeleteOnClose, true);
  form->Exec();
}

bool TfrxReport::Print() {
  QPrinterInfo info =
      printOptions_->Printer().empty() || SameText(printOptions_->Printer(), "Default")
          ? QPrinterInfo::defaultPrinter()
          : QPrinterInfo::printerInfo(ToQString(printOptions_->Printer()));
  if (info.isNull()) return false;
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setCopyCount(printOptions_->Copies());
  PrintTo(printer);
  return true;
}

void TfrxReport::PrintTo(QPrinter& Printer) { PrintPreparedPages(*previewPages_, Printer); }

void TfrxReport::Notification(TComponent* AComponent, TOperation Operation) {
  TfrxReportComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A connector being freed is no longer of its class: compare addresses.
  for (int i = dataSets_.Count() - 1; i >= 0; --i) {
    if (static_cast<TComponent*>(dataSets_.Items(i).DataSet) == AComponent) dataSets_.Delete(i);
  }
  if (AComponent == preview_) preview_ = nullptr;
}

KALO_PUBLISHED(TfrxReportOptions) {
  using O = TfrxReportOptions;
  p.Property("Author", &O::Author, &O::SetAuthor);
  p.Property("Compressed", &O::Compressed, &O::SetCompressed).Default(0);
  p.Property("CreateDate", &O::CreateDate, &O::SetCreateDate);
  p.Property("Description", &O::Description, &O::SetDescription);
  p.Property("LastChange", &O::LastChange, &O::SetLastChange);
  p.Property("Name", &O::Name, &O::SetName);
}

KALO_PUBLISHED(TfrxEngineOptions) {
  using O = TfrxEngineOptions;
  p.Property("DestroyForms", &O::DestroyForms, &O::SetDestroyForms).Default(1);
  p.Property("DoublePass", &O::DoublePass, &O::SetDoublePass).Default(0);
  p.Property("PrintIfEmpty", &O::PrintIfEmpty, &O::SetPrintIfEmpty).Default(1);
}

KALO_PUBLISHED(TfrxPrintOptions) {
  using O = TfrxPrintOptions;
  p.Property("Copies", &O::Copies, &O::SetCopies).Default(1);
  p.Property("Printer", &O::Printer, &O::SetPrinter);
  p.Property("PrintOnSheet", &O::PrintOnSheet, &O::SetPrintOnSheet).Default(0);
}

KALO_PUBLISHED(TfrxPreviewOptions) {
  using O = TfrxPreviewOptions;
  NamedIntProperty(p, "Buttons", &kFrxPreviewButtonsType, &O::Buttons, &O::SetButtons);
  p.Property("Maximized", &O::Maximized, &O::SetMaximized).Default(1);
  p.Property("Modal", &O::Modal, &O::SetModal).Default(1);
  p.Property("Zoom", &O::Zoom, &O::SetZoom);
}

KALO_PUBLISHED(TfrxReport) {
  p.Property("EngineOptions", &TfrxReport::EngineOptions, &TfrxReport::SetEngineOptions);
  p.Property("ParentReport", &TfrxReport::ParentReportText, &TfrxReport::SetParentReportText);
  p.Property("PreviewOptions", &TfrxReport::PreviewOptions, &TfrxReport::SetPreviewOptions);
  p.Property("PrintOptions", &TfrxReport::PrintOptions, &TfrxReport::SetPrintOptions);
  p.Property("ReportOptions", &TfrxReport::ReportOptions, &TfrxReport::SetReportOptions);
}

KALO_WIDGET_CLASS(TfrxReport);
