// Printers and papers over Qt's printer list.
#include "platform/widgets/reportpack/frx_printers.h"

#include <QPageSize>
#include <QPrinterInfo>

#include "platform/rtl/text_compare.h"
#include "platform/widgets/qt_text.h"

namespace {

constexpr int32_t kCustomPaper = 256;

std::vector<QPageSize> PageSizesOf(const TfrxPrinter& printer) {
  if (!printer.IsVirtual()) {
    QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(printer.Name()));
    if (!info.isNull()) {
      const QList<QPageSize> supported = info.supportedPageSizes();
      return std::vector<QPageSize>(supported.begin(), supported.end());
    }
  }
  std::vector<QPageSize> sizes;
  for (int id = 0; id < QPageSize::LastPageSize; ++id) {
    auto pageId = static_cast<QPageSize::PageSizeId>(id);
    if (pageId != QPageSize::Custom && QPageSize::windowsId(pageId) > 0) sizes.emplace_back(pageId);
  }
  return sizes;
}

std::string PaperNameOf(const QPageSize& size) {
  std::string name;
  return TryFromQString(size.name(), &name) ? name : std::string();
}

}  // namespace

std::vector<TfrxPaper> TfrxPrinter::Papers() const {
  std::vector<TfrxPaper> papers;
  for (const QPageSize& size : PageSizesOf(*this)) {
    int32_t number = size.windowsId();
    if (number <= 0 || number == kCustomPaper) continue;
    papers.push_back({number, PaperNameOf(size)});
  }
  papers.push_back({kCustomPaper, "другой"});
  return papers;
}

bool TfrxPrinter::PaperSize(int32_t Number, double* Width, double* Height) const {
  if (Number <= 0 || Number == kCustomPaper) return false;
  QPageSize::PageSizeId id = QPageSize::id(Number);
  if (id == QPageSize::Custom) return false;
  QSizeF mm = QPageSize(id).size(QPageSize::Millimeter);
  *Width = mm.width();
  *Height = mm.height();
  return true;
}

std::string TfrxPrinter::PaperName(int32_t Number) const {
  for (const TfrxPaper& paper : Papers()) {
    if (paper.Number == Number) return paper.Name;
  }
  return "";
}

int32_t TfrxPrinter::PaperNumber(const std::string& Name) const {
  for (const TfrxPaper& paper : Papers()) {
    if (SameText(paper.Name, Name)) return paper.Number;
  }
  return kCustomPaper;
}

std::vector<TfrxPrinter> frxPrinters() {
  std::vector<TfrxPrinter> printers;
  QString fallback = QPrinterInfo::defaultPrinterName();
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    std::string name;
    if (!TryFromQString(info.printerName(), &name)) continue;  // not nameable in 1251
    TfrxPrinter printer(name, false);
    if (info.printerName() == fallback) {
      printers.insert(printers.begin(), printer);
    } else {
      printers.push_back(printer);
    }
  }
  if (printers.empty()) printers.emplace_back(kFrxVirtualPrinterName, true);
  return printers;
}

TfrxPrinter frxDefaultPrinter() { return frxPrinters().front(); }
