// The meaning edit over engine tables through the test connection: a
// dictionary of countries (an integer key and a name) and an owner table
// whose country field holds the key. The look-up list as one table of typed
// texts, the look-up on leaving, the keys of the open list, the user's
// inactivity driven by the test's clock, and the list drawn under its edit.
#include "uiframework/forms/input/meaning_edit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/idle/idle.h"
#include "dblayer/requests/requests.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/choice/choice_schema.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/request_value_refused.h"
#include "uiframework/forms/input/meaning_lookup.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// A quoted name with request-text markup in it.
const char kMarkupName[] = "Бар\"/><x a='1'";

class MeaningEdit : public WidgetsTest {
 protected:
  void SetUp() override {
    clockScope_ = std::make_unique<os::ScopedClock>(&clock_);
    const auto add = [&](int32_t key, const std::string& name) {
      const std::string oem = os::AnsiToOem(name);
      dbtest::EngineDb::Add(db.Table("DICT"), {{"КОД", key}}, {{"НАЗВАНИЕ", oem.c_str()}});
    };
    for (int32_t n = 1; n <= 25; ++n) add(n, "Страна " + std::to_string(n));
    add(30, "Новая Зеландия");
    add(31, "0");
    add(40, "Конго");
    add(41, "Конго");
    add(42, "Конго-Браззавиль");
    add(50, kMarkupName);
    add(51, "Бар");
    add(60, "12 стульев");
    add(61, "007 агент");
    owners.reset(OpenTable(&connection, "OWNERS"));
    source = MakeOwned<TDataSource>();
    source->SetDataSet(owners.get());
  }
  void TearDown() override {
    form.reset();
    source.reset();
    owners.reset();
    SetComeBackgroundTime();
    clockScope_.reset();
  }

  // A shown form with the edit bound to OWNERS.СТРАНА of a new record.
  TDBMeaningEdit* Open(const Variant& Country = Variant::MakeNull()) {
    owners->Append();
    if (!Country.IsClear()) owners->FieldByName("СТРАНА")->SetAsVariant(Country);
    form = MakeOwned<TForm>();
    form->SetBounds(0, 0, 420, 160);
    form->SetCaption("Карточка гостя");
    edit = CreatePopupCtrlEdit(form.get(), &connection, "DICT", "КОД", "НАЗВАНИЕ");
    edit->SetParent(form.get());
    edit->SetBounds(90, 20, 240, 24);
    edit->SetDataSource(source.get());
    edit->SetDataField("СТРАНА");
    form->Show();
    edit->Widget()->setFocus();
    IdleAfter(200);
    return edit;
  }
  // Types Text into the edit as the user would, key by key.
  void Type(const std::string& Text) {
    for (QChar c : ToQString(Text)) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit->Widget(), &press);
      NoteUserActivity();
    }
  }
  void Key(int Qtkey, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, Qtkey, Mods);
    QCoreApplication::sendEvent(edit->Widget(), &press);
    NoteUserActivity();
  }
  void Leave() {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit->Widget(), &out);
  }
  // Idle passes after Ms milliseconds without activity.
  void IdleAfter(uint64_t Ms) {
    clock_.Advance(Ms);
    TIdleManager* manager = GetIdleManager(edit);
    for (int i = 0; i < manager->ClientCount() + 1; ++i) manager->Perform();
  }
  Variant Country() { return owners->FieldByName("СТРАНА")->AsVariant(); }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    QListWidget* list = edit->List()->ListControl();
    for (int i = 0; i < list->count(); ++i) {
      std::string line;
      TryFromQString(list->item(i)->text(), &line);
      out.push_back(line);
    }
    return out;
  }

  os::ManualClock clock_;
  std::unique_ptr<os::ScopedClock> clockScope_;
  dbtest::EngineDb db{&choicetest::ChoiceSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> owners;
  Owned<TDataSource> source;
  Owned<TForm> form;
  TDBMeaningEdit* edit = nullptr;
};

