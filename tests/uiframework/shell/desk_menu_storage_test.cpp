// The desk-menu storage gateway answered by a fixture: the three events
// and their records, the storage commands that give way to the file ones,
// and stored requests applied to an engine table's dataset.
#include "uiframework/shell/desk_menu_storage.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/classes/actions.h"
#include "platform/classes/memory_stream.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/requests/dataset_table.h"
#include "uiframework/shell/enter_user_param.h"

namespace {

// The answers of a storage for one test.
struct Storage {
  // While this is empty the handler leaves the event as it came, which is how a storage that gives
  // no answer is played.
  std::function<void(TEvent_DeskMenu_GetDataFromStorage&)> get;
  std::function<void(TEvent_DeskMenu_SaveDataToStorage&)> save;
  bool available = true;
  // The handlers carry the address of this object, so it must stay in place until the destructor
  // has removed them.
  Storage() {
    InstallAppEventHandler(kEvDeskMenuStorageAvailable, Handler(&Available));
    InstallAppEventHandler(kEvDeskMenuGetDataFromStorage, Handler(&Get));
    InstallAppEventHandler(kEvDeskMenuSaveDataToStorage, Handler(&Save));
  }
  ~Storage() {
    RemoveAppEventHandler(kEvDeskMenuStorageAvailable, Handler(&Available));
    RemoveAppEventHandler(kEvDeskMenuGetDataFromStorage, Handler(&Get));
    RemoveAppEventHandler(kEvDeskMenuSaveDataToStorage, Handler(&Save));
  }
  // Built anew for installing and for removing: the same object and procedure give a matching
  // handler, so none has to be stored.
  TComEventHandler Handler(TEventProc proc) { return ProcToEventHandler(this, proc); }
  static void Available(void* self, TComEvent& event) {
    *static_cast<bool*>(event.Data) = static_cast<Storage*>(self)->available;
  }
  static void Get(void* self, TComEvent& event) {
    if (auto& get = static_cast<Storage*>(self)->get)
      get(*static_cast<TEvent_DeskMenu_GetDataFromStorage*>(event.Data));
  }
  static void Save(void* self, TComEvent& event) {
    if (auto& save = static_cast<Storage*>(self)->save)
      save(*static_cast<TEvent_DeskMenu_SaveDataToStorage*>(event.Data));
  }
};

TEST(DeskMenuStorage, WhatTheAnswersDeliver) {
  EXPECT_FALSE(IsDeskMenuStorageAvailable()) << "nobody answers";
  TMemoryStream earlier;
  // Delivery needs both a zero Failed and a stream; the last row has the first without the second
  // and counts as not delivered.
  const struct {
    const char* why;
    bool answered;
    uint8_t failed;
    bool withStream;
    bool delivered;
  } cases[] = {
      {"nobody answers", false, 0, false, false},
      {"nothing chosen", true, 1, true, false},
      {"an item", true, 0, true, true},
      {"success claimed without a stream", true, 0, false, false},
  };
  for (const auto& c : cases) {
    // Lives for one turn, so its handlers are gone before the next case installs its own.
    Storage storage;
    std::vector<TStorageFilter> asked;
    if (c.answered) {
      storage.get = [&](TEvent_DeskMenu_GetDataFromStorage& data) {
        asked.push_back(data.Filter);
        data.Failed = c.failed;
        // On success the stream passes through GetDataFromStorage to the caller, which frees it at
        // the end of the turn.
        data.Stream = c.withStream ? new TMemoryStream : nullptr;
        // Filled in for refused answers as well, so the checks below can tell that nothing of a
        // refused answer gets through.
        data.ItemKind = 4;
        data.Title = "Счет за проживание";
        data.FileName = "invoice.rwf";
        // What nobody took over is the answer's own to free.
        if (c.failed == 1) {
          FreeObject(data.Stream);
          data.Stream = nullptr;
        }
      };
    }
    // Marker values that no answer gives, to tell an untouched parameter from a written one.
    TStream* stream = &earlier;
    int32_t kind = -7;
    std::string fileName = "old", title = "old";
    EXPECT_EQ(GetDataFromStorage(nullptr, sfReport, stream, kind, fileName, title), c.delivered)
        << c.why;
    if (c.delivered) {
      EXPECT_NE(stream, &earlier);
      EXPECT_EQ(kind, 4);
      EXPECT_EQ(title, "Счет за проживание");
      EXPECT_EQ(fileName, "invoice.rwf");
      FreeObject(stream);
    } else {
      EXPECT_EQ(stream, &earlier) << c.why;
      EXPECT_EQ(kind, -7) << c.why;
      // Without a delivery the stream and the kind keep the caller's values, but both texts are
      // emptied; the "old" ones do not survive.
      EXPECT_EQ(title + fileName, "") << c.why;
    }
    if (c.answered) {
      EXPECT_EQ(asked, std::vector<TStorageFilter>{sfReport}) << c.why;
    }
  }

  Storage storage;
  EXPECT_TRUE(IsDeskMenuStorageAvailable());
  TMemoryStream request;
  request.WriteBuffer("<request/>", 10);
  // Not a possible stream position, so a handler that was never called would show.
  int64_t position = -1;
  storage.save = [&](TEvent_DeskMenu_SaveDataToStorage& data) {
    position = data.Stream->Position();
    data.Failed = data.Filter == sfDesktop ? 1 : 0;
  };
  EXPECT_TRUE(SaveDataToStorage(nullptr, sfRequest, &request));
  // The ten bytes were written and the stream was not rewound, so a storage that wants to read
  // from the start has to set the position itself.
  EXPECT_EQ(position, 10) << "handed over as the caller wrote it";
  EXPECT_FALSE(SaveDataToStorage(nullptr, sfDesktop, &request));
}

// Handlers of the two file commands; the log tells which of them a stored command ended up
// running.
struct Clicks {
  std::vector<std::string> log;
  void Load(TObject*) { log.push_back("load"); }
  void Save(TObject*) { log.push_back("save"); }
};

TEST(DeskMenuStorage, StorageCommandsGiveWayToTheFileCommands) {
  Clicks clicks;
  // Builds four fresh actions each time, because the setup changes captions, handlers and
  // visibility for good.
  const auto run = [&](bool storage, bool withLoad) {
    Owned<TAction> load = MakeOwned<TAction>(nullptr), loadStored = MakeOwned<TAction>(nullptr),
                   save = MakeOwned<TAction>(nullptr), saveStored = MakeOwned<TAction>(nullptr);
    load->SetCaption("Из файла...");
    load->SetOnExecute(TNotifyEvent::Bind<&Clicks::Load>(&clicks));
    save->SetOnExecute(TNotifyEvent::Bind<&Clicks::Save>(&clicks));
    loadStored->SetCaption("Из хранилища...");
    saveStored->SetCaption("В хранилище...");
    // Kept outside the if, so that a storage, where there is one, answers during the setup and the
    // clicks below.
    std::optional<Storage> answering;
    if (storage) answering.emplace();
    // A null load command stands for a window that has no such file command.
    SetupStorageActions(withLoad ? load.get() : nullptr, loadStored.get(), save.get(),
                        saveStored.get());
    clicks.log.clear();
    loadStored->Execute();
    saveStored->Execute();
    return std::vector<std::string>{loadStored->Caption(), saveStored->Caption(),
                                    load->Visible() ? "load shown" : "load hidden",
                                    save->Visible() ? "save shown" : "save hidden"};
  };
  // Without a storage the stored commands take over the handlers of the file commands and get
  // plain captions, and the file commands are hidden so that nothing is offered twice.
  EXPECT_EQ(run(false, true),
            (std::vector<std::string>{"Загрузить", "Сохранить", "load hidden", "save hidden"}));
  EXPECT_EQ(clicks.log, (std::vector<std::string>{"load", "save"}));
  // With no load command to take over from, the stored one keeps its caption and does nothing when
  // clicked; the save pair is still merged.
  EXPECT_EQ(run(false, false), (std::vector<std::string>{"Из хранилища...", "Сохранить",
                                                         "load shown", "save hidden"}));
  EXPECT_EQ(clicks.log, std::vector<std::string>{"save"});
  EXPECT_EQ(run(true, true), (std::vector<std::string>{"Из хранилища...", "В хранилище...",
                                                       "load shown", "save shown"}));
  // With a storage the four actions stay as they were. The stored ones were given no handler here,
  // so their clicks log nothing.
  EXPECT_TRUE(clicks.log.empty());
}

// --- Stored requests applied to a browser's dataset ---

TSchemaDef* RoomsSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "Номера", kSubKindEngine);
  dbtest::Use(rooms, field("ID", indLongInt, 11), kSfMain | kSfUnique);
  rooms->PutModeOpen(7);
  return d;
}

class AppliedRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    dbtest::EngineDb::Add(db.Table("ROOMS"), {{"ID", 1}});
    rooms.reset(OpenTable(&connection, "ROOMS"));
    saved = EnterUserParamProc;
    savedBox = MessageBoxWindowProc;
    // Static, as the hooks below capture nothing, and therefore set again for each test.
    asked = 0;
    confirm = true;
    // Stands in for the parameter dialog: counts the question and answers it with `confirm`.
    EnterUserParamProc = [](TCustomConnection*, tIARecord*) {
      ++asked;
      return confirm;
    };
    // Message boxes go into the same count, so zero means that the user saw no dialog of either
    // kind.
    MessageBoxWindowProc = [](const std::string&, int, int) {
      ++asked;
      return kMbResultOk;
    };
  }
  void TearDown() override {
    // Closed here and not left to the destructor: requests still held by the dataset count their
    // release in `freed`, which is declared after `rooms` and would be gone before it.
    rooms.reset();
    EnterUserParamProc = saved;
    MessageBoxWindowProc = savedBox;
  }
  // A request over ROOMS that records its release in `freed`.
  TObject* Request() {
    // Built from the table description of the open dataset, so the request fits the table it is
    // applied to.
    TObject* request = NewRootReq(DataSetTableDescr(rooms.get()), rqAnd);
    InstallEventHandler(request, kEvBeforeFree, ProcToEventHandler(&freed, [](void* f, TComEvent&) {
                          ++*static_cast<int*>(f);
                        }));
    return request;
  }
  std::vector<std::string> Names() {
    TStringList* list = GetIRequests(rooms.get())->GetRequests();
    std::vector<std::string> names;
    for (int i = 0; i < list->Count(); ++i) names.push_back(list->Get(i));
    return names;
  }

  // The connection uses the database and the dataset uses the connection, so this order lets them
  // go in reverse.
  dbtest::EngineDb db{&RoomsSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> rooms;
  int freed = 0;
  static inline int asked = 0;
  static inline bool confirm = true;
  TEnterUserParamProc saved = nullptr;
  TMessageBoxWindowProc savedBox = nullptr;
};

