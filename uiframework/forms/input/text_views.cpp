/*
 * Shows a field as read-only text in one of two Cyrillic code pages, as text converted from an
 * office document, as RTF or as a text page, and supplies toolbars for the encoded text and for
 * RTF. Each view holds its own field data link: a data change reads the field's bytes, turns them
 * into text or a document and fills the widget. The views answer CM_GETDATALINK with that link.
 * Only the RTF toolbar writes back: it opens the field in a separate editor window and stores the
 * document when the user confirms on closing.
 */
#include "uiframework/forms/input/text_views.h"

#include <sys/stat.h>

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <cstdio>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/refs/event_router.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "lib/rtf/rtf_writer.h"
#include "platform/classes/actions.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/widgets/toolbars.h"
#include "uiframework/forms/data_links.h"
#include "uiframework/forms/text/rtf_editor.h"
#include "uiframework/forms/text/standard_editor.h"
#include "uiframework/forms/text/text_commands.h"
#include "uiframework/forms/text/text_editor.h"
#include "uiframework/forms/toolbars/action_button.h"
#include "uiframework/input/blob_content.h"
#include "uiframework/reports/export_protocol.h"
#include "uiframework/reports/workbook_documents.h"

namespace {

// The toolbars' stored frames: their actions, bars and menu items.
constexpr char kViewerToolBar[] = "{EA986C1C-E7A2-4D49-BFA8-9418D224C1B9}";
constexpr char kRTFToolBar[] = "{E2585488-43DA-4616-A29F-06E609BB534A}";

inline constexpr char _SSearchFinished[] = "Поиск завершен";

QPlainTextEdit* EditOf(TMemo* Memo) { return static_cast<QPlainTextEdit*>(Memo->Widget()); }

}  // namespace

// ---- the viewer of encoded text -------------------------------------------------

TMDBATViewer::TMDBATViewer(TComponent* AOwner, const std::string& Encoding) : TMemo(AOwner) {
  // The encoding is reduced to one flag below, so a third code page would need a change in
  // FieldText as well as here.
  Contract(Encoding == "cp1251" || Encoding == "cp866", "Неизвестная кодировка: " + Encoding);
  oem_ = Encoding == "cp866";
  SetReadOnly(true);
  EditOf(this)->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  link_ = MakeOwned<TFieldDataLink>();
  link_->SetControl(this);
  link_->SetOnDataChange(TNotifyEvent::Bind<&TMDBATViewer::DataChange>(this));
}

TMDBATViewer::~TMDBATViewer() {
  // The callback goes first: detaching the source may itself report a data change, which must not
  // reach a view being destroyed.
  link_->SetOnDataChange({});
  link_->SetDataSource(nullptr);
}

void TMDBATViewer::WndProc(TMessage& Message) {
  // The cast to TDataLink comes before the conversion to a number, so the number carries the
  // address of that base class.
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TMemo::WndProc(Message);
}

void TMDBATViewer::DataChange(TObject*) {
  if (link_->Field() == nullptr) return;
  // The decoding step is FieldText, for which TMDBOfficeViewer has its own version; the rest of
  // the loading is shared.
  const std::u16string units = FieldText(ReadBlobBytes(link_->Field()));
  QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
  // Each pair becomes a single line feed, so "a\r\nb" shrinks from 4 units to 3; a lone carriage
  // return is left alone.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EditOf(this)->setPlainText(text);
}

std::u16string TMDBATViewer::FieldText(const std::string& Bytes) {
  return oem_ ? os::Cp866ToUtf16(Bytes) : os::Cp1251ToUtf16(Bytes);
}

// ---- the viewer of office documents ---------------------------------------------

TMDBOfficeViewer::TMDBOfficeViewer(TComponent* AOwner, const std::string& Extension)
    : TMDBATViewer(AOwner, "cp1251"), extension_(Extension) {}

