#include <QCoreApplication>
#include <QImage>
#include <QMenuBar>
#include <filesystem>

#include "platform/widgets/grids.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/toolbars.h"
#include "tests/support/temp_dir.h"
#include "widgets_fixture.h"

namespace {

// The front desk's board of rooms: a menu bar, a tool bar, a grid of rooms
// and a status line.
const char kBoardForm[] = R"(object frmBoard: TForm
  Caption = 'Шахматка номеров'
  ClientHeight = 260
  ClientWidth = 460
  Color = clBtnFace
  Menu = mmBoard
  object tbBoard: TToolBar
    Height = 44
    Align = alTop
    ButtonWidth = 90
    ButtonHeight = 40
    ShowCaptions = True
    Images = ilBoard
    object tbCheckIn: TToolButton
      Caption = 'Заселить'
      ImageIndex = 0
    end
    object tbCheckOut: TToolButton
      Caption = 'Выселить'
      ImageIndex = 1
    end
    object tbSep: TToolButton
      Style = tbsSeparator
    end
    object tbPrint: TToolButton
      Caption = 'Печать'
    end
  end
  object sgRooms: TStringGrid
    Top = 44
    Height = 192
    Align = alClient
    ColCount = 4
    RowCount = 6
    DefaultColWidth = 110
    DefaultRowHeight = 26
  end
  object sbBoard: TStatusBar
    Height = 24
    Align = alBottom
    SimpleText = 'Свободно номеров: 3'
  end
  object mmBoard: TMainMenu
    object miGuests: TMenuItem
      Caption = '&Гости'
      object miNew: TMenuItem
        Caption = 'Новый гость'
      end
    end
    object miRooms: TMenuItem
      Caption = '&Номера'
    end
    object miReports: TMenuItem
      Caption = '&Отчёты'
    end
  end
  object ilBoard: TImageList
    Width = 20
    Height = 20
  end
end
)";

bool Inked(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) return true;
  return false;
}

}  // namespace

class BoardRenderTest : public WidgetsTest {};

// Renders the board off screen into the test's folder ("rooms_board.png"),
// for a look: the menu bar on top, the tool bar under it, the grid and the
// status line where the stream puts them, Cyrillic text readable.
TEST_F(BoardRenderTest, ABoardWithMenuToolBarAndGridRendersToAPicture) {
  auto stream = FormStream(kBoardForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* images = Find<TImageList>(form.get(), "ilBoard");
  QImage icon(20, 20, QImage::Format_ARGB32);
  icon.fill(QColor(0, 128, 0));
  images->Add(icon);
  icon.fill(QColor(200, 0, 0));
  images->Add(icon);
  auto* grid = Find<TStringGrid>(form.get(), "sgRooms");
  const char* head[] = {"Номер", "Тип", "Гость", "Выезд"};
  const char* rows[][4] = {{"101", "Одноместный", "Иванов И. И.", "12.05.2027"},
                           {"102", "Двухместный", "", ""},
                           {"201", "Люкс", "Петрова А. С.", "14.05.2027"},
                           {"202", "Одноместный", "", ""},
                           {"203", "Двухместный", "", ""}};
  for (int c = 0; c < 4; ++c) grid->SetCells(c, 0, head[c]);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) grid->SetCells(c, r + 1, rows[r][c]);

  form->Show();
  QCoreApplication::processEvents();
  QImage image = form->Widget()->grab().toImage();
  ASSERT_EQ(image.size(), QSize(460, 260 + form->Menu()->QtMenuBar()->height()));
  TempDir dir;
  std::string path = dir / "rooms_board.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path)));

  int bar = form->Menu()->QtMenuBar()->height();
  EXPECT_GT(bar, 10);
  auto* tools = Find<TToolBar>(form.get(), "tbBoard");
  EXPECT_EQ(tools->Widget()->mapTo(form->Widget(), QPoint(0, 0)), QPoint(0, bar));
  EXPECT_EQ(grid->Widget()->mapTo(form->Widget(), QPoint(0, 0)), QPoint(0, bar + 44));
  EXPECT_EQ(grid->Height(), 260 - 44 - 24);
  // Text is drawn in the menu bar, on the tool buttons and in the grid.
  EXPECT_TRUE(Inked(image, QRect(0, 0, 200, bar)));
  EXPECT_TRUE(Inked(image, QRect(0, bar + 24, 180, 18)));
  EXPECT_TRUE(Inked(image, QRect(0, bar + 44, 460, 26)));
  // The first tool button shows its green picture.
  QPoint iconAt = tools->Buttons(0)->Widget()->mapTo(form->Widget(), QPoint(45, 12));
  QColor c = image.pixelColor(iconAt);
  EXPECT_TRUE(c.green() > 100 && c.red() < 60) << c.name().toStdString();
}
