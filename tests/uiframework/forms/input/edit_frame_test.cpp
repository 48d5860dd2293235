// Edit frames over a dataset: the controller asked of the application, the
// control it makes, the read-only and required look, validation on leaving.
#include "uiframework/forms/input/edit_frame.h"

#include <gtest/gtest.h>

#include "platform/classes/memory_dataset.h"
#include "platform/widgets/dbedits.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/input/common_controller.h"
#include "uiframework/forms/input/field_width.h"
#include "uiframework/input/record_control.h"

namespace {

// The application's choice of controller, as the shell would install it.
struct CommonChoice {
  // The counters start at zero with each fixture and tell one request for a controller from
  // several: opening a dataset brings made to 1, a change of field brings it to 2.
  int made = 0, attached = 0;
  CommonChoice() {
    // Both handlers are bound to this object, so it must stay at its address for as long as they
    // are installed.
    InstallAppEventHandler(kEvCreateInputController,
                           TComEventHandler::Bind<&CommonChoice::Make>(this));
    InstallAppEventHandler(kEvInputControllerAttached,
                           TComEventHandler::Bind<&CommonChoice::Attached>(this));
  }
  ~CommonChoice() {
    // The binding is built again with the same method and object as at installation, since that is
    // what identifies the handler to take out. Left installed, it would be called on a destroyed
    // object.
    RemoveAppEventHandler(kEvCreateInputController,
                          TComEventHandler::Bind<&CommonChoice::Make>(this));
    RemoveAppEventHandler(kEvInputControllerAttached,
                          TComEventHandler::Bind<&CommonChoice::Attached>(this));
  }
  void Make(TComEvent& event) {
    auto* data = static_cast<TEvent_InputController*>(event.Data);
    // The reply travels in the event's data: the frame that asks is read from it, and the new
    // controller is written back for that frame to pick up.
    data->Controller = new TCommonController(data->Frame);
    ++made;
  }
  void Attached(TComEvent&) { ++attached; }
};

// A guest card: Name string(20), Arrival date; the dataset closed.
struct GuestCard {
  // Members are built in this order and destroyed in reverse. The handlers are therefore in place
  // before the frame can ask for a controller, and the form goes first at the end, while the
  // source and the dataset still live.
  CommonChoice choice;
  Owned<TInMemoryDataSet> ds = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  TForm form;
  // The form owns the frame, so the pointer is never deleted here.
  TDBEditFrame* frame = new TDBEditFrame(&form);
  GuestCard() {
    ds->FieldDefs()->Add("Name", ftString, 20);
    ds->FieldDefs()->Add("Arrival", ftDate);
    source->SetDataSet(ds.get());
    frame->SetParent(&form);
    frame->SetCaption("Фамилия");
    frame->SetFieldName("Name");
    // Linking to a closed dataset gives the frame no field yet, so no controller is requested
    // until the dataset opens.
    frame->SetDataSource(source.get());
  }
  void OpenWithGuest() {
    ds->Open();
    // The posted record stays current, which is why an edit on Name shows its text right after
    // this call.
    ds->Append();
    ds->FieldByName("Name")->SetAsString("Иванов");
    ds->Post();
  }
};

class EditFrameTest : public WidgetsTest {};

TEST_F(EditFrameTest, OpeningTheDatasetAsksForTheControllerAndBuildsTheControl) {
  GuestCard card;
  TWinControl* control = nullptr;
  EXPECT_EQ(card.frame->Field(), nullptr);
  EXPECT_FALSE(card.frame->TryGetControl(control));
  // Without a control the two getters differ: TryGetControl returns false, GetControl throws.
  EXPECT_ANY_THROW(card.frame->GetControl());
  EXPECT_EQ(card.choice.made, 0);

  card.OpenWithGuest();
  // An assertion, not an expectation, because the pointer is used in the lines below.
  ASSERT_TRUE(card.frame->TryGetControl(control));
  EXPECT_EQ(card.choice.made, 1);
  EXPECT_EQ(card.choice.attached, 1);
  auto* edit = dynamic_cast<TMDBEdit*>(control);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Parent(), card.frame);
  EXPECT_EQ(edit->Field(), card.ds->FieldByName("Name"));
  EXPECT_EQ(edit->Text(), "Иванов");

  // The same name keeps everything; another one asks again.
  card.frame->SetFieldName("Name");
  EXPECT_EQ(card.frame->GetControl(), edit);
  // A different field needs a different control: made goes from 1 to 2, and the date field gets a
  // TDBDateEdit in place of the text edit.
  card.frame->SetFieldName("Arrival");
  EXPECT_EQ(card.choice.made, 2);
  EXPECT_EQ(dynamic_cast<TDBDateEdit*>(card.frame->GetControl())->Field(),
            card.ds->FieldByName("Arrival"));

  // Closing leaves the frame without field and control.
  card.ds->Close();
  EXPECT_EQ(card.frame->Field(), nullptr);
  EXPECT_FALSE(card.frame->TryGetControl(control));
}

TEST_F(EditFrameTest, ControlWidthIsTheFieldsWidthUnlessSet) {
  GuestCard card;
  card.frame->SetWidth(400);  // the frame's client width caps the control's
  card.OpenWithGuest();
  TWinControl* edit = card.frame->GetControl();
  EXPECT_EQ(edit->Width(), MeasureFieldWidth(card.ds->FieldByName("Name"), edit));
  // An explicit width replaces the measured one at once, on the existing control. 120 is below the
  // 400 of the frame, so it arrives uncut.
  card.frame->SetControlWidth(120);
  EXPECT_EQ(edit->Width(), 120);
}

