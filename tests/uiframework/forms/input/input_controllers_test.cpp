// The standard input controllers and what an edit frame keeps of them: the
// control made for each kind of field, the date box's width and keys, the
// Boolean controller's three looks, the default enable rules, controller
// settings stored with the form, focusing and scaling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "descriptions/components/component_utils.h"
#include "kalo_test_paths.h"
#include "platform/classes/memory_dataset.h"
#include "platform/rtl/date_time.h"
#include "platform/widgets/dbedits.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/uiframework/forms/input/field_descriptions.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/controls/mdb_radio_group.h"
#include "uiframework/forms/data_links.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/boolean_controller.h"
#include "uiframework/forms/input/common_controller.h"
#include "uiframework/forms/input/input_date.h"
#include "uiframework/forms/input/mdb_check_box.h"
#include "uiframework/forms/text_measure.h"
#include "uiframework/input/record_control.h"

namespace {

// A guest's stay: surname, notes (a memo of the schema), arrival date,
// paid flag, nights; one record.
class InputControllersTest : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallFormsLibrary(true);
    ds_->FieldDefs()->Add("Фамилия", ftString, 40);
    ds_->FieldDefs()->Add("Заметки", ftString, 200);
    ds_->FieldDefs()->Add("Прибытие", ftDate);
    ds_->FieldDefs()->Add("Оплачен", ftBoolean);
    ds_->FieldDefs()->Add("Ночей", ftInteger);
    source_->SetDataSet(ds_.get());
    specs_.Add("Заметки", indMemo, "Заметки");
    form_.SetBounds(0, 0, 800, 600);
  }
  void TearDown() override { InstallFormsLibrary(false); }

  void Open() {
    ds_->Open();
    ds_->Append();
    ds_->FieldByName("Фамилия")->SetAsString("Петрова");
    ds_->FieldByName("Оплачен")->SetAsBoolean(true);
    ds_->Post();
  }

  TDBEditFrame* Frame(const std::string& FieldName) {
    auto* frame = new TDBEditFrame(&form_);
    frame->SetParent(&form_);
    frame->SetBounds(0, 0, 780, 60);
    frame->SetCaption(FieldName);
    frame->SetFieldName(FieldName);
    frame->SetDataSource(source_.get());
    return frame;
  }

  Owned<TInMemoryDataSet> ds_ = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source_ = MakeOwned<TDataSource>();
  FieldDescriptions specs_{ds_.get()};
  TForm form_;
};

TEST_F(InputControllersTest, EachKindOfFieldGetsItsControl) {
  struct Case {
    const char* field;
    TBooleanControllerType type;  // for the Boolean field
    TClass control;
    bool stretched;
  };
  const Case cases[] = {
      {"Фамилия", bctRadioGroup, TMDBEdit::StaticClass(), false},
      {"Заметки", bctRadioGroup, TDBMemo::StaticClass(), true},
      {"Прибытие", bctRadioGroup, TDBInputDate::StaticClass(), false},
      {"Ночей", bctRadioGroup, TMDBEdit::StaticClass(), false},
      {"Оплачен", bctRadioGroup, TMDBRadioGroup::StaticClass(), false},
      {"Оплачен", bctCheckBox, TMDBCheckBox::StaticClass(), false},
      {"Оплачен", bctComboBox, TDBComboBox::StaticClass(), false},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.type));
    TDBEditFrame* frame = Frame(c.field);
    if (auto* boolean = As<TBooleanController>(frame->Controller()))
      boolean->SetControllerType(c.type);
    TWinControl* control = frame->GetControl();
    EXPECT_EQ(control->ClassType(), c.control);
    EXPECT_EQ(control->Parent(), frame);
    EXPECT_EQ(frame->AllowControlSizeX(), c.stretched);
    EXPECT_EQ(frame->AllowControlSizeY(), c.stretched);
    FreeObject(frame);
  }
}

