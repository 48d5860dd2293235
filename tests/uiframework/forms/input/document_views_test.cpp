// The views that the document frame builds by default: the picture view
// with its pages, zoom and clipboard, the text memo with its caret, paste
// and requery, and the text toolbar's search.
#include "uiframework/forms/input/document_views.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/sys/message_box.h"
#include "lib/rtf/rtf_reader.h"
#include "lib/rtf/rtf_writer.h"
#include "platform/classes/memory_dataset.h"
#include "platform/os/codepage.h"
#include "platform/os/dynlib.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/tb_spin_item.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/modal_script.h"
#include "tests/support/office_files.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/pressed_keys.h"
#include "tests/support/window_shot.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/blob_input.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/image_view.h"
#include "uiframework/forms/input/text_memo.h"
#include "uiframework/forms/input/text_toolbar.h"
#include "uiframework/forms/input/text_views.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/forms/preview/preview_text.h"
#include "uiframework/forms/text/hunspell_speller.h"
#include "uiframework/forms/text/rtf_editor.h"
#include "uiframework/forms/text/spell_checker.h"
#include "uiframework/forms/text/text_box.h"
#include "uiframework/forms/text/text_commands.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/temp_file_deleter.h"

namespace {

// Encodes in memory. PNG is lossless and the image has no alpha, so a test can compare a decoded
// pixel with Color exactly.
std::string PngBytes(int W, int H, QColor Color) {
  QImage image(W, H, QImage::Format_RGB888);
  image.fill(Color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The length is passed because PNG data holds zero bytes; built from the pointer alone, the
  // string would end at the first of them.
  return std::string(bytes.constData(), size_t(bytes.size()));
}

// Page p is filled with colour p % 3, so within three pages a single pixel tells which page a view
// is showing.
const QColor kPageColors[3] = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 40, 200)};

// A TIFF of uncompressed RGB pages, one colour each, written by libtiff.
std::string TiffBytes(int Pages, int W = 60, int H = 40) {
  // libtiff writes to a named file here, so the pages go through a temporary folder and are read
  // back as one string.
  TempDir dir;
  const std::string name = dir / "pages.tif";
  TIFF* tif = TIFFOpen(name.c_str(), "w");
  for (int p = 0; p < Pages; ++p) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, W);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, H);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The whole page is one strip: with the default 60 by 40 pixels that is 60 * 3 * 40 = 7200
    // bytes of pixel data per page.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, H);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // One row of interleaved red, green and blue bytes, which matches the contiguous planar
    // setting above.
    std::vector<uint8_t> row(size_t(W) * 3);
    const QColor c = kPageColors[p % 3];
    for (int x = 0; x < W; ++x) {
      row[x * 3] = uint8_t(c.red());
      row[x * 3 + 1] = uint8_t(c.green());
      row[x * 3 + 2] = uint8_t(c.blue());
    }
    // Each page is a single colour, so the same row serves for every line of it.
    for (int y = 0; y < H; ++y) TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    // Closes the current page and begins an empty one, which is why all the tags are set again on
    // each turn of the loop.
    TIFFWriteDirectory(tif);
  }
  // Closing flushes what libtiff still holds; the file has to be complete before it is read back
  // below.
  TIFFClose(tif);
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Shared ground for the tests: an in-memory dataset with one posted record, a picture field and a
// memo field, a data source on it and a form to hold the views. Tests change the record through
// Set, build a view with Input and let deferred work run with Settle before they look at the
// result.
class DocumentViewsTest : public WidgetsTest {
 protected:
  // The fields are defined before Open, and the empty record is posted so that Set always has a
  // record to edit.
  void SetUp() override {
    TarqCommon_Registration(true);
    InstallFormsLibrary(true);
    ds_->FieldDefs()->Add("Скан", ftBlob);
    ds_->FieldDefs()->Add("Заметки", ftMemo);
    source_->SetDataSet(ds_.get());
    form_.SetBounds(0, 0, 820, 460);
    ds_->Open();
    ds_->Append();
    ds_->Post();
  }
  // Undoes the two registrations in the reverse order of SetUp.
  void TearDown() override {
    InstallFormsLibrary(false);
    TarqCommon_Registration(false);
  }

  // Goes through a whole edit and post, so the dataset is back in browse state afterwards. Tests
  // that later check for dsEdit or dsBrowse rely on that starting point.
  void Set(const char* Field, const std::string& Bytes) {
    ds_->Edit();
    ds_->FieldByName(Field)->SetAsString(Bytes);
    ds_->Post();
  }
  // Builds an edit frame on the form, binds it to the field and returns the blob input that the
  // frame's controller made for it. The view inside is reached through InputControl, and may be
  // another object after the field's content changes kind.
  TDBInputCustomBLOB* Input(const std::string& Field) {
    auto* frame = new TDBEditFrame(&form_);
    frame->SetParent(&form_);
    frame->SetBounds(0, 0, 800, 440);
    frame->SetCaption(Field);
    frame->SetFieldName(Field);
    frame->SetDataSource(source_.get());
    auto* input = dynamic_cast<TDBInputCustomBLOB*>(frame->Controller()->Control());
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_NE(input, nullptr);
    form_.Show();
    Settle(input);
    return input;
  }
  // Drives the idle work by hand instead of waiting for it. Eight passes let work that one pass
  // queues be done by a later one; Qt's own pending events follow.
  void Settle(TComponent* Component) {
    TIdleManager* manager = GetIdleManager(Component);
    for (int i = 0; i < 8; ++i) manager->Perform();
    QApplication::processEvents();
  }
  // Updates the action before returning it, so that Visible and Enabled describe the present
  // moment. Tests therefore ask for the action again after each change instead of keeping the
  // pointer.
  TCustomAction* Action(TComponent* Bar, const std::string& Name) {
    auto* action = As<TCustomAction>(Bar->FindComponent(Name));
    action->Update();
    return action;
  }