TEST_F(MeaningEdit, TheListAsOneTableOfTypedTexts) {
  TMeaningSearch search(&connection, "DICT", "КОД", "НАЗВАНИЕ");
  ASSERT_TRUE(search.KeyIsNumber());
  using Lines = std::vector<std::string>;
  struct Case {
    const char* typed;
    bool multiWord;
    Lines lines;
  } cases[] = {
      {"12", true, {"Страна 12"}},  // the key, not "12 стульев"
      {"0", true, {"0"}},           // only the exact meaning, not "007 агент"
      {"Зел", false, {}},
      {"Зел", true, {"Новая Зеландия"}},
      {"Конго", true, {"Конго", "Конго", "Конго-Браззавиль"}},  // exact ones first
      {kMarkupName, true, {kMarkupName}},
      {"Бар", true, {"Бар", kMarkupName}},
      {"Стр*25", true, {"Страна 25"}},  // the user's own wildcard
      {"99999999999", true, {}},        // too big for the key: a meaning
  };
  for (const Case& c : cases) {
    search.MultiWord = c.multiWord;
    const TMeaningLines found = search.Fill(c.typed);
    EXPECT_EQ(found.Lines, c.lines) << c.typed << " multi " << c.multiWord;
    EXPECT_FALSE(found.More) << c.typed;
  }
  const TMeaningLines many = search.Fill("Страна");
  ASSERT_EQ(many.Lines.size(), 21u);
  EXPECT_TRUE(many.More);
  EXPECT_EQ(many.Items.size(), 20u);
  EXPECT_EQ(many.Lines.back(), kMoreRecordsLine);
  EXPECT_EQ(many.Items[0].Key.ToInteger(), 1);
}

// The look-up's request parsed once and made with each typed text selects
// the records its text would select, for texts with markup, quotes, the
// user's wildcards, a '%' or control bytes; a NUL is refused by both.
TEST_F(MeaningEdit, APreparedRequestSelectsWhatItsTextWould) {
  const auto keys = [&](TObject* request) {
    Owned<TDataSet> ds(CreateTable(&connection, "DICT"));
    AddDataSetRequest(ds.get(), "R", request);
    ds->Open();
    std::vector<int64_t> out;
    for (ds->First(); !ds->Eof(); ds->Next()) out.push_back(ds->FieldByName("КОД")->AsInteger());
    return out;
  };
  const auto limits = [](const std::string& typed) {
    return GetListSelects(opOr, false,
                          GetSelectStr("НАЗВАНИЕ", slWildCase, typed + "*") +
                              GetSelectStr("НАЗВАНИЕ", slWildCase, "* " + typed + "*"));
  };
  TPreparedRequest prepared(&connection, "DICT", limits(kRequestPlaceholder));
  ASSERT_TRUE(prepared.Usable());
  for (const std::string typed : {"Конго", "зел", kMarkupName, "Стр*2", "12 %s", "0\x01", ""}) {
    SCOPED_TRACE(typed);
    const std::vector<int64_t> made = keys(prepared.Make(typed));
    EXPECT_EQ(made, keys(CreateRequest(&connection, "DICT", limits(typed))));
    if (typed == "Конго") {
      EXPECT_EQ(made, (std::vector<int64_t>{40, 41, 42}));
    }
  }
  const std::string nul("a\0b", 3);
  EXPECT_THROW(prepared.Make(nul), ERequestValueRefused);
  EXPECT_THROW(CreateRequest(&connection, "DICT", limits(nul)), ERequestValueRefused);
  // A text without the placeholder in a value cannot be made again.
  EXPECT_FALSE(TPreparedRequest(&connection, "DICT", limits("Бар")).Usable());
}