TEST_F(InputControllersTest, BooleanControlsShowAndWriteTheFieldsValue) {
  Open();
  TDBEditFrame* frame = Frame("Оплачен");
  auto* boolean = As<TBooleanController>(frame->Controller());
  ASSERT_NE(boolean, nullptr);
  auto* pair = As<TMDBRadioGroup>(frame->GetControl());
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(pair->GetValue());
  EXPECT_EQ(pair->GetBooleanCaption(true), "Да");
  ds_->Edit();
  SetFieldEnabled(ds_->FieldByName("Оплачен"), false);  // read-only: the pair is disabled
  EXPECT_FALSE(pair->Enabled());
  SetFieldEnabled(ds_->FieldByName("Оплачен"), true);
  EXPECT_TRUE(pair->Enabled());
  ds_->Cancel();

  // Combo box, false first: the items follow the order, the values stay.
  boolean->SetControllerOrder(bcoFalseTrue);
  boolean->SetControllerType(bctComboBox);
  auto* combo = As<TDBComboBox>(frame->GetControl());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->Items()->Get(0), "Нет");
  EXPECT_EQ(combo->ItemIndex(), 1);  // true is second
  EXPECT_EQ(frame->GetControl()->Width(),
            std::max(GetTextWidth(combo, "Да"), GetTextWidth(combo, "Нет")) + 27);
  ds_->Edit();
  combo->SetItemIndex(0);
  combo->DataLink()->Modified();
  combo->DataLink()->UpdateRecord();
  EXPECT_FALSE(ds_->FieldByName("Оплачен")->AsBoolean());
  ds_->Cancel();

  EXPECT_ANY_THROW(boolean->SetControllerType(static_cast<TBooleanControllerType>(7)));
}

TEST_F(InputControllersTest, CheckBoxWithoutFrameCaptionCarriesTheCaption) {
  Open();
  TDBEditFrame* frame = Frame("Оплачен");
  frame->SetCaption("Оплачено");
  frame->SetCaptionLayout(CaptionLayout_Absent);
  As<TBooleanController>(frame->Controller())->SetControllerType(bctCheckBox);
  auto* box = As<TMDBCheckBox>(frame->GetControl());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Caption(), "Оплачено");
  // Room for the style's mark and its text, with some to spare for a
  // smaller font.
  EXPECT_GE(frame->ControlWidth(), GetTextWidth(box, "Оплачено") + 20);
  EXPECT_GT(frame->ControlWidth(), box->Widget()->sizeHint().width());
  EXPECT_EQ(frame->Label(), nullptr);

  // With a caption of its own the box has no text.
  frame->SetCaptionLayout(CaptionLayout_TopLeft);
  As<TBooleanController>(frame->Controller())->Update();
  EXPECT_EQ(frame->GetControl()->Caption(), "");
}

TEST_F(InputControllersTest, DateBoxIsAsWideAsItsDateAndButton) {
  struct Case {
    int displayWidth;
    const char* sample;
    const char* format;
  };
  const Case cases[] = {{8, "00/00/0000", "dd.MM.yy"}, {10, "00/00/000000", "dd.MM.yyyy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.displayWidth);
    Open();
    ds_->FieldByName("Прибытие")->SetDisplayWidth(c.displayWidth);
    TDBEditFrame* frame = Frame("Прибытие");
    auto* date = As<TDBInputDate>(frame->GetControl());
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(frame->ControlWidth(), 0);
    EXPECT_EQ(date->Width(), GetTextWidth(date, c.sample) + date->ButtonWidth());
    EXPECT_EQ(date->DisplayFormat(), c.format);
    FreeObject(frame);
    ds_->Close();
  }
}

TEST_F(InputControllersTest, DateBoxOpensItsCalendarByKeysAndFollowsTheField) {
  Open();
  TDBEditFrame* frame = Frame("Прибытие");
  auto* date = As<TDBInputDate>(frame->GetControl());
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->Text(), "");  // null date
  form_.Show();
  EXPECT_EQ(date->KeyDown(VK_DOWN, ssShift), VK_DOWN);
  EXPECT_FALSE(date->CalendarShown());
  EXPECT_EQ(date->KeyDown(VK_DOWN, 0), 0);
  EXPECT_TRUE(date->CalendarShown());
  date->QtDateEdit()->calendarWidget()->window()->hide();
  EXPECT_EQ(date->KeyPress(11), 0);  // Ctrl+K
  EXPECT_TRUE(date->CalendarShown());
  date->QtDateEdit()->calendarWidget()->window()->hide();

  TDateTime arrival = 0;
  ASSERT_TRUE(TryEncodeDate(2027, 5, 12, arrival));
  ds_->Edit();
  ds_->FieldByName("Прибытие")->SetAsDateTime(arrival);
  EXPECT_EQ(date->Text(), "12.05.2027");

  // Read-only: no calendar.
  SetFieldEnabled(ds_->FieldByName("Прибытие"), false);
  EXPECT_FALSE(date->ButtonEnabled());
  date->DropDown();
  EXPECT_FALSE(date->CalendarShown());
  ds_->Cancel();
}