  // The order of these members matters: they are destroyed from the last to the first, so the form
  // goes before the data source and the dataset that its controls are bound to.
  Owned<TInMemoryDataSet> ds_ = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source_ = MakeOwned<TDataSource>();
  TForm form_;
};

// Finds the picture toolbar by its type among the components of the input; null when the input has
// none.
TToolBarForImage* ImageBar(TDBInputCustomBLOB* Input) {
  for (int i = 0; i < Input->ComponentCount(); ++i)
    if (auto* bar = As<TToolBarForImage>(Input->Components(i))) return bar;
  return nullptr;
}

TEST_F(DocumentViewsTest, PageControlsShowOnlyForAPictureOfSeveralPages) {
  Set("Скан", PngBytes(40, 30, Qt::gray));
  TDBInputCustomBLOB* input = Input("Скан");
  auto* view = dynamic_cast<TDBInputImage*>(input->InputControl());
  ASSERT_NE(view, nullptr);
  TToolBarForImage* bar = ImageBar(input);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->PageSpin()->Visible());
  EXPECT_FALSE(bar->PageLabel()->Visible());
  EXPECT_FALSE(bar->PageCountLabel()->Visible());
  EXPECT_FALSE(Action(bar, "Action_NextPage")->Visible());

  // The same view and bar pointers are used after the change, so this also expects the input to
  // keep its picture view when a PNG gives way to a TIFF.
  Set("Скан", TiffBytes(3));
  Settle(input);
  ASSERT_EQ(view->PageCount(), 3);
  EXPECT_TRUE(bar->PageSpin()->Visible());
  EXPECT_EQ(bar->PageLabel()->Caption(), "Страница");
  EXPECT_EQ(bar->PageCountLabel()->Caption(), " из 3");
  // The number box counts pages from 1 while PageIndex counts from 0: the first page is value 1
  // and index 0, the last value 3 and index 2.
  EXPECT_EQ(bar->PageSpin()->MaxValue(), 3);
  EXPECT_EQ(bar->PageSpin()->Value(), 1);
  EXPECT_FALSE(Action(bar, "Action_PrevPage")->Enabled());
  EXPECT_TRUE(Action(bar, "Action_NextPage")->Enabled());
  EXPECT_EQ(view->Image().pixelColor(5, 5), kPageColors[0]);
  WindowShot(&form_, "image_view_tiff_page1.png");
  // Two steps lead from index 0 to index 2, the last page, where only the way back stays enabled.
  Action(bar, "Action_NextPage")->Execute();
  Action(bar, "Action_NextPage")->Execute();
  EXPECT_EQ(view->PageIndex(), 2);
  EXPECT_EQ(bar->PageSpin()->Value(), 3);
  EXPECT_EQ(view->Image().pixelColor(5, 5), kPageColors[2]);
  EXPECT_TRUE(Action(bar, "Action_PrevPage")->Enabled());
  EXPECT_FALSE(Action(bar, "Action_NextPage")->Enabled());
  // The number box moves too.
  bar->PageSpin()->SetValue(2);
  // Value 2 in the box is index 1, the middle page.
  EXPECT_EQ(view->PageIndex(), 1);
  WindowShot(&form_, "image_view_tiff_page2.png");
}

TEST_F(DocumentViewsTest, AnotherPageComesFromTheKeptBytesNotFromTheField) {
  Set("Скан", TiffBytes(3));
  TDBInputCustomBLOB* input = Input("Скан");
  auto* view = dynamic_cast<TDBInputImage*>(input->InputControl());
  ASSERT_NE(view, nullptr);
  // The field changes without the view being told: a page read from the
  // field would be the new picture's.
  ds_->DisableControls();
  // The new picture has the same size as the TIFF's pages, so only the page count and the colour
  // can give away a read from the field: it would yield one black page instead of three coloured
  // ones.
  Set("Скан", PngBytes(60, 40, Qt::black));
  view->GoToPage(1);
  EXPECT_EQ(view->PageCount(), 3);
  EXPECT_EQ(view->Image().pixelColor(5, 5), kPageColors[1]);
  ds_->EnableControls();
}

