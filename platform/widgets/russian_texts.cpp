#include "platform/widgets/russian_texts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "platform/widgets/qt_text.h"

namespace {

struct TOwnCaption {
  QDialogButtonBox::StandardButton button;
  const char* caption;
};
// The captions of the program's own message dialog (message_dialog.cpp).
constexpr TOwnCaption kCaptions[] = {
    {QDialogButtonBox::Yes, "&Да"},
    {QDialogButtonBox::No, "&Нет"},
    {QDialogButtonBox::Ok, "OK"},
    {QDialogButtonBox::Cancel, "Отмена"},
    {QDialogButtonBox::Abort, "&Прервать"},
    {QDialogButtonBox::Retry, "П&овтор"},
    {QDialogButtonBox::Ignore, "Пр&опустить"},
    {QDialogButtonBox::YesToAll, "Д&а для всех"},
    {QDialogButtonBox::NoToAll, "Н&ет для всех"},
    {QDialogButtonBox::Help, "&Справка"},
    {QDialogButtonBox::Close, "Закрыть"},
    {QDialogButtonBox::Save, "Сохранить"},
    {QDialogButtonBox::Open, "Открыть"},
    {QDialogButtonBox::Apply, "Применить"},
};

// Qt's translation but for the font database's style names: the font
// dialog finds a font's style among the names the fonts themselves carry
// (in English), and a translated name would match none of them (bold came
// back as italic).
class TQtTranslator : public QTranslator {
 public:
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override {
    if (qstrcmp(context, "QFontDatabase") == 0) return QString();
    return QTranslator::translate(context, sourceText, disambiguation, n);
  }
};

QTranslator* gTranslator = nullptr;

}  // namespace

bool InstallQtTranslations() {
  if (gTranslator != nullptr) return true;
  auto* translator = new TQtTranslator;
  // qtbase_ru carries the widgets' texts; the translations folder is Qt's
  // own, never the working folder.
  if (!translator->load(QStringLiteral("qtbase_ru"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  gTranslator = translator;
  return true;
}

void RemoveQtTranslations() {
  if (gTranslator == nullptr) return;
  QCoreApplication::removeTranslator(gTranslator);
  delete gTranslator;
  gTranslator = nullptr;
}

void SetOwnButtonTexts(QMessageBox& Box) {
  for (const TOwnCaption& c : kCaptions)
    if (QAbstractButton* b = Box.button(static_cast<QMessageBox::StandardButton>(c.button)))
      b->setText(ToQString(c.caption));
}

void SetOwnButtonTexts(QDialogButtonBox& Box) {
  for (const TOwnCaption& c : kCaptions)
    if (QPushButton* b = Box.button(c.button)) b->setText(ToQString(c.caption));
}
