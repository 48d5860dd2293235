// Text boxes: the refresh period, the view's toolbars and menu taken into
// the box, Tab in a text box, typed text kept, and the stored factory.
#include "uiframework/forms/text/text_box.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <tuple>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/memory_dataset.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/tbx_bars.h"
#include "platform/widgets/toolbars.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/modal_script.h"
#include "tests/support/pressed_keys.h"
#include "tests/support/requery_dataset.h"
#include "tests/support/shown_messages.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/text/forms_library_fixture.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/blob_input.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/text_memo.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/forms/toolbars/tbx_joiner.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"

namespace {

class TextBoxTest : public FormsLibraryTest {
 protected:
  void SetUp() override {
    FormsLibraryTest::SetUp();
    ds_->FieldDefs()->Add("Заметки", ftMemo);
    source_->SetDataSet(ds_.get());
    ds_->Open();
    ds_->Append();
    ds_->FieldByName("Заметки")->SetAsString("Гость просит поздний выезд");
    ds_->Post();
  }
  static void Settle(TTextFrame* Frame) {
    for (int i = 0; i < 12; ++i) {
      if (TInputController* c = Frame->DBEditFrame()->Controller())
        if (auto* input = As<TComponent>(c->Control())) GetIdleManager(input)->Perform();
      GetIdleManager(Frame)->Perform();
      QApplication::processEvents();
    }
  }
  static TDBInputMemo* MemoOf(TTextFrame* Frame) {
    auto* input = dynamic_cast<TDBInputCustomBLOB*>(Frame->DBEditFrame()->Controller()->Control());
    return input != nullptr ? dynamic_cast<TDBInputMemo*>(input->InputControl()) : nullptr;
  }
  // The box shown on the test's notes; its text view once built.
  TDBInputMemo* ShowNotes(TTextBoxForm& Form) {
    // The box's own source stays unbound; the test's data comes in directly.
    Form.GetTextFrame()->DBEditFrame()->SetDataSource(source_.get());
    Form.SetFieldName("Заметки");
    Form.Show();
    Settle(Form.GetTextFrame());
    return MemoOf(Form.GetTextFrame());
  }
  // A row of MAIN named Name; its ID.
  static int32_t AddMaster(TDataSet* Masters, const char* Name) {
    Masters->Append();
    Masters->FieldByName("NAME")->SetAsString(Name);
    Masters->Post();
    return Masters->FieldByName("ID")->AsInteger();
  }
  // The form's box on Field of Table, its dataset open.
  static TDataSet* OpenBox(TTextBoxForm& Form, const char* Table, TCustomConnection* Connection,
                           const char* Field) {
    Form.SetTableName(Table);
    Form.SetConnection(Connection);
    Form.SetFieldName(Field);
    TDataSet* ds = Form.GetDataSet();
    ds->Open();
    return ds;
  }
  static void PressTab(TWinControl* Control) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(Control->Widget(), &press);
  }
  Owned<TInMemoryDataSet> ds_ = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source_ = MakeOwned<TDataSource>();
};

TEST_F(TextBoxTest, TheRefreshPeriodComesFromTheConfiguration) {
  EXPECT_EQ(TextBoxRefreshPeriod(), 60);
  InstallCnfDef(true);
  InitConfigure();
  uint8_t fifteen = 15;
  SetDefaults("ЧастотаОбн", &fifteen);
  EXPECT_EQ(TextBoxRefreshPeriod(), 15);
  DoneConfigure();
  InstallCnfDef(false);
}

