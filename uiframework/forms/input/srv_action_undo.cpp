#include "uiframework/forms/input/srv_action_undo.h"

#include <QPlainTextEdit>

#include "platform/widgets/dbedits.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/dataset_utils.h"

void TSrvActionUndo::UndoIn(TMemo* Editor) {
  auto* edit = static_cast<QPlainTextEdit*>(Editor->Widget());
  edit->undo();
  if (edit->document()->isUndoAvailable()) return;
  auto* dataAware = dynamic_cast<TDBMemo*>(Editor);
  TDataSet* ds = dataAware != nullptr ? dataAware->DataLink()->DataSet() : nullptr;
  if (ds == nullptr || (ds->State() != dsEdit && ds->State() != dsInsert)) return;
  // The field may hold typing already written into it: it takes the
  // undone text first, so that only other changes keep the edit.
  if (dataAware->DataLink()->IsModified()) dataAware->DataLink()->UpdateRecord();
  if (!Modified(ds, nullptr)) ds->Cancel();
}

KALO_WIDGET_CLASS(TSrvActionUndo);
