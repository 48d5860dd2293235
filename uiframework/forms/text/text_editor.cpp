/*
 * Builds a text frame from a form resource and adds a handler component that connects its memo,
 * its print preview and its named actions. Outside code reaches the handler through bus events
 * sent to the frame. The memo holds the text, and the preview is prepared from the memo's lines
 * each time preview mode is entered, so later edits show only after it is prepared again. The two
 * file openers load the file after the handler exists, because the handler answers the assign
 * event.
 */
#include "uiframework/forms/text/text_editor.h"

#include <QPlainTextEdit>
#include <memory>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/exceptions/exceptions.h"
#include "core/refs/event_router.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "lib/rtf/text_render.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/printers.h"
#include "platform/widgets/qt_text.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/common_dialogs.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/preview/preview_text.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/text/srva_dialogs.h"
#include "uiframework/forms/text/syntax_memo.h"
#include "uiframework/forms/text/text_commands.h"
#include "uiframework/reports/export_master.h"
#include "uiframework/reports/export_protocol.h"
#include "uiframework/reports/export_targets.h"

namespace {

// A function-local static, so the set is built on the first call and shared by later frames.
const TObjectXMLClasses& FrameClasses() {
  static const TObjectXMLClasses classes{"TFrame",       "TSyntaxMemo", "TPreviewDocForm",
                                         "TSActionList", "TAction",     "TPopupMenu",
                                         "TMenuItem"};
  return classes;
}

// These strings are both the component names looked up in the frame and the names hnd_Execute
// compares, so a change here must be made in the frame's resource and in that method too.
const char* const kCommands[] = {"Find",         "FindNext",    "Replace",    "GotoLine",
                                 "Action_Print", "Action_Edit", "Action_View"};

// Binds a frame's components to its behaviour; owned by the frame.
class TEditorHandler : public TComponent {
  KALO_CLASS(TEditorHandler, TComponent)
 public:
  TEditorHandler(TFrame* Frame, bool AnsiText, bool PreviewMode);

 private:
  void SetPreviewMode(bool Preview);
  void Print();
  void hnd_Execute(TComEvent& event);
  void hnd_AssignSource(TComEvent& event);
  void hnd_ExportToRTF(TComEvent& event);