TEST_F(MeaningEdit, ResolvingTypedTextNamesOneRecordOrSaysWhy) {
  TMeaningSearch search(&connection, "DICT", "КОД", "НАЗВАНИЕ");
  const std::string notFound = Format(_SMeaningNotFound, "Страна");
  const std::string ambiguous = Format(_SMeaningAmbiguous, "Страна");
  struct Case {
    const char* typed;
    int key;  // 0: none
    const char* meaning;
    std::string error;
  } cases[] = {
      {"Новая Зеландия", 30, "Новая Зеландия", ""},
      {"Зел", 30, "Новая Зеландия", ""},  // one masked match
      {"Бар", 51, "Бар", ""},             // the exact one of two that begin so
      {"Конго", 0, "", ambiguous},
      {"Атлантида", 0, "", notFound},
      {"7", 7, "Страна 7", ""},
  };
  for (const Case& c : cases) {
    const TMeaningResolution r = search.Resolve(c.typed, "Страна");
    EXPECT_EQ(r.Error, c.error) << c.typed;
    EXPECT_EQ(r.Key.IsClear() ? 0 : r.Key.ToInteger(), c.key) << c.typed;
    EXPECT_EQ(r.FoundMean, c.meaning) << c.typed;
  }
}

TEST_F(MeaningEdit, ShowsTheMeaningOfTheStoredKeyAndEscBringsItBack) {
  Open(Variant(30));
  EXPECT_EQ(edit->Text(), "Новая Зеландия");
  EXPECT_EQ(edit->KeyValue().ToInteger(), 30);
  Type("Ко");
  EXPECT_EQ(edit->Text(), "Новая ЗеландияКо");
  EXPECT_TRUE(edit->KeyValue().IsClear()) << "typing drops the shown key";
  Key(Qt::Key_Escape);
  EXPECT_EQ(edit->Text(), "Новая Зеландия");
  EXPECT_EQ(Country().ToInteger(), 30);
}

TEST_F(MeaningEdit, LeavingStoresTheOneMatchOrKeepsTheMessage) {
  Open();
  Type("Новая Зеландия");
  Leave();
  EXPECT_FALSE(edit->ListShown()) << "the list never opened";
  EXPECT_EQ(Country().ToInteger(), 30);
  EXPECT_EQ(edit->LookupError(), "");

  edit->Widget()->setFocus();
  edit->SetText("");
  Type("Конго");
  Leave();
  EXPECT_TRUE(Country().IsClear());
  const std::string title = owners->FieldByName("СТРАНА")->DisplayName();
  EXPECT_EQ(edit->LookupError(), Format(_SMeaningAmbiguous, title.c_str()));
  EXPECT_EQ(edit->Text(), "Конго");

  edit->SetText("");
  Type("Атлантида");
  Leave();
  EXPECT_TRUE(Country().IsClear());
  EXPECT_EQ(edit->LookupError(), Format(_SMeaningNotFound, title.c_str()));
}

TEST_F(MeaningEdit, TheListOpensAfterThePauseAndTakesItsKeys) {
  Open();
  Type("Стр");
  IdleAfter(edit->GetInputDelay() - 1);
  EXPECT_FALSE(edit->ListShown()) << "the user still types";
  IdleAfter(2);
  ASSERT_TRUE(edit->ListShown());
  EXPECT_EQ(TEditLineDSListPopupCtrl::Current(), edit->List());
  EXPECT_EQ(Lines().size(), 21u);
  // Enter on the more-records line does nothing.
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(edit->List()->ListControl()->currentRow(), 20);
  Key(Qt::Key_Return);
  EXPECT_TRUE(edit->ListShown());
  EXPECT_TRUE(Country().IsClear());
  // Home with Ctrl, two lines down, Enter: the third record.
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  EXPECT_FALSE(edit->ListShown());
  EXPECT_EQ(TEditLineDSListPopupCtrl::Current(), nullptr);
  EXPECT_EQ(Country().ToInteger(), 3);
  EXPECT_EQ(edit->Text(), "Страна 3");
  Leave();
  EXPECT_EQ(Country().ToInteger(), 3) << "a picked record is not looked up again";
}