TEST_F(TextBoxTest, TheViewsToolbarsAndMenuJoinTheBoxAndTypedTextIsKept) {
  TTextForm form(nullptr, source_.get());
  form.SetFieldName("Заметки");
  auto* other = new TEdit(&form);
  other->SetParent(&form);
  other->SetHeight(24);  // a new edit is as tall as a new window
  other->SetAlign(alBottom);
  form.Show();
  TTextFrame* frame = form.GetTextFrame();
  Settle(frame);
  TDBInputMemo* memo = MemoOf(frame);
  ASSERT_NE(memo, nullptr);
  // The text toolbar stands in the box's dock now.
  auto* input = dynamic_cast<TDBInputCustomBLOB*>(frame->DBEditFrame()->Controller()->Control());
  auto* bar = As<TAbstractToolBar>(input->FindComponent("ToolBarForText"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->ToolBar()->Parent(), frame->Dock());
  TMenuItem* items = input->PopupMenu()->Items();
  ASSERT_GT(items->Count(), 4);
  EXPECT_EQ(items->Items(0)->Caption(), "Сохранить");
  EXPECT_EQ(items->Items(1)->Caption(), "Отменить");
  WindowShot(&form, "text_form.png");
  // Tab leaves a memo outside a text box.
  memo->Editor()->SetFocus();
  memo->Editor()->DoEnter();
  PressTab(memo->Editor());
  EXPECT_EQ(FromQString(static_cast<QPlainTextEdit*>(memo->Editor()->Widget())->toPlainText()),
            "Гость просит поздний выезд");
  // Typed text survives a click elsewhere and is saved.
  static_cast<QPlainTextEdit*>(memo->Editor()->Widget())->insertPlainText(ToQString("!"));
  other->SetFocus();
  QApplication::processEvents();
  auto* save = As<TCustomAction>(frame->FindComponent("Action_Save"));
  save->Update();
  ASSERT_TRUE(save->Enabled());
  save->Execute();
  EXPECT_EQ(ds_->FieldByName("Заметки")->AsString(), "!Гость просит поздний выезд");
}

TEST_F(TextBoxTest, TabTypesATabInATextBox) {
  TTextBoxForm form(nullptr);
  TDBInputMemo* memo = ShowNotes(form);
  ASSERT_NE(memo, nullptr);
  memo->Editor()->SetFocus();
  memo->Editor()->DoEnter();
  EXPECT_TRUE(memo->Editor()->WantTabs());
  PressTab(memo->Editor());
  EXPECT_NE(
      FromQString(static_cast<QPlainTextEdit*>(memo->Editor()->Widget())->toPlainText()).find('\t'),
      std::string::npos);
  WindowShot(&form, "text_box.png");
}

// The window's own command renames it through the stored dialog; the
// command stands in the box's bar and in its menu, after Save and Cancel.
TEST_F(TextBoxTest, TheRenameCommandGivesTheWindowTheTypedCaption) {
  TTextBoxForm form(nullptr);
  form.SetCaption("Заметки");
  auto* rename = As<TAction>(TryFindComponentByName(&form, "Action_RenameWindow", true));
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->ShortCut(), 0x2000 | 0x73);  // Shift+F4
  TMenuItem* item = nullptr;
  ASSERT_TRUE(
      FindTbxItemByName(form.GetTextFrame()->PopupMenu()->Items(), "TBXItem_RenameWindow", item));
  EXPECT_GT(item->Parent()->IndexOf(item), 1);
  ModalScript script({[](TCustomForm* dialog) {
    TEdit* edit = nullptr;
    for (int i = 0; i < dialog->ComponentCount() && edit == nullptr; ++i)
      edit = As<TEdit>(TryFindComponentByName(dialog->Components(i), "Edit", true));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "Заметки");
    edit->SetText("Поздний выезд");
    dialog->SetModalResult(mrOk);
  }});
  rename->Execute();
  EXPECT_EQ(form.Caption(), "Поздний выезд");
}

// F2 saves through the menu's hidden Save item, which the menu never shows.
TEST_F(TextBoxTest, FTwoSavesThroughTheHiddenMenuItem) {
  TTextBoxForm form(nullptr);
  TDBInputMemo* memo = ShowNotes(form);
  ASSERT_NE(memo, nullptr);
  TMenuItem* hidden = nullptr;
  ASSERT_TRUE(
      FindTbxItemByName(form.GetTextFrame()->PopupMenu()->Items(), "TBXItem_SaveF2", hidden));
  EXPECT_FALSE(hidden->Visible());
  EXPECT_FALSE(hidden->QtAction()->isVisible());
  QApplication::setActiveWindow(form.Widget());
  memo->Editor()->SetFocus();
  QApplication::processEvents();
  auto* edit = static_cast<QPlainTextEdit*>(memo->Editor()->Widget());
  edit->moveCursor(QTextCursor::End);
  QTest::keyClicks(edit, "!");
  ASSERT_EQ(ds_->State(), dsEdit);
  testsupport::PressKey(Qt::Key_F2);
  EXPECT_EQ(ds_->State(), dsBrowse);
  EXPECT_EQ(ds_->FieldByName("Заметки")->AsString(), "Гость просит поздний выезд!");
}