  TFrame* frame_;
  // The text's code page: the memo gets the opposite flag, and Print uses this one to convert
  // lines back.
  bool ansi_;
  TSyntaxMemo* memo_;
  TPreviewDocForm* preview_;
  TTxtPreviewAdapter* adapter_;  // the preview's
  std::unique_ptr<TEditorSearch> search_;
};

TEditorHandler::TEditorHandler(TFrame* Frame, bool AnsiText, bool PreviewMode)
    : TComponent(Frame), frame_(Frame), ansi_(AnsiText) {
  memo_ = As<TSyntaxMemo>(FindComponentByName(Frame, "Memo", false));
  preview_ = As<TPreviewDocForm>(FindComponentByName(Frame, "DocPreview", false));
  // The code below uses both without a further check, so the resource must name them exactly
  // "Memo" and "DocPreview".
  Contract(memo_ != nullptr && preview_ != nullptr);
  adapter_ = new TTxtPreviewAdapter;
  preview_->SetAdapter(adapter_);
  memo_->SetOem(!AnsiText);
  search_ = std::make_unique<TEditorSearch>(Frame, memo_, memo_->Edit(), _SEditorStringNotFound,
                                            _SEditorReplaceNotFound);
  // One method serves all these actions and tells them apart by the sender's name.
  for (const char* name : kCommands)
    InstallEventHandler(FindComponentByName(Frame, name, true), kEvActionExecute,
                        TComEventHandler::Bind<&TEditorHandler::hnd_Execute>(this));
  InstallEventRouter(this, Frame, kEvFindProtocolContext, kEvFindProtocolContext);
  InstallEventRouter(preview_, Frame, kEvFindProtocolContext, kEvFindProtocolContext);
  InstallEventRouter(memo_, Frame, kEvFindProtocolContext, kEvFindProtocolContext);
  InstallEventHandler(Frame, kEvTextEditorAssignSource,
                      TComEventHandler::Bind<&TEditorHandler::hnd_AssignSource>(this));
  InstallEventHandler(Frame, kEvTextEditorExportToRTF,
                      TComEventHandler::Bind<&TEditorHandler::hnd_ExportToRTF>(this));
  // Comes last because it needs the memo and the adapter set above. No source is assigned yet, so
  // hnd_AssignSource prepares a visible preview again.
  SetPreviewMode(PreviewMode);
}

// The preview is prepared before either control changes visibility. A removable exception is shown
// and turns the request into edit mode; any other passes on with the visibility untouched.
void TEditorHandler::SetPreviewMode(bool Preview) {
  if (Preview) {
    tPreviewParams params;
    params.Caption = "Просмотр";
    params.Printer = Printer();
    params.ShowPrinterSettings = true;
    params.AllowPrint = true;
    try {
      adapter_->PreparePreview(memo_->OemLines(), params);
    } catch (Exception& e) {
      if (!RemovableException(e)) throw;
      e.SetMessage(e.Message() + _SPreviewImpossible);
      Application()->ShowException(e);
      Preview = false;
    }
  }
  // One control is shown and the other hidden. There is no separate mode flag: Print and
  // hnd_AssignSource read the mode from the preview's visibility.
  preview_->SetVisible(Preview);
  memo_->SetVisible(!Preview);
}

void TEditorHandler::hnd_Execute(TComEvent& event) {
  event.Handled = true;
  // The event data is the address of a pointer to the sender, not the sender itself, hence the
  // extra dereference.
  const std::string name = As<TComponent>(*static_cast<TObject**>(event.Data))->Name();
  if (name == "Find") {
    search_->ShowFind();
  } else if (name == "Replace") {
    search_->ShowReplace();
  } else if (name == "FindNext") {
    search_->FindNext();
  } else if (name == "GotoLine") {
    // The entered number counts from 1 while GotoLine gets it less one: 10 is passed as 9.
    memo_->GotoLine(static_cast<int>(EnterLineNumber() - 1));
  } else if (name == "Action_Print") {
    Print();
  } else if (name == "Action_Edit") {
    SetPreviewMode(false);
  } else if (name == "Action_View") {
    SetPreviewMode(true);
  }
}

// Feeds the text to the current export target, or prints the editor's text directly when there is
// no target or it declines in PrepareForImport.
void TEditorHandler::Print() {
  tExport* target = GetExpMaster()->GetImportObj(this);
  if (target == nullptr || !target->PrepareForImport(this)) {
    PrintEditorText(this, memo_->Edit());
    return;
  }
  // These lines are in the OEM page even for an ANSI text, so the loop below converts them back
  // when ansi_ is set. Import's second argument is true where the text passed is still OEM.
  const std::vector<std::string> lines = memo_->OemLines();
  if (preview_->Visible() && dynamic_cast<tWinClipExport*>(target) != nullptr) {
    // The clipboard of the preview takes what the pages show, not the
    // print markup behind them.
    target->Import(PrintMarkupText(lines), true);
  } else {
    for (const std::string& line : lines)
      target->Import(ansi_ ? os::OemToAnsi(line) : line, !ansi_);
  }
  target->CloseImport(this);
}

// A file name wins over a stream. With neither, the present text stays and only the read-only flag
// and the mode are applied.
void TEditorHandler::hnd_AssignSource(TComEvent& event) {
  event.Handled = true;
  auto* data = static_cast<tEvent_TextEditor_AssignSource*>(event.Data);
  if (!data->FileName.empty())
    memo_->LoadFromFile(data->FileName);
  else if (data->Stream != nullptr)
    memo_->LoadFromStream(data->Stream);
  memo_->SetReadOnly(data->ReadOnly);
  // Setting the mode it already has is deliberate work: a visible preview is prepared again from
  // the new lines.
  SetPreviewMode(preview_->Visible());
}

void TEditorHandler::hnd_ExportToRTF(TComEvent& event) {
  event.Handled = true;
  auto* data = static_cast<tEvent_TextEditor_ExportToRTF*>(event.Data);
  // The adapter is handed lines only in SetPreviewMode, so edits made since then are not passed on
  // here. An empty name exports nothing.
  if (!data->FileName.empty()) adapter_->ExportToRTF(data->FileName);
}

// The form stays in its owning holder until the last line, so an exception on the way destroys it.
TForm* OpenTextFile(const std::string& FileName, const std::string& Caption, bool Show, bool Ansi) {
  bool filtered = true;
  // A missing setting and a true one both start in edit mode.
  const bool preview = TryGetDefaults("ИспФильтр", &filtered) && !filtered;
  Owned<TForm> form = MakeOwned<TForm>(nullptr);
  TFrame* frame = BuildTextEditor(Ansi, preview);
  frame->SetParent(form.get());
  form->InsertComponent(frame);
  frame->SetAlign(alClient);
  InstallEventRouter(frame, form.get(), kEvFindProtocolContext, kEvFindProtocolContext);
  form->SetCaption(Caption);
  form->SetBounds(0, 0, 800, 560);
  AssignTextEditorSource(frame, FileName, false);
  if (Show) {
    if (Application()->MainForm() != nullptr)
      Application()->MainForm()->InsertComponent(form.get());
    MakeFormDockable(form.get());
    TDesktopsContainer* container = nullptr;
    // Without a desktops container the form is simply shown.
    if (TryGetDesktopsContainer(container)) PlaceOnNewDesktop(form.get(), Caption);
    form->Show();
  }
  return form.release();
}

}  // namespace