TEST_F(AppliedRequests, EachAppliedRequestJoinsTheListUnderANameOfItsOwn) {
  ExecRequestForBrowser(rooms.get(), Request());
  ExecRequestForBrowser(rooms.get(), Request());
  const std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) {
    EXPECT_EQ(name.substr(0, 10), "3P44DUTPM-");
    // The prefix takes 10 characters, the GUID 32 digits, 4 hyphens and 2 braces, which makes 48.
    EXPECT_EQ(name.size(), 10u + 38u) << name;  // a braced GUID
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(freed, 0) << "the dataset owns them";

  confirm = false;
  ExecRequestForBrowser(rooms.get(), Request());
  EXPECT_EQ(Names(), names) << "a cancelled entry changes nothing";
  // The cancelled request was released by the call itself. The caller gives the request away
  // whether it is applied or not.
  EXPECT_EQ(freed, 1);
}

TEST_F(AppliedRequests, AnInvalidRequestIsRefusedBeforeAnyDialog) {
  // A condition without a field cannot be applied to any table.
  tRootReq* invalid = NewRootReq(DataSetTableDescr(rooms.get()), rqAnd);
  invalid->Insert(new tLimitReq(0, slEqual, -1, nullptr, nullptr, nullptr));
  // The same release counter as in Request(), set by hand because this test needs the typed root
  // to insert the condition.
  InstallEventHandler(invalid, kEvBeforeFree, ProcToEventHandler(&freed, [](void* f, TComEvent&) {
                        ++*static_cast<int*>(f);
                      }));
  try {
    ExecRequestForBrowser(rooms.get(), invalid);
    ADD_FAILURE() << "applied";
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Запрос не соответствует структуре БД. Обратитесь к администратору.");
  }
  // The check comes before the parameter dialog, so nobody fills in values for a request that
  // cannot run. The request is released although the call throws, so the caller must not free it
  // again.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(freed, 1);
  EXPECT_TRUE(Names().empty());
}

}  // namespace