TEST_F(MeaningEdit, AnOpenListFollowsTheTextAndAClickOutsideClosesIt) {
  Open(Variant(30));
  edit->SetText("");
  Type("Кон");
  IdleAfter(edit->GetInputDelay() + 1);
  ASSERT_TRUE(edit->ListShown());
  EXPECT_EQ(Lines().size(), 3u);
  Type("го-");
  IdleAfter(edit->GetRefreshDelay() + 1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Конго-Браззавиль"});
  QWidget* popup = edit->List()->Popup();
  const QPointF outside(-20, -20);
  QMouseEvent press(QEvent::MouseButtonPress, outside, popup->mapToGlobal(outside), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(popup, &press);
  EXPECT_FALSE(edit->ListShown());
  EXPECT_EQ(Country().ToInteger(), 30) << "closing is no choice";
  // Alt+Down opens it at once.
  Key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(edit->ListShown());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(edit->ListShown());
  EXPECT_EQ(edit->Text(), "Новая Зеландия");
}

// A list left with no line closes (it would take the clicks and keys meant
// for the card's other fields), and one with none never opens; a click on
// an entry chooses it.
TEST_F(MeaningEdit, AnEmptyListClosesAndAClickOnAnEntryChoosesIt) {
  Open();
  Type("Кон");
  IdleAfter(edit->GetInputDelay() + 1);
  ASSERT_TRUE(edit->ListShown());
  Type("ж");  // nothing starts with "Конж"
  IdleAfter(edit->GetRefreshDelay() + 1);
  EXPECT_FALSE(edit->ListShown());
  EXPECT_EQ(TEditLineDSListPopupCtrl::Current(), nullptr);
  Type("ж");
  IdleAfter(edit->GetInputDelay() + 1);
  EXPECT_FALSE(edit->ListShown()) << "the pause opens no empty list";
  Key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(edit->ListShown()) << "nor does Alt+Down";

  edit->SetText("");
  Type("Кон");
  IdleAfter(edit->GetInputDelay() + 1);
  ASSERT_TRUE(edit->ListShown());
  ASSERT_EQ(Lines().size(), 3u);
  QListWidget* list = edit->List()->ListControl();
  const QRect third = list->visualItemRect(list->item(2));
  const QPointF at = third.center();
  QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &release);
  EXPECT_FALSE(edit->ListShown());
  EXPECT_EQ(Country().ToInteger(), 42);
  EXPECT_EQ(edit->Text(), "Конго-Браззавиль");
}

TEST_F(MeaningEdit, TheListIsDrawnUnderItsEditWithTheMatchOnYellow) {
  Open();
  Type("Ко");
  IdleAfter(edit->GetInputDelay() + 1);
  ASSERT_TRUE(edit->ListShown());
  QWidget* popup = edit->List()->Popup();
  const QPoint under = edit->Widget()->mapToGlobal(QPoint(0, edit->Widget()->height()));
  const QPoint top = popup->mapToGlobal(QPoint(0, 0));
  // The window system may add its frame; the list stays right under the edit.
  EXPECT_LE(std::abs(top.x() - under.x()), 2);
  EXPECT_LE(std::abs(top.y() - under.y()), 2);
  EXPECT_EQ(popup->width(), edit->Width());
  QCoreApplication::processEvents();
  // The card with the list where it stands on the screen.
  const QPoint origin = form->Widget()->mapToGlobal(QPoint(0, 0));
  QImage shot(form->Width(), top.y() - origin.y() + popup->height(), QImage::Format_RGB32);
  shot.fill(Qt::white);
  {
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, form->Widget()->grab());
    painter.drawPixmap(top - origin, popup->grab());
  }
  TempDir dir;
  const std::string path = dir / "meaning_list.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(path)));
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  // Yellow behind the match of the second line (the first is selected).
  QListWidget* list = edit->List()->ListControl();
  const QRect line = list->visualItemRect(list->item(1));
  const QPoint at = top - origin + list->viewport()->mapTo(popup, line.topLeft()) + QPoint(4, 1);
  EXPECT_EQ(QColor(shot.pixel(at)), QColor(Qt::yellow));
}

}  // namespace
