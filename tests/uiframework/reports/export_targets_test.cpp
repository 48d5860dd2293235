// Export targets: text and streams reach ImportChar as the targets expect
// them, a cancel clears the complete flag only before 90 per cent, and the
// file target creates or appends to the chosen file.
#include "uiframework/reports/export_targets.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/clipboard.h"
#include "platform/os/codepage.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "uiframework/reports/export_master.h"
#include "uiframework/reports/export_protocol.h"
#include "uiframework/shell/open_save_dialog.h"
#include "uiframework/shell/shell_utils.h"

namespace {

// Keeps every piece it is given.
class tRecordExport : public tExport {
  // The pieces are kept apart and in order, so the tests see where a text was cut and not only
  // what it adds up to.
  KALO_CLASS(tRecordExport, tExport)
 public:
  bool ImportChar(const std::string& Text) override {
    pieces.push_back(Text);
    return true;
  }
  void CloseImport(TObject*) override { closed = true; }
  std::string GetInName() override { return "в тест"; }
  std::string Name() override { return "Тест"; }
  std::vector<std::string> pieces;
  bool closed = false;
};

// Import closes a text with a line break unless it already has one, so "one\r\n" stays as it is
// and "two" gains its break. With false as the second argument the text is first converted to the
// OEM code page.
TEST(ExportTargets, TextAndStreamsReachImportChar) {
  tRecordExport e;
  EXPECT_TRUE(e.Import("one\r\n"));
  EXPECT_TRUE(e.Import("two"));
  EXPECT_TRUE(e.Import("Гость", false));
  EXPECT_EQ(e.pieces,
            (std::vector<std::string>{"one\r\n", "two\r\n", os::AnsiToOem("Гость") + "\r\n"}));
  e.pieces.clear();
  TMemoryStream empty;
  EXPECT_TRUE(e.ImportStream(&empty));
  EXPECT_TRUE(e.ImportStream(nullptr));
  // An empty stream and a null one each still send one empty piece, so a target is called at least
  // once in both cases.
  EXPECT_EQ(e.pieces, (std::vector<std::string>{"", ""}));
  e.pieces.clear();
  TMemoryStream text;
  text.Write("a\r\nb\nc\r\nd", 9);
  // The position is moved away from the start on purpose. The whole stream is sent all the same,
  // from its first byte, and the position is 3 again afterwards, so a caller can go on reading
  // where it was.
  text.SetPosition(3);
  EXPECT_TRUE(e.ImportStream(&text));
  // Only a carriage return with a line feed ends a piece. The lone line feed after b stays inside
  // its piece, and the last piece is sent without a break added.
  EXPECT_EQ(e.pieces, (std::vector<std::string>{"a\r\n", "b\nc\r\n", "d"}));
  EXPECT_EQ(text.Position(), 3);
}

TEST(ExportTargets, ACancelLateInTheExportKeepsItComplete) {
  for (auto [ratio, complete] : {std::pair{0.95, true}, {0.5, false}}) {
    tRecordExport e;
    InstallEventHandler(&e, kEvExportUpdate, ProcToEventHandler([](void*, TComEvent& event) {
      static_cast<TEvent_ExportUpdate*>(event.Data)->Cancel = true;
      event.Handled = true;
    }));
    // The handler cancels in both cases and UpDate reports that with false both times. Only the
    // complete flag tells them apart: it survives at 0.95 and is cleared at 0.5.
    EXPECT_FALSE(e.UpDate(ratio));
    EXPECT_EQ(e.Complete, complete) << ratio;
  }
}

TEST(ExportTargets, TheFileTargetCreatesOrAppends) {
  TempDir dir;
  static std::string chosen;
  chosen = dir.path() + "/out.txt";
  OpenSaveDialogProc = [](TOpenSaveDialog& d) {
    d.FileName = chosen;
    return true;
  };
  // The second round overwrites the line of the first, and the third appends to it. Two lines at
  // the end therefore prove both modes; three or one would mean that one of them failed.
  for (bool overwrite : {true, true, false}) {
    FileOverridge = overwrite;
    tFileExport e;
    ASSERT_TRUE(e.PrepareForImport(nullptr));
    EXPECT_EQ(e.GetInName(), "в файл " + chosen);
    e.Import("line");
    e.CloseImport(nullptr);
  }
  FileOverridge = true;
  OpenSaveDialogProc = [](TOpenSaveDialog&) { return false; };
  // Refusing the dialog makes the preparation fail. The file read below still has its two lines,
  // although overwriting was switched on.
  tFileExport refused;
  EXPECT_FALSE(refused.PrepareForImport(nullptr));
  // The dialog function is global, so it is reset before other tests can meet it.
  OpenSaveDialogProc = nullptr;
  EXPECT_EQ(testsupport::ReadFile(chosen), "line\r\nline\r\n");
}

// The protocol functions take a class, create the target themselves and pass it to the caller's
// function, which fills it. What the test wants to know of the target has to be noted while it
// exists.
TEST(ExportTargets, ProtocolExportsPrepareFeedAndClose) {
  static std::vector<std::string> seen;
  seen.clear();
  ExportToExportClassForProtocol(nullptr, tDummyExport::StaticClass(), [](tExport* e) {
    seen.push_back(e->ClassName());
    return e->Import("x");
  });
  EXPECT_EQ(seen, std::vector<std::string>{"tDummyExport"});
  // The simple targets stand for what their caller delivers itself: a file
  // (kind 4) or a print (kind 1); a caller is called once and freed.
  struct Seen {
    std::vector<std::pair<std::string, int>> targets;
    std::string texts;
  };
  static Seen watched;
  // A static keeps its content when the test is repeated in one process, so it is emptied at the
  // start.
  watched = {};
  const TComEventHandler watch = ProcToEventHandler([](void*, TComEvent& event) {
    auto* e = static_cast<tExport*>(EventObject(event));
    watched.targets.emplace_back(e->ClassName(), e->Kind);
  });
  for (TClass target : {tSimpleFileExport::StaticClass(), tSimplePrinterExport::StaticClass()}) {
    ExportToExportClassForProtocol(nullptr, target, [&](tExport* e) {
      // The handler is installed while the target is being fed and so hears only the visibility
      // event that follows when the export is closed. One entry for each target therefore also
      // shows that each was closed once.
      InstallEventHandler(e, kEvExportSetVisible, watch);
      return true;
    });
  }
  EXPECT_EQ(watched.targets, (std::vector<std::pair<std::string, int>>{
                                 {"tSimpleFileExport", 4}, {"tSimplePrinterExport", 1}}));
  // CreateCaller ties a function to its argument, a text here and a pointer below. Both add to the
  // same string, so "file;print;" shows that each ran once and in this order.
  ExportToExportClassForProtocolCaller(
      nullptr, tSimpleFileExport::StaticClass(),
      CreateCaller([](const std::string& text) { watched.texts += text; }, "file;"));
  static std::string record = "print;";
  ExportToExportClassForProtocolCaller(
      nullptr, tSimplePrinterExport::StaticClass(),
      CreateCaller([](void* r) { watched.texts += *static_cast<std::string*>(r); }, &record));
  EXPECT_EQ(watched.texts, "file;print;");
}

// The protocol's hooks see each export's object and target at its prepare
// and close steps; a prepare hook that refuses ends the export unfed and
// unclosed.
TEST(ExportTargets, TheProtocolHooksSeeBothStepsAndMayRefuse) {
  static std::string steps;
  static bool refuse = false;
  steps.clear();
  ExportPrepareHook = [](TObject* o, tExport* e) {
    steps +=
        std::string("prepare:") + (o != nullptr ? o->ClassName() : "") + ":" + e->ClassName() + ";";
    return !refuse;
  };
  ExportCloseHook = [](TObject*, tExport*) {
    steps += "close;";
    return true;
  };
  // This hook is called for both steps and told which one it is. It comes after the hook made for
  // the step alone, as the expected sequence shows.
  ExportHook = [](TExportStep step, TObject*, tExport*) {
    steps += step == esPrepare ? "any-prepare;" : "any-close;";
    return true;
  };
  const TComEventHandler closing = ProcToEventHandler([](void*, TComEvent& event) {
    // The event carries the new visibility, and only the change to hidden is noted. It comes last,
    // after both closing hooks.
    if (!*static_cast<bool*>(event.Data)) steps += "closed;";
  });
  tDummyExport object;
  const auto feed = [&](tExport* e) {
    steps += "feed;";
    InstallEventHandler(e, kEvExportSetVisible, closing);
    return true;
  };
  ExportToExportClassForProtocol(&object, tSimplePrinterExport::StaticClass(), feed);
  EXPECT_EQ(steps,
            "prepare:tDummyExport:tSimplePrinterExport;any-prepare;feed;close;any-close;closed;");
  steps.clear();
  refuse = true;
  ExportToExportClassForProtocol(&object, tSimplePrinterExport::StaticClass(), feed);
  // The refusal acts at once: not even the general hook is asked about the prepare step after it.
  EXPECT_EQ(steps, "prepare:tDummyExport:tSimplePrinterExport;");
  ExportPrepareHook = nullptr;
  ExportCloseHook = nullptr;
  ExportHook = nullptr;
}

// The clipboard's text without its closing zero.
std::string ClipboardText() {
  std::string bytes;
  os::CurrentClipboard()->Get(os::kClipboardText, &bytes);
  // Just one closing zero is removed, so any further zero bytes in the content would still show up
  // in a comparison.
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return bytes;
}

// With a single stream the clipboard gets its content unchanged. As soon as more follows,
// everything is joined in the order it came: the stream ends without a line break, so "more"
// continues its last line and then gets the break that Import adds.
TEST(ExportTargets, TheClipboardGetsOneStreamWholeOrEverythingCollected) {
  TMemoryStream stream;
  stream.Write("line one\r\nline two", 18);
  {
    tWinClipExport e;
    ASSERT_TRUE(e.PrepareForImport(nullptr));
    EXPECT_TRUE(e.ImportStream(&stream));
    e.CloseImport(nullptr);
  }
  EXPECT_EQ(ClipboardText(), "line one\r\nline two");
  {
    tWinClipExport e;
    ASSERT_TRUE(e.PrepareForImport(nullptr));
    EXPECT_TRUE(e.ImportStream(&stream));
    EXPECT_TRUE(e.Import("more"));
    e.CloseImport(nullptr);
  }
  EXPECT_EQ(ClipboardText(), "line one\r\nline twomore\r\n");
}

TEST(ExportTargets, TheMasterOffersTheAllowedTargetsInOrder) {
  // A master left from earlier would already hold its targets. Freeing it first makes GetExpMaster
  // build a new one from the registered creators, here two standard targets and the dummy.
  FreeExpMaster();
  RegisterExportCreator(&CreateStandardExports);
  RegisterExportCreator([](tExpMaster* m) { m->Insert(new tDummyExport); });
  tExpMaster* master = GetExpMaster();
  ASSERT_EQ(master->Count(), 3);
  static std::vector<std::string> offered;
  static int pick = 0;
  ExportMenuProc = [](const std::vector<std::string>& captions) {
    offered = captions;
    return pick;
  };
  // The clipboard is not offered for this object.
  auto refuse = ProcToEventHandler([](void*, TComEvent& event) {
    auto* d = static_cast<TEvent_ExportTargetAllowed*>(event.Data);
    d->Refused = dynamic_cast<tWinClipExport*>(d->Target) != nullptr;
  });
  InstallAppEventHandler(kEvExportTargetAllowed, refuse);
  // The answer of the menu is an index into the captions offered, not into the master's list. With
  // the clipboard left out, entry 1 is the dummy, which the master holds as target 2; its caption
  // is the empty one.
  pick = 1;
  EXPECT_EQ(master->GetImportObj(nullptr), master->Target(2));
  EXPECT_EQ(offered, (std::vector<std::string>{"&Файл", ""}));
  // A negative index stands for a menu closed without a choice and gives no target.
  pick = -1;
  EXPECT_EQ(master->GetImportObj(nullptr), nullptr);
  RemoveAppEventHandler(kEvExportTargetAllowed, refuse);
  auto none =
      ProcToEventHandler([](void*, TComEvent& event) { *static_cast<bool*>(event.Data) = false; });
  InstallAppEventHandler(kEvExportAllowed, none);
  // Entry 0 would be a valid choice, so the null result comes from the general ban alone.
  pick = 0;
  EXPECT_EQ(master->GetImportObj(nullptr), nullptr);
  RemoveAppEventHandler(kEvExportAllowed, none);
  ExportMenuProc = nullptr;
  FreeExpMaster();
}

TEST(ExportTargets, ProtocolHelpersAnswerOnTheirObjectsAndDieWithThem) {
  auto owner = MakeOwned<TSBaseClass>();
  EXPECT_EQ(FindProtocolContext(owner.get()), nullptr);
  // The context is created with its owner and never freed by the test. The event before its
  // release, awaited below, shows that it goes with the owner.
  auto* context = new tAProtocolContext(nullptr, owner.get());
  EXPECT_EQ(FindProtocolContext(owner.get()), context);
  static bool gone = false;
  InstallEventHandler(context, kEvBeforeFree,
                      ProcToEventHandler([](void*, TComEvent&) { gone = true; }));
  owner.reset();
  EXPECT_TRUE(gone);
  auto target = MakeOwned<tDummyExport>();
  auto* data = new tExportedData(target.get(), "Гость");
  EXPECT_EQ(FindExportedData(target.get()), data);
  EXPECT_EQ(FindExportedData(target.get())->Text, "Гость");
  FreeObject(data);
  // Freeing the data also takes it off its target. A lookup that still found it would return a
  // pointer to a freed object.
  EXPECT_EQ(FindExportedData(target.get()), nullptr);
}

// A protocoler that counts its unlocks.
class tCountingProtocoler : public tAbsExportProtocoler {
 public:
  bool Locked() override { return locked; }
  // Besides counting, this clears the lock, so a request that finds the protocoler locked leaves
  // it free for the next one.
  void Unlock() override {
    locked = false;
    ++unlocks;
  }
  bool locked = false;
  int unlocks = 0;
};

TEST(ExportTargets, TheProtocolersQuestionsGoToTheObjectThenTheApplication) {
  auto object = MakeOwned<TSBaseClass>();
  tDummyExport target;
  // Nobody answers: protocol it, and no protocoler.
  EXPECT_TRUE(NeedProtocolExport(object.get(), &target));
  EXPECT_EQ(GetExportProtocoler(object.get()), nullptr);
  static tCountingProtocoler protocoler;
  const TComEventHandler app = ProcToEventHandler([](void*, TComEvent& event) {
    // One handler serves both application events, and their data are different structures. The
    // event's number has to be checked before the cast.
    if (EventId(event) == kEvAppNeedProtocolExport)
      static_cast<TEvent_NeedProtocolExport*>(event.Data)->Result = false;
    else
      static_cast<TEvent_GetExportProtocoler*>(event.Data)->Result = &protocoler;
  });
  InstallAppEventHandler(kEvAppNeedProtocolExport, app);
  InstallAppEventHandler(kEvAppGetExportProtocoler, app);
  EXPECT_FALSE(NeedProtocolExport(object.get(), &target));
  EXPECT_EQ(GetExportProtocoler(object.get()), &protocoler);
  // A locked one is unlocked and not answered.
  protocoler.locked = true;
  // The request that meets the lock removes it but still comes back empty, so a caller has to ask
  // again to get the protocoler.
  EXPECT_EQ(GetExportProtocoler(object.get()), nullptr);
  EXPECT_EQ(protocoler.unlocks, 1);
  // The object's own handler answers first; the application is not asked.
  InstallEventHandler(object.get(), kEvNeedProtocolExport,
                      ProcToEventHandler([](void*, TComEvent& event) {
                        static_cast<TEvent_NeedProtocolExport*>(event.Data)->Result = true;
                        event.Handled = true;
                      }));
  // The application's handler is still installed and would answer false, so true can only come
  // from the object's own handler.
  EXPECT_TRUE(NeedProtocolExport(object.get(), &target));
  RemoveAppEventHandler(kEvAppNeedProtocolExport, app);
  RemoveAppEventHandler(kEvAppGetExportProtocoler, app);
  // This lookup asks the target instead of the exported object. Nothing is found until a handler
  // on the target writes the pointer into the event's data.
  EXPECT_EQ(FindExportProtocoler(&target), nullptr);
  InstallEventHandler(&target, kEvFindExportProtocoler,
                      ProcToEventHandler([](void*, TComEvent& event) {
                        *static_cast<tAbsExportProtocoler**>(event.Data) = &protocoler;
                      }));
  EXPECT_EQ(FindExportProtocoler(&target), &protocoler);
  UnlockExportProtocoler(&protocoler);
  // The count was 1 after the locked request above. The protocoler was no longer locked, so the
  // helper calls Unlock without looking at the lock first.
  EXPECT_EQ(protocoler.unlocks, 2);
}

}  // namespace
