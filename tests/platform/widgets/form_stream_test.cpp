/*
 * Checks that forms survive the way from a stored stream to live controls and back. Form text goes
 * through FormStream into LoadForm, the resulting controls are found by name, and both their own
 * properties and the Qt widgets behind them are compared with the stored values. For the way back,
 * the form is written out with WriteComponentToStream or FormText, then searched as text or loaded
 * again. Other tests feed in cut streams and a bad colour name, which must end in EReadError.
 */
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QTabWidget>
#include <filesystem>

#include "platform/classes/filer.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/temp_dir.h"
#include "widgets_fixture.h"

namespace {

// A guest card as the designer stores it: a class of its own (not
// registered, so a plain form takes it), nested parents, pages, lists.
const char kGuestForm[] = R"(object frmGuest: TfrmGuest
  Left = 120
  Top = 80
  Caption = 'Карточка гостя'
  ClientHeight = 300
  ClientWidth = 420
  object lblName: TLabel
    Left = 12
    Top = 16
    Width = 90
    Height = 16
    Caption = 'Фамилия:'
    Font.Height = -16
    Font.Style = [fsBold]
  end
  object edName: TEdit
    Left = 110
    Top = 12
    Width = 290
    Height = 24
    TabOrder = 0
    Text = 'Иванов'
  end
  object pnlStay: TPanel
    Left = 12
    Top = 48
    Width = 396
    Height = 150
    TabOrder = 1
    object cbRoom: TComboBox
      Left = 8
      Top = 8
      Width = 180
      Height = 24
      Items.Strings = (
        'Одноместный'
        'Двухместный'
        'Люкс')
      ItemIndex = 1
    end
    object chkBreakfast: TCheckBox
      Left = 200
      Top = 10
      Width = 180
      Height = 20
      Caption = 'Завтрак включён'
      Checked = True
    end
    object pcExtra: TPageControl
      Left = 8
      Top = 40
      Width = 380
      Height = 100
      ActivePage = tsNotes
      object tsServices: TTabSheet
        Caption = 'Услуги'
      end
      object tsNotes: TTabSheet
        Caption = 'Заметки'
        object mmNotes: TMemo
          Left = 4
          Top = 4
          Width = 360
          Height = 60
          Lines.Strings = (
            'Поздний заезд'
            'Тихий номер')
        end
      end
    end
  end
  object btnOk: TButton
    Left = 220
    Top = 220
    Width = 90
    Height = 28
    Caption = 'Заселить'
    ModalResult = 1
  end
  object btnCancel: TButton
    Left = 318
    Top = 220
    Width = 90
    Height = 28
    Caption = 'Отмена'
    ModalResult = 2
  end
  object sbInfo: TStatusBar
    Height = 24
    Align = alBottom
    SimpleText = 'Номер 214, этаж 2'
  end
end
)";

}  // namespace

class FormStreamTest : public WidgetsTest {};

