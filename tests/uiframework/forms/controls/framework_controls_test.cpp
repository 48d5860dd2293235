// The framework's own variants of standard controls: the data-aware edit,
// the Yes/No radio pair, the group box with a caption font, the actions;
// and that stored forms can hold each of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "descriptions/schema/schema_items.h"
#include "platform/classes/memory_dataset.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/controls/mdb_radio_group.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/controls/sgroup_box.h"

namespace {

void Type(TControl* control, const std::string& text) {
  for (char ch : text) {
    QKeyEvent press(QEvent::KeyPress, ch == ',' ? Qt::Key_Comma : Qt::Key_A, Qt::NoModifier,
                    QString(QLatin1Char(ch)));
    QCoreApplication::sendEvent(control->Widget(), &press);
  }
}

class FrameworkControlsTest : public WidgetsTest {
 protected:
  void SetUp() override {
    ds_->FieldDefs()->Add("SUM", ftFloat, 0);
    ds_->FieldDefs()->Add("ARRIVAL", ftTime, 0);
    ds_->FieldDefs()->Add("PAID", ftBoolean, 0);
    ds_->Open();
    ds_->Append();
    ds_->FieldByName("PAID")->SetAsBoolean(false);
    ds_->Post();
    source_->SetDataSet(ds_.get());
    form_.SetBounds(0, 0, 300, 200);
  }
  TMDBEdit* EditOf(const char* field) {
    auto* edit = new TMDBEdit(&form_);
    edit->SetParent(&form_);
    edit->SetDataSource(source_.get());
    edit->SetDataField(field);
    return edit;
  }

