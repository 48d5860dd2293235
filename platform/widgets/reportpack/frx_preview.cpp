// The preview control and window of prepared reports.
#include "platform/widgets/reportpack/frx_preview.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_render.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/widget_classes.h"

TfrxPreview::TfrxPreview(TComponent* AOwner) : TControl(AOwner, new QPrintPreviewWidget) {
  auto* widget = WidgetAs<QPrintPreviewWidget>();
  widget->setViewMode(QPrintPreviewWidget::SinglePageView);
  QObject::connect(widget, &QPrintPreviewWidget::paintRequested, widget,
                   [this](QPrinter* printer) { Paint(printer); });
}

TfrxPreview::~TfrxPreview() {
  if (report_ != nullptr) RemoveFreeNotification(report_);
}

QPrintPreviewWidget* TfrxPreview::PreviewWidget() const { return WidgetAs<QPrintPreviewWidget>(); }

void TfrxPreview::SetReport(TfrxReport* Value) {
  if (report_ != nullptr) RemoveFreeNotification(report_);
  report_ = Value;
  if (Value != nullptr) FreeNotification(Value);
  PreviewWidget()->updatePreview();
}

void TfrxPreview::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == report_) {
    report_ = nullptr;
    PreviewWidget()->updatePreview();
  }
}

void TfrxPreview::Paint(QPrinter* Printer) {
  if (report_ == nullptr || report_->PreviewPages()->Count() == 0) return;
  PrintPreparedPages(*report_->PreviewPages(), *Printer);
}

int TfrxPreview::PageCount() const { return PreviewWidget()->pageCount(); }

int TfrxPreview::PageNo() const { return PreviewWidget()->currentPage(); }

void TfrxPreview::SetPageNo(int Value) {
  if (PageCount() == 0) return;
  PreviewWidget()->setCurrentPage(std::clamp(Value, 1, PageCount()));
}

double TfrxPreview::Zoom() const { return PreviewWidget()->zoomFactor(); }

void TfrxPreview::SetZoom(double Value) {
  PreviewWidget()->setZoomFactor(std::clamp(Value, 0.1, 8.0));
}

void TfrxPreview::ZoomToPageWidth() { PreviewWidget()->fitToWidth(); }

bool TfrxPreview::Find(const std::string& Text) {
  if (report_ == nullptr || Text.empty()) return false;
  const TfrxPreviewPages* pages = report_->PreviewPages();
  std::string needle = os::LowerCase1251(Text);
  int start = std::max(PageNo(), 1) - 1;
  for (int k = 0; k < pages->Count(); ++k) {
    int i = (start + k) % pages->Count();
    for (const TfrxPreparedItem& item : pages->Page(i).Items) {
      if (os::LowerCase1251(item.Text).find(needle) != std::string::npos) {
        SetPageNo(i + 1);
        return true;
      }
    }
  }
  return false;
}

KALO_WIDGET_CLASS(TfrxPreview);

TfrxPreviewForm::TfrxPreviewForm(TfrxReport* Report, QWidget* Parent)
    : QDialog(Parent), report_(Report), preview_(MakeOwned<TfrxPreview>()) {
  setWindowTitle(ToQString("Предварительный просмотр"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  toolBar_ = new QToolBar(this);
  layout->addWidget(toolBar_);
  layout->addWidget(preview_->Widget());
  TfrxPreviewButtons buttons = Report->PreviewOptions()->Buttons();
  auto has = [buttons](TfrxPreviewButton b) { return (buttons & PreviewButton(b)) != 0; };
  auto add = [this](const char* text, auto&& slot) {
    QAction* action = toolBar_->addAction(ToQString(text));
    QObject::connect(action, &QAction::triggered, this, slot);
    return action;
  };
  if (has(pbPrint)) add("Печать", [this] { PrintReport(); });
  if (has(pbZoom)) {
    add("Увеличить", [this] { preview_->SetZoom(preview_->Zoom() * 1.25); });
    add("Уменьшить", [this] { preview_->SetZoom(preview_->Zoom() / 1.25); });
    add("По ширине", [this] { preview_->ZoomToPageWidth(); });
  }
  if (has(pbFind)) {
    findEdit_ = new QLineEdit(this);
    findEdit_->setPlaceholderText(ToQString("Найти"));
    findEdit_->setMaximumWidth(160);
    toolBar_->addWidget(findEdit_);
    add("Найти", [this] {
      std::string text;
      if (TryFromQString(findEdit_->text(), &text)) preview_->Find(text);
      UpdatePageText();
    });
  }
  if (has(pbPageSetup)) {
    add("Параметры страницы", [this] {
      QPageSetupDialog dialog(this);
      dialog.exec();
    });
  }
  if (has(pbNavigator)) {
    add("<<", [this] {
      preview_->First();
      UpdatePageText();
    });
    add("<", [this] {
      preview_->Prior();
      UpdatePageText();
    });
    pageEdit_ = new QLineEdit(this);
    pageEdit_->setMaximumWidth(80);
    toolBar_->addWidget(pageEdit_);
    QObject::connect(pageEdit_, &QLineEdit::returnPressed, this, [this] {
      preview_->SetPageNo(pageEdit_->text().section('/', 0, 0).trimmed().toInt());
      UpdatePageText();
    });
    add(">", [this] {
      preview_->Next();
      UpdatePageText();
    });
    add(">>", [this] {
      preview_->Last();
      UpdatePageText();
    });
  }
  if (!has(pbNoClose)) add("Закрыть", [this] { reject(); });
  resize(900, 700);
  preview_->SetReport(Report);
  preview_->SetZoom(Report->PreviewOptions()->Zoom());
  UpdatePageText();
}

TfrxPreviewForm::~TfrxPreviewForm() {
  // The control deletes its widget; the window must not delete it again.
  layout()->removeWidget(preview_->Widget());
}

void TfrxPreviewForm::UpdatePageText() {
  if (pageEdit_ == nullptr) return;
  pageEdit_->setText(QString("%1 / %2").arg(preview_->PageNo()).arg(preview_->PageCount()));
}

void TfrxPreviewForm::Exec() {
  if (report_->PreviewOptions()->Maximized()) setWindowState(windowState() | Qt::WindowMaximized);
  if (report_->PreviewOptions()->Modal()) {
    exec();
  } else {
    show();
  }
}

void TfrxPreviewForm::PrintReport() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // Called from the tool bar's action, where nothing else would catch a
  // printer that cannot be opened: the user is told why nothing printed.
  try {
    report_->PrintTo(printer);
  } catch (...) {
    Application()->HandleException(report_);
  }
}
