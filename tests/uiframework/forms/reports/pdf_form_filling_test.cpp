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
#include "tests/support/office_files.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/reports/pdf_template.h"

namespace {

// A PDF document of the given objects (object 1 is the catalog).
std::string PdfOf(const std::vector<std::string>& objects) {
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

// A one-page PDF form with the text fields NAME and NOTE, NOTE in FontNote
// (a font resource name of the form's resources, /Helv or /Cour); the
// form's font resources are FontResources.
std::string FormPdf(const std::string& FontNote = "/Helv",
                    const std::string& FontResources = "/Helv 6 0 R") {
  return PdfOf({"<< /Type /Catalog /Pages 2 0 R /AcroForm 8 0 R >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R 5 0 R] "
                "/Resources << >> >>",
                "<< /Type /Annot /Subtype /Widget /FT /Tx /T (NAME) /Rect [20 140 280 170] "
                "/DA (/Helv 12 Tf 0 g) /P 3 0 R /F 4 >>",
                "<< /Type /Annot /Subtype /Widget /FT /Tx /T (NOTE) /Rect [20 80 280 110] "
                "/DA (" +
                    FontNote + " 12 Tf 0 g) /P 3 0 R /F 4 >>",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
                "<< /Fields [4 0 R 5 0 R] /DR << /Font << " + FontResources +
                    " >> >> /DA (/Helv 12 Tf 0 g) >>"});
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

// The form filled by poppler alone, as it was written before its added
// fonts were cut; the path.
std::string FilledByPopplerAlone(const std::string& Form, const std::string& Result,
                                 const std::map<QString, QString>& Values) {
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(Form));
  std::unique_ptr<Poppler::Page> page = doc->page(0);
  for (const auto& field : page->formFields())
    static_cast<Poppler::FormFieldText*>(field.get())->setText(Values.at(field->name()));
  std::unique_ptr<Poppler::PDFConverter> converter = doc->pdfConverter();
  converter->setOutputFileName(QString::fromStdString(Result));
  converter->setPDFOptions(converter->pdfOptions() | Poppler::PDFConverter::WithChanges);
  converter->convert();
  return Result;
}

// Two fields whose fonts (Helvetica, Courier) lack Cyrillic, so poppler
// adds a system font for each; the form's font resources name one font
// twice, as a form filled before may. Read back by qpdf, poppler and MuPDF:
// no warning, every embedded font a subset, the page drawn as with the
// whole fonts.
TEST_F(PdfFormFilling, AFilledFormPassesTheCheckersAndEmbedsOnlyTheGlyphsItUses) {
  testsupport::WriteFile(dir_.path() + "/form.pdf",
                         FormPdf("/Cour", "/Helv 6 0 R /Cour 7 0 R /Cour 7 0 R"));
  const std::map<QString, QString> values = {
      {QStringLiteral("NAME"), QString::fromUtf16(u"Иванов Пётр")},
      {QStringLiteral("NOTE"), QString::fromUtf16(u"Ночей: 3, номер 0101")}};
  testsupport::WriteFile(
      dir_.path() + "/data.txt",
      os::AnsiToOem("<field name='NAME'><value>Иванов Пётр</value></field>\r\n"
                    "<field name='NOTE'><value>Ночей: 3, номер 0101</value></field>\r\n"));
  const std::string result = dir_.path() + "/result.pdf";
  CreatePDFByTemplate(dir_.path() + "/data.txt", dir_.path() + "/form.pdf", result, true);
  ASSERT_TRUE(std::filesystem::exists(result));
  EXPECT_FALSE(std::filesystem::exists(result + ".filled"));

  const std::string check = testsupport::ProgramOutput({"qpdf", "--check", result});
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  // pdffonts: name, type (one or more words), encoding, emb, sub, uni, object.
  const QStringList fonts = QString::fromStdString(testsupport::ProgramOutput({"pdffonts", result}))
                                .split(u'\n', Qt::SkipEmptyParts)
                                .mid(2);
  int embedded = 0;
  for (const QString& line : fonts) {
    const QStringList cells = line.split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(cells.size(), 7) << line.toStdString();
    if (cells[cells.size() - 5] != u"yes") continue;
    ++embedded;
    EXPECT_EQ(cells[cells.size() - 4], u"yes") << line.toStdString();
    EXPECT_EQ(cells[cells.size() - 3], u"yes") << line.toStdString();  // text can be copied
    EXPECT_TRUE(cells[0].contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+"))))
        << line.toStdString();
  }
  EXPECT_EQ(embedded, 2);
  // The whole system fonts made almost a megabyte.
  EXPECT_LT(std::filesystem::file_size(result), 100u * 1024);

  for (const std::string& text :
       {testsupport::ProgramOutput({"pdftotext", result, "-"}),
        testsupport::ProgramOutput({"mutool", "draw", "-q", "-F", "txt", "-o", "-", result})}) {
    EXPECT_NE(text.find(os::Cp1251ToUtf8("Иванов Пётр")), std::string::npos) << text;
    EXPECT_NE(text.find(os::Cp1251ToUtf8("Ночей: 3, номер 0101")), std::string::npos) << text;
  }
  // Drawn by poppler and by MuPDF, the page is the page of the whole fonts.
  const std::string whole =
      FilledByPopplerAlone(dir_.path() + "/form.pdf", dir_.path() + "/whole.pdf", values);
  ASSERT_TRUE(PdfToPng(result, dir_.path() + "/subset", 100));
  ASSERT_TRUE(PdfToPng(whole, dir_.path() + "/whole", 100));
  const QImage subset(QString::fromStdString(dir_.path() + "/subset-1.png"));
  ASSERT_FALSE(subset.isNull());
  EXPECT_EQ(subset, QImage(QString::fromStdString(dir_.path() + "/whole-1.png")));
  for (const std::string& name : {std::string("subset"), std::string("whole")})
    testsupport::ProgramOutput({"mutool", "draw", "-q", "-r", "100", "-o",
                                dir_.path() + "/" + name + "-mu.png",
                                name == "subset" ? result : whole});
  const QImage mupdf(QString::fromStdString(dir_.path() + "/subset-mu.png"));
  ASSERT_FALSE(mupdf.isNull());
  EXPECT_EQ(mupdf, QImage(QString::fromStdString(dir_.path() + "/whole-mu.png")));
}

// A damaged or cut form leaves no result and no file beside it.
TEST_F(PdfFormFilling, ADamagedFormLeavesNothingBehind) {
  const std::string form = FormPdf("/Cour");
  testsupport::WriteFile(dir_.path() + "/data.txt",
                         os::AnsiToOem("<field name='NOTE'><value>Ночей: 3</value></field>\r\n"));
  for (const std::string& damaged :
       {form.substr(0, form.size() / 2), form.substr(0, 200), std::string("%PDF-1.4\n"),
        std::string(form).replace(form.find("/Fields"), 7, "/F\xFFlds")}) {
    testsupport::WriteFile(dir_.path() + "/form.pdf", damaged);
    const std::string result = dir_.path() + "/result.pdf";
    std::filesystem::remove(result);
    CreatePDFByTemplate(dir_.path() + "/data.txt", dir_.path() + "/form.pdf", result, true);
    EXPECT_FALSE(std::filesystem::exists(result + ".filled"));
    if (std::filesystem::exists(result))
      EXPECT_NE(testsupport::ProgramOutput({"qpdf", "--check", result}).find("No syntax"),
                std::string::npos);
  }
}

}  // namespace