// Writes the bytes to a temporary file, has the office suite convert it and reads the result back.
// With base name B and extension doc, the suite reads B.doc and writes B.text. A failure on the
// way gives the _SNoOfficeText message in place of the text.
std::u16string TMDBOfficeViewer::FieldText(const std::string& Bytes) {
  // An empty field shows as empty text, not as the failure message, and starts no conversion.
  if (Bytes.empty()) return {};
  // Word documents as text, workbooks as tab-separated rows; UTF-8 both.
  const std::string format =
      extension_ == "xls" ? "csv:Text - txt - csv (StarCalc):9,34,76" : "txt:Text (encoded):UTF8";
  const std::string base = GetTempFileName("", "doc");
  if (base.empty()) return os::Cp1251ToUtf16(_SNoOfficeText);
  const std::string source = base + "." + extension_;
  const std::string target = base + ".text";
  std::string text;
  bool converted = false;
  try {
    {
      // The inner block closes the file before the converter opens it.
      TFileStream out(source, fmCreate);
      out.WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    }
    chmod(source.c_str(), S_IRUSR | S_IWUSR);
    // Zero means success. A target that cannot be opened raises and is caught below, which counts
    // as a failed conversion too.
    if (ConvertWithOffice(source, format, target) == 0) {
      TFileStream in(target, fmOpenRead);
      text.resize(static_cast<size_t>(in.Size()));
      if (!text.empty()) in.ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
      // Set only after the whole text is read, so an error halfway is not shown as a shortened
      // document.
      converted = true;
    }
  } catch (Exception&) {
    // No suite or no room: the user is sent outside below.
  }
  // Placed after the try block, so the files are removed after a failed conversion as well;
  // removing one that was never written does no harm.
  std::remove(base.c_str());
  std::remove(source.c_str());
  std::remove(target.c_str());
  if (!converted) return os::Cp1251ToUtf16(_SNoOfficeText);
  // Searching backwards from position 0 can match only at the very start, so the same three bytes
  // further on are kept.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // the byte-order mark
  return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
}

TToolBarForATViewerText::TToolBarForATViewerText(TDBInputCustomBLOB* BLOBInput, TControl* Control)
    : TAbstractToolBar(BLOBInput, Control), viewer_(dynamic_cast<TMDBATViewer*>(Control)) {
  // The office viewer passes this check too, being a descendant of TMDBATViewer.
  Contract(viewer_ != nullptr, "Панель просмотра требует просмотрщик текста");
  // Created before UpdateActions, which reads its Started state for the find next action.
  search_ = std::make_unique<TEditorSearch>(this, viewer_, EditOf(viewer_), _SSearchFinished,
                                            _SSearchFinished);
  Build(kViewerToolBar);
  UpdateActions();
}

TToolBarForATViewerText::~TToolBarForATViewerText() = default;

std::string TToolBarForATViewerText::GetKnownActions() {
  return "\rPrintPreview\rPrint\rCopy\rFind\rFindNext\r";
}

void TToolBarForATViewerText::DoActionUpdate(TCustomAction* Action) {
  const std::string& name = Action->Name();
  // Preview stays disabled for this viewer, which is why DoActionExecute has no branch for it.
  if (name == "Action_PrintPreview")
    Action->SetEnabled(false);
  else if (name == "Action_Copy")
    Action->SetEnabled(EditOf(viewer_)->textCursor().hasSelection());
  else if (name == "Action_FindNext")
    Action->SetEnabled(search_->Started());
  else
    Action->SetEnabled(true);
}

void TToolBarForATViewerText::DoActionExecute(TCustomAction* Action) {
  const std::string& name = Action->Name();
  if (name == "Action_Print")
    PrintEditorText(this, EditOf(viewer_));
  else if (name == "Action_Copy")
    EditOf(viewer_)->copy();
  else if (name == "Action_Find")
    search_->ShowFind();
  else if (name == "Action_FindNext")
    search_->FindNext();
}

// ---- the RTF toolbar and editor ---------------------------------------------------

TToolBarForRTF::TToolBarForRTF(TDBInputCustomBLOB* BLOBInput, TControl* Control)
    : TAbstractToolBar(BLOBInput, Control) {
  Build(kRTFToolBar);
}

void TToolBarForRTF::DoActionExecute(TCustomAction* Action) {
  if (Action->Name() == "Action_EditRTF") EditRTF();
}

TRichView* TToolBarForRTF::Editor() const {
  // Null until EditRTF has built the window for the first time. hnd_CloseQuery needs no test,
  // since it is called by that window.
  return editor_ != nullptr ? editor_->RichViewEdit() : nullptr;
}

