// The designer's property lists and editors: the editor each property
// gets, the rows of sets and sub-objects, hidden properties, the look-up
// precedence of the registry, merged selections, value conversions and
// the registries.
#include "dbui/forms/designer/property_list.h"

#include <gtest/gtest.h>

#include "dbui/forms/designer/designer_dialogs_entry.h"
#include "dbui/forms/designer/designer_registries.h"
#include "dbui/forms/designer/report_editors.h"
#include "platform/rtl/date_time.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/published.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/support/error_text.h"

namespace {

// One published property of every kind the general editors convert.
class TEditedThing : public TPersistent {
  KALO_CLASS(TEditedThing, TPersistent)
  KALO_FRX_VALUE(char, Letter, 'A')
  KALO_FRX_VALUE(int32_t, Count, 0)
  KALO_FRX_VALUE(double, Ratio, 0)
  KALO_FRX_VALUE(TfrxHAlign, Align, haLeft)
  KALO_FRX_VALUE(TfrxFrameTypes, Sides, 0)
  KALO_FRX_VALUE(TColor, Paint, clBlack)
  KALO_FRX_VALUE(int32_t, Result, 0)
  KALO_FRX_VALUE(int32_t, Keys, 0)
  KALO_FRX_VALUE(double, Stamp, 0)
  KALO_FRX_VALUE(double, Day, 0)
  KALO_FRX_VALUE(double, Clock, 0)
  KALO_FRX_VALUE(std::string, Caption, "")
 public:
  // The thing owns its font from construction on, so Font() never returns null and its row can
  // always expand.
  TEditedThing() : font_(MakeOwned<TFont>()) {}
  TFont* Font() const { return font_.get(); }
  // Assign copies the contents into the font already held. The pointer passed in is not kept, so
  // rows that point at font_ stay valid after a write.
  void SetFont(TFont* Value) { font_->Assign(Value); }
  // A sub-object that is not there: its row has no sub-rows.
  TFont* Missing() const { return nullptr; }
  // The setter ignores its argument, so the sub-object stays null whatever is written to the row.
  void SetMissing(TFont*) {}