TEST_F(InputControllersTest, DefaultEnableRulesFollowTheSchema) {
  // Nights may be input but not edited; the arrival must be given and may
  // be typed while still empty; the surname has no description.
  specs_.Add("Ночей", indInteger, "Число ночей", true, false);
  specs_.Add("Прибытие", indDate, "Дата прибытия", true, false, true);
  Open();
  TDBEditFrame* nights = Frame("Ночей");
  TDBEditFrame* arrival = Frame("Прибытие");
  TDBEditFrame* surname = Frame("Фамилия");
  ds_->Edit();
  GetRecordController(ds_.get())->ResetForActiveRecord();
  auto readOnly = [](TDBEditFrame* f) {
    TDataLink* link = nullptr;
    return TryGetDataLink(f->GetControl(), link) && link->ReadOnly();
  };
  EXPECT_TRUE(readOnly(nights));
  EXPECT_FALSE(readOnly(arrival));
  EXPECT_FALSE(readOnly(surname));
  ds_->Cancel();

  ds_->Append();  // a new record: whatever may be input is editable
  GetRecordController(ds_.get())->ResetForActiveRecord();
  EXPECT_FALSE(readOnly(nights));
  ds_->Cancel();
}

TEST_F(InputControllersTest, FieldCaptionComesFromTheSchema) {
  specs_.Add("Ночей", indInteger, "Число ночей");
  Open();
  EXPECT_EQ(GetFieldCaption(ds_->FieldByName("Ночей")), "Число ночей");
  EXPECT_EQ(GetFieldCaption(ds_->FieldByName("Фамилия")), "Фамилия");
}

// The binary stream of the frame's form (the frame's data source left out:
// it belongs to no form).
std::string CardStream(TDBEditFrame* frame) {
  frame->SetDataSource(nullptr);
  auto stream = MakeOwned<TMemoryStream>();
  WriteComponentToStream(stream.get(), frame->Owner());
  return std::string(static_cast<const char*>(stream->Memory()),
                     static_cast<size_t>(stream->Size()));
}

Owned<TCustomForm> ReadCard(const std::string& bytes) {
  auto stream = MakeOwned<TMemoryStream>();
  stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream->SetPosition(0);
  return Owned<TCustomForm>(LoadForm(*stream));
}

TEST_F(InputControllersTest, ControllerSettingsAreStoredWithTheFrame) {
  Open();
  form_.SetName("fmCard");
  form_.SetBounds(0, 0, 400, 120);
  TDBEditFrame* frame = Frame("Оплачен");
  frame->SetName("efPaid");
  for (TControl* c : {static_cast<TControl*>(&form_), static_cast<TControl*>(frame)}) {
    c->Font()->SetName("Tahoma");  // not the desktop's font: the bytes stay the same anywhere
    c->Font()->SetHeight(-11);
  }
  auto* boolean = As<TBooleanController>(frame->Controller());
  ASSERT_NE(boolean, nullptr);
  boolean->SetControllerType(bctComboBox);
  boolean->SetFalseValue("Долг");
  std::string written = CardStream(frame);

  std::string golden = std::string(KALO_FIXTURES_DIR) + "/boolean_combo_frame.tpf0";
  if (std::getenv("KALO_WRITE_FIXTURES") != nullptr)
    std::ofstream(golden, std::ios::binary) << written;
  std::ifstream in(golden, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(written, expected.str()) << FormText(&form_);

  // Read back: the factory child becomes the controller once the dataset
  // is open, and is gone.
  Owned<TCustomForm> card = ReadCard(written);
  auto* copy = Find<TDBEditFrame>(card.get(), "efPaid");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->FindFactory(), nullptr);
  copy->SetDataSource(source_.get());
  auto* restored = As<TBooleanController>(copy->Controller());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->ControllerType(), bctComboBox);
  EXPECT_EQ(restored->FalseValue(), "Долг");
  EXPECT_EQ(restored->TrueValue(), "Да");
  EXPECT_EQ(copy->FindFactory(), nullptr);
  EXPECT_NE(As<TDBComboBox>(copy->GetControl()), nullptr);
}

