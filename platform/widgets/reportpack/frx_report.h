// TfrxReport: the root of a report model. It holds its pages (data page,
// report pages, dialog pages), its options, the list of data connectors it
// uses, the picture cache and, after PrepareReport, the prepared pages that
// the preview shows and the printer prints.
//
// Stored form: the report's XML (frx_xml.h), compressed with the installed
// compressor (frx_gzip.h) when ReportOptions.Compressed is set; a reader
// takes either form.
#pragma once

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/stream.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/reportpack/frx_pages.h"
#include "platform/widgets/reportpack/frx_views.h"

class QPrinter;
class TfrxReport;
class TfrxPreview;
class TfrxPreviewPages;

class TfrxReportOptions : public TPersistent {
  KALO_CLASS(TfrxReportOptions, TPersistent)
  KALO_FRX_VALUE(std::string, Author, "")
  KALO_FRX_VALUE(bool, Compressed, false)
  KALO_FRX_VALUE(double, CreateDate, 0)
  KALO_FRX_VALUE(std::string, Description, "")
  KALO_FRX_VALUE(double, LastChange, 0)
  KALO_FRX_VALUE(std::string, Name, "")
 public:
  void Assign(TPersistent* Source) override;
};

class TfrxEngineOptions : public TPersistent {
  KALO_CLASS(TfrxEngineOptions, TPersistent)
  // Free the dialog forms after a run (dialogs never run here; kept for
  // the stored form and the designer).
  KALO_FRX_VALUE(bool, DestroyForms, true)
  KALO_FRX_VALUE(bool, DoublePass, false)
  KALO_FRX_VALUE(bool, PrintIfEmpty, true)
 public:
  void Assign(TPersistent* Source) override;
};

class TfrxPrintOptions : public TPersistent {
  KALO_CLASS(TfrxPrintOptions, TPersistent)
  // The printer's name; "Default" (or empty) is the system's default.
  KALO_FRX_VALUE(std::string, Printer, "Default")
  KALO_FRX_VALUE(int32_t, Copies, 1)
  KALO_FRX_VALUE(int32_t, PrintOnSheet, 0)
 public:
  void Assign(TPersistent* Source) override;
};

// The preview window's buttons, by ordinal.
enum TfrxPreviewButton : uint8_t {
  pbPrint,
  pbLoad,
  pbSave,
  pbExport,
  pbZoom,
  pbFind,
  pbOutline,
  pbPageSetup,
  pbTools,
  pbEdit,
  pbNavigator,
  pbExportQuick,
  pbNoClose,
  pbNoFullScreen,
  pbNoEmail
};
using TfrxPreviewButtons = uint32_t;
inline constexpr TfrxPreviewButtons PreviewButton(TfrxPreviewButton b) { return 1u << b; }
extern const TTypeInfo kFrxPreviewButtonsType;

class TfrxPreviewOptions : public TPersistent {
  KALO_CLASS(TfrxPreviewOptions, TPersistent)
  KALO_FRX_VALUE(TfrxPreviewButtons, Buttons,
                 PreviewButton(pbPrint) | PreviewButton(pbZoom) | PreviewButton(pbFind) |
                     PreviewButton(pbPageSetup) | PreviewButton(pbNavigator))
  KALO_FRX_VALUE(bool, Maximized, true)
  KALO_FRX_VALUE(bool, Modal, true)
  KALO_FRX_VALUE(double, Zoom, 1)
 public:
  void Assign(TPersistent* Source) override;
};

// One entry of the report's list of used data connectors.
struct TfrxDataSetItem {
  TfrxDataSet* DataSet = nullptr;
  std::string DataSetName;  // the connector's user name when it was added
};

// The data connectors a report uses, in order. A connector that is freed
// leaves the list.
class TfrxReportDataSets {
 public:
  explicit TfrxReportDataSets(TfrxReport* Report) : report_(Report) {}
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError out of range.
  const TfrxDataSetItem& Items(int Index) const;
  // Adds the connector once.
  void Add(TfrxDataSet* DataSet);
  void Delete(int Index);
  void Remove(TfrxDataSet* DataSet);
  void Clear();
  // The entry of the connector, or -1.
  int IndexOf(const TfrxDataSet* DataSet) const;
  // The connector of that user name (ASCII case folded), or nil.
  TfrxDataSet* Find(const std::string& UserName) const;
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
  }

 private:
  TfrxReport* report_;
  std::vector<TfrxDataSetItem> items_;
  int updateCount_ = 0;
};

