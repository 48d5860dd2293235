#include "uiframework/forms/text/rich_text_target.h"

#include <QTextEdit>

#include "platform/widgets/forms.h"
#include "platform/widgets/rich_view.h"

namespace {

// A read-only view (a document shown, a message) is no editor in use.
TRichView* FocusedRichTextEditor(TBasicAction*) {
  auto* view = As<TRichView>(Screen()->ActiveControl());
  if (view == nullptr || static_cast<QTextEdit*>(view->Widget())->isReadOnly()) return nullptr;
  return view;
}

}  // namespace

TRichTextEditorLookup RichTextEditorLookup = &FocusedRichTextEditor;

TRichView* RichTextActionEditor(TBasicAction* Action, TRichView* Own) {
  TRichView* inUse = RichTextEditorLookup != nullptr ? RichTextEditorLookup(Action) : nullptr;
  return inUse != nullptr ? inUse : Own;
}

TRichView* NoRichTextEditor(TBasicAction*) { return nullptr; }