  Owned<TInMemoryDataSet> ds_ = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source_ = MakeOwned<TDataSource>();
  TForm form_;
};

TEST_F(FrameworkControlsTest, EditTakesACommaForThePointAndWritesOnTab) {
  TMDBEdit* sum = EditOf("SUM");
  TMDBEdit* other = EditOf("ARRIVAL");
  EXPECT_EQ(sum->Alignment(), taRightJustify);  // the field's
  form_.Show();
  QApplication::setActiveWindow(form_.Widget());
  sum->SetFocus();
  static_cast<QLineEdit*>(sum->Widget())->clear();
  Type(sum, "1,5");
  EXPECT_EQ(sum->Text(), "1.5");
  ASSERT_EQ(ds_->State(), dsEdit);
  form_.TabKey(sum, false);
  // In the record before anything else happens, and the focus moved on.
  EXPECT_DOUBLE_EQ(ds_->FieldByName("SUM")->AsFloat(), 1.5);
  EXPECT_TRUE(other->Focused());
  ds_->Cancel();
}

TEST_F(FrameworkControlsTest, EditDropsThousandsSeparatorsOfANumber) {
  TMDBEdit* sum = EditOf("SUM");
  EditOf("ARRIVAL");
  form_.Show();
  QApplication::setActiveWindow(form_.Widget());
  sum->SetFocus();
  static_cast<QLineEdit*>(sum->Widget())->clear();
  Type(sum, "1 234,5");
  form_.TabKey(sum, false);
  EXPECT_DOUBLE_EQ(ds_->FieldByName("SUM")->AsFloat(), 1234.5);
  ds_->Cancel();
}

// Answers the description of the field "SUM": a number shown in 12 places.
void AnswerSumSpec(void* spec, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractFieldSpec*>(event.Data);
  auto* field = dynamic_cast<TField*>(data->Obj);
  if (field == nullptr || field->FieldName() != "SUM") return;
  data->Spec = ComPtr<IFieldSpec>(static_cast<TCustomizedFieldSpec*>(spec));
  event.Handled = true;
}

TEST_F(FrameworkControlsTest, EditTakesItsLengthFromANumericDescription) {
  auto* raw = new TCustomizedFieldSpec;
  ComPtr<IFieldSpec> spec(raw);
  TDataTypeSpec* type = CreateDataTypeSpecByDataType(indDouble);
  type->SetTypeId(indDouble);
  type->SetDisplayWidth(12);
  raw->set_DataTypeSpec(type);
  TComEventHandler answer = ProcToEventHandler(raw, &AnswerSumSpec);
  InstallAppEventHandler(kEvExtractFieldSpec, answer);
  EXPECT_EQ(EditOf("SUM")->MaxLength(), 12);
  auto* limited = new TMDBEdit(&form_);
  limited->SetMaxLength(5);
  limited->SetDataSource(source_.get());
  limited->SetDataField("SUM");
  EXPECT_EQ(limited->MaxLength(), 5);            // a length of its own stays
  EXPECT_EQ(EditOf("ARRIVAL")->MaxLength(), 0);  // no description
  RemoveAppEventHandler(kEvExtractFieldSpec, answer);
}

TEST_F(FrameworkControlsTest, UntypedMinutesOfAShortTimeBecomeZero) {
  auto* arrival = As<TDateTimeField>(ds_->FieldByName("ARRIVAL"));
  TMDBEdit* edit = EditOf("ARRIVAL");
  EditOf("SUM");
  form_.Show();
  QApplication::setActiveWindow(form_.Widget());
  struct Case {
    const char* format;
    const char* typed;
    const char* stored;                          // the field's text afterwards
  } cases[] = {{"hh:mm", " 12:__", "12:00:00"},  // trimmed, then the minutes filled
               {"hh:mm", "09:45", "9:45:00"}};
  for (const Case& k : cases) {
    arrival->SetDisplayFormat(k.format);
    edit->SetFocus();
    static_cast<QLineEdit*>(edit->Widget())->clear();
    Type(edit, k.typed);
    form_.TabKey(edit, false);
    EXPECT_EQ(arrival->AsString(), k.stored) << k.typed;
    ds_->Cancel();
  }
}

TEST_F(FrameworkControlsTest, RadioPairShowsAndWritesTheBooleanField) {
  auto* group = new TMDBRadioGroup(&form_);
  group->SetParent(&form_);
  group->SetDataSource(source_.get());
  group->SetDataField("PAID");
  EXPECT_FALSE(group->GetValue());
  EXPECT_TRUE(group->Button(false)->Checked());
  EXPECT_EQ(group->Button(true)->Caption(), "Да");
  EXPECT_LT(group->Button(true)->Left(), group->Button(false)->Left());
  EXPECT_EQ(group->Height(), 20);

  group->SetOrder(mdbrgoFalseTrue);
  EXPECT_LT(group->Button(false)->Left(), group->Button(true)->Left());
  EXPECT_FALSE(group->GetValue());  // still the true button's state

  group->Button(true)->SetChecked(true);  // as the user's click
  EXPECT_EQ(ds_->State(), dsEdit);
  EXPECT_TRUE(ds_->FieldByName("PAID")->AsBoolean());
  ds_->Post();

  ds_->Edit();
  ds_->FieldByName("PAID")->SetAsBoolean(false);
  EXPECT_FALSE(group->GetValue());
  ds_->Cancel();
  EXPECT_TRUE(group->GetValue());

  // A dataset that cannot change keeps the shown value.
  group->DataLink()->SetReadOnly(true);
  group->Button(false)->SetChecked(true);
  EXPECT_TRUE(group->GetValue());
  EXPECT_EQ(ds_->State(), dsBrowse);
  group->DataLink()->SetReadOnly(false);

  group->SetLayout(mdbrglVertical);
  EXPECT_EQ(group->Height(), 40);
  EXPECT_LT(group->Button(false)->Top(), group->Button(true)->Top());
}

TEST_F(FrameworkControlsTest, RadioPairLeftWithARefusedValueShowsTheFieldAgain) {
  auto* group = new TMDBRadioGroup(&form_);
  group->SetParent(&form_);
  group->SetDataSource(source_.get());
  group->SetDataField("PAID");
  // A change the record cannot take: the dataset is not editing.
  group->SetValue(true);
  group->DataLink()->Modified();
  EXPECT_ANY_THROW(group->Button(true)->DoExit());
  EXPECT_FALSE(group->GetValue());
  EXPECT_FALSE(ds_->FieldByName("PAID")->AsBoolean());
}

TEST_F(FrameworkControlsTest, GroupBoxCaptionFontScalesWithTheBox) {
  auto* box = new TSGroupBox(&form_);
  box->SetParent(&form_);
  box->CaptionFont()->SetSize(10);
  box->ChangeScale(3, 2);
  EXPECT_EQ(box->CaptionFont()->Size(), 15);
  EXPECT_NE(box->Widget()->styleSheet().indexOf(QStringLiteral("15pt")), -1);
}

TEST_F(FrameworkControlsTest, StoredFormsHoldTheFrameworkControls) {
  const char text[] = R"(object Card: TForm
  Caption = 'Оплата'
  ClientHeight = 200
  ClientWidth = 300
  object Box: TSGroupBox
    Left = 8
    Top = 8
    Width = 280
    Height = 120
    Caption = 'Оплата'
    CaptionFont.Height = -16
    CaptionFont.Style = [fsBold]
    object Sum: TMDBEdit
      Left = 8
      Top = 20
      Width = 100
      Height = 21
    end
    object Paid: TMDBRadioGroup
      Left = 8
      Top = 50
      Width = 120
      Height = 40
      Layout = mdbrglVertical
      Order = mdbrgoFalseTrue
    end
  end
  object Actions: TSActionList
    object Action_Pay: TSAction
      Caption = 'Оплатить'
      ID = 'PAY'
    end
  end
end
)";
  Owned<TMemoryStream> stream = FormStream(text);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* box = Find<TSGroupBox>(form.get(), "Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->CaptionFont()->Style(), fsBold);
  ASSERT_NE(Find<TMDBEdit>(form.get(), "Sum"), nullptr);
  auto* paid = Find<TMDBRadioGroup>(form.get(), "Paid");
  ASSERT_NE(paid, nullptr);
  EXPECT_EQ(paid->Order(), mdbrgoFalseTrue);
  EXPECT_EQ(paid->Layout(), mdbrglVertical);
  auto* pay = Find<TSAction>(form.get(), "Action_Pay");
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(pay->ID(), "PAY");
  EXPECT_EQ(pay->ActionList(), Find<TSActionList>(form.get(), "Actions"));

  std::string written = FormText(form.get());
  for (const char* expected :
       {"object Paid: TMDBRadioGroup", "Order = mdbrgoFalseTrue", "ID = 'PAY'",
        "CaptionFont.Style = [fsBold]", "object Sum: TMDBEdit"})
    EXPECT_NE(written.find(expected), std::string::npos) << expected << "\n" << written;
  // The pair's own buttons are not stored.
  EXPECT_EQ(written.find("TRadioButton"), std::string::npos) << written;
}

}  // namespace