// Compares the control's properties and also the Qt widget's state, since a value could be read
// correctly and still not reach the screen.
TEST_F(FormStreamTest, AStoredFormShowsItsControlsWhereTheStreamPutsThem) {
  auto stream = FormStream(kGuestForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  EXPECT_EQ(form->ClassName(), "TForm");
  EXPECT_EQ(form->Name(), "frmGuest");
  EXPECT_EQ(form->Caption(), "Карточка гостя");
  EXPECT_EQ(form->ClientWidth(), 420);
  EXPECT_EQ(form->ClientHeight(), 300);

  auto* label = Find<TLabel>(form.get(), "lblName");
  EXPECT_EQ(label->Parent(), form.get());
  EXPECT_EQ(static_cast<QLabel*>(label->Widget())->text(), QString::fromUtf16(u"Фамилия:"));
  // Font.Height is a negative pixel height, and the size is in points: 16 pixels at 96 dots per
  // inch are 16 * 72 / 96 = 12.
  EXPECT_EQ(label->Font()->Size(), 12);
  EXPECT_TRUE(label->Widget()->font().bold());
  EXPECT_EQ(Find<TEdit>(form.get(), "edName")->Text(), "Иванов");

  auto* panel = Find<TPanel>(form.get(), "pnlStay");
  auto* combo = Find<TComboBox>(form.get(), "cbRoom");
  // The parent is checked on both levels: the combo's control parent, and the parent of its Qt
  // widget.
  EXPECT_EQ(combo->Parent(), panel);
  EXPECT_EQ(combo->Widget()->parentWidget(), panel->Widget());
  // The list's text ends its last line with CR LF too, so three items give three line ends.
  EXPECT_EQ(combo->Items()->Text(), "Одноместный\r\nДвухместный\r\nЛюкс\r\n");
  // ItemIndex counts from 0, so the stored 1 picks the second item, and the box shows that item's
  // text.
  EXPECT_EQ(combo->Text(), "Двухместный");
  EXPECT_TRUE(Find<TCheckBox>(form.get(), "chkBreakfast")->Checked());

  auto* pages = Find<TPageControl>(form.get(), "pcExtra");
  ASSERT_EQ(pages->PageCount(), 2);
  // The stream names tsNotes as the active page before the page itself appears in it, so the
  // reference can only be resolved once the children have been read.
  EXPECT_EQ(pages->ActivePage(), Find<TTabSheet>(form.get(), "tsNotes"));
  EXPECT_EQ(static_cast<QTabWidget*>(pages->Widget())->tabText(0), QString::fromUtf16(u"Услуги"));
  EXPECT_EQ(Find<TMemo>(form.get(), "mmNotes")->Lines()->Count(), 2);
  EXPECT_EQ(Find<TMemo>(form.get(), "mmNotes")->Text(), "Поздний заезд\r\nТихий номер\r\n");

  auto* ok = Find<TButton>(form.get(), "btnOk");
  EXPECT_EQ(ok->Caption(), "Заселить");
  // The stream holds the plain number 1, which is mrOk.
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_EQ((std::vector<int>{ok->Left(), ok->Top(), ok->Width(), ok->Height()}),
            (std::vector<int>{220, 220, 90, 28}));
  EXPECT_EQ(ok->Widget()->geometry(), QRect(220, 220, 90, 28));
  auto* status = Find<TStatusBar>(form.get(), "sbInfo");
  EXPECT_EQ(status->SimpleText(), "Номер 214, этаж 2");
  // The bar stores only its height and alBottom; the rest comes from the form's client area of 420
  // by 300. It spans the width and starts at 300 - 24 = 276.
  EXPECT_EQ(status->Widget()->geometry(), QRect(0, 276, 420, 24));
}

// Writes the loaded form to memory and loads a second form from that, then compares the two while
// both exist.
TEST_F(FormStreamTest, AFormWrittenBackReadsTheSame) {
  auto stream = FormStream(kGuestForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto copy = MakeOwned<TMemoryStream>();
  WriteComponentToStream(copy.get(), form.get());
  // Writing leaves the position at the end of the data, so the reader needs it back at the start.
  copy->SetPosition(0);
  Owned<TCustomForm> again(LoadForm(*copy));
  EXPECT_EQ(again->ComponentCount(), form->ComponentCount());
  // Both sides are looked up in the second form, so a parent that still pointed into the first
  // form would fail here.
  EXPECT_EQ(Find<TComboBox>(again.get(), "cbRoom")->Parent(), Find<TPanel>(again.get(), "pnlStay"));
  EXPECT_EQ(Find<TMemo>(again.get(), "mmNotes")->Parent(), Find<TTabSheet>(again.get(), "tsNotes"));
  EXPECT_EQ(Find<TButton>(again.get(), "btnCancel")->Left(), 318);
}

// Cuts the stored form short at several places, from a few bytes to one byte less than the whole,
// and expects the same kind of error at each cut.
TEST_F(FormStreamTest, DamagedStreamsFailWithTheStreamsError) {
  std::string bytes;
  {
    auto stream = FormStream(kGuestForm);
    // Copies the bytes out, because the stream and its memory go away at the end of this block.
    bytes.assign(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
  }
  for (size_t cut : {size_t(4), size_t(40), bytes.size() / 2, bytes.size() - 1}) {
    SCOPED_TRACE(cut);
    auto s = MakeOwned<TMemoryStream>();
    s->WriteBuffer(bytes.data(), static_cast<int32_t>(cut));
    s->SetPosition(0);
    // Taken before each load, so that a half-built form still listed by the screen after the
    // exception shows up as a difference.
    int before = Screen()->FormCount();
    EXPECT_THROW(LoadForm(*s), EReadError);
    EXPECT_EQ(Screen()->FormCount(), before);  // nothing left behind
  }
}

// Renders the stored form off screen into the test's folder, for a look.
TEST_F(FormStreamTest, AStoredFormRendersToAPicture) {
  auto stream = FormStream(kGuestForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  form->Show();
  // Lets Qt handle the events of the showing before the picture is taken.
  QCoreApplication::processEvents();
  QImage image = form->Widget()->grab().toImage();
  // The widget's picture has the stored client size, without any window frame.
  EXPECT_EQ(image.size(), QSize(420, 300));
  TempDir dir;
  std::string path = dir / "guest_form.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  // The caption's text is drawn: its label is not blank.
  QImage label = Find<TLabel>(form.get(), "lblName")->Widget()->grab().toImage();
  // Looks for one dark pixel: qGray runs from 0 for black to 255 for white, and both loops stop at
  // the first value below 100.
  bool inked = false;
  for (int y = 0; y < label.height() && !inked; ++y)
    for (int x = 0; x < label.width() && !inked; ++x) inked = qGray(label.pixel(x, y)) < 100;
  EXPECT_TRUE(inked);
}

// Colours and character sets stored by name read as their numbers and are
// written by name again; a name that is neither fails as a bad value.
TEST_F(FormStreamTest, ColourAndCharsetNamesReadAsNumbers) {
  const char kColoured[] = R"(object frmColours: TForm
  Color = clBtnFace
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  object pnlRed: TPanel
    Color = 255
    Font.Color = clRed
  end
end
)";
  auto stream = FormStream(kColoured);
  Owned<TCustomForm> form(LoadForm(*stream));
  EXPECT_EQ(form->Color(), clBtnFace);
  EXPECT_EQ(form->Font()->Charset(), 204);
  // The high bit marks a system colour and the low part is its index, so clWindowText is system
  // colour 8 and not a fixed RGB value.
  EXPECT_EQ(form->Font()->Color(), static_cast<TColor>(0x80000008));
  auto* panel = Find<TPanel>(form.get(), "pnlRed");
  // Red sits in the lowest byte of a TColor, so the stored number 255 equals clRed and reaches Qt
  // as (255, 0, 0).
  EXPECT_EQ(panel->Color(), clRed);
  EXPECT_EQ(panel->Font()->Color(), clRed);
  EXPECT_EQ(panel->Widget()->palette().color(QPalette::Window), QColor(255, 0, 0));
  // clBtnFace is looked up in the application's palette, so the expected colour is taken from
  // there too instead of being a constant.
  EXPECT_EQ(form->Widget()->palette().color(QPalette::Window),
            QGuiApplication::palette().color(QPalette::Button));

  std::string written = FormText(form.get());
  for (const char* line : {"Color = clBtnFace", "Font.Charset = RUSSIAN_CHARSET",
                           "Font.Color = clWindowText", "Color = clRed"})
    EXPECT_NE(written.find(line), std::string::npos) << line;

  auto bad = FormStream("object frmBad: TForm\n  Color = clNoSuchColour\nend\n");
  EXPECT_THROW(LoadForm(*bad), EReadError);
}

// Properties that forms made for the desktop carry although this one has
// little use for them: read, kept and written back as they came; hints and
// the reading direction reach Qt, padding narrows what aligned children get.
TEST_F(FormStreamTest, DesktopPropertiesAreKeptAndThoseWithAQtMeaningApplied) {
  const std::string text =
      "object fmDesk: TForm\n"
      "  Left = 0\n"
      "  Top = 0\n"
      "  Width = 300\n"
      "  Height = 200\n"
      "  object pnlRtl: TPanel\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 200\n"
      "    Height = 100\n"
      "    Hint = 'Номер'\n"
      "    BiDiMode = bdRightToLeft\n"
      "    ParentBiDiMode = False\n"
      "    Ctl3D = False\n"
      "    DockSite = True\n"
      "    DragCursor = crHandPoint\n"
      "    DragKind = dkDock\n"
      "    Padding.Left = 5\n"
      "    Padding.Top = 6\n"
      "    Padding.Right = 7\n"
      "    Padding.Bottom = 8\n"
      "    ParentBackground = False\n"
      "    ParentColor = False\n"
      "    ParentCtl3D = False\n"
      "    ParentFont = False\n"
      "    ParentShowHint = False\n"
      "    ShowHint = False\n"
      "    object edInside: TEdit\n"
      "      Left = 0\n"
      "      Top = 0\n"
      "      Width = 50\n"
      "      Height = 20\n"
      "      Hint = 'Гость'\n"
      "      Align = alClient\n"
      "    end\n"
      "  end\n"
      "  object btnHint: TButton\n"
      "    Left = 210\n"
      "    Top = 10\n"
      "    Width = 60\n"
      "    Height = 24\n"
      "    Hint = 'Сохранить'\n"
      "    Cursor = crHandPoint\n"
      "  end\n"
      "end\n";
  // The temporary stream lives until the end of the full expression, which is long enough for
  // LoadForm to read it.
  Owned<TCustomForm> read(LoadForm(*FormStream(text)));
  // Written back and read again, the values are the stream's.
  std::string written = FormText(read.get());
  EXPECT_NE(written.find("DragCursor = crHandPoint"), std::string::npos);
  // The spaces before the word matter: without them the search would also match the end of the
  // DragCursor line.
  EXPECT_NE(written.find("    Cursor = crHandPoint"), std::string::npos);
  EXPECT_EQ(written.find("  Cursor = crDefault"), std::string::npos)
      << "the default is not written";
  Owned<TCustomForm> form(LoadForm(*FormStream(written)));
  auto* panel = Find<TPanel>(form.get(), "pnlRtl");
  auto* edit = Find<TEdit>(form.get(), "edInside");
  auto* button = Find<TButton>(form.get(), "btnHint");
  EXPECT_FALSE(panel->Ctl3D());
  EXPECT_FALSE(panel->ParentCtl3D());
  EXPECT_TRUE(panel->DockSite());
  // crHandPoint is stored by name and has the number -21.
  EXPECT_EQ(panel->DragCursor(), -21);
  // The cursor reaches the widget; a control without one keeps Qt's.
  EXPECT_EQ(button->Cursor(), crHandPoint);
  EXPECT_EQ(button->Widget()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(panel->Widget()->testAttribute(Qt::WA_SetCursor));
  // Going back to the default must remove the widget's own cursor, not set an arrow, or the widget
  // would stop following its parent's cursor.
  button->SetCursor(crDefault);
  EXPECT_FALSE(button->Widget()->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(panel->DragKind(), dkDock);
  EXPECT_FALSE(panel->ParentBackground());
  EXPECT_FALSE(panel->ParentColor());
  EXPECT_FALSE(panel->ParentFont());
  EXPECT_FALSE(panel->ParentShowHint());
  EXPECT_FALSE(panel->ParentBiDiMode());
  // Compared as one list, so a failure prints all four sides together.
  EXPECT_EQ(std::vector<int32_t>({panel->Padding()->Left(), panel->Padding()->Top(),
                                  panel->Padding()->Right(), panel->Padding()->Bottom()}),
            std::vector<int32_t>({5, 6, 7, 8}));
  // The edit stores neither property. It follows its parent for hints, yet its Ctl3D stays true
  // although the panel's is false.
  EXPECT_TRUE(edit->ParentShowHint());
  EXPECT_TRUE(edit->Ctl3D());
  // Hints: the panel shows none and its edit follows it; the button follows
  // the form, which shows them.
  EXPECT_EQ(panel->Widget()->toolTip(), QString());
  EXPECT_EQ(edit->Widget()->toolTip(), QString());
  EXPECT_EQ(edit->Hint(), "Гость");
  EXPECT_EQ(button->Widget()->toolTip(), u"Сохранить");
  // Only the panel is changed; the edit's tool tip appears because the edit follows its parent's
  // ShowHint. Its Hint text was kept all the while.
  panel->SetShowHint(true);
  EXPECT_EQ(edit->Widget()->toolTip(), u"Гость");
  EXPECT_EQ(panel->BiDiMode(), bdRightToLeft);
  // The edit takes the direction from the panel it sits in, while the button, directly on the
  // form, stays left to right.
  EXPECT_EQ(edit->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(edit->Widget()->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(button->Widget()->layoutDirection(), Qt::LeftToRight);
  // alClient overrides the stored 50 by 20: the edit fills the panel less its padding, which gives
  // 188 by 86 at (5, 6).
  EXPECT_EQ(edit->Widget()->geometry(), QRect(5, 6, 200 - 5 - 7, 100 - 6 - 8));
}

// The bars and button rows of the front desk are drawn with a panel's single
// border and with controls aligned at a distance from their neighbours.
TEST_F(FormStreamTest, APanelsBorderAndAControlsMarginsSurviveAStreamAndPlaceTheChildren) {
  // The three children share the panel in turn: btnTop takes a strip at the top, btnRight a strip
  // at the right of what is left, and pnlRest the remainder. Only btnTop stores margins of its
  // own.
  const char text[] =
      "object frmBorder: TForm\n"
      "  Left = 0\n"
      "  Top = 0\n"
      "  Width = 300\n"
      "  Height = 200\n"
      "  object pnlBorder: TPanel\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 200\n"
      "    Height = 100\n"
      "    BevelOuter = bvNone\n"
      "    BorderStyle = bsSingle\n"
      "    BorderWidth = 2\n"
      "    object btnTop: TButton\n"
      "      Left = 0\n"
      "      Top = 0\n"
      "      Width = 50\n"
      "      Height = 20\n"
      "      Align = alTop\n"
      "      AlignWithMargins = True\n"
      "      Margins.Left = 4\n"
      "      Margins.Top = 5\n"
      "      Margins.Right = 6\n"
      "      Margins.Bottom = 7\n"
      "    end\n"
      "    object btnRight: TButton\n"
      "      Left = 0\n"
      "      Top = 0\n"
      "      Width = 40\n"
      "      Height = 20\n"
      "      Align = alRight\n"
      "      AlignWithMargins = True\n"
      "    end\n"
      "    object pnlRest: TPanel\n"
      "      Left = 0\n"
      "      Top = 0\n"
      "      Width = 10\n"
      "      Height = 10\n"
      "      Align = alClient\n"
      "    end\n"
      "  end\n"
      "end\n";
  Owned<TCustomForm> read(LoadForm(*FormStream(text)));
  std::string written = FormText(read.get());
  // The leading spaces tie a line to its level: four for the panel's properties, six for those of
  // its children.
  for (const char* line : {"    BorderStyle = bsSingle", "    BorderWidth = 2",
                           "      AlignWithMargins = True", "      Margins.Bottom = 7"})
    EXPECT_NE(written.find(line), std::string::npos) << line;
  // Default margins (3 on every side) are not written; nor is a panel's
  // missing border.
  EXPECT_EQ(written.find("Margins.Top = 3"), std::string::npos);
  EXPECT_EQ(written.find("BorderWidth = 0"), std::string::npos);
  EXPECT_EQ(written.find("BorderStyle = bsNone"), std::string::npos);

  // Loaded from the written text, so the checks below fail if either the writer or the reader
  // loses a value.
  Owned<TCustomForm> form(LoadForm(*FormStream(written)));
  auto* panel = Find<TPanel>(form.get(), "pnlBorder");
  auto* top = Find<TButton>(form.get(), "btnTop");
  auto* right = Find<TButton>(form.get(), "btnRight");
  auto* rest = Find<TPanel>(form.get(), "pnlRest");
  EXPECT_EQ(panel->BorderStyle(), bsSingle);
  EXPECT_EQ(panel->BorderWidth(), 2);
  // The line and the gap inside it: the widget draws one plain line, and its
  // contents margins are the line and the gap; the inside is 3 pixels
  // smaller on every side.
  auto* frame = panel->WidgetAs<QFrame>();
  EXPECT_EQ(frame->frameShape(), QFrame::Box);
  EXPECT_EQ(frame->frameWidth(), 1);
  // A line of 1 and a BorderWidth of 2 make 3 on each side, so the inside of the 200 by 100 panel
  // is 194 by 94.
  EXPECT_EQ(frame->contentsMargins(), QMargins(3, 3, 3, 3));
  EXPECT_EQ(frame->contentsRect(), QRect(3, 3, 194, 94));
  EXPECT_EQ(panel->ClientWidth(), 194);
  EXPECT_EQ(panel->ClientHeight(), 94);
  // Each aligned control stands its margins away from the border and from
  // its neighbours; the one with the default margins keeps 3 all round.
  EXPECT_EQ(top->Widget()->geometry(), QRect(3 + 4, 3 + 5, 194 - 4 - 6, 20));
  // The first row free for the others: border 3, upper margin 5, height 20 and lower margin 7 give
  // 35.
  const int below = 3 + 5 + 20 + 7;
  // 197 and 97 are the inner right and bottom edges (200 - 3 and 100 - 3). The button starts at
  // 197 - 3 - 40 = 154 and 35 + 3 = 38, and is 97 - 35 - 6 = 56 high.
  EXPECT_EQ(right->Widget()->geometry(), QRect(197 - 3 - 40, below + 3, 40, 97 - below - 6));
  // The right button takes 46 in all, its width of 40 and two margins of 3. What remains is 148 by
  // 62, and pnlRest fills it to the edges because it does not use margins.
  EXPECT_EQ(rest->Widget()->geometry(), QRect(3, below, 194 - 46, 97 - below));
  // Margins changed in code lay the parent out again; without
  // AlignWithMargins they count for nothing.
  top->Margins()->SetTop(0);
  // With no upper margin the button touches the inside of the border, at 3.
  EXPECT_EQ(top->Top(), 3);
  top->SetAlignWithMargins(false);
  // The side margins of 4 and 6 are still set but no longer used, so the button spans the full
  // 194.
  EXPECT_EQ(top->Widget()->geometry(), QRect(3, 3, 194, 20));
  // The line and the gap are separate settings, so both have to go before the children reach the
  // panel's outer edge.
  panel->SetBorderStyle(bsNone);
  panel->SetBorderWidth(0);
  EXPECT_EQ(top->Widget()->geometry(), QRect(0, 0, 200, 20));
  EXPECT_EQ(panel->ClientHeight(), 100);
  // Without a border the client height and the full height are the same, so setting one to 50
  // makes the other 50.
  panel->SetClientHeight(50);
  EXPECT_EQ(panel->Height(), 50);
}
