// The key actions of the configuration tree editor: creating, editing and
// deleting keys through the key value dialog.
//
// Editing writes the new value before anything of the old key is removed:
// under the same name the write replaces the key in place, under a new name
// the old key is deleted only once the write went through, so a failed
// write (a file that cannot be read, a registry error) leaves the key as it
// was.
#include <memory>

#include "core/registry/reg_def.h"
#include "dbui/forms/regedit/reg_edit_frame.h"
#include "dbui/forms/regedit/reg_edit_text.h"
#include "dbui/forms/regedit/value_editor_form.h"
#include "lib/progress/progress.h"
#include "platform/classes/stream.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"
#include "platform/rtl/format.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/views.h"

namespace {

constexpr uint64_t kDeleteProgressMs = 250;

// Writes the dialog's value under Name (OEM) by the dialog's type.
void WriteDialogValue(tRegNode* Node, const std::string& Name, tValueEditorForm* Dialog) {
  switch (Dialog->GetKeyType()) {
    case kInteger:
      WriteInteger(Node, Name, Dialog->GetIntegerValue());
      break;
    case kFloat:
      WriteFloat(Node, Name, Dialog->GetFloatValue());
      break;
    case kBoolean:
      WriteBoolean(Node, Name, Dialog->GetBooleanValue());
      break;
    case kAscii:
      WriteAscii(Node, Name, Dialog->GetAsciiValue());
      break;
    case kText:
      WriteText(Node, Name, Dialog->GetTextValue());
      break;
    case kBinary:
    case kComponent: {
      Owned<TStream> file(Dialog->GetBinaryValue());
      if (Dialog->GetKeyType() == kBinary) {
        WriteBinary(Node, Name, file.get());
      } else {
        file->SetPosition(0);
        Node->PutStream(Name, kRegTypeComponent, file.get());
      }
      break;
    }
    default:
      break;
  }
}

// Whether a value may go under Name (OEM): a node of that name refuses, a
// key asks.
bool MayWriteUnder(tRegNode* Node, const std::string& Name) {
  tRegItemDef existing;
  if (!Node->FindItemDef(Name, existing, 0)) return true;
  if (existing.TypeId == kRegTypeNode) {
    ShowRegEditError(
        Format("Узел с именем \"%s\" уже существует.", os::OemToAnsi(existing.Name).c_str()));
    return false;
  }
  return ConfirmRegEdit(Format("Ключ с именем \"%s\" уже существует. Заменить?",
                               os::OemToAnsi(existing.Name).c_str()));
}

}  // namespace

void tRegEditFrame::CreateKeyExecute(TObject*) {
  if (Tree->Selected() == nullptr) return;
  tValueEditorForm* dialog = CheckEditor();
  dialog->Clear();
  dialog->SetCaption("Создать ключ");
  dialog->RadioGroup_Action->SetItemIndex(0);
  dialog->SetSaveInFileEnabled(false);
  const std::string path = SelectedPath();
  if (dialog->ShowModal() != mrOk) return;
  OpenPath(path);
  const std::string name = os::AnsiToOem(dialog->GetKeyName());
  if (!MayWriteUnder(node_.get(), name)) return;
  WriteDialogValue(node_.get(), name, dialog);
  UpdateListView(path);
}