TEST_F(EditFrameTest, TimeEditTakesNoLineFeed) {
  GuestCard card;
  // The definition has to be added before OpenWithGuest, as the fields are made from the
  // definitions when the dataset opens.
  card.ds->FieldDefs()->Add("Hour", ftTime);
  card.OpenWithGuest();
  // Here the order is the reverse of the fixture's: the dataset is already open, so the frame has
  // its control as soon as the source is set, without waiting for an opening.
  auto* hour = new TDBEditFrame(&card.form);
  hour->SetParent(&card.form);
  hour->SetFieldName("Hour");
  hour->SetDataSource(card.source.get());
  // KeyPress returns the key that is left after filtering; 0 means it was swallowed.
  EXPECT_EQ(hour->GetControl()->KeyPress('\n'), 0);
  EXPECT_EQ(hour->GetControl()->KeyPress('1'), '1');
  EXPECT_EQ(card.frame->GetControl()->KeyPress('\n'), '\n');  // only a time field
}

TEST_F(EditFrameTest, DisabledFieldIsGreyedAndSkippedRequiredOneIsBlue) {
  GuestCard card;
  // Read before the field becomes required, as the colour the label must return to later.
  TColor plainCaption = card.frame->Label()->Font()->Color();
  card.OpenWithGuest();
  // The dataset stays in edit state through all the checks and is cancelled at the end, so nothing
  // is posted.
  card.ds->Edit();
  TField* name = card.ds->FieldByName("Name");
  name->SetRequired(true);
  ASSERT_TRUE(name->Required());
  auto* edit = static_cast<TMDBEdit*>(card.frame->GetControl());
  // Set by hand so that the later check can tell that enabling the field brings back the edit's
  // own colour, after the grey face of the disabled state.
  edit->SetColor(clWhite);
  card.frame->UpdateLayout();
  EXPECT_EQ(card.frame->Label()->Font()->Color(), clBlue);
  EXPECT_FALSE(edit->ReadOnly());
  EXPECT_TRUE(edit->TabStop());

  SetFieldEnabled(name, false);  // the layout notice reaches the frame
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_FALSE(edit->TabStop());
  EXPECT_EQ(card.frame->Font()->Color(), clGray);
  EXPECT_EQ(edit->Color(), clBtnFace);
  // Disabled outranks required: the field is still required here, yet the label loses its blue
  // until the field is enabled again.
  EXPECT_EQ(card.frame->Label()->Font()->Color(), plainCaption);

  SetFieldEnabled(name, true);
  EXPECT_FALSE(edit->ReadOnly());
  EXPECT_TRUE(edit->TabStop());
  EXPECT_EQ(edit->Color(), clWhite);
  EXPECT_NE(card.frame->Font()->Color(), clGray);
  EXPECT_EQ(card.frame->Label()->Font()->Color(), clBlue);
  card.ds->Cancel();
}

TEST_F(EditFrameTest, LeavingTheControlValidatesUnlessNoValidate) {
  GuestCard card;
  card.OpenWithGuest();
  struct Count {
    int n = 0;
    TObject* at = nullptr;
    void Hit(TComEvent& event) {
      ++n;
      // The event names the frame as its control, not the edit inside it that was left.
      at = static_cast<TEvent_ValidateField*>(event.Data)->Control;
    }
  } count;
  // Validation is raised on the record controller of the dataset, so the handler is installed
  // there and not on the frame.
  TDataSetRecordController* rc = GetRecordController(card.ds.get());
  InstallEventHandler(rc, kEvValidateField, TComEventHandler::Bind<&Count::Hit>(&count));
  card.frame->GetControl()->DoExit();
  EXPECT_EQ(count.n, 1);
  EXPECT_EQ(count.at, card.frame);
  // With the flag set, a second exit raises no event and the count stays at 1.
  card.frame->SetNoValidate(true);
  card.frame->GetControl()->DoExit();
  EXPECT_EQ(count.n, 1);
  // The counter is declared after the card and is destroyed before it, so its handler has to be
  // gone by then.
  RemoveEventHandler(rc, kEvValidateField, TComEventHandler::Bind<&Count::Hit>(&count));
}

TEST_F(EditFrameTest, FramesAreFoundByFieldAndDataset) {
  GuestCard card;
  auto* panel = new TPanel(&card.form);
  // Not a direct child of the form's list: the search has to go down through the panel to reach
  // it.
  auto* nested = new TDBEditFrame(panel);  // owned by the panel
  nested->SetFieldName("Arrival");
  nested->SetDataSource(card.source.get());
  // This source has no dataset. The foreign frame shares the field name with the card's frame, so
  // only the comparison of datasets keeps the two apart.
  auto other = MakeOwned<TDataSource>();
  auto* foreign = new TDBEditFrame(&card.form);
  foreign->SetFieldName("Name");
  foreign->SetDataSource(other.get());

  TDBEditFrame* found = nullptr;
  // The dataset is never opened in this test, so frames are matched by the field name they were
  // given, not by a live field.
  EXPECT_TRUE(TryFindEditFrameByFieldName(&card.form, "Arrival", card.ds.get(), found));
  EXPECT_EQ(found, nested);
  EXPECT_EQ(FindEditFrameByFieldName(&card.form, "Name", card.ds.get()), card.frame);
  // Field names are compared with case, so "name" does not find "Name".
  EXPECT_FALSE(TryFindEditFrameByFieldName(&card.form, "name", card.ds.get(), found));
  // The Find form throws on a miss where the Try form returns false.
  EXPECT_ANY_THROW(FindEditFrameByFieldName(&card.form, "Room", card.ds.get()));
}

}  // namespace