TFrame* BuildTextEditor(bool AnsiText, bool PreviewMode) {
  Owned<TFrame> frame = MakeOwned<TFrame>(nullptr);
  LoadAllowedComponentFromResource(frame.get(), FormsModule(), kTextEditorFrame, FrameClasses());
  // Created after the resource is loaded, since its constructor looks the components up by name.
  // The frame owns it, so no pointer is kept.
  new TEditorHandler(frame.get(), AnsiText, PreviewMode);
  return frame.release();
}

// The event data is a local, so a handler must use it during the call and not keep its address.
void AssignTextEditorSource(TComponent* Frame, const std::string& FileName, bool ReadOnly) {
  tEvent_TextEditor_AssignSource data;
  data.FileName = FileName;
  data.ReadOnly = ReadOnly;
  SendEvent(static_cast<TSBaseClass*>(Frame), kEvTextEditorAssignSource, &data);
}

// FileName stays empty, which is what makes the handler turn to the stream.
void AssignTextEditorSource(TComponent* Frame, TStream* Stream, bool ReadOnly) {
  tEvent_TextEditor_AssignSource data;
  data.Stream = Stream;
  data.ReadOnly = ReadOnly;
  SendEvent(static_cast<TSBaseClass*>(Frame), kEvTextEditorAssignSource, &data);
}

void SendExportToRTF(TComponent* Frame, const std::string& FileName) {
  tEvent_TextEditor_ExportToRTF data;
  data.FileName = FileName;
  SendEvent(static_cast<TSBaseClass*>(Frame), kEvTextEditorExportToRTF, &data);
}

TForm* EditOemFile(const std::string& FileName, const std::string& Caption, bool Show) {
  return OpenTextFile(FileName, Caption, Show, false);
}

TForm* EditAnsiFile(const std::string& FileName, const std::string& Caption, bool Show) {
  return OpenTextFile(FileName, Caption, Show, true);
}
