#include <QCoreApplication>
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
  EXPECT_EQ(label->Font()->Size(), 12);
  EXPECT_TRUE(label->Widget()->font().bold());
  EXPECT_EQ(Find<TEdit>(form.get(), "edName")->Text(), "Иванов");

  auto* panel = Find<TPanel>(form.get(), "pnlStay");
  auto* combo = Find<TComboBox>(form.get(), "cbRoom");
  EXPECT_EQ(combo->Parent(), panel);
  EXPECT_EQ(combo->Widget()->parentWidget(), panel->Widget());
  EXPECT_EQ(combo->Items()->Text(), "Одноместный\r\nДвухместный\r\nЛюкс\r\n");
  EXPECT_EQ(combo->Text(), "Двухместный");
  EXPECT_TRUE(Find<TCheckBox>(form.get(), "chkBreakfast")->Checked());

  auto* pages = Find<TPageControl>(form.get(), "pcExtra");
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePage(), Find<TTabSheet>(form.get(), "tsNotes"));
  EXPECT_EQ(static_cast<QTabWidget*>(pages->Widget())->tabText(0), QString::fromUtf16(u"Услуги"));
  EXPECT_EQ(Find<TMemo>(form.get(), "mmNotes")->Lines()->Count(), 2);
  EXPECT_EQ(Find<TMemo>(form.get(), "mmNotes")->Text(), "Поздний заезд\r\nТихий номер\r\n");

  auto* ok = Find<TButton>(form.get(), "btnOk");
  EXPECT_EQ(ok->Caption(), "Заселить");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_EQ((std::vector<int>{ok->Left(), ok->Top(), ok->Width(), ok->Height()}),
            (std::vector<int>{220, 220, 90, 28}));
  EXPECT_EQ(ok->Widget()->geometry(), QRect(220, 220, 90, 28));
  auto* status = Find<TStatusBar>(form.get(), "sbInfo");
  EXPECT_EQ(status->SimpleText(), "Номер 214, этаж 2");
  EXPECT_EQ(status->Widget()->geometry(), QRect(0, 276, 420, 24));
}

TEST_F(FormStreamTest, AFormWrittenBackReadsTheSame) {
  auto stream = FormStream(kGuestForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto copy = MakeOwned<TMemoryStream>();
  WriteComponentToStream(copy.get(), form.get());
  copy->SetPosition(0);
  Owned<TCustomForm> again(LoadForm(*copy));
  EXPECT_EQ(again->ComponentCount(), form->ComponentCount());
  EXPECT_EQ(Find<TComboBox>(again.get(), "cbRoom")->Parent(), Find<TPanel>(again.get(), "pnlStay"));
  EXPECT_EQ(Find<TMemo>(again.get(), "mmNotes")->Parent(), Find<TTabSheet>(again.get(), "tsNotes"));
  EXPECT_EQ(Find<TButton>(again.get(), "btnCancel")->Left(), 318);
}

TEST_F(FormStreamTest, DamagedStreamsFailWithTheStreamsError) {
  std::string bytes;
  {
    auto stream = FormStream(kGuestForm);
    bytes.assign(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
  }
  for (size_t cut : {size_t(4), size_t(40), bytes.size() / 2, bytes.size() - 1}) {
    SCOPED_TRACE(cut);
    auto s = MakeOwned<TMemoryStream>();
    s->WriteBuffer(bytes.data(), static_cast<int32_t>(cut));
    s->SetPosition(0);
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
  QCoreApplication::processEvents();
  QImage image = form->Widget()->grab().toImage();
  EXPECT_EQ(image.size(), QSize(420, 300));
  TempDir dir;
  std::string path = dir / "guest_form.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  // The caption's text is drawn: its label is not blank.
  QImage label = Find<TLabel>(form.get(), "lblName")->Widget()->grab().toImage();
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
  EXPECT_EQ(form->Font()->Color(), static_cast<TColor>(0x80000008));
  auto* panel = Find<TPanel>(form.get(), "pnlRed");
  EXPECT_EQ(panel->Color(), clRed);
  EXPECT_EQ(panel->Font()->Color(), clRed);
  EXPECT_EQ(panel->Widget()->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(form->Widget()->palette().color(QPalette::Window),
            QGuiApplication::palette().color(QPalette::Button));

  std::string written = FormText(form.get());
  for (const char* line : {"Color = clBtnFace", "Font.Charset = RUSSIAN_CHARSET",
                           "Font.Color = clWindowText", "Color = clRed"})
    EXPECT_NE(written.find(line), std::string::npos) << line;

  auto bad = FormStream("object frmBad: TForm\n  Color = clNoSuchColour\nend\n");
  EXPECT_THROW(LoadForm(*bad), EReadError);
}
