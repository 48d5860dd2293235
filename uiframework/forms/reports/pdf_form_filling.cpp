/*
 * Fills a PDF form from an XFDF file in two passes. ReadXfdf collects the values by field name,
 * and FillPdfForm sets them on matching text fields while gathering the characters used. Poppler
 * then writes a temporary file beside the result, which WritePdfWithFontSubsets rewrites as the
 * result with those characters.
 */
#include "uiframework/forms/reports/pdf_form_filling.h"

#include <poppler-form.h>
#include <poppler-qt6.h>

#include <QFile>
#include <QXmlStreamReader>
#include <map>
#include <memory>
#include <set>

#include "uiframework/forms/reports/pdf_font_subset.h"
#include "uiframework/reports/pdf_template.h"

namespace {

// Field name -> value of the XFDF document (nested fields by their dotted
// names); false when it cannot be read.
bool ReadXfdf(const QString& FileName, std::map<QString, QString>& Values) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QXmlStreamReader xml(&file);
  QStringList names;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"field") {
      names.append(xml.attributes().value(QStringLiteral("name")).toString());
    } else if (xml.isEndElement() && xml.name() == u"field") {
      if (!names.isEmpty()) names.removeLast();
    } else if (xml.isStartElement() && xml.name() == u"value") {
      // The open fields' names form a stack, so a value in field b inside field a is stored under
      // "a.b". A second value for the same name replaces the first.
      Values[names.join(u'.')] = xml.readElementText();
    }
  }
  // atEnd is also true after a parse error, so leaving the loop does not prove that the whole file
  // was read.
  return !xml.hasError();
}

}  // namespace

int FillPdfForm(const std::string& TemplateUtf8, const std::string& ResultUtf8,
                const std::string& XfdfUtf8, bool) {
  std::map<QString, QString> values;
  if (!ReadXfdf(QString::fromStdString(XfdfUtf8), values)) return 1;
  std::unique_ptr<Poppler::Document> doc =
      Poppler::Document::load(QString::fromStdString(TemplateUtf8));
  if (doc == nullptr || doc->isLocked()) return 1;
  std::set<char32_t> filled;
  for (int i = 0; i < doc->numPages(); ++i) {
    std::unique_ptr<Poppler::Page> page = doc->page(i);
    if (page == nullptr) continue;
    for (const std::unique_ptr<Poppler::FormField>& field : page->formFields()) {
      if (field->type() != Poppler::FormField::FormText) continue;
      auto it = values.find(field->fullyQualifiedName());
      // The full dotted name wins; the field's own partial name is tried only when that has no
      // value.
      if (it == values.end()) it = values.find(field->name());
      if (it == values.end()) continue;
      static_cast<Poppler::FormFieldText*>(field.get())->setText(it->second);
      // toUcs4 joins surrogate pairs, so a character above U+FFFF is kept as one code point.
      for (char32_t c : it->second.toUcs4()) filled.insert(c);
    }
  }
  // poppler's own output goes beside the result, to be written again with
  // its added fonts cut down.
  const std::string filledUtf8 = ResultUtf8 + ".filled";
  std::unique_ptr<Poppler::PDFConverter> converter = doc->pdfConverter();
  converter->setOutputFileName(QString::fromStdString(filledUtf8));
  // Without WithChanges the converter would write the form as it was loaded, without the values.
  converter->setPDFOptions(converter->pdfOptions() | Poppler::PDFConverter::WithChanges);
  const bool written =
      converter->convert() && WritePdfWithFontSubsets(filledUtf8, ResultUtf8, filled);
  QFile::remove(QString::fromStdString(filledUtf8));
  if (!written) {
    QFile::remove(QString::fromStdString(ResultUtf8));
    return 1;
  }
  return 0;
}

void InstallPdfFormFilling(bool Install) {
  if (Install) {
    LoadFormFillingLibrary = [] { return TXfdfMergeProc(&FillPdfForm); };
  } else {
    LoadFormFillingLibrary = nullptr;
  }
}