TEST_F(InputControllersTest, StoredSettingsApplyWhenTheDataSetIsOpenBeforeTheFrameLoads) {
  // A frame bound to a dataset that is open already while the frame is
  // read (a panel loaded into an open card) still takes its stored
  // settings, though its factory child is read after the frame's Loaded.
  Open();
  StartComponentLoader();
  GlobalNameSpace()->Add(source_.get(), "OpenSource");
  auto stream = FormStream(
      "object fmCard: TForm\n  object efPaid: TDBEditFrame\n"
      "    DataSource = EXTERNAL.OpenSource\n    FieldName = 'Оплачен'\n"
      "    object BooleanControllerFactory: TBooleanControllerFactory\n"
      "      ControllerType = bctCheckBox\n    end\n  end\nend\n");
  Owned<TCustomForm> card(
      As<TCustomForm>(LoadComponentFromStream(nullptr, stream.get(), "fmCard")));
  GlobalNameSpace()->Delete(source_.get());
  StopComponentLoader();
  auto* frame = Find<TDBEditFrame>(card.get(), "efPaid");
  auto* restored = As<TBooleanController>(frame->Controller());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->ControllerType(), bctCheckBox);
  EXPECT_EQ(frame->FindFactory(), nullptr);
  EXPECT_NE(As<TMDBCheckBox>(frame->GetControl()), nullptr);
}

TEST_F(InputControllersTest, PreferredControllerClassWinsOverTheApplicationsChoice) {
  int asked = 0;
  struct Count {
    static void Run(void* n, TComEvent&) { ++*static_cast<int*>(n); }
  };
  TComEventHandler counter = ProcToEventHandler(&asked, &Count::Run);
  InstallAppEventHandler(kEvCreateInputController, counter);
  form_.SetName("fmCard");
  TDBEditFrame* frame = Frame("Оплачен");
  frame->SetPreferredControllerClass(TCommonController::StaticClass());
  frame->SetName("efPaid");
  Open();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(frame->Controller()->ClassType(), TCommonController::StaticClass());
  EXPECT_NE(As<TMDBEdit>(frame->GetControl()), nullptr);

  // The class goes with the frame and comes back by name.
  std::string written = CardStream(frame);
  EXPECT_NE(FormText(&form_).find("PreferredControllerClass = TCommonController"),
            std::string::npos);
  Owned<TCustomForm> card = ReadCard(written);
  EXPECT_EQ(Find<TDBEditFrame>(card.get(), "efPaid")->PreferredControllerClass(),
            TCommonController::StaticClass());
  RemoveAppEventHandler(kEvCreateInputController, counter);

  // A stored name of a class that is no controller (or none at all) leaves
  // the choice to the application instead of making that class.
  for (const char* name : {"TLabel", "TNoSuchController"}) {
    auto stream = FormStream(std::string("object fmCard: TForm\n  object efPaid: TDBEditFrame\n"
                                         "    PreferredControllerClass = ") +
                             name + "\n  end\nend\n");
    Owned<TCustomForm> stored(LoadForm(*stream));
    EXPECT_EQ(Find<TDBEditFrame>(stored.get(), "efPaid")->PreferredControllerClass(), nullptr)
        << name;
  }
}

TEST_F(InputControllersTest, FrameAnswersForItsDataLinkFocusesAndScales) {
  Open();
  TDBEditFrame* frame = Frame("Фамилия");
  TDataLink* link = nullptr;
  ASSERT_TRUE(TryGetDataLink(frame, link));
  EXPECT_EQ(link, frame->DataLink());

  form_.Show();
  QApplication::setActiveWindow(form_.Widget());
  ds_->FieldByName("Фамилия")->FocusControl();
  EXPECT_TRUE(frame->GetControl()->Focused());

  frame->SetControlWidth(100);
  frame->ChangeScale(3, 2);
  EXPECT_EQ(frame->ControlWidth(), 150);
  EXPECT_EQ(frame->GetControl()->Width(), 150);
}

}  // namespace
