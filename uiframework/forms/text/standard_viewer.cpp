/*
 * Shows a file or stream read-only as text in one of three encodings or as a hex dump, with
 * search, zoom and a jump to a byte position. The raw bytes are kept and each change of code page
 * decodes them afresh, so switching loses nothing. New content is first classified as binary,
 * UTF-8, OEM or ANSI, then decoded into the widget, after which the status bar and caret are set.
 * Menu items and actions share handlers that go by name or caption. A window wraps the frame, and
 * a modal form collects the search options.
 */
#include "uiframework/forms/text/standard_viewer.h"

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/tbx_bars.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/combo_box_history.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/text/editor_frames.h"
#include "uiframework/forms/text/standard_editor.h"

namespace {

const TObjectXMLClasses& FindFormClasses() {
  static const TObjectXMLClasses classes{"TForm",        "TLabel",          "TComboBox",
                                         "TButton",      "TGroupBox",       "TCheckBox",
                                         "TRadioButton", "TComboBoxHistory"};
  return classes;
}

// Text is what holds no control bytes but tab, CR, LF and form feed.
bool IsText(const std::string& Bytes) {
  // The bytes must be unsigned: as signed chars, Russian letters would be negative, fall below
  // 0x20 and make the text look binary. Empty input counts as text.
  for (unsigned char c : Bytes)
    if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') return false;
  return true;
}

// How often each Russian letter stands in Russian text, in hundredths of a
// per cent, "а" to "я" and then "ё".
constexpr int kLetterFrequency[33] = {801, 159, 454, 170,  298, 845, 94,  165, 735, 121, 349,
                                      440, 321, 670, 1097, 281, 473, 547, 626, 262, 26,  97,
                                      48,  144, 73,  36,   4,   190, 174, 32,  64,  201, 4};

// The weight of the character Unit in a text of the code page: the
// logarithm of its frequency for a Russian letter (either case), a small
// one for the box-drawing characters of 866 (the page's tables), and a
// very small one for anything else, which a text of that page hardly holds.
double Plausibility(char16_t Unit) {
  int index = -1;
  if (Unit >= u'а' && Unit <= u'я') index = Unit - u'а';
  if (Unit >= u'А' && Unit <= u'Я') index = Unit - u'А';
  // In Unicode this letter lies outside the run from "а" to "я", so it gets the extra slot at the
  // end of the table.
  if (Unit == u'ё' || Unit == u'Ё') index = 32;
  // Dividing by 10000 turns hundredths of a per cent into a probability: "б" has 159, so 0.0159
  // and a weight of about -4.14. Logarithms let LooksOem add weights where it would otherwise
  // multiply tiny numbers.
  if (index >= 0) return std::log(kLetterFrequency[index] / 10000.0);
  if (Unit >= 0x2500 && Unit <= 0x25A0) return std::log(0.005);
  // About -11.5, against about -5.3 for a box character. It is finite, so one stray symbol counts
  // against a code page without ruling it out.
  return std::log(0.00001);
}

// OEM (866) when the text's bytes above ASCII read as Russian text more
// plausibly in 866 than in 1251, by the letters' frequencies. A run of one
// byte counts once: the borders of tables repeat one character.
bool LooksOem(const std::string& Bytes) {
  // Built on the first call and kept: for each byte from 0x80 up, its weight read as 1251 and then
  // as 866. Byte 0xAE is "®" in 1251 (about -11.5) but "о" in 866 (about -2.2), so it speaks
  // strongly for OEM. Entries below 0x80 stay zero and are never read.
  static const auto weights = [] {
    std::array<std::pair<double, double>, 256> table{};
    for (int c = 0x80; c < 0x100; ++c) {
      const std::string byte(1, static_cast<char>(c));
      table[size_t(c)] = {Plausibility(os::Cp1251ToUtf16(byte)[0]),
                          Plausibility(os::Cp866ToUtf16(byte)[0])};
    }
    return table;
  }();
  double ansi = 0, oem = 0;
  for (size_t i = 0; i < Bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(Bytes[i]);
    // ASCII is the same in both code pages and says nothing. Only a byte's immediate predecessor
    // is compared, so a border of forty equal bytes adds one weight, while the same letter met
    // later counts again.
    if (c < 0x80 || (i > 0 && Bytes[i - 1] == Bytes[i])) continue;
    ansi += weights[c].first;
    oem += weights[c].second;
  }
  // The comparison is strict, so a tie, including text with no byte above ASCII where both sums
  // are 0, is taken as ANSI.
  return oem > ansi;
}

// UTF-8 when the text holds characters beyond ASCII and every one of them
// is a whole UTF-8 sequence (the program's own logs are written so).
bool LooksUtf8(const std::string& Bytes) {
  const bool beyondAscii = std::any_of(
      Bytes.begin(), Bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  std::u16string units;
  // Only the success of the conversion matters; the decoded units are dropped and ShowInCodePage
  // decodes again. Plain ASCII gives false and ends up shown as ANSI.
  return beyondAscii && os::TryUtf8ToUtf16(Bytes, &units);
}

// Each row holds an eight-digit offset, sixteen byte cells and the same bytes as characters, with
// a dot for whatever is not printable ASCII. The bytes "Hi\n" give offset 00000000, cells 48 69 0A
// and the characters "Hi.".
std::string HexDump(const std::string& Bytes) {
  std::string out;
  for (size_t at = 0; at < Bytes.size(); at += 16) {
    out += Format("%08X  ", unsigned(at));
    std::string chars;
    for (size_t i = at; i < at + 16; ++i) {
      if (i < Bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(Bytes[i]);
        out += Format("%02X ", c);
        chars += c >= 0x20 && c < 0x7F ? char(c) : '.';
      } else {
        // A missing byte takes the width of a cell, so the characters of a short last row still
        // line up; three bytes leave 13 cells, or 39 spaces.
        out += "   ";
      }
    }
    out += " " + chars + "\n";
  }
  return out;
}

// The frame's stored layout: actions, the bar, the status bar, the view,
// its text menu and the joiner that adds the actions to that menu.
constexpr char kViewerFrame[] = "{3C7EFF1E-1F7D-4A30-AEC6-5C3BD00A3FA3}";

const TObjectXMLClasses& ViewerFrameClasses() {
  static const TObjectXMLClasses classes{"TFrame",        "TSActionList",    "TSAction",
                                         "TTBXStatusBar", "TTBXDock",        "TTBXToolbar",
                                         "TTBXItem",      "TTBXSubmenuItem", "TTBXSeparatorItem",
                                         "TMemo",         "TTBXPopupMenu",   "TTBXJoiner"};
  return classes;
}

// The text menu's commands.
const char* const kTextMenuNames[] = {"TBXItemCopy", "TBXItemCopyHex", "TBXItemCopyLink",
                                      "TBXItemSelectLine", "TBXItemSelectAll"};
// Their order is that of TViewerCodePage.
const char* const kCodePages[] = {"1251 (ANSI)", "866 (OEM)", "HEX", "UTF-8"};

}  // namespace

// The shifts round down: 1536 bytes show as 1 кб, and one byte less than a megabyte as 1023 кб.
// The largest units are tested first, since a big size would pass the later tests too.
std::string ViewerFileSizeText(int64_t Size) {
  if (Size >= (int64_t{1} << 30)) return Format("%d Гб", int(Size >> 30));
  if (Size >= (int64_t{1} << 20)) return Format("%d Мб", int(Size >> 20));
  if (Size < 1024) return Format("%d б", int(Size));
  return Format("%d кб", int(Size >> 10));
}

std::string ViewerFileTimeText(int64_t UnixSeconds) {
  const time_t t = static_cast<time_t>(UnixSeconds);
  std::tm local{};
  // A zero or negative time, or one that cannot be converted, gives an empty string, which leaves
  // the status panel blank.
  if (UnixSeconds <= 0 || localtime_r(&t, &local) == nullptr) return {};
  // The C library counts months from 0 and years from 1900, hence the additions. The precision in
  // %2.2d pads with a zero, so day 5 prints as 05.
  return Format("%2.2d.%2.2d.%d %2.2d:%2.2d:%2.2d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}

// ---- the find-text dialog --------------------------------------------------------

TForm_ViewFindText::TForm_ViewFindText(TComponent* AOwner) : TForm(AOwner) {
  LoadAllowedComponentFromResource(this, FormsModule(), kViewFindTextForm, FindFormClasses());
  edText = As<TComboBox>(FindComponentByName(this, "edText", true));
  chkCase = As<TCheckBox>(FindComponentByName(this, "chkCase", true));
  chkWords = As<TCheckBox>(FindComponentByName(this, "chkWords", true));
  chkDirForward = As<TRadioButton>(FindComponentByName(this, "chkDirForward", true));
  chkDirBackward = As<TRadioButton>(FindComponentByName(this, "chkDirBackward", true));
  chkOriginCursor = As<TRadioButton>(FindComponentByName(this, "chkOriginCursor", true));
  chkOriginEntire = As<TRadioButton>(FindComponentByName(this, "chkOriginEntire", true));
  auto* ok = As<TButton>(FindComponentByName(this, "btnOk", true));
  // All the references are checked together before any is used. Forward and entire-text are
  // required too, although the search reads only their opposites, backward and from-cursor.
  ValidateComponentRefs({edText, chkCase, chkWords, chkDirForward, chkDirBackward, chkOriginCursor,
                         chkOriginEntire, ok});
  new TComboBoxHistoryUpdater(
      As<TComboBoxHistory>(FindComponentByName(this, "ComboBoxHistory", true)), {ok});
}

// ---- the frame ------------------------------------------------------------------------

TFrame_ATViewer::TFrame_ATViewer(TComponent* AOwner) : TFrame(AOwner) {
  LoadEditorFrame(
      this, kViewerFrame, ViewerFrameClasses(),
      {"ATViewer", "Action_Open", "Action_ZoomIn", "Action_ZoomOut", "Action_Copy", "Action_Find",
       "Action_FindNext", "Action_FindPrev", "Action_WordWrap", "TBXStatusBar", "TBXDock",
       "TBXItem_Open", "TBXPopupMenu", "TBXItemEncodings", "TBXJoiner1"});
  status_ = As<TStatusBar>(FindComponent("TBXStatusBar"));
  popup_ = As<TPopupMenu>(FindComponent("TBXPopupMenu"));
  // Panels are addressed by index later: 0 is the size, 1 the file's time, 2 the code page.
  for (int32_t width : {100, 150, 250}) status_->SetPanelWidth(status_->AddPanel(), width);
  ArrangeBarsInRows(As<TWinControl>(FindComponent("TBXDock")), Width());
  QFont font(QStringLiteral("Courier New"));
  // The hex dump lines up only in a fixed-width font; the hint makes Qt choose one where the named
  // font is not installed.
  font.setStyleHint(QFont::Monospace);
  Viewer()->setFont(font);
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* action = As<TAction>(Components(i))) {
      action->SetOnExecute(TNotifyEvent::Bind<&TFrame_ATViewer::on_Action>(this));
      action->SetOnUpdate(TNotifyEvent::Bind<&TFrame_ATViewer::on_Update>(this));
    }
  // The text menu's own commands; the frame's follow them as a section
  // (TBXJoiner1).
  for (const char* name : kTextMenuNames)
    As<TMenuItem>(FindComponent(name))
        ->SetOnClick(TNotifyEvent::Bind<&TFrame_ATViewer::on_MenuItem>(this));
  // The code pages, in the text menu and on the bar, where the user sees
  // that the text can be shown in another one.
  for (const char* menu : {"TBXItemEncodings", "TBXSubmenuItem_CodePage"}) {
    TMenuItem* pages = As<TMenuItem>(FindComponent(menu));
    for (int i = 0; i < pages->Count(); ++i) {
      // These items are recognised by caption, not by name, so each caption must equal a string in
      // kCodePages; otherwise a click does nothing and the item is never checked.
      pages->Items(i)->SetRadioItem(true);
      pages->Items(i)->SetOnClick(TNotifyEvent::Bind<&TFrame_ATViewer::on_MenuItem>(this));
    }
  }
  popup_->SetOnPopup(TNotifyEvent::Bind<&TFrame_ATViewer::UpdateMenu>(this));
  // Copy follows the selection, the search commands the search.
  QObject::connect(Viewer(), &QPlainTextEdit::selectionChanged, [this] { UpdateActions(); });
  // Sets the action's check mark and the widget's wrap mode together, so they agree from the
  // start.
  SetWordWrap(false);
  UpdateActions();
}

void TFrame_ATViewer::UpdateMenu(TObject*) {
  const bool selected = Viewer()->textCursor().hasSelection();
  // In the hex view the selection is dump text, not characters of the file, so copying it as hex
  // is turned off.
  const bool text = codePage_ != "HEX";
  As<TMenuItem>(FindComponent("TBXItemCopy"))->SetEnabled(selected);
  As<TMenuItem>(FindComponent("TBXItemCopyHex"))->SetEnabled(selected && text);
  As<TMenuItem>(FindComponent("TBXItemCopyLink"))->SetEnabled(!LinkAtCaret().isEmpty());
  As<TMenuItem>(FindComponent("TBXItemSelectLine"))->SetEnabled(!bytes_.empty());
  As<TMenuItem>(FindComponent("TBXItemSelectAll"))->SetEnabled(!bytes_.empty());
  for (const char* menu : {"TBXItemEncodings", "TBXSubmenuItem_CodePage"}) {
    auto* pages = As<TMenuItem>(FindComponent(menu));
    pages->SetEnabled(!bytes_.empty());
    for (int i = 0; i < pages->Count(); ++i)
      pages->Items(i)->SetChecked(pages->Items(i)->Caption() == codePage_);
  }
  UpdateActions();
}

void TFrame_ATViewer::UpdateActions() {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* action = As<TAction>(Components(i))) action->Update();
}

QString TFrame_ATViewer::LinkAtCaret() const {
  const QTextCursor cursor = Viewer()->textCursor();
  const QString line = cursor.block().text();
  const int at = cursor.positionInBlock();
  // Both ends start at the caret and move out to white space or the ends of the line, so a caret
  // touching either edge of a word still finds it.
  int from = at, to = at;
  while (from > 0 && !line[from - 1].isSpace()) --from;
  while (to < line.size() && !line[to].isSpace()) ++to;
  const QString word = line.mid(from, to - from);
  const int scheme = int(word.indexOf(QStringLiteral("://")));
  return scheme > 0 && scheme + 3 < word.size() ? word : QString();
}

void TFrame_ATViewer::on_MenuItem(TObject* Sender) {
  auto* item = As<TMenuItem>(Sender);
  const std::string& name = item->Name();
  QPlainTextEdit* viewer = Viewer();
  if (name == "TBXItemCopy") {
    viewer->copy();
  } else if (name == "TBXItemCopyHex") {
    // The selected characters as the bytes of the shown code page.
    const QString selected = viewer->textCursor().selectedText();
    const std::u16string units(reinterpret_cast<const char16_t*>(selected.utf16()),
                               size_t(selected.size()));
    // The text goes back to bytes in the code page it is shown in. When the conversion to 866 or
    // 1251 reports failure, the handler returns and the clipboard keeps its content.
    std::string bytes;
    if (codePage_ == kCodePages[vcpUtf8]) {
      bytes = os::Utf16ToUtf8(units);
    } else if (codePage_ == kCodePages[vcpOem] ? !os::TryUtf16ToCp866(units, &bytes)
                                               : !os::TryUtf16ToCp1251(units, &bytes)) {
      return;
    }
    QString dump;
    // The first byte is written without a leading space, the rest with one: "Да" shown in 1251 is
    // copied as "C4 E0".
    for (unsigned char c : bytes) dump += QString::asprintf(dump.isEmpty() ? "%02X" : " %02X", c);
    QApplication::clipboard()->setText(dump);
  } else if (name == "TBXItemCopyLink") {
    if (const QString link = LinkAtCaret(); !link.isEmpty())
      QApplication::clipboard()->setText(link);
  } else if (name == "TBXItemSelectLine") {
    QTextCursor cursor = viewer->textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    // A block is a whole line of the file, so a wrapped line is selected across all its rows,
    // without its line break.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    viewer->setTextCursor(cursor);
  } else if (name == "TBXItemSelectAll") {
    viewer->selectAll();
  } else {
    const std::string& page = item->Caption();
    // The index found is cast straight to TViewerCodePage, so the enum and kCodePages have to be
    // kept in the same order.
    for (int i = vcpAnsi; i <= vcpUtf8; ++i)
      if (page == kCodePages[i]) ShowInCodePage(static_cast<TViewerCodePage>(i));
  }
}

void TFrame_ATViewer::ShowAs(bool Hex, bool Oem) {
  // Hex wins when both flags are set; neither flag means ANSI.
  ShowInCodePage(Hex ? vcpHex : Oem ? vcpOem : vcpAnsi);
}

void TFrame_ATViewer::ShowInCodePage(TViewerCodePage Page) {
  // Read before the text is replaced, because setPlainText puts the caret back at the start.
  const int position = Viewer()->textCursor().position();
  QString text;
  codePage_ = kCodePages[Page];
  if (Page == vcpHex) {
    text = QString::fromLatin1(HexDump(bytes_));
  } else {
    std::u16string units;
    if (Page == vcpUtf8) {
      // A damaged sequence shows as the replacement character.
      const QString decoded = QString::fromUtf8(bytes_.data(), qsizetype(bytes_.size()));
      units.assign(reinterpret_cast<const char16_t*>(decoded.utf16()), size_t(decoded.size()));
    } else {
      units = Page == vcpOem ? os::Cp866ToUtf16(bytes_) : os::Cp1251ToUtf16(bytes_);
    }
    text = QString::fromUtf16(units.data(), qsizetype(units.size()));
    // The document counts a line break as one position. Folding CR LF makes text.size() count the
    // same way, which the clamp below relies on.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }
  Viewer()->setPlainText(text);
  QTextCursor cursor(Viewer()->document());
  // The same bytes can give a shorter text in another code page. Ten Russian letters stored as
  // UTF-8 are 20 characters in 1251 but 10 in UTF-8, so a caret at 15 moves to 10.
  cursor.setPosition(std::clamp(position, 0, int(text.size())));
  Viewer()->setTextCursor(cursor);
  // Forgets the last search, so FindNext returns false until Find sets a new text. UpdateActions
  // has to come after this to show it.
  lastText_.clear();
  status_->SetPanelText(2, codePage_);
  UpdateActions();
}

QPlainTextEdit* TFrame_ATViewer::Viewer() const {
  // Looked up by name on each call, so the layout must be loaded first. The cast relies on the
  // memo's widget being a QPlainTextEdit; replacing the control in the layout means changing this
  // line.
  return static_cast<QPlainTextEdit*>(As<TMemo>(FindComponent("ATViewer"))->Widget());
}

void TFrame_ATViewer::on_Update(TObject* Sender) {
  auto* action = As<TAction>(Sender);
  const std::string& name = action->Name();
  // Only the actions named here change state; the others keep theirs.
  if (name == "Action_Copy")
    action->SetEnabled(Viewer()->textCursor().hasSelection());
  else if (name == "Action_FindNext" || name == "Action_FindPrev")
    action->SetEnabled(SearchStarted());
}

void TFrame_ATViewer::on_Action(TObject* Sender) {
  const std::string& name = As<TComponent>(Sender)->Name();
  if (name == "Action_Open") {
    TOpenDialog dialog(this);
    dialog.SetTitle("Открыть файл");
    if (dialog.Execute()) OpenFile(dialog.FileName(), 0);
  } else if (name == "Action_ZoomIn") {
    IncreaseFont();
  } else if (name == "Action_ZoomOut") {
    DecreaseFont();
  } else if (name == "Action_Copy") {
    Viewer()->copy();
  } else if (name == "Action_Find") {
    on_Action_Find_Execute(Sender);
  } else if (name == "Action_FindNext") {
    FindNext(false);
  } else if (name == "Action_FindPrev") {
    FindNext(true);
  } else if (name == "Action_WordWrap") {
    // Takes the opposite of the present check mark, and SetWordWrap then stores the new state.
    SetWordWrap(!As<TAction>(Sender)->Checked());
  }
}

void TFrame_ATViewer::ShowBytes(const std::string& Bytes, TViewerMode Mode) {
  bytes_ = Bytes;
  // The content is examined only in detect mode. An explicit hex mode gives the dump even for
  // plain text, and any other mode shows text even when control bytes are present.
  const bool hex = Mode == vmodeHex || (Mode == vmodeDetect && !IsText(Bytes));
  // UTF-8 is tried before OEM because its test is strict, while the frequency comparison gives
  // some answer for any bytes, UTF-8 sequences included.
  ShowInCodePage(hex ? vcpHex : LooksUtf8(Bytes) ? vcpUtf8 : LooksOem(Bytes) ? vcpOem : vcpAnsi);
  // ShowInCodePage restores the caret's old offset, which means nothing in new content, so the
  // view goes back to the top.
  Viewer()->moveCursor(QTextCursor::Start);
}

bool TFrame_ATViewer::OpenFile(const std::string& FileName, int64_t Position) {
  std::string bytes;
  try {
    // Sharing is not denied, so a file that another program holds open for writing, such as a log,
    // can still be viewed.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
    bytes.resize(size_t(stream.Size()));
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), int32_t(bytes.size()));
  } catch (Exception&) {
    // The bytes are read into a local string, so a failed open leaves the shown text and the
    // status bar as they were. Nothing is reported here; the caller learns of it from the result.
    return false;
  }
  ShowBytes(bytes, vmodeDetect);
  struct stat st {};
  // File names are in 1251 here, while stat gets UTF-8. If it fails the text is still shown, just
  // without a time.
  const bool known = stat(os::Cp1251ToUtf8(FileName).c_str(), &st) == 0;
  status_->SetPanelText(0, ViewerFileSizeText(int64_t(bytes.size())));
  status_->SetPanelText(1, known ? ViewerFileTimeText(st.st_mtime) : std::string());
  // The jump walks the document's blocks, so it can only follow ShowBytes.
  JumpTo(Position);
  return true;
}