// Closing asks to save, except for a record whose constrained reference
// names a master record that is not there: that one is dropped unasked.
TEST_F(TextBoxTest, ABrokenMasterReferenceIsDroppedWithoutAsking) {
  dbtest::EngineDb db;
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> masters(OpenTable(&connection, "MAIN"));
  const int32_t present = AddMaster(masters.get(), "Иванов");
  for (auto [master, asked, stored] : {std::tuple{present + 100, 0u, 0}, {present, 1u, 1}}) {
    SCOPED_TRACE(master);
    TTextBoxForm form(nullptr);
    TDataSet* refs = OpenBox(form, "REFS", &connection, "RID");
    GetRecordController(refs)->AddPreset({"ID", Variant(master), fpkConstrained});
    form.Show();
    refs->Insert();
    refs->FieldByName("RID")->SetAsInteger(1);
    refs->FieldByName("ID")->SetAsInteger(master);
    ShownMessages messages(kMbResultYes);
    form.Close();
    EXPECT_EQ(messages.texts.size(), asked);
    EXPECT_EQ(refs->State(), dsBrowse);
    Owned<TDataSet> rows(OpenTable(&connection, "REFS"));
    EXPECT_EQ(rows->RecordCount(), stored);
  }
}

// Where a control stands in its form.
QRect PlaceInForm(TControl* Control) {
  QWidget* w = Control->Widget();
  return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

TEST_F(TextBoxTest, TheTextFollowsTheWindowAndTheToolbarsStandApart) {
  TTextBoxForm form(nullptr);
  TDBInputMemo* memo = ShowNotes(form);
  ASSERT_NE(memo, nullptr);
  TTBXDock* dock = form.GetTextFrame()->Dock();
  for (auto [w, h] : {std::pair{420, 260}, std::pair{900, 600}}) {
    form.SetClientWidth(w);
    form.SetClientHeight(h);
    Settle(form.GetTextFrame());
    const QRect text = PlaceInForm(memo->Editor());
    const QRect bars = PlaceInForm(dock);
    // Up to the frame's border of a pixel.
    EXPECT_NEAR(text.top(), bars.bottom() + 1, 1) << w;
    EXPECT_NEAR(text.width(), w, 2) << w;
    EXPECT_NEAR(text.bottom(), h - 1, 1) << w;
    // Every bar shows its buttons whole, and no two bars share a pixel.
    std::vector<QRect> placed;
    for (int i = 0; i < dock->ControlCount(); ++i) {
      TControl* any = dock->Controls(i);
      if (!any->Visible()) continue;
      const QRect r = PlaceInForm(any);
      for (const QRect& other : placed) EXPECT_FALSE(r.intersects(other)) << any->Name();
      placed.push_back(r);
      auto* bar = dynamic_cast<TToolBar*>(any);
      if (bar == nullptr) {  // a stored bar: all its buttons in view
        EXPECT_LE(any->Widget()->sizeHint().width(), r.width()) << any->Name();
        continue;
      }
      for (int b = 0; b < bar->ButtonCount(); ++b) {
        TToolButton* button = bar->Buttons(b);
        if (!button->Visible()) continue;
        EXPECT_LE(button->Left() + button->Width(), r.width()) << bar->Name() << " " << b;
        if (!bar->ShowCaptions()) continue;
        const QFontMetrics metrics(button->Widget()->font());
        EXPECT_LE(metrics.horizontalAdvance(ToQString(button->Caption())) + 6, button->Width())
            << bar->Name() << " " << button->Caption();
      }
    }
    // The view's two, Save and Cancel, the rename bar and the text bar.
    EXPECT_EQ(placed.size(), 5u);
    // Save, Cancel and rename show their pictures on the bars and in the
    // menus, the copies in the view's menu too.
    TMenuItem* item = nullptr;
    auto* input = dynamic_cast<TDBInputCustomBLOB*>(
        form.GetTextFrame()->DBEditFrame()->Controller()->Control());
    for (TMenuItem* items : std::initializer_list<TMenuItem*>{
             form.GetTextFrame()->PopupMenu()->Items(), input->PopupMenu()->Items(),
             As<TTBXToolbar>(form.GetTextFrame()->FindComponent("TBXToolbar1"))->Items()})
      for (const char* name : {"Save", "Cancel"})
        for (const char* prefix : {"TBXItem_", "TBXButton_"})
          if (FindTbxItemByName(items, std::string(prefix) + name, item)) {
            EXPECT_FALSE(item->QtAction()->icon().isNull()) << prefix << name;
          }
    ASSERT_TRUE(
        FindTbxItemByName(form.GetTextFrame()->PopupMenu()->Items(), "TBXItem_RenameWindow", item));
    const QImage rename = item->QtAction()->icon().pixmap(16, 16).toImage();
    const QImage save =
        input->PopupMenu()->Items()->Items(0)->QtAction()->icon().pixmap(16, 16).toImage();
    EXPECT_FALSE(rename.isNull());
    EXPECT_NE(rename, save);
    WindowShot(&form, "text_box_" + std::to_string(w) + ".png");
  }
}

TEST_F(TextBoxTest, TheIdleRefreshWaitsWhileTheCaretIsInTheText) {
  auto rows = MakeOwned<TRequeryDataSet>();
  rows->FieldDefs()->Add("ID", ftInteger);
  // The array dataset keeps no binary fields: a text field stands in.
  rows->FieldDefs()->Add("Заметки", ftString, 60);
  rows->AddRow({Variant(1), Variant("Поздний выезд")});
  rows->Open();
  TDataSource source;
  source.SetDataSet(rows.get());
  TTextBoxForm form(nullptr);
  auto* other = new TEdit(&form);
  other->SetParent(&form);
  other->SetAlign(alBottom);
  form.GetTextFrame()->DBEditFrame()->SetDataSource(&source);
  form.SetFieldName("Заметки");
  form.Show();
  Settle(form.GetTextFrame());
  auto* text =
      dynamic_cast<TWinControl*>(form.GetTextFrame()->DBEditFrame()->Controller()->Control());
  ASSERT_NE(text, nullptr);
  other->SetFocus();
  QApplication::processEvents();
  form.GetTextBox()->DoIdleRefresh();
  EXPECT_EQ(std::count(rows->Calls.begin(), rows->Calls.end(), "refresh"), 1);
  text->SetFocus();
  QApplication::processEvents();
  ASSERT_TRUE(form.GetTextFrame()->DBEditFrame()->ContainsFocus());
  form.GetTextBox()->DoIdleRefresh();
  EXPECT_EQ(std::count(rows->Calls.begin(), rows->Calls.end(), "refresh"), 1);
  // An edit in progress is never refreshed away.
  other->SetFocus();
  QApplication::processEvents();
  rows->Edit();
  form.GetTextBox()->DoIdleRefresh();
  EXPECT_EQ(std::count(rows->Calls.begin(), rows->Calls.end(), "refresh"), 1);
  rows->Cancel();
}

}  // namespace

