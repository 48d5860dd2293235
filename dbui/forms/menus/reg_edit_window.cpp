// The registry editor's windows of the database menus and the default
// choices of a registry table and a registry file.
#include <QInputDialog>
#include <QStringList>

#include "core/registry/bfreg_storage.h"
#include "dblayer/registry/db_reg.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/forms/menus/ks_menus.h"
#include "dbui/forms/regedit/reg_edit_frame.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/handle_stream.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/qt_text.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/shell/desktops.h"

namespace {

// A registry file storage that owns its file: the stream outlives the
// storage's own end (which commits into it), since a base is destroyed
// after the class that derives from it.
struct TOwnedRegFile {
  explicit TOwnedRegFile(const std::string& FileName)
      : File(new TFileStream(FileName, fmOpenReadWrite | fmShareDenyWrite)) {}
  ~TOwnedRegFile() { FreeObject(File); }
  TFileStream* File;
};

class TFileRegStorage : private TOwnedRegFile, public tBFRegStorage {
  KALO_CLASS(TFileRegStorage, tBFRegStorage)
 public:
  explicit TFileRegStorage(const std::string& FileName)
      : TOwnedRegFile(FileName), tBFRegStorage(File) {}
};

// The storage passes to the editor, which frees it; a failure before that
// frees it here.
tRegEditFrame* OpenEditorWindow(Owned<tRegStorage> Storage, const std::string& Caption) {
  Owned<TForm> form = MakeOwned<TForm>(nullptr);
  form->SetCaption(Caption);
  form->SetBounds(0, 0, 640, 480);
  form->SetPosition(poScreenCenter);
  auto* frame = new tRegEditFrame(form.get());
  frame->SetParent(form.get());
  frame->SetAlign(alClient);
  frame->OwnsStorage = true;
  frame->SetStorage(Storage.release());
  MakeFormDockable(form.get());
  form->Show();
  PlaceOnCurrentDesktop(form.get());
  form.release();
  return frame;
}

bool ChooseRegTable(TMeridDB_Connection* Connection, bool (*Filter)(TSubSchema*),
                    std::string& Table) {
  TSchemaDef* schema = Connection->DBMS()->Schema();
  QStringList names;
  for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
    TSubSchema* sub = schema->get_SubSchema(i);
    if (Filter(sub)) names << ToQString(sub->GetSubSchemaName());
  }
  bool chosen = false;
  const QString name = QInputDialog::getItem(nullptr, ToQString("Редактор реестра"),
                                             ToQString("Таблица:"), names, 0, false, &chosen);
  if (!chosen || name.isEmpty()) return false;
  Table = FromQString(name);
  return true;
}

bool ChooseRegFile(std::string& FileName) {
  Owned<TOpenDialog> dialog = MakeOwned<TOpenDialog>(nullptr);
  if (!dialog->Execute()) return false;
  FileName = dialog->FileName();
  return true;
}

}  // namespace

TRegTableChoiceProc RegTableChoiceProc = &ChooseRegTable;
TRegFileChoiceProc RegFileChoiceProc = &ChooseRegFile;

TCustomForm* OpenRegEditorOnTable(TMeridDB_Connection* Connection, const std::string& Table) {
  tRegEditFrame* frame =
      OpenEditorWindow(Owned<tRegStorage>(new tDBRegStorage(Connection->DBMS(), Table)), Table);
  auto* form = static_cast<TCustomForm*>(frame->Owner());
  InstallEventHandler(Connection, kEvCloseConnection,
                      TComEventHandler::Bind<&tRegEditFrame::hnd_Close>(frame));
  InstallEventHandler(Connection, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(form));
  return form;
}

TCustomForm* OpenRegEditorOnFile(const std::string& FileName) {
  tRegEditFrame* frame =
      OpenEditorWindow(Owned<tRegStorage>(new TFileRegStorage(FileName)), FileName);
  return static_cast<TCustomForm*>(frame->Owner());
}