TEST_F(DocumentViewsTest, FittingNeverEnlargesAndZoomingInStopsAtTheLimit) {
  // Far smaller than the view, so a fit that enlarges and one that does not give different zooms.
  Set("Скан", PngBytes(24, 16, Qt::gray));
  TDBInputCustomBLOB* input = Input("Скан");
  auto* view = dynamic_cast<TDBInputImage*>(input->InputControl());
  ASSERT_NE(view, nullptr);
  TToolBarForImage* bar = ImageBar(input);
  Action(bar, "Action_ZoomFit")->Execute();
  // The toolbar's action leaves a small picture at 100 per cent, while the azFit mode set below
  // does enlarge it.
  EXPECT_DOUBLE_EQ(view->Zoom(), 100);
  view->SetAutoZoom(azFit);
  EXPECT_GT(view->Zoom(), 100);
  // More steps than the limit needs: the zoom must end exactly on it. Zooming by hand also has to
  // take the view out of azFit into azManual.
  for (int i = 0; i < 80; ++i) view->ZoomIn();
  EXPECT_DOUBLE_EQ(view->Zoom(), kMaxImageZoom);
  EXPECT_EQ(view->AutoZoom(), azManual);
  Action(bar, "Action_ZoomOrig")->Execute();
  EXPECT_DOUBLE_EQ(view->Zoom(), 100);
  // Zooming out stops before the smaller side goes below a pixel.
  for (int i = 0; i < 80; ++i) view->ZoomOut();
  // The smaller side is 16 pixels, so it is one pixel high at a zoom of 6.25 per cent. The two
  // bounds accept a shown height above 1 / 1.2 = 0.83 and up to 1 pixel, that is a zoom between
  // about 5.21 and 6.25 per cent; the 1e-9 allows for rounding.
  EXPECT_GT(16 * view->Zoom() / 100, 1 / 1.2);
  EXPECT_LE(16 * view->Zoom() / 100, 1.0 + 1e-9);
}

TEST_F(DocumentViewsTest, ShiftDeleteCopiesThePictureAndClearsTheField) {
  Set("Скан", PngBytes(30, 20, kPageColors[1]));
  TDBInputCustomBLOB* input = Input("Скан");
  auto* view = dynamic_cast<TDBInputImage*>(input->InputControl());
  ASSERT_NE(view, nullptr);
  // Emptied first, so that the picture found afterwards can only come from this cut.
  QGuiApplication::clipboard()->clear();
  // KeyDown returns 0 for a key the view has used and the key itself for one it leaves to others,
  // as the last check shows.
  EXPECT_EQ(view->KeyDown(VK_DELETE, ssShift), 0);
  EXPECT_EQ(QGuiApplication::clipboard()->image().pixelColor(3, 3), kPageColors[1]);
  // The field must become null, not merely hold an empty string.
  EXPECT_TRUE(ds_->FieldByName("Скан")->IsNull());
  EXPECT_TRUE(view->Empty());
  // An empty view has nothing to cut; Delete alone is not taken.
  EXPECT_EQ(view->KeyDown(VK_DELETE, 0), VK_DELETE);
}

TEST_F(DocumentViewsTest, AReadOnlyPictureIsCopiedButNotCleared) {
  // A colour other than the one in the cut test above, so a picture left on the clipboard by that
  // test could not pass for this one.
  Set("Скан", PngBytes(30, 20, kPageColors[2]));
  TDBInputCustomBLOB* input = Input("Скан");
  auto* view = dynamic_cast<TDBInputImage*>(input->InputControl());
  ASSERT_NE(view, nullptr);
  view->DataLink()->SetReadOnly(true);
  // Called directly, a cut on a read-only link still copies; the toolbar does not offer it at all,
  // as the last check requires.
  view->CutToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->image().pixelColor(3, 3), kPageColors[2]);
  EXPECT_FALSE(ds_->FieldByName("Скан")->IsNull());
  EXPECT_FALSE(Action(ImageBar(input), "Action_Cut")->Enabled());
}

TEST_F(DocumentViewsTest, DamagedPicturesShowNothing) {
  std::string tiff = TiffBytes(3);
  // Four kinds of damage: a TIFF cut after 20 bytes, one cut in half, a TIFF header followed by
  // filler, and a PNG cut after 30 bytes. A PNG's signature and header chunk take 33 bytes, so the
  // last one ends inside the header. The third literal is given its length of 8 because it
  // contains a zero byte.
  const std::string cases[] = {tiff.substr(0, 20), tiff.substr(0, tiff.size() / 2),
                               std::string("II*\0\xFF\xFF\xFF\x7F", 8) + std::string(64, '\xEE'),
                               PngBytes(10, 10, Qt::red).substr(0, 30)};
  Set("Скан", PngBytes(10, 10, Qt::red));
  TDBInputCustomBLOB* input = Input("Скан");
  auto* view = dynamic_cast<TDBInputImage*>(input->InputControl());
  ASSERT_NE(view, nullptr);
  for (const std::string& bytes : cases) {
    // Controls are off while the bytes are exchanged, so the view meets the damaged picture when
    // they are enabled again and not halfway through the edit.
    ds_->DisableControls();
    Set("Скан", bytes);
    ds_->EnableControls();
    // Whatever view is there now shows no picture, or the pages it could read.
    if (auto* v = dynamic_cast<TDBInputImage*>(input->InputControl())) {
      EXPECT_LE(v->PageCount(), 3);
      // Starts at 1 because page 0 is the one shown first. Each further page is decoded on
      // request, so damage further on in the data is met here.
      for (int p = 1; p < v->PageCount(); ++p) v->GoToPage(p);
    }
    // Deferred work has to cope with the damaged picture too.
    Settle(input);
  }
}