void TFrame_ATViewer::OpenStream(TStream* Stream, TViewerMode Mode) {
  // Reads from the stream's current position to its end, not from its beginning. Errors are not
  // caught here, unlike in OpenFile, and reach the caller.
  std::string bytes(size_t(Stream->Size() - Stream->Position()), '\0');
  if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), int32_t(bytes.size()));
  ShowBytes(bytes, Mode);
  status_->SetPanelText(0, ViewerFileSizeText(int64_t(bytes.size())));
  // A stream has no file time, so one left by an earlier file is wiped.
  status_->SetPanelText(1, "");
}

void TFrame_ATViewer::JumpTo(int64_t Position) {
  // One byte is one character in both one-byte code pages; CR LF is one
  // line break. In UTF-8 a line takes the bytes of its characters.
  QTextCursor cursor(Viewer()->document());
  const QString text = Viewer()->toPlainText();
  const bool utf8 = codePage_ == kCodePages[vcpUtf8];
  int64_t bytes = 0;
  int at = 0;
  for (QTextBlock b = Viewer()->document()->begin(); b.isValid(); b = b.next()) {
    const QString shown = b.text();
    // A block's length includes its separator, hence the 1 taken off. In UTF-8 the line is encoded
    // again to count its bytes.
    const int64_t length = utf8 ? shown.toUtf8().size() : b.length() - 1;
    const int64_t line = length + (codePage_ == "HEX" ? 1 : 2);
    // For "ab", CR LF, "cd" and Position 5, the first line takes 2 + 2 = 4 bytes and is passed.
    // The second starts at byte 4 and document position 3, so the column is 1 and the caret lands
    // at 4, before "d".
    if (bytes + line > Position) {
      // A position inside the line break is held at the end of the line: Position 3 in that text
      // gives column 2, not 3.
      int64_t column = std::min<int64_t>(Position - bytes, length);
      // Turns a byte count into a character count by decoding that many bytes: two bytes into "да"
      // are one letter, so column 1.
      if (utf8) column = QString::fromUtf8(shown.toUtf8().left(qsizetype(column))).size();
      at = b.position() + int(column);
      break;
    }
    bytes += line;
    // Keeps the end of the last line passed, so a Position beyond the text puts the caret at its
    // very end.
    at = b.position() + b.length() - 1;
  }
  cursor.setPosition(std::clamp(at, 0, int(text.size())));
  Viewer()->setTextCursor(cursor);
  Viewer()->centerCursor();
}

