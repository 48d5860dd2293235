// The flow layout of rectangles, edit frames laid out for the fields of a
// dataset, and the placing of pop-up forms; a card of twelve fields is
// rendered into "edit_frames_arrangement.png" in the test's folder.
#include "uiframework/forms/control_arrange.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>

#include "platform/classes/memory_dataset.h"
#include "platform/widgets/extctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/uiframework/forms/input/field_descriptions.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"

// Rectangles compare and print by their edges (found beside TRect).
bool operator==(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

std::ostream& operator<<(std::ostream& out, const TRect& r) {
  return out << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}

namespace {

// The boxes all start at the origin: they are given for their sizes, and the arrangement supplies
// the places.
std::vector<TRect> Boxes(int count, int width, int height) {
  return std::vector<TRect>(static_cast<size_t>(count), TRect{0, 0, width, height});
}

TEST(ArrangeControlBounds, FlowsRectanglesIntoRowsAndColumns) {
  struct Case {
    const char* name;
    std::vector<TRect> rects;
    TArrangeParams params;
    std::vector<TRect> expected;
    // The space taken, margins included. It starts at the corner of the given area, while the
    // boxes count from zero: in the unbounded case they begin at 3 although the area begins at 10,
    // and the right edge is 10 + 161 + 3 = 174.
    TRect result;
  };
  TArrangeParams plain = TArrangeParams::Create({0, 0, 250, 100});
  plain.AlignByWidth = false;
  // The margins are 3 at the sides and 4 above and below, so a width of 250 leaves 244, up to 247.
  // In the first case the second box starts at 103 - 1 = 102; a third would end at 301, so it
  // drops to 24 - 1 = 23, and the result is 202 + 3 = 205 by 43 + 4 = 47. Stretched, two widths
  // that share one pixel must add up to 245: 122 and 123.
  const Case cases[] = {
      // Row 244 wide, gaps -1: two fit, the third wraps under the first.
      {"two and one",
       Boxes(3, 100, 20),
       plain,
       {{3, 4, 103, 24}, {102, 4, 202, 24}, {3, 23, 103, 43}},
       {0, 0, 205, 47}},
      // Stretched: the first row fills 244, the lone control keeps 100.
      {"stretched",
       Boxes(3, 100, 20),
       TArrangeParams::Create({0, 0, 250, 100}),
       {{3, 4, 125, 24}, {124, 4, 247, 24}, {3, 23, 103, 43}},
       {0, 0, 250, 47}},
      // No limits: one column grows to rows of three until the height fits
      // its growing budget.
      {"unbounded",
       Boxes(5, 50, 20),
       TArrangeParams::Create({10, 20, 10, 20}, false, false, false),
       {{3, 4, 53, 24}, {57, 4, 107, 24}, {111, 4, 161, 24}, {3, 26, 53, 46}, {57, 26, 107, 46}},
       {10, 20, 174, 70}},
      // Columns 42 high: two controls top to bottom, the third beside them.
      {"vertical",
       Boxes(3, 100, 20),
       TArrangeParams::Create({0, 0, 300, 50}, true, true, true),
       {{3, 4, 103, 24}, {3, 26, 103, 46}, {107, 4, 207, 24}},
       {0, 0, 210, 50}},
      {"nothing", {}, plain, {}, {0, 0, 250, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call turns sizes into places in the vector itself, so it gets a copy and the table stays
    // as written.
    std::vector<TRect> rects = c.rects;
    TRect result = ArrangeControlBounds(rects, c.params);
    EXPECT_EQ(rects, c.expected);
    EXPECT_EQ(result, c.result);
  }
}

// A registration card of twelve fields with Cyrillic titles: the surname
// is required, the card number disabled, one field is the record's text
// identifier and one is joined from another table.
class ArrangeFieldsTest : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallFormsLibrary(true);
    struct Def {
      const char* name;
      TFieldType type;
      int size;
      const char* title;
    };
    // Fifteen definitions for a card of twelve: "TextId", the joined "[ДОК].СЕРИЯ" and "СЛУЖЕБНОЕ"
    // must not get a frame. The order matters too, as the tests expect the surname to come first.
    const Def defs[] = {{"ФАМИЛИЯ", ftString, 30, "Фамилия"},
                        {"ИМЯ", ftString, 20, "Имя"},
                        {"ОТЧЕСТВО", ftString, 20, "Отчество"},
                        {"ДАТАРОЖД", ftDate, 0, "Дата рождения"},
                        {"ГРАЖДАНСТВО", ftString, 25, "Гражданство"},
                        {"НОМЕРКАРТЫ", ftInteger, 0, "Номер карты"},
                        {"ДАТАПРИБ", ftDate, 0, "Дата прибытия"},
                        {"НОЧЕЙ", ftSmallint, 0, "Число ночей"},
                        {"КОМНАТА", ftString, 5, "Комната"},
                        {"ОПЛАЧЕН", ftBoolean, 0, "Оплачено"},
                        {"ТЕЛЕФОН", ftString, 16, "Телефон"},
                        {"ПРИМЕЧ", ftString, 40, "Примечание"},
                        {"TextId", ftString, 10, "Текст"},
                        {"[ДОК].СЕРИЯ", ftString, 10, "Серия"},
                        {"СЛУЖЕБНОЕ", ftString, 10, "Служебное"}};
    // The loop describes the last field like the others; the Add after it, with both flags false,
    // is what keeps that field off the card.
    for (const Def& d : defs) {
      ds_->FieldDefs()->Add(d.name, d.type, d.size);
      specs_.Add(d.name, indStr, d.title);
    }
    // Neither editable nor insertable: left out.
    specs_.Add("СЛУЖЕБНОЕ", indStr, "Служебное", false, false);
    source_->SetDataSet(ds_.get());
    ds_->Open();
    ds_->Append();
    ds_->FieldByName("ФАМИЛИЯ")->SetAsString("Соколова");
    ds_->FieldByName("ИМЯ")->SetAsString("Анна");
    ds_->FieldByName("ГРАЖДАНСТВО")->SetAsString("Россия");
    ds_->FieldByName("КОМНАТА")->SetAsString("214");
    ds_->FieldByName("ОПЛАЧЕН")->SetAsBoolean(true);
    ds_->FieldByName("ФАМИЛИЯ")->SetRequired(true);
    ds_->Post();
    form_.SetBounds(40, 40, 640, 420);
    form_.SetCaption("Регистрация гостя");
    panel_ = new TPanel(&form_);
    panel_->SetParent(&form_);
    panel_->SetBevelOuter(bvNone);
    panel_->SetAlign(alClient);
  }
  void TearDown() override { InstallFormsLibrary(false); }

  // Looks at the panel's direct children only and keeps their order, which the tests compare with
  // the order of the fields.
  std::vector<TDBEditFrame*> Frames() const {
    std::vector<TDBEditFrame*> frames;
    for (int i = 0; i < panel_->ControlCount(); ++i)
      if (auto* f = dynamic_cast<TDBEditFrame*>(panel_->Controls(i))) frames.push_back(f);
    return frames;
  }

  // Members are destroyed from the bottom up: the form goes first with the frames bound to the
  // data, then the descriptions and the source, and the dataset they refer to last. A new member
  // that uses the dataset belongs below it.
  Owned<TInMemoryDataSet> ds_ = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source_ = MakeOwned<TDataSource>();
  FieldDescriptions specs_{ds_.get()};
  TForm form_;
  TPanel* panel_ = nullptr;
};

TEST_F(ArrangeFieldsTest, EditableFieldsBecomeACardAndRenderToAPicture) {
  ds_->Edit();
  // A disabled field still gets its frame and counts among the twelve; it only looks different,
  // unlike a field that may be neither edited nor inserted.
  SetFieldEnabled(ds_->FieldByName("НОМЕРКАРТЫ"), false);
  TRect area{0, 0, 640, 400};
  TRect used = ArrangeEditableDBFields(source_.get(), &form_, panel_, TArrangeParams::Create(area));

  std::vector<TDBEditFrame*> frames = Frames();
  ASSERT_EQ(frames.size(), 12u);  // neither TextId, the joined field nor the hidden one
  EXPECT_EQ(frames[0]->Caption(), "Фамилия");
  // Rows are stretched by default, so the card takes the full 640; its bottom lies below the last
  // frame because the lower margin is counted in.
  EXPECT_EQ(used.Right, 640);
  EXPECT_GT(used.Bottom, frames.back()->Top() + frames.back()->Height());
  for (size_t i = 0; i < frames.size(); ++i) {
    TDBEditFrame* f = frames[i];
    SCOPED_TRACE(f->FieldName());
    ASSERT_NE(f->Label(), nullptr);
    // The caption stands above its control, both inside the frame.
    EXPECT_LE(f->Label()->Top() + f->Label()->Height(), f->GetControl()->Top());
    EXPECT_LE(f->GetControl()->Left() + f->GetControl()->Width(), f->Width());
    // A frame that starts a row stands at the margin of 3 and keeps its control to the left; one
    // further along the row keeps it to the right.
    EXPECT_EQ(f->ControlLayout(), f->Left() > 3 ? ControlLayout_Right : ControlLayout_Left);
    for (size_t j = i + 1; j < frames.size(); ++j) {
      TDBEditFrame* g = frames[j];
      // Neighbours share a border one pixel wide, hence the + 1: a frame ending at 125 and the
      // next starting at 124 still count as apart. One such gap in either direction is enough.
      bool apart = f->Left() + f->Width() <= g->Left() + 1 ||
                   g->Left() + g->Width() <= f->Left() + 1 ||
                   f->Top() + f->Height() <= g->Top() + 1 || g->Top() + g->Height() <= f->Top() + 1;
      EXPECT_TRUE(apart) << g->FieldName();
    }
  }
  // The looks follow the states.
  TDBEditFrame* surname = FindEditFrameByFieldName(&form_, "ФАМИЛИЯ", ds_.get());
  TDBEditFrame* card = FindEditFrameByFieldName(&form_, "НОМЕРКАРТЫ", ds_.get());
  EXPECT_EQ(surname->Label()->Font()->Color(), clBlue);
  EXPECT_EQ(card->Font()->Color(), clGray);
  EXPECT_EQ(card->GetControl()->Color(), clBtnFace);

  form_.SetHeight(used.Bottom);
  form_.Show();
  QCoreApplication::processEvents();
  QImage image = form_.Widget()->grab().toImage();
  std::string path = (std::filesystem::current_path() / "edit_frames_arrangement.png").string();
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  // The two captions with special looks are checked in the picture as well, since a label can have
  // the right bounds and colour and still paint nothing.
  for (TDBEditFrame* f : {surname, card}) {
    // The label's own coordinates start inside its frame, while the picture shows the whole form,
    // so the corner is mapped to the form first.
    QPoint at = f->Label()->Widget()->mapTo(form_.Widget(), QPoint(0, 0));
    EXPECT_TRUE(Inked(image, QRect(at, QSize(f->Label()->Width(), f->Label()->Height()))));
  }
  ds_->Cancel();
}

TEST_F(ArrangeFieldsTest, FirstEnabledFieldTakesTheFocus) {
  ds_->Edit();
  // The surname is the first field, so with it disabled the focus has to pass on to the second
  // one.
  SetFieldEnabled(ds_->FieldByName("ФАМИЛИЯ"), false);
  form_.Show();
  // A widget has the focus only in the active window. The form is therefore shown and activated
  // before the arrangement, which hands the focus out.
  QApplication::setActiveWindow(form_.Widget());
  ArrangeEditableDBFields(source_.get(), &form_, panel_, TArrangeParams::Create({0, 0, 640, 400}));
  EXPECT_TRUE(FindEditFrameByFieldName(&form_, "ИМЯ", ds_.get())->GetControl()->Focused());
  ds_->Cancel();
}

TEST_F(ArrangeFieldsTest, CaptionsAndEmptyDatasets) {
  struct Case {
    std::string caption;
    const char* shown;  // nil: no label
  };
  // A caption made of the single character zero asks for no label. It is built by count because a
  // string made from such a literal would end before the zero. "ИМЯ" in the second column stands
  // for the field's own title and is compared as "Имя" below.
  const Case cases[] = {{std::string(1, '\0'), nullptr}, {"", "ИМЯ"}, {"Имя гостя", "Имя гостя"}};
  for (const Case& c : cases) {
    TDBEditFrame* frame =
        CreateDBAwareControl(10, 20, &form_, panel_, source_.get(), "ИМЯ", c.caption);
    EXPECT_EQ(frame->Left(), 10);
    EXPECT_EQ(frame->Top(), 20);
    if (c.shown == nullptr) {
      EXPECT_EQ(frame->Label(), nullptr);
    } else {
      ASSERT_NE(frame->Label(), nullptr);
      EXPECT_EQ(frame->Caption(), c.shown == std::string("ИМЯ") ? "Имя" : c.shown);
    }
    // Freed in each round, or the frames would still be on the panel when the end of the test
    // expects it bare.
    FreeObject(frame);
  }

  // The only field is one that gets no frame. The answer is then a rectangle of zeros, unlike
  // ArrangeControlBounds, which gives the area back when it has no boxes.
  TInMemoryDataSet hidden;
  hidden.FieldDefs()->Add("TextId", ftString, 10);
  hidden.Open();
  TDataSource source;
  source.SetDataSet(&hidden);
  TRect none =
      ArrangeEditableDBFields(&source, &form_, panel_, TArrangeParams::Create({0, 0, 300, 200}));
  EXPECT_EQ(none, (TRect{0, 0, 0, 0}));
  EXPECT_TRUE(Frames().empty());
}

TEST_F(ArrangeFieldsTest, PopUpFormStaysOnAWorkAreaThatDoesNotStartAtZero) {
  // The area is 800 by 600, but its edges are 900 and 650, so code that takes the size for the far
  // edge gives wrong places here.
  TRect work{100, 50, 900, 650};
  // The screen object outlives this test, so the last line takes the rectangle back with null.
  // EXPECT does not leave the test, so a failed check still gets there.
  Screen()->SetWorkAreaRect(&work);
  form_.SetBounds(700, 400, 180, 200);
  auto* anchor = new TPanel(&form_);
  anchor->SetParent(&form_);
  anchor->SetBounds(0, 0, 100, 20);
  form_.Show();
  QCoreApplication::processEvents();
  // The point just under the control's lower left corner, where a pop-up goes when there is room.
  QPoint p = anchor->Widget()->mapToGlobal(QPoint(0, anchor->Height()));
  // A pop-up that is too tall moves up as far as this line and no further; what then still passes
  // the bottom edge is cut off.
  int clientTop = form_.ClientWidget()->mapToGlobal(QPoint(0, 0)).y();

  struct Case {
    int width, height;
    int left, top, finalHeight;
  };
  // With the form at 700, a pop-up 150 wide ends near 850, within 900. One 300 wide would end near
  // 1000, so its left edge becomes 900 - 300 = 600.
  const Case cases[] = {
      // Fits below and to the right of the control.
      {150, 100, p.x(), p.y(), 100},
      // Too wide: moved left to end at the work area's right edge; too
      // tall to move up past the form: shortened to end at its bottom.
      {300, 300, 900 - 300, clientTop, 650 - clientTop},
  };
  for (const Case& c : cases) {
    TForm popup;
    popup.SetBounds(0, 0, c.width, c.height);
    SetDefaultFormPosition(&popup, anchor);
    EXPECT_EQ(popup.Left(), c.left);
    EXPECT_EQ(popup.Top(), c.top);
    EXPECT_EQ(popup.Height(), c.finalHeight);
  }
  TForm narrow;
  narrow.SetWidth(60);
  SetDefaultFormSize(&narrow, anchor);
  EXPECT_EQ(narrow.Width(), 90);
  Screen()->SetWorkAreaRect(nullptr);
}

TEST_F(ArrangeFieldsTest, ExistingControlsGrowToTheirPlaces) {
  auto* a = new TPanel(&form_);
  auto* b = new TPanel(&form_);
  for (TPanel* p : {a, b}) {
    p->SetParent(panel_);
    p->SetBounds(0, 0, 100, 30);
  }
  // The heights differ, so the 50 expected of the first panel can come only from the row. The row
  // spans 3 to 250 - 3 = 247, where the second panel must end.
  b->SetHeight(50);
  TArrangeParams params = TArrangeParams::Create({0, 0, 250, 100});
  ArrangeControls({a, b}, params, true, lbTop);
  EXPECT_EQ(a->Left(), 3);
  EXPECT_EQ(a->Height(), 50);  // the row's height
  EXPECT_EQ(b->Left() + b->Width(), 247);
}

TEST_F(ArrangeFieldsTest, StaticTextLabelsItsControlInOneCell) {
  auto* edit = new TEdit(&form_);
  edit->SetParent(panel_);
  edit->SetBounds(0, 0, 80, 22);
  auto* text = new TStaticText(&form_);
  text->SetParent(panel_);
  text->SetCaption("Комната");
  text->SetBounds(0, 0, 40, 17);  // as designed
  // This link makes the two one cell. The edit is not in the list passed to ArrangeControls, yet
  // it is moved along with its text.
  text->SetFocusControl(edit);
  auto* other = new TPanel(&form_);
  other->SetParent(panel_);
  other->SetBounds(0, 0, 100, 30);
  ArrangeControls({text, other}, TArrangeParams::Create({0, 0, 600, 200}, true, false, false), true,
                  lbLeft);
  // The label covers the cell: its text, then the control at its right edge.
  EXPECT_EQ(text->Left(), 3);
  // The designed width of 40 gives way to the measured text. With a text of 50 the cell is 50 + 80
  // + 2 = 132 wide and spans 3 to 135, the edit stands from 54 to 134, and the next control starts
  // at 139.
  EXPECT_EQ(text->Width(), text->TextExtent(0).cx + 80 + 2);
  EXPECT_EQ(edit->Top(), text->Top());
  EXPECT_EQ(edit->Left(), text->Left() + text->Width() - edit->Width() - 1);
  EXPECT_EQ(other->Left(), text->Left() + text->Width() + 4);
}

}  // namespace
