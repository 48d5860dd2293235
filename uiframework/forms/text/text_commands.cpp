#include "uiframework/forms/text/text_commands.h"

#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/widgets/printers.h"
#include "uiframework/reports/export_targets.h"

namespace {

QTextDocument::FindFlags FlagsOf(TFindOptions Options) {
  QTextDocument::FindFlags flags;
  if (!(Options & frDown)) flags |= QTextDocument::FindBackward;
  if (Options & frMatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (Options & frWholeWord) flags |= QTextDocument::FindWholeWords;
  return flags;
}

bool SelectionMatches(QPlainTextEdit* Edit, const QString& Text, TFindOptions Options) {
  const QString selected = Edit->textCursor().selectedText();
  return !selected.isEmpty() &&
         selected.compare(Text, (Options & frMatchCase) ? Qt::CaseSensitive
                                                        : Qt::CaseInsensitive) == 0;
}

}  // namespace

bool FindInEditor(QPlainTextEdit* Edit, const QString& Text, TFindOptions Options) {
  if (Text.isEmpty()) return false;
  const QTextCursor found = Edit->document()->find(Text, Edit->textCursor(), FlagsOf(Options));
  if (found.isNull()) return false;
  Edit->setTextCursor(found);
  return true;
}

int ReplaceInEditor(QPlainTextEdit* Edit, const QString& Text, const QString& With,
                    TFindOptions Options) {
  if (Text.isEmpty() || Edit->isReadOnly()) return 0;
  if (Options & frReplaceAll) {
    int count = 0;
    QTextCursor edit(Edit->document());
    edit.beginEditBlock();
    QTextCursor at(Edit->document());
    const QTextDocument::FindFlags flags = FlagsOf(Options | frDown);
    for (;;) {
      at = Edit->document()->find(Text, at, flags);
      if (at.isNull()) break;
      at.insertText(With);
      ++count;
    }
    edit.endEditBlock();
    return count;
  }
  int count = 0;
  if (SelectionMatches(Edit, Text, Options)) {
    Edit->textCursor().insertText(With);
    count = 1;
  }
  FindInEditor(Edit, Text, Options);
  return count;
}

void PrintEditorText(TObject* Owner, QPlainTextEdit* Edit) {
  ExportToExportClassForProtocol(Owner, tSimplePrinterExport::StaticClass(), [Edit](tExport*) {
    Edit->document()->print(Printer()->QtPrinter());
    return true;
  });
}