void TFrame_ATViewer::SetManualOpen(bool Value) {
  As<TAction>(FindComponent("Action_Open"))->SetEnabled(Value);
  // The item follows its action, in the bar and in the text menu.
  As<TAction>(FindComponent("Action_Open"))->SetVisible(Value);
}

void TFrame_ATViewer::SetWordWrap(bool Value) {
  As<TAction>(FindComponent("Action_WordWrap"))->SetChecked(Value);
  Viewer()->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TFrame_ATViewer::IncreaseFont() { Viewer()->zoomIn(1); }
void TFrame_ATViewer::DecreaseFont() { Viewer()->zoomOut(1); }

bool TFrame_ATViewer::Find(const std::string& Text, uint32_t Options) {
  // Text and options are stored before searching, because FindNext takes both from these fields,
  // now and when the user repeats the search.
  lastText_ = Text;
  lastOptions_ = Options;
  if (!(Options & kViewFindFromCursor)) {
    QTextCursor start(Viewer()->document());
    // Without the from-cursor option the search starts at the edge it moves away from: the end for
    // a backward search, the beginning otherwise.
    if (Options & kViewFindBackward) start.movePosition(QTextCursor::End);
    Viewer()->setTextCursor(start);
  }
  const bool found = FindNext((Options & kViewFindBackward) != 0);
  UpdateActions();
  return found;
}

bool TFrame_ATViewer::FindNext(bool Backward) {
  if (lastText_.empty()) return false;
  QTextDocument::FindFlags flags;
  // The direction comes from the argument and the stored options supply only case and whole words,
  // so next and previous work the same whichever way the first search went.
  if (Backward) flags |= QTextDocument::FindBackward;
  if (lastOptions_ & kViewFindCase) flags |= QTextDocument::FindCaseSensitively;
  if (lastOptions_ & kViewFindWords) flags |= QTextDocument::FindWholeWords;
  // Qt searches on from the edge of the current selection. As a match is selected when found,
  // repeating the call moves to the next one; there is no wrap around the ends.
  const QTextCursor found =
      Viewer()->document()->find(ToQString(lastText_), Viewer()->textCursor(), flags);
  // The caret and selection stay put when nothing is found, so the user can search the other way
  // from the same place.
  if (found.isNull()) {
    MessageBox(os::AnsiToOem(_SNothingFound), kMbKindInformation | kMbOk);
    return false;
  }
  Viewer()->setTextCursor(found);
  return true;
}

void TFrame_ATViewer::on_Action_Find_Execute(TObject*) {
  TForm_ViewFindText form(nullptr);
  // Cancel or an empty text leaves the previous search in force, so the next and previous commands
  // go on working with it.
  if (form.ShowModal() != mrOk || form.edText->Text().empty()) return;
  uint32_t options = 0;
  if (form.chkCase->Checked()) options |= kViewFindCase;
  if (form.chkWords->Checked()) options |= kViewFindWords;
  if (form.chkDirBackward->Checked()) options |= kViewFindBackward;
  if (form.chkOriginCursor->Checked()) options |= kViewFindFromCursor;
  Find(form.edText->Text(), options);
}

// ---- the window -------------------------------------------------------------------------

TForm_ATViewer::TForm_ATViewer(TComponent* AOwner) : TForm(AOwner) {
  SetBounds(0, 0, 700, 500);
  SetShowHint(true);
  frame_ = new TFrame_ATViewer(this);
  frame_->SetParent(this);
  frame_->SetAlign(alClient);
  // With the frame's own Open command off, the window's files come in through OpenFileAt, which
  // also sets the caption.
  frame_->SetManualOpen(false);
}

bool TForm_ATViewer::OpenFile() {
  TOpenDialog dialog(this);
  dialog.SetTitle("Открыть файл");
  return dialog.Execute() && OpenFileAt(dialog.FileName(), 0);
}

bool TForm_ATViewer::OpenFileAt(const std::string& FileName, int64_t Position) {
  if (!frame_->OpenFile(FileName, Position)) return false;
  // Set only after the frame has loaded the file, so a failure keeps the caption of what is still
  // shown.
  SetCaption(FileName);
  return true;
}

void TForm_ATViewer::OpenStream(TStream* Stream, TViewerMode Mode, bool) {
  // The last parameter is unnamed and has no effect, and the caption is left as it is.
  frame_->OpenStream(Stream, Mode);
}

TForm_ATViewer* CreateStandardViewerForm(TComponent* Owner) {
  Owned<TForm_ATViewer> form = MakeOwned<TForm_ATViewer>(Owner);
  // A cancelled dialog or an unreadable file destroys the form through its guard and gives null,
  // so callers must check. The editor's counterpart shows its window in either case.
  if (!form->OpenFile()) return nullptr;
  ShowOnCurrentDesktop(form.get());
  // Ownership leaves the guard only after the form is placed and shown; if either step raised an
  // exception, the guard would still destroy the form.
  return form.release();
}
