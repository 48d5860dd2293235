// The dataset and data source behind objects, with the defaults and an
// application handler put before them; components picked by their names.
#include "uiframework/input/tarq_utils.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_dataset.h"

namespace {

// The objects form a chain: the link points at the source and the source at the dataset, while
// plain belongs to nothing. Members are destroyed from last to first, so the link goes before the
// source and the source before the dataset.
struct Sources {
  Owned<TInMemoryDataSet> dataSet = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  Owned<TDataLink> link = MakeOwned<TDataLink>();
  Owned<TComponent> plain = MakeOwned<TComponent>();
  Sources() {
    // The definition has to be added before Open, since the tests ask the open dataset for its
    // NAME field.
    dataSet->FieldDefs()->Add("NAME", ftString, 20);
    dataSet->Open();
    source->SetDataSet(dataSet.get());
    link->SetDataSource(source.get());
  }
};

TEST(TarqUtilsTest, TheDefaultsFindTheDatasetAndTheDataSource) {
  Sources s;
  // The way leads from link to source to dataset and not back. A dataset, a field or a field
  // definition therefore has no data source to give, although s.source is attached to the same
  // dataset.
  struct Case {
    const char* what;
    TObject* obj;
    TDataSet* dataSet;
    TDataSource* source;
  } cases[] = {
      {"dataset", s.dataSet.get(), s.dataSet.get(), nullptr},
      {"data source", s.source.get(), s.dataSet.get(), s.source.get()},
      {"field", s.dataSet->FieldByName("NAME"), s.dataSet.get(), nullptr},
      {"data link", s.link.get(), s.dataSet.get(), s.source.get()},
      {"field definition", s.dataSet->FieldDefs()->Items(0), s.dataSet.get(), nullptr},
      {"plain component", s.plain.get(), nullptr, nullptr},
      {"nil", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both results start as null for each case, so a value left from the case before cannot pass
    // as an answer, and a failed call is seen to leave null.
    TDataSet* dataSet = nullptr;
    TDataSource* source = nullptr;
    EXPECT_EQ(TryExtractDataSet(c.obj, dataSet), c.dataSet != nullptr);
    EXPECT_EQ(dataSet, c.dataSet);
    EXPECT_EQ(TryExtractDataSource(c.obj, source), c.source != nullptr);
    EXPECT_EQ(source, c.source);
  }
  // A free field definition belongs to no dataset.
  TFieldDefs loose;
  TDataSet* dataSet = nullptr;
  EXPECT_FALSE(TryExtractDataSet(loose.Add("FREE", ftInteger), dataSet));
}

TEST(TarqUtilsTest, ExtractionWithoutAnswerNamesTheObject) {
  Sources s;
  s.plain->SetName("GuestPanel");
  try {
    ExtractDataSet(s.plain.get());
    FAIL();
  } catch (const ECantExtract& e) {
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the constant and leaves the rest of the text open.
    EXPECT_EQ(e.Message().rfind(_SCantExtractDataSet, 0), 0u);
  }
  try {
    // A dataset is a valid object with no data source behind it, so the failure here comes from
    // the direction of the chain and not from an unknown class.
    ExtractDataSource(s.dataSet.get());
    FAIL();
  } catch (const ECantExtract& e) {
    EXPECT_EQ(e.Message().rfind(_SCantExtractDataSource, 0), 0u);
  }
  EXPECT_EQ(ExtractDataSource(s.link.get()), s.source.get());
}

// An application handler answers first for objects it knows; the chain it
// joins is picked up at once and dropped when it leaves.
TEST(TarqUtilsTest, ApplicationHandlersComeBeforeTheDefaults) {
  Sources s;
  struct Grid {
    TComponent* grid;
    TDataSource* source;
    void hnd_DataSet(TComEvent& event) {
      auto* data = static_cast<TEvent_ExtractDataSet*>(event.Data);
      // For an object other than its own the handler returns with Handled unset, and the search
      // goes on to the defaults. Without this test the link below would not reach them.
      if (data->Object != grid) return;
      data->DataSet = source->DataSet();
      event.Handled = true;
    }
  } grid{s.plain.get(), s.source.get()};
  // The handler is kept in a variable because installing and removing must be given the same one.
  auto h = TComEventHandler::Bind<&Grid::hnd_DataSet>(&grid);
  TDataSet* dataSet = nullptr;
  // This first call runs before the handler is installed. The later success shows that the chain
  // used here is not frozen by its first use.
  EXPECT_FALSE(TryExtractDataSet(s.plain.get(), dataSet));
  InstallAppEventHandler(kEvExtractDataSet, h);
  EXPECT_TRUE(TryExtractDataSet(s.plain.get(), dataSet));
  EXPECT_EQ(dataSet, s.dataSet.get());
  EXPECT_EQ(ExtractDataSet(s.link.get()), s.dataSet.get());  // the defaults still run
  RemoveAppEventHandler(kEvExtractDataSet, h);
  EXPECT_FALSE(TryExtractDataSet(s.plain.get(), dataSet));
}

// Each thread sends through the chain of its own application list: what a
// thread installs never reaches another thread's extraction.
TEST(TarqUtilsTest, EachThreadKeepsItsOwnChains) {
  Sources s;
  TDataSet* dataSet = nullptr;
  EXPECT_FALSE(TryExtractDataSet(s.plain.get(), dataSet));
  // Both flags start with the opposite of what is expected, so a worker that never got to its
  // calls would fail the test.
  bool before = true, found = false;
  std::thread worker([&] {
    auto plain = MakeOwned<TComponent>();
    auto own = MakeOwned<TInMemoryDataSet>();
    struct Answer {
      TDataSet* dataSet;
      // This handler answers for whatever object it gets, unlike the one in the test above.
      void hnd(TComEvent& event) {
        static_cast<TEvent_ExtractDataSet*>(event.Data)->DataSet = dataSet;
        event.Handled = true;
      }
    } answer{own.get()};
    TDataSet* got = nullptr;
    // The worker too asks once before it installs its handler, so its chain has already been used
    // when the handler joins it.
    before = TryExtractDataSet(plain.get(), got);
    auto h = TComEventHandler::Bind<&Answer::hnd>(&answer);
    InstallAppEventHandler(kEvExtractDataSet, h);
    found = TryExtractDataSet(plain.get(), got) && got == own.get();
    RemoveAppEventHandler(kEvExtractDataSet, h);
  });
  // The flags are written by the worker without a lock. Only after join may this thread read them.
  worker.join();
  EXPECT_FALSE(before);
  EXPECT_TRUE(found);
  EXPECT_FALSE(TryExtractDataSet(s.plain.get(), dataSet));
  EXPECT_EQ(ExtractDataSet(s.source.get()), s.dataSet.get());
}

// A component is taken if its name is the prefix followed by one of the keys between the \r marks.
// The prefix matches in any case, as action_ and ACTION_ show.
TEST(TarqUtilsTest, SelectComponentsTakesTheListedKeysInOwnerOrder) {
  auto owner = MakeOwned<TComponent>();
  for (const char* name : {"action_Save", "Action_SaveAs", "ACTION_Cancel", "Save"}) {
    // The owner given to the constructor holds the components and frees them, so the raw pointer
    // is not deleted here. The order of creation is the order the results are compared in.
    auto* c = new TComponent(owner.get());
    c->SetName(name);
  }
  const auto names = [](const TComponentArray& list) {
    std::string all;
    for (TComponent* c : list) all += c->Name() + ";";
    return all;
  };
  // A key has to match as a whole: Action_SaveAs is left out, though its name starts with a listed
  // one. The bare Save is left out because it lacks the prefix.
  EXPECT_EQ(names(SelectComponents(owner.get(), "\rSave\rCancel\r", "Action_")),
            "action_Save;ACTION_Cancel;");
  // Near misses on both sides: SaveAsNew goes on beyond the existing SaveAs, and Sav stops short
  // of Save.
  EXPECT_EQ(names(SelectComponents(owner.get(), "\rSaveAsNew\rSav\r", "Action_")), "");
  EXPECT_EQ(names(SelectComponents(owner.get(), "\rSave\r", "")), "Save;");
}

}  // namespace
