/*
 * Checks when a change of a dataset field is reported, and with which previous and new value. Each
 * test hooks a notifier to the Name field, moves, edits or cancels, and compares the collected
 * lines. The notifiers are owned by a separate object, and the callbacks get the list of notices
 * as their untyped first argument.
 */
#include "uiframework/datasets/value_notifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/guests_dataset.h"

namespace {

// "<type> <previous> -> <value>" per notice.
using Notices = std::vector<std::string>;

// The new value is read from the field itself, so the notice must arrive when the field already
// shows it.
void NoteChange(void* notices, TField* Field, const Variant& Prev, TChangeType Type) {
  static_cast<Notices*>(notices)->push_back(std::string(Type == ct_ValueChange ? "value " : "record ") +
                                            VarToStr(Prev) + " -> " + Field->AsString());
}

// The new value comes first among the arguments but last in the text, so both callbacks write the
// same form.
void NoteRelated(void* notices, const Variant& New, const Variant& Old, TChangeType Type) {
  static_cast<Notices*>(notices)->push_back(std::string(Type == ct_ValueChange ? "value " : "record ") +
                                            VarToStr(Old) + " -> " + VarToStr(New));
}

// Gives an empty string for an empty value, as substr(0, 1) is allowed on an empty string.
Variant FirstLetter(void*, const Variant& Value) { return Variant(VarToStr(Value).substr(0, 1)); }

Owned<TArrayDataSet> Rows() {
  return GuestsDataSet({{Variant(1), Variant("Анна"), Null()},
                        {Variant(2), Variant("Борис"), Null()},
                        {Variant(3), Variant("Бэла"), Null()}});
}

TEST(FieldValueNotifier, ValueChangesOnlyRememberValuesAcrossMoves) {
  Owned<TArrayDataSet> ds = Rows();
  Owned<TSBaseClass> owner = MakeOwned<TSBaseClass>();
  Notices notices;
  // The pointer is not kept, because the owner passed in frees the notifier.
  new TFHDataSetFieldValueChangeNotifier(owner.get(), ds.get(), "Name", ChangeTypeBit(ct_ValueChange),
                                         TValueChangedEvent::FromFunction<&NoteChange>(&notices));
  ds->Next();  // silent, but Борис is remembered
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Анна");
  ds->FieldByName("Name")->SetAsString("Анна");  // the same value again: nothing
  EXPECT_EQ(notices, Notices{"value Борис -> Анна"});
}

TEST(FieldValueNotifier, RecordChangesAndCancelsNotify) {
  Owned<TArrayDataSet> ds = Rows();
  Owned<TSBaseClass> owner = MakeOwned<TSBaseClass>();
  Notices notices;
  new TFHDataSetFieldValueChangeNotifier(owner.get(), ds.get(), "Name", kAllChangeTypes,
                                         TValueChangedEvent::FromFunction<&NoteChange>(&notices));
  ds->Next();
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Вера");
  ds->Cancel();
  // Nothing precedes Анна, so the first previous value is empty. The cancel is reported as a
  // record change, although the cursor did not move.
  EXPECT_EQ(notices, (Notices{"record  -> Анна", "record Анна -> Борис", "value Борис -> Вера",
                              "record Вера -> Борис"}));
  owner.reset();  // the notifier goes with its owner
  ds->Next();
  EXPECT_EQ(notices.size(), 4u);
}

// Compares derived values, not field values: Борис to Бруно keeps the letter Б and gives no
// notice, while Вера gives "value Б -> В".
TEST(RelatedValueNotifier, NotifiesWhenTheDerivedValueChanges) {
  Owned<TArrayDataSet> ds = Rows();
  Owned<TSBaseClass> owner = MakeOwned<TSBaseClass>();
  Notices notices;
  new TFHFieldRelatedValueChangeNotifier(owner.get(), ds.get(), "Name", kAllChangeTypes,
                                         TValueByFieldValue::FromFunction<&FirstLetter>(nullptr),
                                         TRelatedValueChangedEvent::FromFunction<&NoteRelated>(&notices));
  ds->Next();
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Бруно");  // the same first letter
  ds->FieldByName("Name")->SetAsString("Вера");
  EXPECT_EQ(notices, (Notices{"record  -> А", "record А -> Б", "value Б -> В"}));
}

}  // namespace