void tRegEditFrame::EditKeyExecute(TObject*) {
  const std::vector<TListItem*> rows = SelectedRows();
  if (rows.size() != 1 || Tree->Selected() == nullptr) return;
  tValueEditorForm* dialog = CheckEditor();
  dialog->Clear();
  dialog->SetCaption("Редактировать ключ");
  dialog->SetSaveInFileEnabled(true);
  const std::string path = SelectedPath();
  const std::string rowName = rows[0]->Caption();
  const std::string oldName = os::AnsiToOem(rowName);
  OpenPath(path);
  tRegItemDef def;
  if (!node_->FindItemDef(oldName, def, kRegDefStream)) {
    ShowRegEditInfo(Format("Ключ с именем \"%s\" уже удален.", rowName.c_str()));
    UpdateListView(path);
    return;
  }
  {
    TItemDefStreamGuard guard(def);
    dialog->SetKeyName(os::OemToAnsi(def.Name));
    const int type = RegKeyTypeIndex(def.TypeId);
    dialog->SetKeyType(type);
    if (def.Stream != nullptr) def.Stream->SetPosition(0);
    switch (type) {
      case kInteger:
        dialog->SetIntegerValue(ReadInteger(def.Stream));
        break;
      case kFloat:
        dialog->SetFloatValue(ReadFloat(def.Stream));
        break;
      case kBoolean:
        dialog->SetBooleanValue(ReadBoolean(def.Stream));
        break;
      case kAscii:
        dialog->SetAsciiValue(ReadAscii(def.Stream));
        break;
      case kText:
        dialog->SetTextValue(ReadText(def.Stream));
        break;
      default:
        break;
    }
  }
  if (dialog->ShowModal() != mrOk) return;
  OpenPath(path);
  const std::string newName = os::AnsiToOem(dialog->GetKeyName());
  if (newName != oldName && !MayWriteUnder(node_.get(), newName)) return;
  const int type = dialog->GetKeyType();
  if ((type == kBinary || type == kComponent) && dialog->GetSaveInFileFlag()) {
    // The edited key's bytes go into the file; the key stays as it is.
    Owned<TStream> data(type == kBinary ? ReadBinary(node_.get(), oldName)
                                        : node_->GetStream(oldName, kRegTypeComponent));
    Owned<TStream> file(dialog->GetBinaryValue());
    data->SetPosition(0);
    if (data->Size() > 0) file->CopyFrom(data.get(), data->Size());
  } else {
    WriteDialogValue(node_.get(), newName, dialog);
    if (newName != oldName) node_->Delete(oldName);
  }
  UpdateListView(path);
}

void tRegEditFrame::DeleteKeyExecute(TObject*) {
  const std::vector<TListItem*> rows = SelectedRows();
  if (rows.empty() || Tree->Selected() == nullptr) return;
  if (rows.size() == 1) {
    const std::string name = rows[0]->Caption();
    if (!ConfirmRegEdit(Format("Вы уверены, что хотите удалить ключ \"%s\"?", name.c_str())))
      return;
    OpenPath(SelectedPath());
    node_->Delete(os::AnsiToOem(name));
    const int index = rows[0]->Index();
    rows[0]->Delete();
    TListItems* items = ListView->Items();
    if (items->Count() > 0)
      SelectOnly(items->Item(index < items->Count() ? index : items->Count() - 1));
    UpdateActions();
    return;
  }
  if (!ConfirmRegEdit("Вы уверены, что хотите удалить ВСЕ выделенные ключи?")) return;
  DeleteSelectedKeys();
}

void tRegEditFrame::DeleteSelectedKeys() {
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr) form->SetEnabled(false);
  try {
    OpenPath(SelectedPath());
    Owned<tProgress> progress = CreateProgressWindowDef("Подождите...", "Удаление", true, 0);
    const std::vector<TListItem*> rows = SelectedRows();
    uint64_t shown = os::TickCount();
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string name = rows[i]->Caption();
      node_->Delete(os::AnsiToOem(name));
      rows[i]->Delete();
      if (progress && os::TickCount() - shown >= kDeleteProgressMs) {
        shown = os::TickCount();
        progress->SetRatio(static_cast<float>(i) / static_cast<float>(rows.size() - 1));
        progress->SetText("Удаление ключа \"" + name + "\"");
      }
    }
    progress.reset();
    if (Listing()) UpdateListView(SelectedPath());
  } catch (...) {
    if (form != nullptr) form->SetEnabled(true);
    throw;
  }
  if (form != nullptr) form->SetEnabled(true);
  if (ListView->Items()->Count() > 0) SelectOnly(ListView->Items()->Item(0));
  UpdateActions();
}
