// The field editor: the controls each type enables, the checks of its
// sizes, a domain of a schema shown and taken over, and a confirmation
// refused while the input builds no field.
#include "uiframework/forms/input/field_editor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "descriptions/db_const.h"
#include "descriptions/schema/schema_items.h"
#include "platform/widgets/checklst.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"

namespace {

// Two domains: a right-aligned amount and a name.
TSchemaDef* DomainSchema(const std::string& folder) {
  // The domains are added to a ready test schema, so tests compare with the schema's own domain
  // count and look a domain up by name.
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  // The right alignment is what the schema domain test later reads back, both as the shown text
  // and as taRightJustify.
  field("Сумма", indLongInt, 11)->PutFieldVisual(kVisRight);
  field("Имя", indASCII, 30);
  return d;
}

class FieldEditor : public WidgetsTest {
 protected:
  // The form keeps the schema: the database goes after it.
  dbtest::EngineDb db_{&DomainSchema};
  Owned<TFieldEditorForm> form_ = MakeOwned<TFieldEditorForm>();
};

// Choosing a type is enough to switch the controls; no other call is made before the checks.
TEST_F(FieldEditor, EachTypeEnablesItsOwnControls) {
  struct Case {
    int type;
    bool size, displayWidth, integerFlags, precision, posPerPart, bits;
  };
  // The size starts above zero, so the "0" expected for a type without a size shows that the
  // editor reset it.
  form_->EditSize()->SetText("5");
  for (const Case& c : {Case{indStr, true, true, false, false, false, false},
                        Case{indInteger, false, true, true, false, false, false},
                        Case{indDouble, false, true, true, true, false, false},
                        Case{indCode, true, false, false, false, true, false},
                        Case{indRecordId, true, false, false, false, false, true},
                        Case{indDate, false, true, false, false, false, false}}) {
    // The type constants serve directly as item indexes, so the order of the list has to match
    // their values.
    form_->TypeId()->SetItemIndex(c.type);
    EXPECT_EQ(form_->EditSize()->Enabled(), c.size) << c.type;
    EXPECT_EQ(form_->EditDisplayWidth()->Enabled(), c.displayWidth) << c.type;
    EXPECT_EQ(form_->IntegerFlags()->Enabled(), c.integerFlags) << c.type;
    EXPECT_EQ(form_->EditPrecision()->Enabled(), c.precision) << c.type;
    EXPECT_EQ(form_->EditPosPerPart()->Enabled(), c.posPerPart) << c.type;
    EXPECT_EQ(form_->EditBitsForNetAddr()->Enabled(), c.bits) << c.type;
    if (!c.size) {
      EXPECT_EQ(form_->EditSize()->Text(), "0") << c.type;
    }
  }
  // A code's width follows from its bytes and positions.
  form_->TypeId()->SetItemIndex(indCode);
  form_->EditSize()->SetText("3");
  form_->EditPosPerPart()->SetText("2");
  // The width is worked out from both texts, so this call comes after they are set. Three bytes at
  // two positions each take 6 places, and two separators between them give the expected 8.
  form_->CheckSize();
  EXPECT_EQ(form_->EditDisplayWidth()->Text(), "8");
}

// The check runs when a control is left, not while text is set. DoExit stands for leaving it.
TEST_F(FieldEditor, SizesMustBeAboveZero) {
  form_->TypeId()->SetItemIndex(indStr);
  struct Case {
    std::string text;
    bool valid;
  };
  // An empty text and "x" are no numbers, while "0" and "-3" are numbers but not above zero. All
  // four must be refused in the same way.
  for (const Case& c :
       {Case{"", false}, Case{"0", false}, Case{"-3", false}, Case{"x", false}, Case{"12", true}}) {
    form_->EditSize()->SetText(c.text);
    form_->EditDisplayWidth()->SetText(c.text);
    if (c.valid) {
      EXPECT_NO_THROW(form_->EditSize()->DoExit());
      EXPECT_NO_THROW(form_->EditDisplayWidth()->DoExit());
      continue;
    }
    try {
      form_->EditSize()->DoExit();
      // This line is reached only if nothing was thrown. It records a failure and lets the test go
      // on with the next control.
      ADD_FAILURE() << c.text;
    } catch (const EFieldEditor& e) {
      EXPECT_EQ(e.Message(), "Размер поля при должен быть больше 0");
    }
    // The second control needs a try block of its own, since an exception from the first would
    // skip its check.
    try {
      form_->EditDisplayWidth()->DoExit();
      ADD_FAILURE() << c.text;
    } catch (const EFieldEditor& e) {
      EXPECT_EQ(e.Message(), "Размер поля при визуализации должен быть больше 0");
    }
  }
}

// The input is turned into a field description, the form is cleared, and the same description is
// shown again, which tests both directions.
TEST_F(FieldEditor, AnOwnDomainBuildsACustomizedField) {
  form_->EditName()->SetText("Этаж");
  form_->Alignment()->SetItemIndex(1);
  form_->TypeId()->SetItemIndex(indInteger);
  form_->EditDisplayWidth()->SetText("4");
  form_->IntegerFlags()->SetChecked(2, true);
  // Only items 0 and 6 are checked. The description built from them has CanInput and HasValueEdit
  // set and CanEdit unset.
  form_->Flags()->SetChecked(0, true);
  form_->Flags()->SetChecked(6, true);
  form_->PrimaryKey()->SetChecked(true);
  EXPECT_EQ(form_->IndexType()->ItemIndex(), 1) << "a primary key is unique";
  // The link works both ways: checking the primary key selected index type 1, and choosing another
  // index type clears the check. The field therefore ends as IndexType_NonUnique.
  form_->IndexType()->SetItemIndex(2);
  EXPECT_FALSE(form_->PrimaryKey()->Checked());
  // This reference keeps the description alive, so the plain pointer taken from it is still valid
  // after the form is cleared.
  ComPtr<IFieldSpec> spec(form_->FieldSpec());
  auto* own = dynamic_cast<TCustomizedFieldSpec*>(spec.get());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetName(), "Этаж");
  EXPECT_EQ(own->GetAlignment(), taCenter);
  EXPECT_EQ(own->GetDataTypeSpec()->GetTypeId(), indInteger);
  EXPECT_EQ(own->GetDataTypeSpec()->GetDisplayWidth(), 4);
  EXPECT_EQ(own->GetIndexType(), IndexType_NonUnique);
  EXPECT_TRUE(own->CanInput);
  EXPECT_FALSE(own->CanEdit);
  EXPECT_TRUE(own->HasValueEdit);