 private:
  Owned<TFont> font_;
};

// Count, Result and Keys are all int32_t, and Ratio, Stamp, Day and Clock are all double. What
// tells their editors apart is the type descriptor attached here, so dropping a Type() call would
// send the property to the plain integer or float editor and break the editor table below.
KALO_PUBLISHED(TEditedThing) {
  using T = TEditedThing;
  p.Property("Letter", &T::Letter, &T::SetLetter);
  p.Property("Count", &T::Count, &T::SetCount);
  p.Property("Ratio", &T::Ratio, &T::SetRatio);
  p.Property("Align", &T::Align, &T::SetAlign);
  // Sides and Paint are stored as plain integers. The named type makes the first a set with one
  // sub-row per element and the second a colour.
  NamedIntProperty(p, "Sides", &kFrxFrameTypesType, &T::Sides, &T::SetSides);
  NamedIntProperty(p, "Paint", &kColorType, &T::Paint, &T::SetPaint);
  p.Property("Result", &T::Result, &T::SetResult).Type(&kModalResultType);
  p.Property("Keys", &T::Keys, &T::SetKeys).Type(&kShortCutType);
  p.Property("Stamp", &T::Stamp, &T::SetStamp).Type(&kDateTimeType);
  p.Property("Day", &T::Day, &T::SetDay).Type(&kDateType);
  p.Property("Clock", &T::Clock, &T::SetClock).Type(&kTimeType);
  p.Property("Caption", &T::Caption, &T::SetCaption);
  p.Property("Font", &T::Font, &T::SetFont);
  // The declared class TFont is enough to choose the font editor, even though the getter returns
  // null.
  p.Property("Missing", &T::Missing, &T::SetMissing);
}

// Returns the first row whose editor has exactly this name, or null. It looks at one level only,
// so a nested row is reached by calling it again on the SubList() of the row above. Matching is
// case-sensitive.
tfrPropertyItem* Find(tfrPropertyList& List, const std::string& Name) {
  for (int i = 0; i < List.Count(); ++i)
    if (List.GetPropertyItem(i)->RowEditor()->GetName() == Name) return List.GetPropertyItem(i);
  return nullptr;
}

// Keeps the order of the rows, so comparing two results checks the sorting as well as the
// contents.
std::vector<std::string> Names(const tfrPropertyList& List) {
  std::vector<std::string> names;
  for (int i = 0; i < List.Count(); ++i) names.push_back(List.GetPropertyItem(i)->RowEditor()->GetName());
  return names;
}

bool Has(const std::vector<std::string>& Names, const std::string& Name) {
  return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

// Every test starts from a fresh guest report with three records, two of its memos and a line
// added to the data band. That gives selections of one class (two memos) and of mixed classes
// (memo and line). The report is built on data_ and declared after it, so it is destroyed first.
class PropertyListTest : public WidgetsTest {
 protected:
  void SetUp() override {
    // frxDesignerDialogs() hands out a shared set of hooks by reference. The tests replace some of
    // them, so a copy is taken here and put back in TearDown; otherwise a hook capturing a test's
    // locals would outlive that test.
    savedDialogs_ = frxDesignerDialogs();
    data_ = MakeGuests(3);
    report_ = MakeGuestReport(data_.get());
    memo_ = As<TfrxMemoView>(report_->FindObject("ID"));
    amount_ = As<TfrxMemoView>(report_->FindObject("Amount"));
    line_ = Add<TfrxLineView>(As<TfrxComponent>(report_->FindObject("MasterData1")), "Line1");
  }
  void TearDown() override { frxDesignerDialogs() = savedDialogs_; }

  tfrDesignerDialogs savedDialogs_;
  Owned<TInMemoryDataSet> data_;
  Owned<TfrxReport> report_;
  TfrxMemoView* memo_ = nullptr;
  TfrxMemoView* amount_ = nullptr;
  TfrxLineView* line_ = nullptr;
};

// The first table covers kinds of values on a class with no registrations of its own in sight; the
// second covers report properties, where the name or the owning class decides the editor.
TEST_F(PropertyListTest, EachPropertyGetsTheEditorOfItsKindOrItsRegistration) {
  TEditedThing thing;
  tfrPropertyList list;
  // Setting the component fills the rows from its published properties; before this call there is
  // nothing to find.
  list.SetComponent(&thing);
  const struct {
    const char* Name;
    TClass Editor;
  } cases[] = {
      {"Letter", tfrCharProperty::StaticClass()},
      {"Count", tfrIntegerProperty::StaticClass()},
      {"Ratio", tfrFloatProperty::StaticClass()},
      {"Align", tfrEnumProperty::StaticClass()},
      {"Sides", tfrSetProperty::StaticClass()},
      {"Caption", tfrStringProperty::StaticClass()},
      {"Paint", tfrColorProperty::StaticClass()},
      {"Result", tfrModalResultProperty::StaticClass()},
      {"Keys", tfrShortCutProperty::StaticClass()},
      {"Stamp", tfrDateTimeProperty::StaticClass()},
      {"Day", tfrDateProperty::StaticClass()},
      {"Clock", tfrTimeProperty::StaticClass()},
      {"Font", tfrFontProperty::StaticClass()},
      {"Missing", tfrFontProperty::StaticClass()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    tfrPropertyItem* item = Find(list, c.Name);
    ASSERT_NE(item, nullptr);
    // Compares the exact class, so a more general editor does not pass: Paint is an integer
    // underneath, yet tfrIntegerProperty would fail here.
    EXPECT_EQ(item->RowEditor()->ClassType(), c.Editor);
  }
  // Sorted by name.
  EXPECT_EQ(Names(list).front(), "Align");

  tfrPropertyList memo;
  memo.SetComponent(memo_);
  const struct {
    const char* Name;
    TClass Editor;
  } model[] = {
      {"Name", tfrNameProperty::StaticClass()},
      {"WordWrap", tfrBooleanProperty::StaticClass()},
      {"Frame", tfrFrameProperty::StaticClass()},
      {"DataSet", tfrDataSetProperty::StaticClass()},
      {"DataField", tfrDataFieldProperty::StaticClass()},
      {"Memo", tfrMemoProperty::StaticClass()},
      {"DisplayFormat", tfrDisplayFormatProperty::StaticClass()},
      {"Style", tfrStyleProperty::StaticClass()},
      {"Color", tfrColorProperty::StaticClass()},
  };
  for (const auto& c : model) {
    SCOPED_TRACE(c.Name);
    tfrPropertyItem* item = Find(memo, c.Name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->RowEditor()->ClassType(), c.Editor);
  }
  // The display format's row still expands into the format's properties.
  ASSERT_NE(Find(memo, "DisplayFormat")->SubList(), nullptr);
  // The row itself shows no text; the format is read from its sub-rows.
  EXPECT_EQ(Find(memo, "DisplayFormat")->RowEditor()->GetValue(), "");
}

// Writes one element row and reads the result back at three levels: the object's mask, the element
// row and the text of the whole set.
TEST_F(PropertyListTest, SetsGetOneRowPerElementAndAbsentSubObjectsNone) {
  TEditedThing thing;
  tfrPropertyList list;
  list.SetComponent(&thing);
  tfrPropertyItem* sides = Find(list, "Sides");
  // A mask of 0 is the empty set and is shown as bare brackets.
  EXPECT_EQ(sides->RowEditor()->GetValue(), "[]");
  ASSERT_NE(sides->SubList(), nullptr);
  // A sub-list knows the list it hangs under.
  EXPECT_EQ(sides->SubList()->ParentList(), &list);
  EXPECT_EQ(Names(*sides->SubList()),
            (std::vector<std::string>{"ftLeft", "ftRight", "ftTop", "ftBottom"}));
  // Row 2 is ftTop in the order just checked. Case does not matter on input: "true" is accepted
  // and reads back as "True".
  sides->SubList()->GetPropertyItem(2)->RowEditor()->SetValue("true");
  // Equality rather than a bit test, so it also proves that no other side was switched on.
  EXPECT_EQ(thing.Sides(), ftTop);
  EXPECT_EQ(sides->SubList()->GetPropertyItem(2)->RowEditor()->GetValue(), "True");
  EXPECT_EQ(sides->RowEditor()->GetValue(), "[ftTop]");
  // An element row takes boolean words and nothing looser; "yes" raises the general message for an
  // invalid value.
  EXPECT_EQ(ErrorText([&] { sides->SubList()->GetPropertyItem(0)->RowEditor()->SetValue("yes"); }),
            "Недопустимое значение свойства");

  EXPECT_EQ(Find(list, "Missing")->SubList(), nullptr);
  ASSERT_NE(Find(list, "Font")->SubList(), nullptr);
  EXPECT_EQ(Find(list, "Font")->RowEditor()->GetValue(), "(TFont)");
}

// Hiding depends on the owner, not on the name alone: Name is missing for the report but present
// among the rows of a font.
TEST_F(PropertyListTest, HiddenPropertiesAreMissing) {
  tfrPropertyList report;
  report.SetComponent(report_.get());
  const auto reportNames = Names(report);
  EXPECT_FALSE(Has(reportNames, "Name"));
  EXPECT_FALSE(Has(reportNames, "ParentReport"));
  EXPECT_TRUE(Has(reportNames, "PrintOptions"));
  tfrPropertyList memo;
  memo.SetComponent(memo_);
  const auto memoNames = Names(memo);
  for (const char* hidden : {"DataSetName", "GroupIndex", "FirstParaBreak", "LastParaBreak"})
    EXPECT_FALSE(Has(memoNames, hidden)) << hidden;
  // Hiding also works one level down, inside the rows of a sub-object.
  EXPECT_FALSE(Has(Names(*Find(memo, "Font")->SubList()), "Height"));
  EXPECT_TRUE(Has(Names(*Find(memo, "Font")->SubList()), "Name"));
}

// GetPropertyEditor returns the index of the chosen entry in order of registration, or -1 for
// none. Expected is therefore a position in the list that Fill builds, not an editor class.
TEST_F(PropertyListTest, LookUpPrecedence) {
  // Type descriptors made up for this test. They are static because the registry is given their
  // addresses.
  static const TTypeInfo kThingType{tkInteger, "TThing", {}, nullptr};
  static const TTypeInfo kEventType{tkMethod, "TfrxNotifyEvent", {}, nullptr};
  // Three distinct classes that serve as markers; what these editors do plays no part here.
  const TClass A = tfrIntegerProperty::StaticClass(), B = tfrColorProperty::StaticClass(),
               C = tfrCursorProperty::StaticClass();
  // The object each look-up is made for. It matches entries registered for TfrxMemoView and for
  // its ancestor TfrxView, but not those for TfrxLineView.
  TfrxMemoView memo;
  const struct {
    const char* Case;
    std::function<void(tfrPropertyEditorCollection&)> Fill;
    const TTypeInfo* Type;
    const char* Name;
    int Expected;
  } cases[] = {
      {"nothing registered", [](auto&) {}, &kThingType, "X", -1},
      {"type only: the earlier wins",
       [&](auto& r) {
         // Two equal type entries: index 0 is returned, so a later registration for a bare type
         // does not replace an earlier one.
         r.Register(&kThingType, nullptr, "", A);
         r.Register(&kThingType, nullptr, "", B);
       },
       &kThingType, "X", 0},
      {"type and name beat type",
       [&](auto& r) {
         // Registered as "x" and asked for as "X": names are compared without regard to case.
         r.Register(&kThingType, nullptr, "x", A);
         r.Register(&kThingType, nullptr, "", B);
       },
       &kThingType, "X", 0},
      {"class and name match whatever the type",
       [&](auto& r) {
         // The look-up asks with the type of double, so entry 0 cannot match. Entry 1 has no type
         // and matches through class and name, "LEFT" against "Left".
         r.Register(&kThingType, nullptr, "", A);
         r.Register(nullptr, TfrxView::StaticClass(), "Left", B);
       },
       TypeInfoOf<double>(), "LEFT", 1},
      {"the newest specific entry wins",
       [&](auto& r) {
         // Both entries fit a memo's Left and the later one, index 1, is returned. This is the
         // reverse of the rule for bare types, so the order of registration matters in both
         // directions.
         r.Register(nullptr, TfrxView::StaticClass(), "Left", A);
         r.Register(nullptr, TfrxMemoView::StaticClass(), "Left", C);
       },
       &kThingType, "Left", 1},
      {"another class does not match",
       [&](auto& r) { r.Register(nullptr, TfrxLineView::StaticClass(), "Left", A); }, &kThingType,
       "Left", -1},
      {"an event type gets the event editor only",
       [&](auto& r) {
         // Entry 0 names exactly the requested type and is still passed over, because the type is
         // a method. The event editor takes the next index, 1.
         r.Register(&kEventType, nullptr, "", A);
         r.RegisterEventEditor(B);
       },
       &kEventType, "OnClick", 1},
      {"no event editor", [&](auto& r) { r.Register(&kEventType, nullptr, "", A); }, &kEventType,
       "OnClick", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // A new registry for each case, so that indexes start from 0 again.
    tfrPropertyEditorCollection registry;
    c.Fill(registry);
    EXPECT_EQ(registry.GetPropertyEditor(c.Type, &memo, c.Name), c.Expected);
  }
  tfrPropertyEditorCollection registry;
  registry.Register(&kThingType, nullptr, "", A);
  registry.Register(&kThingType, nullptr, "", A);
  EXPECT_EQ(registry.Count(), 2);  // no duplicate check
  // One call removes all entries of that editor class, here both of them.
  registry.UnRegister(A);
  EXPECT_EQ(registry.Count(), 0);
}

// A row survives a selection of several objects if each object has the property and its editor
// allows joint editing. Name is dropped for the second reason, WordWrap for the first.
TEST_F(PropertyListTest, ASelectionKeepsTheCommonMultiSelectProperties) {
  // An empty selection gives no list at all rather than an empty one, so callers must check for
  // null.
  EXPECT_EQ(frxCreatePropertyList({}, nullptr), nullptr);

  auto both = frxCreatePropertyList({memo_, line_}, nullptr);
  ASSERT_NE(both, nullptr);
  const auto names = Names(*both);
  EXPECT_FALSE(Has(names, "Name"));
  EXPECT_FALSE(Has(names, "WordWrap"));  // the line has none
  EXPECT_TRUE(Has(names, "Left"));
  EXPECT_TRUE(Has(names, "Frame"));
  // One editor serves both objects and holds them in the order of selection.
  EXPECT_EQ(Find(*both, "Left")->RowEditor()->ComponentList(),
            (std::vector<TObject*>{memo_, line_}));
  // Objects of one shape join the editors in the order of the selection,
  // sub-rows and set elements too.
  auto mixed = frxCreatePropertyList({memo_, line_, amount_}, nullptr);
  // A second memo takes nothing away: it has whatever the first memo has in common with the line.
  EXPECT_EQ(Names(*mixed), names);
  // The order follows the selection even though the two memos share a class and the line stands
  // between them. It matters because the first object supplies the value shown.
  EXPECT_EQ(Find(*mixed, "Left")->RowEditor()->ComponentList(),
            (std::vector<TObject*>{memo_, line_, amount_}));
  // Three levels down: Frame is a sub-object, Typ a set inside it, and the rows below that are its
  // elements. A write at the bottom must still reach all three objects.
  tfrPropertyList* sides = Find(*Find(*mixed, "Frame")->SubList(), "Typ")->SubList();
  ASSERT_NE(sides, nullptr);
  sides->GetPropertyItem(0)->RowEditor()->SetValue("True");
  // The list type is spelled out because the pointers are of different classes and the compiler
  // could not deduce a common one. The bit test leaves room for other sides being set.
  for (TfrxView* v : std::initializer_list<TfrxView*>{memo_, line_, amount_})
    EXPECT_NE(v->Frame()->Typ() & ftLeft, 0);

  // Start from different values, 80 and 0, so that the text shown reveals which object it was read
  // from.
  amount_->SetLeft(80);
  memo_->SetLeft(0);
  auto memos = frxCreatePropertyList({memo_, amount_}, nullptr);
  tfrPropertyEditor* left = Find(*memos, "Left")->RowEditor();
  // The value shown is the first object's; a new value goes to both.
  EXPECT_EQ(left->GetValue(), "0");
  // A decimal comma is accepted. 12.5 has an exact binary form, so the checks below can use plain
  // equality.
  left->SetValue("12,5");
  EXPECT_EQ(memo_->Left(), 12.5);
  EXPECT_EQ(amount_->Left(), 12.5);
  // Sub-rows edit both as well.
  tfrPropertyItem* font = Find(*memos, "Font");
  ASSERT_NE(font->SubList(), nullptr);
  // The rows below Font write into each memo's own font; the memos do not come to share one.
  Find(*font->SubList(), "Name")->RowEditor()->SetValue("Courier New");
  EXPECT_EQ(memo_->Font()->Name(), "Courier New");
  EXPECT_EQ(amount_->Font()->Name(), "Courier New");
}

// Each case types a text and compares what the editor then shows, so it passes through the setter
// and the getter. The cases run in order on one object, and the checks after the loop rely on the
// values left behind.
TEST_F(PropertyListTest, ValueConversions) {
  TEditedThing thing;
  thing.Font()->SetCharset(204);
  tfrPropertyList list;
  list.SetComponent(&thing);
  tfrPropertyList& font = *Find(list, "Font")->SubList();
  // Typed and Shown differ where the editor normalizes: " 2,5 " loses its spaces and comes back
  // with a point, "MRCANCEL" takes the spelling of the known name, an empty letter becomes "#0"
  // and an empty result "mrNone". Numbers without a name, such as 42 for a result or 7 for a
  // charset, stay numbers.
  const struct {
    tfrPropertyList* List;
    const char* Name;
    const char* Typed;
    const char* Shown;
  } cases[] = {
      {&list, "Letter", "#32", "#32"},
      {&list, "Letter", "x", "x"},
      {&list, "Letter", "", "#0"},
      {&list, "Count", "-17", "-17"},
      {&list, "Ratio", " 2,5 ", "2.5"},
      {&list, "Align", "haCenter", "haCenter"},
      {&list, "Paint", "clRed", "clRed"},
      {&list, "Paint", "1193046", "1193046"},
      {&list, "Result", "MRCANCEL", "mrCancel"},
      {&list, "Result", "", "mrNone"},
      {&list, "Result", "42", "42"},
      {&list, "Keys", "Ctrl+F5", "Ctrl+F5"},
      {&list, "Keys", "(нет)", "(Нет)"},
      {&list, "Stamp", "01.02.2024 10:30:00", "01.02.2024 10:30:00"},
      {&list, "Stamp", "", ""},
      {&list, "Day", "31.12.2025", "31.12.2025"},
      {&list, "Clock", "7:05:09", "7:05:09"},
      {&list, "Caption", "Гость", "Гость"},
      {&font, "Name", "Arial", "Arial"},
      {&font, "Charset", "RUSSIAN_CHARSET", "RUSSIAN_CHARSET"},
      {&font, "Charset", "7", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " <- " + c.Typed);
    tfrPropertyEditor* editor = Find(*c.List, c.Name)->RowEditor();
    editor->SetValue(c.Typed);
    EXPECT_EQ(editor->GetValue(), c.Shown);
  }
  // 42 has no named result and is stored as it was typed; it is the last Result case in the table.
  EXPECT_EQ(thing.Result(), 42);
  Find(list, "Result")->RowEditor()->SetValue("mrcancel");
  EXPECT_EQ(thing.Result(), 2);

  // Three ways to be invalid: a character code that is not a number, two characters where one
  // fits, and a name outside the enumeration.
  const struct {
    const char* Name;
    const char* Typed;
  } refused[] = {{"Letter", "#x"}, {"Letter", "ab"}, {"Align", "haNowhere"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Typed);
    EXPECT_EQ(ErrorText([&] { Find(list, r.Name)->RowEditor()->SetValue(r.Typed); }),
              "Недопустимое значение свойства");
  }
  // The wording for a bad number is left open; it is enough that an error is raised.
  EXPECT_FALSE(ErrorText([&] { Find(list, "Count")->RowEditor()->SetValue("1x"); }).empty());
  // -17 was stored by the Count case above, so the text is converted before anything is assigned.
  EXPECT_EQ(thing.Count(), -17);  // a refused text changes nothing

  tfrPropertyEditor* keys = Find(list, "Keys")->RowEditor();
  // The value list is filled on request; GetValues must run before ValueList is read.
  keys->GetValues();
  EXPECT_EQ(keys->ValueList()->Count(), 109);
  tfrPropertyEditor* result = Find(list, "Result")->RowEditor();
  result->GetValues();
  EXPECT_EQ(result->ValueList()->Count(), 11);
  // The base Edit steps through the sorted value list, from the last to the first.
  Find(list, "Align")->RowEditor()->SetValue("haRight");
  // Sorted by name the values are haBlock, haCenter, haLeft, haRight. From haRight, the last, the
  // step wraps round to haBlock.
  EXPECT_TRUE(Find(list, "Align")->RowEditor()->Edit());
  EXPECT_EQ(thing.Align(), haBlock);
}

// The steps build on each other: the data set is chosen first, then a field, and the text this
// writes into the memo is what the memo dialog receives further down.
TEST_F(PropertyListTest, ModelValues) {
  tfrPropertyList list;
  list.SetComponent(memo_);
  tfrPropertyEditor* dataSet = Find(list, "DataSet")->RowEditor();
  // Without a data set the row shows a placeholder, not an empty text.
  EXPECT_EQ(dataSet->GetValue(), "(Не задано)");
  dataSet->GetValues();
  EXPECT_EQ(dataSet->ValueList()->Count(), 1);
  EXPECT_EQ(dataSet->ValueList()->Get(0), "Guests");
  const std::string before = memo_->Text();
  dataSet->SetValue("Guests");
  EXPECT_EQ(dataSet->GetValue(), "Guests");
  tfrPropertyEditor* field = Find(list, "DataField")->RowEditor();
  field->GetValues();
  EXPECT_EQ(field->ValueList()->Count(), 3);
  // Choosing a field replaces the memo's text with an expression made of the data set and field
  // names.
  field->SetValue("Grp");
  EXPECT_EQ(memo_->Text(), "[Guests.\"Grp\"]");
  EXPECT_EQ(ErrorText([&] { dataSet->SetValue("Nobody"); }), "Недопустимое значение свойства");
  // An empty text clears the data set without an error, unlike an unknown name. The expression
  // written earlier stays in the memo.
  dataSet->SetValue("");
  EXPECT_EQ(memo_->DataSet(), nullptr);
  EXPECT_EQ(memo_->Text(), "[Guests.\"Grp\"]");
  (void)before;

  EXPECT_EQ(ErrorText([&] { Find(list, "Style")->RowEditor()->GetValues(); }),
            "Находится в реализации");

  // The memo's text goes through the memo dialog on the first object.
  std::string seen;
  // Stands in for the dialog. It receives the current text by reference and returns whether the
  // user confirmed; Edit passes that answer on to its caller.
  frxDesignerDialogs().EditMemoText = [&](TfrxCustomMemoView* memo, std::string& text) {
    seen = text;
    EXPECT_EQ(memo, memo_);
    text = "Новый текст";
    return true;
  };
  EXPECT_TRUE(Find(list, "Memo")->RowEditor()->Edit());
  EXPECT_EQ(seen, "[Guests.\"Grp\"]");
  EXPECT_EQ(memo_->Text(), "Новый текст");
  // The hook changes the text and then cancels. The change must not reach the memo, so the editor
  // may write back only after true.
  frxDesignerDialogs().EditMemoText = [](TfrxCustomMemoView*, std::string& text) {
    text = "Отменено";
    return false;
  };
  EXPECT_FALSE(Find(list, "Memo")->RowEditor()->Edit());
  EXPECT_EQ(memo_->Text(), "Новый текст");
  // With no hook installed Edit raises an error instead of calling an empty function.
  frxDesignerDialogs().EditMemoText = nullptr;
  EXPECT_EQ(ErrorText([&] { Find(list, "Memo")->RowEditor()->Edit(); }), "Находится в реализации");

  // The display format applies to every selected cell that may be changed.
  auto both = frxCreatePropertyList({memo_, amount_}, nullptr);
  // The restriction is set after the list was built, so it has to be checked at the moment of
  // writing. amount_ therefore keeps its old format while memo_ takes the new one.
  amount_->SetRestrictions(rfDontModify);
  frxDesignerDialogs().EditDisplayFormat = [](TfrxFormat* format) {
    format->SetKind(fkDateTime);
    format->SetFormatStr("dd.mm.yyyy");
    return true;
  };
  EXPECT_TRUE(Find(*both, "DisplayFormat")->RowEditor()->Edit());
  EXPECT_EQ(memo_->DisplayFormat()->FormatStr(), "dd.mm.yyyy");
  EXPECT_EQ(amount_->DisplayFormat()->FormatStr(), "%2.2f");
}

// The collections treat repeats differently from the property editors' registry above: a second
// registration of the same thing is ignored.
TEST_F(PropertyListTest, Registries) {
  tfrWizardCollection wizards;
  wizards.Register(TfrxMemoView::StaticClass(), QImage(), true);
  wizards.Register(TfrxMemoView::StaticClass(), QImage(), false);
  wizards.Register1(TfrxMemoView::StaticClass(), 3);
  EXPECT_EQ(wizards.Count(), 1);
  // The first registration stays. It had an empty picture, hence -1, and the later call with image
  // 3 does not overwrite it.
  EXPECT_EQ(wizards.Items(0).ButtonImage, -1);
  tfrExportFilterCollection filters;
  TfrxMemoView filter;
  // The filter lives on the stack, so the collection holds a pointer without owning it. A repeat
  // and a null are both ignored, which leaves a count of 1.
  filters.Register(&filter);
  filters.Register(&filter);
  filters.Register(nullptr);
  EXPECT_EQ(filters.Count(), 1);
  filters.Unregister(&filter);
  EXPECT_EQ(filters.Count(), 0);

  // The palette of the start: categories given or worked out.
  const tfrObjectCollection* objects = frxObjects();
  // A class can stand in the palette several times, told apart by its flags, as with the shapes
  // and lines below. Both must match to find one button.
  auto entry = [&](TClass cls, uint16_t flags) -> const tfrObjectItem* {
    for (int i = 0; i < objects->Count(); ++i)
      if (objects->Items(i).ObjectClass == cls && objects->Items(i).ObjectFlags == flags)
        return &objects->Items(i);
    return nullptr;
  };
  ASSERT_NE(entry(TfrxMemoView::StaticClass(), 0), nullptr);
  // Categories are a bit mask: the memo is offered in two of them, the picture in one.
  EXPECT_EQ(entry(TfrxMemoView::StaticClass(), 0)->Categories, CT(ctData) | CT(ctReport));
  EXPECT_EQ(entry(TfrxPictureView::StaticClass(), 0)->Categories, CT(ctReport));
  EXPECT_EQ(entry(TfrxShapeView::StaticClass(), 4)->HintKey, "obDiamond");
  EXPECT_EQ(entry(TfrxShapeView::StaticClass(), 4)->ButtonImage, 31);
  EXPECT_EQ(entry(TfrxLineView::StaticClass(), 3)->ButtonImage, 64);
  // A collection of its own, so that these registrations do not touch the shared palette.
  tfrObjectCollection local;
  local.RegisterObject(TfrxDBDataset::StaticClass(), QImage(), "");
  local.RegisterObject(TfrxDBDataset::StaticClass(), QImage(), "again");
  local.RegisterCategory("Draw", QImage(), "obCatDraw", 6);
  // One object and one category: the repeated data set was dropped even though its hint differs. A
  // category is an entry too, recognised by its null class and empty mask.
  EXPECT_EQ(local.Count(), 2);
  // No category was given for the data set; this one was worked out from the class.
  EXPECT_EQ(local.Items(0).Categories, CT(ctData));
  EXPECT_EQ(local.Items(1).ObjectClass, nullptr);
  EXPECT_EQ(local.Items(1).Categories, 0);
}

// The tag of a menu item is the number that Execute takes, so the list of tags ties the menu to
// the actions run below it.
TEST_F(PropertyListTest, ComponentEditorsBuildTheirMenus) {
  TPopupMenu menu(nullptr);
  auto editor = frxComponentEditors()->GetComponentEditor(memo_, nullptr, &menu);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->ClassType(), tfrMemoEditor::StaticClass());
  EXPECT_TRUE(editor->HasEditor());
  // Appends to the menu handed over at the look-up; the editor returns nothing itself.
  editor->GetMenuItems();
  std::vector<int> tags;
  for (int i = 0; i < menu.Items()->Count(); ++i) tags.push_back(menu.Items()->Items(i)->Tag());
  EXPECT_EQ(tags, (std::vector<int>{1, 2, -1, 3, 4, 5, 6, 7, 8, -1, 40, 41, 50, 51, 52, 53}));
  // Index 4 is the item with tag 4, because the entry tagged -1 takes a position too.
  EXPECT_EQ(menu.Items()->Items(4)->Caption(), "Перенос по словам");
  EXPECT_TRUE(menu.Items()->Items(4)->Checked());  // WordWrap
  // The second argument is the new checked state. True from Execute means that the object was
  // changed.
  EXPECT_TRUE(editor->Execute(41, true));
  EXPECT_EQ(memo_->StretchMode(), smMaxHeight);
  EXPECT_TRUE(editor->Execute(2, false));
  EXPECT_EQ(memo_->Text(), "");
  memo_->SetRestrictions(rfDontModify);
  // On a locked memo the action reports false and leaves WordWrap on, though the item asked to
  // switch it off.
  EXPECT_FALSE(editor->Execute(4, false));
  EXPECT_TRUE(memo_->WordWrap());

  const struct {
    TfrxComponent* Object;
    TClass Editor;
  } lookups[] = {
      {line_, tfrLineEditor::StaticClass()},
      {As<TfrxComponent>(report_->FindObject("GroupHeader1")), tfrGroupHeaderEditor::StaticClass()},
      {As<TfrxComponent>(report_->FindObject("MasterData1")), tfrDataBandEditor::StaticClass()},
      {As<TfrxComponent>(report_->FindObject("Page1")), tfrPageEditor::StaticClass()},
      {As<TfrxComponent>(report_->FindObject("Data")), nullptr},
  };
  for (const auto& l : lookups) {
    SCOPED_TRACE(l.Object->Name());
    auto found = frxComponentEditors()->GetComponentEditor(l.Object, nullptr, &menu);
    // A null editor is a valid answer: the data set object has none, so its expected class is
    // null.
    EXPECT_EQ(found ? found->ClassType() : nullptr, l.Editor);
  }
  auto group = frxComponentEditors()->GetComponentEditor(
      As<TfrxComponent>(report_->FindObject("GroupHeader1")), nullptr, &menu);
  // Tag 3 of the group header's menu switches the start of a new page.
  EXPECT_TRUE(group->Execute(3, true));
  EXPECT_TRUE(As<TfrxGroupHeader>(report_->FindObject("GroupHeader1"))->StartNewPage());
}

}  // namespace