// ---- the text memo -------------------------------------------------------------

QPlainTextEdit* Edit(TDBInputMemo* Memo) {
  return static_cast<QPlainTextEdit*>(Memo->Editor()->Widget());
}

TEST_F(DocumentViewsTest, TheMemoKeepsItsCaretOnARefreshAndGoesUpAfterADetailRequery) {
  std::string text;
  // Two hundred lines are far more than the view can show at once, so a scroll position of 0 at
  // the end of the test means that the view really went up.
  for (int i = 0; i < 200; ++i) text += "Строка " + std::to_string(i) + "\r\n";
  Set("Заметки", text);
  TDBInputCustomBLOB* input = Input("Заметки");
  auto* memo = dynamic_cast<TDBInputMemo*>(input->InputControl());
  ASSERT_NE(memo, nullptr);
  ASSERT_NE(input->FindComponent("ToolBarForText"), nullptr);
  memo->Editor()->SetFocus();
  // Position 900 lies beyond the eightieth line, well below the first screen.
  memo->Editor()->SetSelStart(900);
  memo->Editor()->SetSelLength(7);
  // The same record again (a refresh shows the field's text anew).
  ds_->Refresh();
  EXPECT_EQ(memo->Editor()->SelStart(), 900);
  EXPECT_EQ(memo->Editor()->SelLength(), 7);
  // The master moved: the detail updates, then is requeried.
  SendEvent(ds_.get(), kEvDetailDoUpdate, nullptr);
  ds_->Refresh();
  SendEvent(ds_.get(), kEvRequeryDataSet, nullptr);
  EXPECT_EQ(memo->Editor()->CaretPosition(), 0);
  EXPECT_EQ(Edit(memo)->verticalScrollBar()->value(), 0);
}