namespace {

// A text box over an engine table makes its window factory with its field,
// and a factory sets a new box up with the field it stores.
TEST_F(TextBoxTest, AFactoryFromALiveTextBoxCarriesItsField) {
  dbtest::EngineDb db;
  TDBSelectConnection connection{db.db};
  TTextBoxForm form(nullptr);
  form.SetTableName("MAIN");
  form.SetConnection(&connection);
  form.SetFieldName("NOTE");
  form.SetCaption("Заметки");
  Owned<TComponent> holder = MakeOwned<TComponent>(nullptr);
  TEvent_CreateWindowFactory ask{holder.get(), false};
  SendEvent(&form, kEvCreateWindowFactory, &ask);
  ASSERT_TRUE(ask.Result);
  ASSERT_EQ(holder->ComponentCount(), 1);
  auto* factory = As<TTextBoxFormFactory>(holder->Components(0));
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->FieldName(), "NOTE");
  EXPECT_EQ(factory->TableName(), "MAIN");
  EXPECT_EQ(factory->Caption(), "Заметки");
  // A stored factory's own box gets the table and the field.
  TTextBoxFormFactory stored(nullptr);
  stored.SetFieldName("NOTE");
  stored.SetTableName("MAIN");
  stored.SetupForm(&connection, 1, 1);
  EXPECT_EQ(stored.GetForm()->GetFieldName(), "NOTE");
  EXPECT_EQ(stored.GetForm()->GetTableName(), "MAIN");
}