void TToolBarForRTF::EditRTF() {
  // The window is built at the first use and then kept, so everything that depends on the field is
  // set again below at each call.
  if (editorForm_ == nullptr) {
    editorForm_ = new TForm(this);
    editor_ = new TFrame_rvEditor(editorForm_);
    editor_->SetParent(editorForm_);
    editor_->SetAlign(alClient);
    // Closing from the editor's menu asks for the field, as the window does.
    editor_->OnClose = [this] { editorForm_->Close(); };
    editorForm_->SetOnCloseQuery(TCloseQueryEvent::Bind<&TToolBarForRTF::hnd_CloseQuery>(this));
  }
  editorForm_->SetCaption(BLOBInput()->FieldName());
  ReadRTFOrText(ReadBlobBytes(BLOBInput()->GetField()), Editor()->Document());
  // Loading counts as a change of the document; without this reset, closing an untouched text
  // would ask whether to save it.
  Editor()->Document()->setModified(false);
  editor_->UpdateStatusBar();
  editorForm_->SetBounds(0, 0, Screen()->Width(), Screen()->Height());  // maximized
  editorForm_->Show();
}

// Lets an unchanged document close at once and asks about a changed one. Yes goes on to store it,
// No closes with the field untouched, and any other answer keeps the window open.
void TToolBarForRTF::hnd_CloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (!Editor()->Document()->isModified()) return;
  switch (MessageBox(os::AnsiToOem(_SSaveChanges), kMbKindConfirmation | kMbYesNoCancel)) {
    case kMbResultNo:
      return;
    case kMbResultYes:
      break;
    default:
      CanClose = false;
      return;
  }
  TFieldDataLink* link = BLOBInput()->DataLink();
  TField* field = BLOBInput()->GetField();
  // The dataset has to be in edit mode before the field takes a new value.
  if (field == nullptr || !link->Edit()) return;
  TMemoryStream rtf;
  const std::string bytes = WriteRTF(Editor()->Document());
  rtf.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing left the position at the end; the field is to read from the first byte.
  rtf.Seek(0, soBeginning);
  if (auto* blob = dynamic_cast<TBlobField*>(field))
    blob->LoadFromStream(&rtf);
  else
    field->SetAsString(bytes);
  // The stored text now equals the document, so closing again without further typing does not ask.
  Editor()->Document()->setModified(false);
}

// ---- the RTF view ------------------------------------------------------------------

TDBInputRTFView::TDBInputRTFView(TComponent* AOwner) : TRichView(AOwner) {
  SetAllowSelection(true);
  SetScrollBarsShown(true);
  SetWordWrap(true);
  link_ = MakeOwned<TFieldDataLink>();
  link_->SetControl(this);
  link_->SetOnDataChange(TNotifyEvent::Bind<&TDBInputRTFView::DataChange>(this));
}

TDBInputRTFView::~TDBInputRTFView() {
  link_->SetOnDataChange({});
  link_->SetDataSource(nullptr);
}

void TDBInputRTFView::WndProc(TMessage& Message) {
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TRichView::WndProc(Message);
}

void TDBInputRTFView::DataChange(TObject*) {
  // Cleared before the field is tested, so a link without a field leaves an empty page and not the
  // previous record's text.
  Document()->clear();
  if (link_->Field() != nullptr) ReadRTFOrText(ReadBlobBytes(link_->Field()), Document());
}

// ---- the OEM page preview -------------------------------------------------------------

TMDBPreview::TMDBPreview(TComponent* AOwner) : TFrame(AOwner) {
  editor_ = BuildTextEditor(false, true);
  // Makes the frame the editor's owner; SetParent below only places it on the frame.
  InsertComponent(editor_);
  editor_->SetParent(this);
  editor_->SetAlign(alClient);
  SetBounds(0, 0, editor_->Width(), editor_->Height());
  // The two routers join editor and frame in opposite directions. Each passes a single event,
  // since the first and last of its range are the same.
  InstallEventRouter(editor_, this, kEvFindProtocolContext, kEvFindProtocolContext);
  InstallEventRouter(this, editor_, kEvTextEditorExportToRTF, kEvTextEditorExportToRTF);
  link_ = MakeOwned<TFieldDataLink>();
  link_->SetControl(this);
  link_->SetOnDataChange(TNotifyEvent::Bind<&TMDBPreview::DataChange>(this));
}

TMDBPreview::~TMDBPreview() {
  link_->SetOnDataChange({});
  link_->SetDataSource(nullptr);
}

void TMDBPreview::WndProc(TMessage& Message) {
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TFrame::WndProc(Message);
}

void TMDBPreview::DataChange(TObject*) {
  if (link_->Field() == nullptr) return;
  const std::string bytes = ReadBlobBytes(link_->Field());
  TMemoryStream stream;
  // Only the write is skipped for an empty field: the empty stream is still assigned, which
  // replaces the page shown before.
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  // The write leaves the position at the end, so the stream is rewound for the editor to read it
  // from the start.
  stream.SetPosition(0);
  AssignTextEditorSource(editor_, &stream, true);
}