// Undoing all typing ends the edit it began, unless another field of the
// record changed; the menu's hidden second undo is Alt+Backspace.
TEST_F(DocumentViewsTest, UndoingAllTypingEndsTheEditUnlessAnotherFieldChanged) {
  Set("Заметки", "Поздний выезд");
  TDBInputCustomBLOB* input = Input("Заметки");
  auto* memo = dynamic_cast<TDBInputMemo*>(input->InputControl());
  ASSERT_NE(memo, nullptr);
  TMenuItem* undo = nullptr;
  TMenuItem* hidden = nullptr;
  ASSERT_TRUE(FindTbxItemByName(input->PopupMenu()->Items(), "TBXItem_Undo", undo));
  ASSERT_TRUE(FindTbxItemByName(input->PopupMenu()->Items(), "TBXItem_UndoAltBackspace", hidden));
  EXPECT_FALSE(hidden->Visible());
  EXPECT_EQ(hidden->ShortCut(), 0x8000 | 0x08);
  // The simulated key press further down needs an active window with the memo focused to reach the
  // right widget.
  form_.Widget()->activateWindow();
  QApplication::setActiveWindow(form_.Widget());
  memo->Editor()->SetFocus();
  QApplication::processEvents();
  for (bool otherChanged : {false, true}) {
    SCOPED_TRACE(otherChanged);
    // Two changes apart: one at the end, one at the start.
    Edit(memo)->moveCursor(QTextCursor::End);
    QTest::keyClicks(Edit(memo), "o");
    Edit(memo)->moveCursor(QTextCursor::Start);
    QTest::keyClicks(Edit(memo), "k");
    ASSERT_EQ(ds_->State(), dsEdit);
    // Set only after the typing, because the dataset must already be in edit state for a field to
    // be assigned.
    if (otherChanged) ds_->FieldByName("Скан")->SetAsString("scan");
    // The menu's item undoes the first; the key the last.
    undo->Click();
    EXPECT_EQ(ds_->State(), dsEdit);
    testsupport::PressKey(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_FALSE(Edit(memo)->document()->isUndoAvailable());
    EXPECT_EQ(FromQString(Edit(memo)->toPlainText()), "Поздний выезд");
    // The first pass ends in browse state with the original text, so the second starts from the
    // same point. The second must keep the edit, or the other field's new value would be lost.
    EXPECT_EQ(ds_->State(), otherChanged ? dsEdit : dsBrowse);
  }
  // Drops the edit that the second pass leaves open on purpose.
  ds_->Cancel();
}

TEST_F(DocumentViewsTest, PastedFormattedTextArrivesAsPlainText) {
  Set("Заметки", "");
  TDBInputCustomBLOB* input = Input("Заметки");
  auto* memo = dynamic_cast<TDBInputMemo*>(input->InputControl());
  ASSERT_NE(memo, nullptr);
  // Not deleted here: the clipboard takes ownership of the data in setMimeData.
  auto* data = new QMimeData;
  // Both forms are offered, as a word processor would do; an editor that took the HTML would bring
  // in its formatting.
  data->setHtml(ToQString("<b>Номер</b> <i>12</i>"));
  data->setText(ToQString("Номер 12"));
  QGuiApplication::clipboard()->setMimeData(data);
  Edit(memo)->paste();
  // Moves the editor's text into the field, which the next line reads.
  memo->Editor()->DataLink()->UpdateRecord();
  EXPECT_EQ(ds_->FieldByName("Заметки")->AsString(), "Номер 12");
}

TEST_F(DocumentViewsTest, TheTextToolbarFindsAndReplacesThroughItsDialogs) {
  Set("Заметки", "Гость Иванов, гость Петров");
  TDBInputCustomBLOB* input = Input("Заметки");
  auto* memo = dynamic_cast<TDBInputMemo*>(input->InputControl());
  ASSERT_NE(memo, nullptr);
  auto* bar = As<TToolBarForText>(input->FindComponent("ToolBarForText"));
  ASSERT_NE(bar, nullptr);
  // Nothing has been searched for yet, so there is nothing to repeat.
  EXPECT_FALSE(Action(bar, "Action_FindNext")->Enabled());
  Action(bar, "Action_Replace")->Execute();
  auto* replace = As<TReplaceDialog>(bar->ReplaceDialog());
  ASSERT_NE(replace, nullptr);
  // In lower case, yet it has to match the capitalised first word: the search ignores case.
  replace->SetFindText("гость");
  replace->SetReplaceText("посетитель");
  replace->Replace(false);  // selects the first match
  replace->Replace(false);  // replaces it, selects the next
  EXPECT_EQ(FromQString(Edit(memo)->toPlainText()), "посетитель Иванов, гость Петров");
  // Find next repeats the replacing search.
  EXPECT_TRUE(Action(bar, "Action_FindNext")->Enabled());
  // Because the last search was a replacing one, this replaces the match it had selected, the
  // second word, and not only looks for another.
  Action(bar, "Action_FindNext")->Execute();
  memo->Editor()->DataLink()->UpdateRecord();
  EXPECT_EQ(ds_->FieldByName("Заметки")->AsString(), "посетитель Иванов, посетитель Петров");
  replace->CloseDialog();
}

// A text loaded into the view is not marked while it loads: its words are
// looked up once the user pauses for 100 ms.
TEST_F(DocumentViewsTest, ALoadedTextIsSpellCheckedOnceTheUserPauses) {
  std::string error;
  if (os::LoadLibraryByName(kHunspellLibrary, &error) == nullptr)
    GTEST_SKIP() << "the Hunspell library is not installed";
  TempDir dir;
  // The program's strings are in code page 1251 while the affix file declares UTF-8, hence the
  // conversion. The first line of the .dic file is the number of words, here 2.
  testsupport::WriteFile(dir / "test.aff", os::Cp1251ToUtf8("SET UTF-8\n"));
  testsupport::WriteFile(dir / "test.dic", os::Cp1251ToUtf8("2\nгость\nномер\n"));
  // Swaps in the test's folder and keeps the old list. The speller is reloaded after each change
  // of the list, here and at the end.
  const std::vector<std::string> saved = std::exchange(SpellDictionaryFolders, {dir.path()});
  THunspellSpeller::Reload();
  Set("Заметки", "Гость в номере");
  TDBInputCustomBLOB* input = Input("Заметки");
  auto* bar = As<TToolBarForText>(input->FindComponent("ToolBarForText"));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->SpellChecker()->LiveSpelling());
  // Loading a new text switches live spelling off and arms the task that will switch it on again.
  Set("Заметки", "Гость в номере 12");
  EXPECT_FALSE(bar->SpellChecker()->LiveSpelling());
  EXPECT_TRUE(bar->LiveSpellingTask()->Enabled);
  // With activity just noted, an idle pass must leave the task waiting.
  NoteUserActivity();
  GetIdleManager(input->InputControl())->Perform();
  EXPECT_FALSE(bar->SpellChecker()->LiveSpelling());
  // Makes the pause count as over, so the next passes run the task without the test having to
  // sleep.
  SetComeBackgroundTime();
  Settle(input->InputControl());
  EXPECT_TRUE(bar->SpellChecker()->LiveSpelling());
  EXPECT_FALSE(bar->LiveSpellingTask()->Enabled);
  // The marks are no edit: the record stays as it was.
  EXPECT_EQ(ds_->State(), dsBrowse);
  // Taking the marks away must not count as an edit either.
  bar->SpellChecker()->StopLiveSpelling();
  EXPECT_EQ(ds_->State(), dsBrowse);
  SpellDictionaryFolders = saved;
  THunspellSpeller::Reload();
}

