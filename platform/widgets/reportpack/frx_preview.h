// The preview of prepared reports: TfrxPreview, a control that shows the
// pages of a report (a print preview widget painting them through
// frx_render.h), and the preview window a report opens when it has no
// control of its own, with the buttons the report's preview options ask
// for: print, zoom, find, page setup and page navigation. Loading and
// saving prepared reports, the outline, exports, tools and editing are not
// offered here.
#pragma once

#include <QDialog>
#include <memory>

#include "platform/widgets/controls.h"

class QPrinter;
class QPrintPreviewWidget;
class QLineEdit;
class QLabel;
class QToolBar;
class TfrxReport;

class TfrxPreview : public TControl {
  KALO_CLASS(TfrxPreview, TControl)
 public:
  TfrxPreview() : TfrxPreview(nullptr) {}
  explicit TfrxPreview(TComponent* AOwner);
  ~TfrxPreview() override;

  // The report whose prepared pages are shown (not owned; a freed report
  // leaves the preview empty).
  TfrxReport* Report() const { return report_; }
  void SetReport(TfrxReport* Value);
  int PageCount() const;
  // From 1.
  int PageNo() const;
  void SetPageNo(int Value);
  void First() { SetPageNo(1); }
  void Prior() { SetPageNo(PageNo() - 1); }
  void Next() { SetPageNo(PageNo() + 1); }
  void Last() { SetPageNo(PageCount()); }
  double Zoom() const;
  void SetZoom(double Value);
  void ZoomToPageWidth();
  // Goes to the first page from the current one on whose texts Text
  // occurs (case folded); false when none has it.
  bool Find(const std::string& Text);
  QPrintPreviewWidget* PreviewWidget() const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void Paint(QPrinter* Printer);
  TfrxReport* report_ = nullptr;
};

// The preview window of a report; it owns its preview control.
class TfrxPreviewForm : public QDialog {
 public:
  explicit TfrxPreviewForm(TfrxReport* Report, QWidget* Parent = nullptr);
  ~TfrxPreviewForm() override;
  TfrxPreview* Preview() const { return preview_.get(); }
  QToolBar* ToolBar() const { return toolBar_; }
  // Shows the window modally or not, as the preview options say.
  void Exec();
  // Asks for a printer and prints the report on it.
  void PrintReport();

 private:
  void UpdatePageText();
  TfrxReport* report_;
  Owned<TfrxPreview> preview_;
  QToolBar* toolBar_ = nullptr;
  QLineEdit* pageEdit_ = nullptr;
  QLineEdit* findEdit_ = nullptr;
};