// The pictures of a report by index: picture objects copied through the
// clipboard take theirs back from here.
class TfrxPictureCache {
 public:
  // Adds the picture and returns its index.
  int Add(const QImage& Image);
  // The picture at Index, a null image when there is none.
  QImage Get(int Index) const;
  int Count() const { return static_cast<int>(images_.size()); }
  void Clear() { images_.clear(); }

 private:
  std::vector<QImage> images_;
};

// Called when a report's parent is set or read: the handler fills Report
// with the content of the report named ParentName.
using TfrxLoadTemplateEvent = Delegate<void(TfrxReport* Report, const std::string& ParentName)>;

class TfrxReport : public TfrxReportComponent {
  KALO_CLASS(TfrxReport, TfrxReportComponent)
 public:
  TfrxReport() : TfrxReport(nullptr) {}
  explicit TfrxReport(TComponent* AOwner);
  ~TfrxReport() override;

  TfrxReportOptions* ReportOptions() const { return reportOptions_.get(); }
  void SetReportOptions(TfrxReportOptions* Value) { reportOptions_->Assign(Value); }
  TfrxEngineOptions* EngineOptions() const { return engineOptions_.get(); }
  void SetEngineOptions(TfrxEngineOptions* Value) { engineOptions_->Assign(Value); }
  TfrxPrintOptions* PrintOptions() const { return printOptions_.get(); }
  void SetPrintOptions(TfrxPrintOptions* Value) { printOptions_->Assign(Value); }
  TfrxPreviewOptions* PreviewOptions() const { return previewOptions_.get(); }
  void SetPreviewOptions(TfrxPreviewOptions* Value) { previewOptions_->Assign(Value); }
  TfrxReportDataSets* DataSets() { return &dataSets_; }
  const TfrxReportDataSets* DataSets() const { return &dataSets_; }
  TfrxPictureCache* PictureCache() { return &pictureCache_; }

  // The file the report was read from or saved to (not stored).
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& Value) { fileName_ = Value; }

  TfrxLoadTemplateEvent OnLoadTemplate() const { return onLoadTemplate_; }
  void SetOnLoadTemplate(TfrxLoadTemplateEvent Value) { onLoadTemplate_ = Value; }
  // The name of the report this one takes its content from. Setting a
  // name that is not empty calls OnLoadTemplate (nothing without one).
  const std::string& ParentReport() const { return parentReport_; }
  void SetParentReport(const std::string& Value);
  std::string ParentReportText() const { return parentReport_; }
  void SetParentReportText(std::string Value) { SetParentReport(Value); }

  int PagesCount() const;
  // Pages in order (the data page, report pages, dialog pages).
  TfrxPage* Pages(int Index) const;

  // Frees every page and connector and clears the options and lists.
  void Clear();
  // The stored form; compressed when ReportOptions.Compressed is set and a
  // compressor class is installed. Load raises EfrxReadError for damaged
  // or foreign content and leaves the report empty.
  void SaveToStream(TStream& Stream);
  void LoadFromStream(TStream& Stream);
  void SaveToFile(const std::string& FileName);
  void LoadFromFile(const std::string& FileName);

  // Runs the engine over the report pages; false when the report printed
  // nothing and EngineOptions.PrintIfEmpty is off.
  bool PrepareReport(bool ClearLastReport = true);
  TfrxPreviewPages* PreviewPages() const { return previewPages_.get(); }
  // The preview control the prepared report is shown in; nil: a preview
  // window of its own.
  TfrxPreview* Preview() const { return preview_; }
  void SetPreview(TfrxPreview* Value);
  // Prepares and shows the preview.
  void ShowReport();
  void ShowPreparedReport();
  // Prints the prepared pages on the printer of PrintOptions; false when
  // there is none.
  bool Print();
  // Prints the prepared pages on Printer (the caller's, already set up).
  void PrintTo(QPrinter& Printer);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  Owned<TfrxReportOptions> reportOptions_;
  Owned<TfrxEngineOptions> engineOptions_;
  Owned<TfrxPrintOptions> printOptions_;
  Owned<TfrxPreviewOptions> previewOptions_;
  TfrxReportDataSets dataSets_{this};
  TfrxPictureCache pictureCache_;
  std::string fileName_;
  std::string parentReport_;
  TfrxLoadTemplateEvent onLoadTemplate_;
  std::unique_ptr<TfrxPreviewPages> previewPages_;
  TfrxPreview* preview_ = nullptr;
  bool inTemplate_ = false;
  friend class TfrxReportDataSets;
};

// Damaged or foreign report content.
class EfrxReadError : public Exception {
  KALO_EXCEPTION(EfrxReadError, Exception)
 public:
  using Exception::Exception;
};