TEST_F(DocumentViewsTest, FullScreenOpensTheTextInATextWindowWithTheCaret) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "Строка " + std::to_string(i) + "\r\n";
  Set("Заметки", text);
  TDBInputCustomBLOB* input = Input("Заметки");
  auto* memo = dynamic_cast<TDBInputMemo*>(input->InputControl());
  ASSERT_NE(memo, nullptr);
  memo->SetCaretPosition(300);
  // A value no caret can have, so a script that never got as far as reading the caret would be
  // noticed.
  int32_t seen = -1;
  // DoFullScreen does not return until its window closes, so everything about the open window is
  // checked in this callback.
  ModalScript script({[&](TCustomForm* window) {
    auto* box = dynamic_cast<TTextForm*>(window);
    ASSERT_NE(box, nullptr);
    auto* inner = dynamic_cast<TDBInputCustomBLOB*>(
        box->GetTextFrame()->DBEditFrame()->Controller()->Control());
    // The input in the window and the frame around it are both driven, in turns, so that each can
    // react to what the other has done.
    for (int i = 0; i < 10; ++i) {
      GetIdleManager(inner)->Perform();
      GetIdleManager(box->GetTextFrame())->Perform();
    }
    auto* full = dynamic_cast<TDBInputMemo*>(inner->InputControl());
    ASSERT_NE(full, nullptr);
    seen = full->Editor()->CaretPosition();
    WindowShot(window, "full_screen_text.png");
    // The text fills the window below its toolbars.
    QWidget* text = full->Editor()->Widget();
    // The widget's place is converted to the coordinates of the window, to be compared with the
    // toolbar dock and the client area.
    const QRect place(text->mapTo(window->Widget(), QPoint(0, 0)), text->size());
    EXPECT_NEAR(place.top(), box->GetTextFrame()->Dock()->Height(), 1);
    EXPECT_NEAR(place.width(), window->ClientWidth(), 2);
    // QRect counts its bottom row as inside: top 60 and height 400 give bottom 459. That is why 1
    // is taken off the client height.
    EXPECT_NEAR(place.bottom(), window->ClientHeight() - 1, 1);
    // A new position in the window, which the memo must take over even though the window closes
    // with mrCancel.
    full->SetCaretPosition(600);
    window->SetModalResult(mrCancel);
  }});
  input->DoFullScreen();
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(seen, 300);
  EXPECT_EQ(memo->Editor()->CaretPosition(), 600);
}

// A provider that answers one content type with its options.
class TFixedProvider : public TContentTypeProvider {
 public:
  TFixedProvider(std::string Type, TContentOptions Options)
      : type_(std::move(Type)), options_(std::move(Options)) {}
  // Disregards the field, so the test decides which view is built whatever the bytes look like.
  void GetContentType(TField*, TContentOptions& Options, std::string& ContentType) override {
    Options = options_;
    ContentType = type_;
  }

 private:
  std::string type_;
  TContentOptions options_;
};