// The box's Cancel drops a changed text, but leaves alone an edit that also
// changed a field the box does not show.
TEST_F(TextBoxTest, CancelDropsTheTextButNotAChangeOfAnotherField) {
  dbtest::EngineDb db;
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> masters(OpenTable(&connection, "MAIN"));
  AddMaster(masters.get(), "Иванов");
  masters->Edit();
  masters->FieldByName("NOTE")->SetAsString("поздно");
  masters->Post();
  TTextBoxForm form(nullptr);
  TDataSet* ds = OpenBox(form, "MAIN", &connection, "NOTE");
  form.Show();
  Settle(form.GetTextFrame());
  auto* cancel = As<TCustomAction>(form.GetTextFrame()->FindComponent("Action_Cancel"));
  for (auto [field, cancelled] : {std::pair{"NOTE", true}, {"NAME", false}}) {
    SCOPED_TRACE(field);
    ds->Edit();
    ds->FieldByName(field)->SetAsString("другое");
    cancel->Update();
    ASSERT_TRUE(cancel->Enabled());
    cancel->Execute();
    EXPECT_EQ(ds->State(), cancelled ? dsBrowse : dsEdit);
    EXPECT_EQ(ds->FieldByName(field)->AsString(), cancelled ? "поздно" : "другое");
    if (ds->State() == dsEdit) ds->Cancel();
  }
  Owned<TDataSet> stored(OpenTable(&connection, "MAIN"));
  EXPECT_EQ(stored->FieldByName("NOTE")->AsString(), "поздно");
  EXPECT_EQ(stored->FieldByName("NAME")->AsString(), "Иванов");
}

// A box limited by a request makes its new records inside that request.
TEST_F(TextBoxTest, ARecordAddedInALimitedBoxTakesTheValueOfItsRequest) {
  dbtest::EngineDb db;
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> masters(OpenTable(&connection, "MAIN"));
  const int32_t master = AddMaster(masters.get(), "Иванов");
  TTextBoxForm form(nullptr);
  TDataSet* refs = OpenBox(form, "REFS", &connection, "RID");
  AddReqStr(refs, "TextBoxRequest", GetSelectStr("ID", slEqual, master));
  refs->Insert();
  EXPECT_EQ(refs->FieldByName("ID")->AsInteger(), master);
  EXPECT_TRUE(refs->FieldByName("RID")->IsNull());  // the key is never preset
  refs->Cancel();
}

// When the master moves, the box follows at idle time, also while its text
// is edited.
// A master move while the text is typed must not lose it: the requery
// stays pending at idle time until the edit ends.
TEST_F(TextBoxTest, AMasterMoveWaitsForTheTypedTextBeforeTheRequery) {
  dbtest::EngineDb db;
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> masters(OpenTable(&connection, "MAIN"));
  for (const char* name : {"Иванов", "Петров"}) AddMaster(masters.get(), name);
  masters->First();
  TDataSource masterSource;
  masterSource.SetDataSet(masters.get());
  TTextBoxForm form(nullptr);
  TDataSet* notes = OpenBox(form, "MAIN", &connection, "NOTE");
  new TMasterDetailLink(notes, dlmByRecord, &masterSource, nullptr);
  notes->Edit();
  ShownMessages messages(kMbResultNo);
  masters->Next();
  EXPECT_TRUE(DetailDataSetNeedUpdate(notes));
  SetComeBackgroundTime();
  const auto idle = [&] {
    for (int turn = 0; turn < 5; ++turn) GetIdleManager(form.GetTextBox())->Perform();
  };
  idle();
  EXPECT_EQ(notes->State(), dsEdit) << "the typed text stays";
  EXPECT_TRUE(DetailDataSetNeedUpdate(notes));
  notes->Post();
  EXPECT_EQ(notes->State(), dsBrowse);
}

}  // namespace