  // Shown again after a Clear, it gives the same field.
  form_->Clear();
  // The emptied controls are checked first, so the values seen later can only come from
  // SetFieldSpec.
  EXPECT_EQ(form_->EditName()->Text(), "");
  EXPECT_FALSE(form_->Flags()->Checked(0));
  form_->SetFieldSpec(own);
  EXPECT_EQ(form_->EditName()->Text(), "Этаж");
  EXPECT_EQ(form_->TypeId()->ItemIndex(), indInteger);
  EXPECT_TRUE(form_->IntegerFlags()->Checked(2));
  EXPECT_TRUE(form_->Flags()->Checked(6));
}

TEST_F(FieldEditor, ASchemaDomainIsShownAndTakenOver) {
  try {
    // Choosing a domain from a schema needs a schema, so this call must throw until
    // SetDBSchemaSpec has been called.
    form_->SetMode(false);
    ADD_FAILURE() << "no schema";
  } catch (const EFieldEditor_DBSchemaSpecRequired& e) {
    EXPECT_EQ(e.Message(), "Описатель БД не найден");
  }
  form_->SetMode(true);

  ComPtr<IDBSchemaSpec> schema(db_.db->Schema());
  form_->SetDBSchemaSpec(schema);
  // Setting the same schema again must not add its domains a second time; the count below would
  // then be doubled.
  form_->SetDBSchemaSpec(schema);
  ASSERT_EQ(form_->DomainList()->Items()->Count(), schema->GetDomainSpecCount()) << "once";
  const int amount = form_->DomainList()->Items()->IndexOf("Сумма");
  ASSERT_GE(amount, 0);
  form_->RadioFromDescriptor()->SetChecked(true);
  EXPECT_FALSE(form_->EditName()->Enabled()) << "the domain's own controls are shown only";
  form_->DomainList()->SetItemIndex(-1);
  // The Owned wrapper frees the description should the call return one instead of throwing.
  EXPECT_THROW(Owned<TFieldSpec>(form_->FieldSpec()), EError) << "no domain chosen";
  form_->DomainList()->SetItemIndex(amount);
  form_->DoSelectDomain();
  EXPECT_EQ(form_->Alignment()->Text(), "По правому краю");
  EXPECT_EQ(form_->TypeId()->Text(), "LongInt");
  ComPtr<IFieldSpec> spec(form_->FieldSpec());
  // A chosen domain gives a different class from the customized description that the form's own
  // input builds.
  ASSERT_NE(dynamic_cast<TSafeDomainedFieldSpec*>(spec.get()), nullptr);
  EXPECT_EQ(spec->GetName(), "Сумма");
  EXPECT_EQ(spec->GetAlignment(), taRightJustify);
}

// The first mrOk is refused with a message and the second is accepted, all within one ShowModal
// call.
TEST_F(FieldEditor, ConfirmingWithoutATypeKeepsTheFormOpen) {
  ShownMessages shown;
  TempDir dir;
  // The name is filled in, so the message shown concerns the missing type.
  form_->EditName()->SetText("Этаж");
  bool open = false;
  ModalScript script({[&](TCustomForm* form) {
    form->Widget()->grab().toImage().save(QString::fromStdString(dir / "field_editor.png"));
    form->SetModalResult(mrOk);
    // Once the loop has asked: still open, then confirmed with a type.
    QTimer::singleShot(0, [form, &open] {
      // This runs in a later turn of the event loop, after the refusal has put the result back to
      // mrNone. ShowModal has not returned yet, so the reference to open is still valid.
      open = form->Visible() && form->ModalResult() == mrNone;
      As<TFieldEditorForm>(form)->TypeId()->SetItemIndex(indDate);
      form->SetModalResult(mrOk);
    });
  }});
  EXPECT_EQ(form_->ShowModal(), mrOk);
  EXPECT_TRUE(open);
  // One message means that the first confirmation was refused and the second was not. The
  // assertion also guards the index below.
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0], "Необходимо указать тип данных");
}

}  // namespace