TEST_F(DocumentViewsTest, EncodedTextsAndOemPagesHaveTheirViews) {
  ShownMessages messages;
  Set("Заметки", os::AnsiToOem("Журнал\r\nЗаезд"));
  // Made directly and not through an edit frame as in Input, so that the provider is in place
  // before the field and data source are set and the first view already follows its answer.
  auto* input = new TDBInputCustomBLOB(&form_);
  input->SetParent(&form_);
  input->SetBounds(0, 0, 800, 440);
  input->SetProvider(new TFixedProvider(kContentTypeText, {"encoding=cp866"}));
  input->SetFieldName("Заметки");
  input->SetDataSource(source_.get());
  form_.Show();
  Settle(input);
  auto* viewer = dynamic_cast<TMDBATViewer*>(input->InputControl());
  ASSERT_NE(viewer, nullptr);
  // The field's CR LF arrives as the single line feed that Qt uses between blocks.
  EXPECT_EQ(FromQString(static_cast<QPlainTextEdit*>(viewer->Widget())->toPlainText()),
            "Журнал\nЗаезд");
  EXPECT_TRUE(viewer->ReadOnly());
  auto* bar = As<TToolBarForATViewerText>(input->FindComponent("ToolBarForATViewerText"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(Action(bar, "Action_PrintPreview")->Enabled());
  EXPECT_FALSE(Action(bar, "Action_FindNext")->Enabled());
  Action(bar, "Action_Find")->Execute();
  // A word the text does not contain. The end of the search is reported in a message, which is
  // collected in messages, and the search still counts as one that Find next can repeat.
  bar->Search()->FindDialog()->SetFindText("Выезд");
  bar->Search()->FindDialog()->Find();
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Поиск завершен");
  EXPECT_TRUE(Action(bar, "Action_FindNext")->Enabled());
  bar->Search()->FindDialog()->CloseDialog();
  WindowShot(&form_, "encoded_text_view.png");
  // The page preview of an OEM text shows the field's lines.
  input->SetProvider(new TFixedProvider(kContentTypeOemPreview, {}));
  // The view is chosen again for the new provider. The former viewer and its toolbar are not used
  // after this.
  input->UpdateControl();
  Settle(input);
  auto* preview = dynamic_cast<TMDBPreview*>(input->InputControl());
  ASSERT_NE(preview, nullptr);
  auto* doc = As<TPreviewDocForm>(preview->Editor()->FindComponent("DocPreview"));
  auto* adapter = dynamic_cast<TTxtPreviewAdapter*>(doc->Adapter());
  ASSERT_NE(adapter, nullptr);
  ASSERT_EQ(adapter->GetStrings().size(), 2u);
  // The preview keeps its lines in the field's OEM encoding, so the expected line is converted and
  // not the result.
  EXPECT_EQ(adapter->GetStrings()[1], os::AnsiToOem("Заезд"));
  WindowShot(&form_, "oem_page_preview.png");
  // Opened outside, the preview goes as the RTF of its pages, for either verb.
  struct Opened {
    std::string verb, path, text;
  };
  std::vector<Opened> opened;
  // Stands in for the system shell. The file is examined during the call, because after a failed
  // opening it is gone.
  ShellVerbProc = [&](const std::string& Verb, const std::string& Path) {
    struct stat st {};
    stat(Path.c_str(), &st);
    // No execute bit may be set for owner, group or others.
    EXPECT_EQ(st.st_mode & 0111, 0u);
    EXPECT_EQ(Path.substr(Path.size() - 4), ".RTF");
    QTextDocument read;
    ReadRTF(testsupport::ReadFile(Path), &read);
    opened.push_back({Verb, Path, FromQString(read.toPlainText())});
    return opened.size() > 1 ? 2 : 0;  // the first opening succeeds, then the shell fails
  };
  // The list may already hold files of earlier work, so only its growth is checked: one entry for
  // the opening that succeeded.
  const size_t before = TempFilesToDelete().size();
  // False asks for the "open" verb, true for "edit".
  input->DoShellOpen(false);
  EXPECT_THROW(input->DoShellOpen(true), Exception);  // the shell fails: nothing is kept
  ShellVerbProc = nullptr;
  ASSERT_GE(opened.size(), 2u);
  EXPECT_EQ(opened[0].verb, "open");
  EXPECT_EQ(opened[0].text, "Журнал\nЗаезд\n");
  EXPECT_EQ(opened[1].verb, "edit");
  EXPECT_FALSE(std::filesystem::exists(opened[1].path));
  ASSERT_EQ(TempFilesToDelete().size(), before + 1);
  EXPECT_EQ(TempFilesToDelete().back(), opened[0].path);
  // Removes the exported file now that its path has been checked.
  DeleteAllTempFiles();
  // An RTF document shows its text; damaged bytes show what they hold.
  const std::pair<std::string, std::string> rtfs[] = {
      {"{\\rtf1\\ansi {\\b Счёт} \\'b9 12}", "Счёт № 12"},
      {"{\\rtf1\\ansi {\\b Сч", "Сч"},
      {"не RTF", "не RTF"}};
  input->SetProvider(new TFixedProvider(kContentTypeRTF, {}));
  // The first text is well formed, with a character given as a hexadecimal escape; the second
  // breaks off inside a group and shows what was read so far; the third has no RTF header and is
  // shown as it stands.
  for (const auto& [bytes, shown] : rtfs) {
    Set("Заметки", bytes);
    input->UpdateControl();
    Settle(input);
    auto* rtf = dynamic_cast<TDBInputRTFView*>(input->InputControl());
    ASSERT_NE(rtf, nullptr);
    EXPECT_EQ(FromQString(rtf->Document()->toPlainText()), shown) << bytes;
  }
  WindowShot(&form_, "rtf_view.png");
}

// The RTF toolbar's editor: Cancel to the question keeps it open, No closes
// it without saving, Yes stores the edited document as RTF.
TEST_F(DocumentViewsTest, TheRTFEditorSavesOnlyWhenAsked) {
  const std::string original = "{\\rtf1\\ansi {\\b Счёт} 12}";
  Set("Заметки", original);
  auto* input = new TDBInputCustomBLOB(&form_);
  input->SetParent(&form_);
  input->SetBounds(0, 0, 800, 440);
  input->SetProvider(new TFixedProvider(kContentTypeRTF, {}));
  input->SetFieldName("Заметки");
  input->SetDataSource(source_.get());
  form_.Show();
  Settle(input);
  auto* bar = As<TToolBarForRTF>(input->FindComponent("ToolBarForRTF"));
  ASSERT_NE(bar, nullptr);
  Action(bar, "Action_EditRTF")->Execute();
  TForm* window = bar->EditorForm();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(FromQString(bar->Editor()->Document()->toPlainText()), "Счёт 12");
  WindowShot(window, "rtf_editor.png");
  // Static because the replacement message box below captures nothing and can reach only such
  // variables. They outlive the test, so the counter is set to 0 explicitly.
  static std::vector<int> answers;
  static int asked;
  asked = 0;
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  // Hands out the queued answers in order. It takes the front without a check, so each step must
  // queue one answer for every question it will cause.
  MessageBoxWindowProc = [](const std::string&, int, int) {
    ++asked;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };
  // Inserts at the end of the document through a cursor, which needs no focus or active window.
  // The editor is looked up on each call, as it may differ after the window is opened again.
  const auto type = [&](const char* Text) {
    QTextCursor cursor(bar->Editor()->Document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToQString(Text));
  };
  // Not changed: closes without a question.
  window->Close();
  EXPECT_EQ(asked, 0);
  Action(bar, "Action_EditRTF")->Execute();
  type(" от 5 мая");
  // Cancel goes to the menu's close item and leaves the window open; No goes to window->Close,
  // which closes it and leaves the field untouched.
  answers = {kMbResultCancel, kMbResultNo};
  // The editor's own close item asks for the field as the window does.
  As<TMenuItem>(bar->EditorFrame()->FindComponent("TBXItemMenuClose"))->Click();
  EXPECT_TRUE(window->Visible());
  window->Close();
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(ds_->FieldByName("Заметки")->AsString(), original);
  Action(bar, "Action_EditRTF")->Execute();
  // The text typed and refused before must be gone: the editor starts again from the field.
  EXPECT_EQ(FromQString(bar->Editor()->Document()->toPlainText()), "Счёт 12");
  type(" от 5 мая");
  // The date underlined and italic.
  auto* edit = static_cast<QTextEdit*>(bar->Editor()->Widget());
  QTextCursor date(bar->Editor()->Document());
  date.movePosition(QTextCursor::End);
  // The date "5 мая" is five characters long, counting the space, so five steps back from the end
  // select exactly it.
  date.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 5);
  edit->setTextCursor(date);
  bar->EditorFrame()->ActionNamed("rvActionUnderline")->Execute();
  bar->EditorFrame()->ActionNamed("rvActionItalic")->Execute();
  WindowShot(window, "rtf_editor_changed.png");
  answers = {kMbResultYes};
  window->Close();
  EXPECT_FALSE(window->Visible());
  // Three questions in all: Cancel, No and Yes. The unchanged close at the beginning asked
  // nothing.
  EXPECT_EQ(asked, 3);
  const std::string stored = ds_->FieldByName("Заметки")->AsString();
  EXPECT_EQ(stored, WriteRTF(bar->Editor()->Document()));
  QTextDocument back;
  ReadRTF(stored, &back);
  EXPECT_EQ(FromQString(back.toPlainText()), "Счёт 12 от 5 мая");
  // The escapes are the letters of "мая" in code page 1251. The brace after them shows that italic
  // and underline end with the date.
  EXPECT_NE(stored.find("\\i\\ul 5 \\'ec\\'e0\\'ff}"), std::string::npos) << stored;
  QTextCursor last(&back);
  // A cursor reports the format of the character before it, so at the end it describes the last
  // letter of the date. For the same reason it is moved one step right from the start below, to
  // describe the first letter.
  last.movePosition(QTextCursor::End);
  EXPECT_TRUE(last.charFormat().fontUnderline());
  EXPECT_TRUE(last.charFormat().fontItalic());
  last.movePosition(QTextCursor::Start);
  last.movePosition(QTextCursor::Right);
  EXPECT_EQ(last.charFormat().fontWeight(), QFont::Bold);  // the rest as it was
  // The hook is global, so the former one is put back for the tests that follow.
  MessageBoxWindowProc = saved;
}

// Word and Excel documents show the text the office suite takes out of
// them; without the suite the view sends the user outside.
TEST_F(DocumentViewsTest, OfficeDocumentsShowTheirText) {
  TempDir dir;
  testsupport::WriteFile(dir / "letter.txt", os::Cp1251ToUtf8("Бронь подтверждена\n"));
  // The suite reads a CSV file as Latin-1: the workbook's Cyrillic would be
  // wrong already in the fixture.
  testsupport::WriteFile(dir / "rooms.csv", "Room,Price\n101,2500\n");
  // The fixtures are produced by the office suite itself, so the test needs it; the two checks
  // below stop the test when a conversion gave nothing.
  const std::string doc =
      testsupport::ReadFile(testsupport::ConvertWithOffice(dir / "letter.txt", "doc", dir.path()));
  const std::string xls =
      testsupport::ReadFile(testsupport::ConvertWithOffice(dir / "rooms.csv", "xls", dir.path()));
  ASSERT_FALSE(doc.empty());
  ASSERT_FALSE(xls.empty());
  auto* input = new TDBInputCustomBLOB(&form_);
  input->SetParent(&form_);
  input->SetBounds(0, 0, 800, 440);
  input->SetFieldName("Скан");
  input->SetDataSource(source_.get());
  form_.Show();
  // Stores the bytes, sets the type and rebuilds the view, then returns its text. Without an
  // office viewer it returns a marker, so the comparison fails with a readable message.
  const auto shown = [&](const char* Type, const std::string& Bytes) {
    Set("Скан", Bytes);
    input->SetProvider(new TFixedProvider(Type, {}));
    input->UpdateControl();
    Settle(input);
    auto* viewer = dynamic_cast<TMDBOfficeViewer*>(input->InputControl());
    if (viewer == nullptr) return std::string("(no viewer)");
    const QString text = static_cast<QPlainTextEdit*>(viewer->Widget())->toPlainText();
    std::string bytes;
    // A text that does not fit the program's code page is returned as the hex of its UTF-8 bytes,
    // so a failed comparison shows what arrived.
    return TryFromQString(text, &bytes) ? bytes : text.toUtf8().toHex(' ').toStdString();
  };
  EXPECT_EQ(shown(kContentTypeWord, doc), "Бронь подтверждена\n");
  WindowShot(&form_, "office_word_view.png");
  // A sheet becomes lines of cells separated by tabs, the commas of the CSV file being gone.
  EXPECT_EQ(shown(kContentTypeExcel, xls), "Room\tPrice\n101\t2500\n");
  const std::string saved = OfficeProgram;
  OfficeProgram = "no-such-office-suite";
  // Called after each change of OfficeProgram, here and at the end, so that what was set up under
  // the former name does not serve the next document.
  DestroyXLSUtilsInterface();
  // The same document as in the first check, so only the program's name can account for the
  // different text.
  EXPECT_EQ(shown(kContentTypeWord, doc), _SNoOfficeText);
  OfficeProgram = saved;
  DestroyXLSUtilsInterface();
}

}  // namespace
