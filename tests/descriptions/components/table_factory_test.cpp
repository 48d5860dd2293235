/*
 * Sends table specs through a component stream and checks what comes back. ThroughStream hangs a
 * spec on a TSpecHolder, whose GetChildren calls SaveTableSpec while the holder is written; the
 * holder read back then goes to LoadTableSpec, which rebuilds the spec from the child factories.
 * Most tests build their tables with AddCustomized and look at the result through ExpectSameTable,
 * single properties or the text form of the stream. Others build a TTableSpecFactory directly to
 * see its child names or to make a load fail.
 */
#include "descriptions/components/table_factory.h"

#include <gtest/gtest.h>

#include <string>

#include "descriptions/components/common_registration.h"
#include "platform/classes/component_text.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "tests/descriptions/schema/kst_test_util.h"

namespace {

// A dataset-like holder: its table spec is streamed with its children and
// rebuilt once it has been read.
class TSpecHolder : public factory::tSComponent {
  KALO_CLASS(TSpecHolder, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;
  // The writer asks for children here, so the spec enters the stream only as the component
  // SaveTableSpec hands to Proc. The inherited children go first.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    factory::tSComponent::GetChildren(Proc, Root);
    SaveTableSpec(Spec, this, Proc);
  }
  // Borrowed: the holder has no destructor that would delete it, and the tests pass a table they
  // own themselves. In a holder read from a stream it stays null, because the spec comes back
  // through the child factories instead.
  TTableSpec* Spec = nullptr;
};

// The table spec after a trip through a holder's stream; the holder keeps
// nothing of it afterwards.
Owned<TTableSpec> ThroughStream(TTableSpec* spec, TObject* schema, std::string* text = nullptr) {
  // The reader creates objects from the class names in the stream, so the common classes and the
  // holder must be registered before anything is read.
  RegisterCommonClasses();
  RegisterClass(TSpecHolder::StaticClass());
  Owned<TSpecHolder> holder(new TSpecHolder);
  holder->SetName("Holder");
  holder->Spec = spec;
  TMemoryStream stream;
  WriteComponentToStream(&stream, holder.get());
  // The factory made for writing must not stay behind as a child of the holder, or a second write
  // would meet it again.
  EXPECT_EQ(holder->ComponentCount(), 0);
  if (text != nullptr) {
    // Writing leaves the position at the end, so the stream is rewound before each reader: here
    // for the text conversion, and again below for the components.
    stream.SetPosition(0);
    TMemoryStream out;
    ObjectBinaryToText(stream, out);
    text->assign(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
  }
  stream.SetPosition(0);
  // With no root given, the reader creates a new holder from the stream, which this function owns.
  // The original holder takes no part in the load.
  Owned<TComponent> read(ReadComponentFromStream(&stream, nullptr));
  Owned<TTableSpec> back(LoadTableSpec(read.get(), schema));
  // Loading uses up the factory: the holder that was read owns no children afterwards.
  EXPECT_EQ(read->ComponentCount(), 0);
  return back;
}

// Adds a field with a data type of its own. The field is in the table before it is returned, and
// callers go on setting options on it and on its type spec through the returned pointer.
TCustomizedFieldSpec* AddCustomized(TTableSpec* table, const std::string& name, DataType type,
                                    uint16_t width) {
  auto* field = new TCustomizedFieldSpec;
  field->set_Name(name);
  TDataTypeSpec* spec = CreateDataTypeSpecByDataType(type);
  spec->SetTypeId(type);
  // Codes and record identifiers get no display width here; their callers pass 0 and the value is
  // ignored.
  if (type != indCode && type != indRecordId) spec->SetDisplayWidth(width);
  field->set_DataTypeSpec(spec);
  table->AddFieldSpec(field);
  return field;
}

// Flattens a type spec with the factory's own conversion, so that two specs of any type compare
// with one ==. A property that DataTypeSpecToValues does not copy cannot make this comparison
// fail; such properties need checks of their own, as in WhatIsNotCarried.
TDataTypeValues ValuesOf(IFieldSpec* field) {
  TDataTypeValues values;
  TFieldSpecFactory::DataTypeSpecToValues(field->GetDataTypeSpec().get(), values);
  return values;
}

// The values are matched to the members of TFieldValues by position. Many neighbours are flags, so
// two swapped getters would still compile and mislabel the result.
TFieldValues FieldValuesOf(IFieldSpec* f) {
  return {f->GetAlternateName(),  f->GetAlternateDescription(true),
          f->GetIndexType(),      f->GetCanInput(),
          f->GetCanEdit(),        f->GetShowInGrid(),
          f->GetShowInDetails(),  f->GetIsMean(),
          f->GetAutoAssignable(), f->GetHasValueEdit(),
          f->GetIsNotNull()};
}

// Compares through the interfaces only. The primary key is compared by name, so a caller that
// needs the key to be one of the table's own field objects must check that itself.
void ExpectSameTable(ITableSpec* a, ITableSpec* b) {
  EXPECT_EQ(a->GetName(), b->GetName());
  EXPECT_EQ(a->GetTitle(true), b->GetTitle(true));
  // A different count leaves this helper at once, which keeps the loop below from asking b for a
  // field it does not have. The calling test still runs on.
  ASSERT_EQ(a->GetFieldSpecCount(), b->GetFieldSpecCount());
  EXPECT_EQ(bool(a->GetPrimaryKey()), bool(b->GetPrimaryKey()));
  if (a->GetPrimaryKey() && b->GetPrimaryKey()) {
    EXPECT_EQ(a->GetPrimaryKey()->GetName(), b->GetPrimaryKey()->GetName());
  }
  for (int i = 0; i < a->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> x = a->GetFieldSpec(i);
    ComPtr<IFieldSpec> y = b->GetFieldSpec(i);
    EXPECT_EQ(x->GetName(), y->GetName()) << i;
    EXPECT_EQ(x->GetDescription(true), y->GetDescription(true)) << i;
    EXPECT_EQ(x->GetAlignment(), y->GetAlignment()) << i;
    EXPECT_EQ(ValuesOf(x.get()), ValuesOf(y.get())) << i;
    EXPECT_EQ(FieldValuesOf(x.get()), FieldValuesOf(y.get())) << i;
  }
}

TEST(SpecFactory, CustomizedFieldsComeBackEqual) {
  Owned<TTableSpec> table(new TTableSpec);
  table->Name = "GUESTLST";
  table->Title = "Список &гостей";
  TCustomizedFieldSpec* name = AddCustomized(table.get(), "ФАМИЛИЯ", indStr, 20);
  // The length 40 differs from the display width 20, so a load that took one for the other fails
  // the last two checks of this test.
  static_cast<TStringTypeSpec*>(name->get_DataTypeSpec())->CharLength = 40;
  name->set_Description("&Фамилия гостя");
  name->AlternateName = "ГОСТЬ";
  name->AlternateDescription = "Г&ость";
  name->IndexType = IndexType_NonUnique;
  name->CanInput = name->ShowInGrid = name->IsNotNull = name->IsMean = true;
  TCustomizedFieldSpec* price = AddCustomized(table.get(), "ЦЕНА", indDouble, 12);
  auto* real = static_cast<TFloatTypeSpec*>(price->get_DataTypeSpec());
  real->Precision = 2;
  real->Summable = real->HasThousandSeparator = real->ShowNull = real->ShowLeadingNull = true;
  price->set_Alignment(taRightJustify);
  price->CanEdit = price->HasValueEdit = true;
  TCustomizedFieldSpec* nights = AddCustomized(table.get(), "НОЧЕЙ", indInteger, 5);
  static_cast<TIntegerTypeSpec*>(nights->get_DataTypeSpec())->Summable = true;
  nights->set_Alignment(taCenter);
  TCustomizedFieldSpec* kind = AddCustomized(table.get(), "ВИДДОК", indCode, 0);
  static_cast<TCodeTypeSpec*>(kind->get_DataTypeSpec())->PosPerPart = 2;
  AddCustomized(table.get(), "ДАТАПРИБ", indDate, 10)->ShowInDetails = true;
  TCustomizedFieldSpec* id = AddCustomized(table.get(), "ИД", indRecordId, 0);
  static_cast<TRecordIdTypeSpec*>(id->get_DataTypeSpec())->BitsForNetAddr = 16;
  id->IndexType = IndexType_Unique;
  id->AutoAssignable = true;
  // The key is the sixth field added, hence index 5 in the check after the load.
  table->set_PrimaryKey(id);

  Owned<TTableSpec> back = ThroughStream(table.get(), nullptr);
  ASSERT_TRUE(back);
  ExpectSameTable(table.get(), back.get());
  // Compares pointers: the key must be the very object in the field list, not a second field of
  // the same name.
  EXPECT_EQ(back->get_PrimaryKey(), back->get_FieldSpec(5));
  for (int i = 0; i < back->GetFieldSpecCount(); ++i) {
    // The fields must return as customized ones with their own type; a domained field in their
    // place would depend on a schema, and none was given.
    EXPECT_NE(As<TCustomizedFieldSpec>(back->get_FieldSpec(i)), nullptr) << i;
  }
  ComPtr<IStringTypeSpec> text;
  ASSERT_TRUE(Supports(back->GetFieldSpec(0)->GetDataTypeSpec().get(), IStringTypeSpec::IID, text));
  EXPECT_EQ(text->GetCharLength(), 40);
  EXPECT_EQ(back->GetFieldSpec(0)->GetDataTypeSpec()->GetDisplayWidth(), 20);
}

TEST(SpecFactory, WhatIsNotCarried) {
  // Latin names, full-text and cascade flags, case sensitivity, the show-null
  // option of codes and the byte counts of codes and identifiers stay behind;
  // a string without character length takes its display width.
  Owned<TTableSpec> table(new TTableSpec);
  // CharLength is left unset, so the 20 expected after the load can come only from the display
  // width.
  TCustomizedFieldSpec* text = AddCustomized(table.get(), "КЛЮЧ", indASCII, 20);
  static_cast<TStringTypeSpec*>(text->get_DataTypeSpec())->IsCaseSensitive = true;
  text->LatinName = "KEY";
  text->HasFulltextIndex = text->UseCascadingDelete = true;
  TCustomizedFieldSpec* code = AddCustomized(table.get(), "ВИДДОК", indCode, 0);
  auto* codeType = static_cast<TCodeTypeSpec*>(code->get_DataTypeSpec());
  // The byte counts 3 here and 6 below are not zero, so the zeros after the load show that they
  // were dropped.
  codeType->BytesForCode = 3;
  codeType->ShowNull = true;
  TCustomizedFieldSpec* id = AddCustomized(table.get(), "ИД", indRecordId, 0);
  static_cast<TRecordIdTypeSpec*>(id->get_DataTypeSpec())->BytesForIdentifier = 6;

  Owned<TTableSpec> back = ThroughStream(table.get(), nullptr);
  ASSERT_TRUE(back);
  TFieldSpec* textBack = back->get_FieldSpec(0);
  auto* stringType = As<TStringTypeSpec>(As<TCustomizedFieldSpec>(textBack)->get_DataTypeSpec());
  EXPECT_EQ(stringType->CharLength, 20);
  EXPECT_FALSE(stringType->IsCaseSensitive);
  EXPECT_EQ(textBack->LatinName, "");
  EXPECT_FALSE(textBack->HasFulltextIndex);
  EXPECT_FALSE(textBack->UseCascadingDelete);
  auto* codeBack =
      As<TCodeTypeSpec>(As<TCustomizedFieldSpec>(back->get_FieldSpec(1))->get_DataTypeSpec());
  EXPECT_EQ(codeBack->BytesForCode, 0);
  EXPECT_FALSE(codeBack->ShowNull);
  auto* idBack =
      As<TRecordIdTypeSpec>(As<TCustomizedFieldSpec>(back->get_FieldSpec(2))->get_DataTypeSpec());
  EXPECT_EQ(idBack->BytesForIdentifier, 0);
}

TEST(SpecFactory, SharedDomainsBindToTheSchemaOfTheLoad) {
  // Declared before the tables, so it is destroyed after them and outlives the fields bound to its
  // domains.
  Owned<TSchemaDef> schema = ksttest::BuildDemoSchema();
  Owned<TTableSpec> table(new TTableSpec);
  table->Name = "VIEW";
  for (const char* domain : {"ФАМИЛИЯ", "ЦЕНА"}) {
    auto* field = new TSafeDomainedFieldSpec;
    field->set_DomainName(domain);
    field->ShowInGrid = true;
    table->AddFieldSpec(field);
  }
  // Built without an owner and without a stream, to look at the factory's own children: one per
  // field, named by its index from 0.
  TTableSpecFactory factory(nullptr, table.get());
  ASSERT_EQ(factory.ComponentCount(), 2);
  auto* first = As<TFieldSpecFactory>(factory.Components(0));
  EXPECT_EQ(first->Name(), "FieldSpecFactory0");
  EXPECT_EQ(factory.Components(1)->Name(), "FieldSpecFactory1");
  EXPECT_EQ(first->DomainName(), "ФАМИЛИЯ");
  // A domained field saves its domain name but no type: indNone and width 0 show that the type has
  // to come from the schema at load time.
  EXPECT_EQ(first->TypeId(), indNone);
  EXPECT_EQ(first->DisplayWidth(), 0);
  EXPECT_EQ(factory.PrimaryKeyName(), "");

  Owned<TTableSpec> back = ThroughStream(table.get(), schema.get());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetFieldSpecCount(), 2);
  EXPECT_FALSE(back->GetPrimaryKey());
  auto* surname = As<TSafeDomainedFieldSpec>(back->get_FieldSpec(0));
  ASSERT_NE(surname, nullptr);
  ASSERT_TRUE(surname->get_DomainSpec());
  // indASCII was never set in this test; it is the type the demo schema gives to the domain.
  EXPECT_EQ(surname->GetDataTypeSpec()->GetTypeId(), indASCII);
  EXPECT_EQ(back->GetFieldSpec(1)->GetDataTypeSpec()->GetTypeId(), indDouble);
  EXPECT_TRUE(back->GetFieldSpec(1)->GetShowInGrid());

  // Without a schema the names wait for one.
  Owned<TTableSpec> later = ThroughStream(table.get(), nullptr);
  EXPECT_FALSE(later->get_FieldSpec(0)->get_DomainSpec());
  EXPECT_EQ(later->GetFieldSpec(0)->GetName(), "ФАМИЛИЯ");
  // Setting the schema afterwards binds the waiting fields. Until then a field answers with its
  // domain name but has no domain spec.
  later->set_DBSchemaSpecObject(schema.get());
  EXPECT_EQ(later->GetFieldSpec(0)->GetDataTypeSpec()->GetTypeId(), indASCII);
}

TEST(SpecFactory, StreamedPropertiesInOrderWithoutDefaults) {
  Owned<TTableSpec> table(new TTableSpec);
  table->Name = "T";
  TCustomizedFieldSpec* field = AddCustomized(table.get(), "F", indDouble, 9);
  static_cast<TFloatTypeSpec*>(field->get_DataTypeSpec())->Precision = 3;
  field->set_Alignment(taRightJustify);
  field->IsNotNull = true;
  field->IndexType = IndexType_Unique;
  table->set_PrimaryKey(field);
  std::string text;
  ThroughStream(table.get(), nullptr, &text);
  // Empty texts, zeros and false are left out.
  EXPECT_EQ(text,
            "object Holder: TSpecHolder\r\n"
            "  object TableSpecFactory: TTableSpecFactory\r\n"
            "    TableName = 'T'\r\n"
            "    PrimaryKeyName = 'F'\r\n"
            "    object FieldSpecFactory0: TFieldSpecFactory\r\n"
            "      DomainName = 'F'\r\n"
            "      Alignment = taRightJustify\r\n"
            "      TypeId = indDouble\r\n"
            "      DisplayWidth = 9\r\n"
            "      Precision = 3\r\n"
            "      IndexType = IndexType_Unique\r\n"
            "      IsNotNull = True\r\n"
            "    end\r\n"
            "  end\r\n"
            "end");
}

TEST(SpecFactory, LoadWithoutFactoryOrWithStrangeChildren) {
  TComponent holder;
  EXPECT_EQ(LoadTableSpec(&holder, nullptr), nullptr);
  EXPECT_EQ(holder.ComponentCount(), 0);
  // With no spec there is nothing to hand on, so the callback must not run even once.
  SaveTableSpec(nullptr, &holder, [](TComponent*) { FAIL() << "nothing to save"; });

  // A child of another class fails the load; the factory still goes.
  Owned<TTableSpec> table(new TTableSpec);
  AddCustomized(table.get(), "F", indStr, 5);
  auto* factory = new TTableSpecFactory(&holder, table.get());
  // The same name a saved factory carries in the stream.
  factory->SetName("TableSpecFactory");
  // Owned by the factory and added after the child made for field F, so the load meets a plain
  // component among field factories.
  new TComponent(factory);
  EXPECT_THROW(LoadTableSpec(&holder, nullptr), EInvalidCast);
  EXPECT_EQ(holder.ComponentCount(), 0);
}

TEST(SpecFactory, EmptyKeyNameMakesNoKey) {
  // A field without a name is no key of a table saved without one.
  Owned<TTableSpec> table(new TTableSpec);
  // If the empty key name were looked up like any other, it would match this nameless field and
  // turn it into the primary key.
  AddCustomized(table.get(), "", indStr, 5);
  Owned<TTableSpec> back = ThroughStream(table.get(), nullptr);
  ASSERT_EQ(back->GetFieldSpecCount(), 1);
  EXPECT_EQ(back->GetFieldSpec(0)->GetName(), "");
  EXPECT_FALSE(back->GetPrimaryKey());
}

}  // namespace
