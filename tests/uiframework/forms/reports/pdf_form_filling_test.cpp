// A PDF form filled through CreatePDFByTemplate and poppler: the values
// (Cyrillic, "<" and "&" included) stand in the fields as typed and show on
// the page, as pdftotext reads it; the form lies in a Cyrillic folder.
#include "uiframework/forms/reports/pdf_form_filling.h"

#include <gtest/gtest.h>
#include <poppler-form.h>
#include <poppler-qt6.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <filesystem>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "platform/os/codepage.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "uiframework/reports/pdf_template.h"

namespace {

// A one-page PDF form with the text fields NAME and NOTE.
std::string FormPdf() {
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] "
      "/DR << /Font << /Helv 6 0 R >> >> /DA (/Helv 12 Tf 0 g) >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R 5 0 R] "
      "/Resources << >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (NAME) /Rect [20 140 280 170] "
      "/DA (/Helv 12 Tf 0 g) /P 3 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (NOTE) /Rect [20 80 280 110] "
      "/DA (/Helv 12 Tf 0 g) /P 3 0 R /F 4 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[24];
    snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

class PdfFormFilling : public WidgetsTest {
 protected:
  void SetUp() override {
    DestroyiTextToolsInterface();
    InstallPdfFormFilling(true);
    InstallAppEventHandler(kEvGetLocalDirName, local_);
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGetLocalDirName, local_);
    InstallPdfFormFilling(false);
    DestroyiTextToolsInterface();
  }
  TempDir dir_;
  TComEventHandler local_ = ProcToEventHandler(&dir_, [](void* d, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = static_cast<TempDir*>(d)->path() + "/" + data->DirName;
    event.Handled = true;
  });
};

QString Output(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PdfFormFilling, AFilledFormShowsItsValues) {
  // The form under a Cyrillic folder (paths are 1251 on our side).
  const std::string folder = dir_.path() + "/" + os::Cp1251ToUtf8("Формы");
  std::filesystem::create_directories(folder);
  testsupport::WriteFile(folder + "/form.pdf", FormPdf());
  testsupport::WriteFile(
      dir_.path() + "/data.txt",
      os::AnsiToOem("<field name='NAME'><value>Иванов & <Сын></value></field>\r\n"
                    "<field name='NOTE'><value>Ночей: 3</value></field>\r\n"));
  const std::string result = dir_.path() + "/result.pdf";
  CreatePDFByTemplate(dir_.path() + "/data.txt", os::Utf8ToCp1251(folder + "/form.pdf"), result,
                      true);
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(result));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->numPages(), 1);
  std::unique_ptr<Poppler::Page> page = doc->page(0);
  std::map<QString, QString> texts;
  for (const auto& field : page->formFields())
    texts[field->name()] = static_cast<Poppler::FormFieldText*>(field.get())->text();
  EXPECT_EQ(texts[QStringLiteral("NAME")], QString::fromUtf16(u"Иванов & <Сын>"));
  EXPECT_EQ(texts[QStringLiteral("NOTE")], QString::fromUtf16(u"Ночей: 3"));
  // What the page shows, read by an independent reader.
  const QString shown =
      Output(QStringLiteral("pdftotext"), {QString::fromStdString(result), QStringLiteral("-")});
  EXPECT_TRUE(shown.contains(QString::fromUtf16(u"Иванов & <Сын>"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QString::fromUtf16(u"Ночей: 3"))) << shown.toStdString();
  EXPECT_TRUE(Output(QStringLiteral("pdfinfo"), {QString::fromStdString(result)})
                  .contains(QRegularExpression(QStringLiteral("Pages:\\s+1"))));
  const QImage image = page->renderToImage(150, 150);
  const std::string png = dir_.path() + "/filled_form.png";
  EXPECT_TRUE(image.save(QString::fromStdString(png)));
}

}  // namespace
