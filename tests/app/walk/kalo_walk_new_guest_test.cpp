// A new guest with a new passport registered as a practised clerk does it,
// through the cards alone, on the built program driven by X input only: the
// new registration from the tool bar; in its card the guest's chooser ("...")
// and Insert for a new person, whose card takes the names (their Latin
// spelling by the card's own transliteration), the birth date and the
// citizenship; the new person chosen; the documents' chooser and Insert for
// a new passport, whose card takes the type, the issuing state, the number,
// the dates and the issuer typed by hand; the passport chosen; the room and
// the migration card; save, the box that follows answered. The new row is
// the list's last, under the guest's name. The walk prints how many fields
// were typed, how many choices were taken from lists, how many cards and
// lists were opened, and the seconds the program took to answer: the time
// from each action to the window, list or row that answers it, as the walk
// sees it (every poll of the screen included, so a little more than the
// program's own time), without the walk's typing and settling pauses.
#include <QDate>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/local_clock.h"
#include "tests/app/walk/kalo_walk.h"

namespace walk {
namespace {

constexpr char kPersonChooser[] = "Иностранные граждане";
constexpr char kNewPersonCard[] = "Иностранные граждане: добавление";
constexpr char kNewDocumentCard[] = "Документы: добавление";

// The registration card's "..." buttons beside the guest and his document,
// and its entry date.
constexpr Spot kCardPersonChoice{18, 123};
constexpr Spot kCardDocumentChoice{18, 184};
constexpr Spot kCardEntryDate{520, 268};
// The person card.
constexpr Spot kPersonSurname{127, 30};
constexpr Spot kPersonName{127, 69};
constexpr Spot kPersonTransliteration{415, 144};
constexpr Spot kPersonBirthDate{80, 147};
constexpr Spot kPersonCitizenship{115, 188};
constexpr Spot kPersonSaveFromCorner{37, 13};
// The document card.
constexpr Spot kDocumentType{135, 42};
constexpr Spot kDocumentState{430, 42};
constexpr Spot kDocumentNumber{225, 81};
constexpr Spot kDocumentIssued{380, 81};
constexpr Spot kDocumentValidTo{525, 81};
constexpr Spot kDocumentIssuerByHand{11, 127};
constexpr Spot kDocumentIssuer{200, 127};

// A date as the date boxes take it typed.
std::string Typed(const QDate& Day) { return Day.toString("dd.MM.yyyy").toStdString(); }

// The clerk's walk through the cards, counting what was typed and opened
// and summing the program's answers.
class Clerk {
 public:
  explicit Clerk(const XSession& X) : x_(X) {}

  // Waits for the window named Name; its time is the program's.
  Window Await(const std::string& Name, const std::string& Png) {
    const auto start = Clock::now();
    const Window w = x_.WaitFor([&](const Window& v) { return v.name == Name; }, kStepMs, Png);
    program_ += Clock::now() - start;
    return w;
  }
  // Waits until W is no longer on the screen, at most kStepMs.
  bool AwaitGone(const Window& W) {
    const auto start = Clock::now(), deadline = start + std::chrono::milliseconds(kStepMs);
    bool gone = false;
    while (!gone && Clock::now() < deadline) {
      gone = true;
      for (const Window& v : x_.Windows()) gone = gone && v.id != W.id;
      if (!gone) Sleep(100);
    }
    program_ += Clock::now() - start;
    return gone;
  }
  // A new card or list opened.
  Window OpenCard(const std::string& Name, const std::string& Png) {
    ++cards_;
    const Window card = Await(Name, "no_" + Png);
    if (!card.id.empty()) x_.Shot(Png + ".png");
    return card;
  }
  Window OpenList(const std::string& Name, const std::string& Png) {
    ++lists_;
    return Await(Name, "no_" + Png);
  }

  // A new record of a reference from Card: its "..." at Choice opens the
  // chooser named Chooser (into *List), where Insert opens the new record's
  // card NewCard (Png + "_chooser", Png + "_card"); the card, with an
  // empty id when a window did not come.
  Window NewFromChooser(const Window& Card, const Spot& Choice, const std::string& Chooser,
                        const std::string& NewCard, const std::string& Png, Window* List) {
    x_.Click(Card, Choice.x, Choice.y);
    *List = OpenList(Chooser, Png + "_chooser");
    if (List->id.empty()) return Window();
    x_.Keys(*List, {"Insert"});
    return OpenCard(NewCard, Png + "_card");
  }
  // The new record's card New saved ("Сохранить" this far from its
  // corner), and in the chooser List, which then stands on it, the record
  // taken with Enter; whether both closed.
  bool SaveAndChoose(const Window& New, const Spot& FromCorner, const Window& List) {
    Save(New, FromCorner);
    if (!AwaitGone(New)) return false;
    x_.Keys(List, {"Return"});
    return AwaitGone(List);
  }

  // A click into the box at Spot of W, what it holds selected, Text typed.
  void Fill(const Window& W, const Spot& At, const std::string& Text) {
    x_.Click(W, At.x, At.y);
    Sleep(250);
    x_.Keys(W, {"ctrl+a"});
    x_.Type(Text);
    ++fields_;
  }
  // Fill, then the list that drops under the box is awaited (its first
  // row, the match, shown selected) and taken with Enter.
  bool Choose(const Window& W, const Spot& At, const std::string& Text) {
    int left = 0, top = 0;
    x_.Read(W.id, &left, &top);
    const QRect strip(left + At.x - 100, top + At.y + 12, 200, 24);
    Fill(W, At, Text);
    ++choices_;
    const auto start = Clock::now(), deadline = start + std::chrono::milliseconds(kStepMs);
    bool shown = false;
    while (!shown && Clock::now() < deadline) {
      shown = SelectedRowIn(x_.Read(), strip);
      if (!shown) Sleep(100);
    }
    program_ += Clock::now() - start;
    if (!shown) x_.Shot("guest_no_list_" + std::to_string(choices_) + ".png");
    x_.Keys(W, {"Return"});
    Sleep(300);
    return shown;
  }
  // A button or check box at Spot of W.
  void Press(const Window& W, const Spot& At) {
    x_.Click(W, At.x, At.y);
    ++presses_;
    Sleep(300);
  }

  // "Сохранить" at the bottom right corner of W.
  void Save(const Window& W, const Spot& FromCorner) {
    x_.Click(W, W.width - FromCorner.x, W.height - FromCorner.y);
  }
  // After Save on Card over Main: each box that comes up is pictured
  // (Prefix + "<n>.png"), read and answered with Enter, until only Main is
  // left; the waits for each box and for the card's end are the
  // program's. Whether the card closed; the boxes as "name: text".
  bool AnswerUntilClosed(const Window& Main, const Window& Card, const std::string& Prefix,
                         std::vector<std::string>* Boxes) {
    auto start = Clock::now();
    // Each wait is bounded; reading a box is the walk's time.
    auto deadline = start + std::chrono::milliseconds(kStepMs);
    while (Clock::now() < deadline) {
      const Window* box = nullptr;
      bool alone = true;
      const std::vector<Window> windows = x_.Windows();
      for (const Window& w : windows) {
        if (w.id == Main.id) continue;
        alone = false;
        if (w.id != Card.id) box = &w;
      }
      alone = alone && x_.Alone(Main.id);
      if (alone || box != nullptr) program_ += Clock::now() - start;
      if (alone) return true;
      if (box == nullptr) {
        Sleep(100);
        continue;
      }
      Sleep(300);  // drawn
      const std::string png = Prefix + std::to_string(Boxes->size() + 1) + ".png";
      x_.Shot(png);
      Boxes->push_back(box->name + ": " +
                       ReadWindow(x_, *box, QRect(0, 0, box->width, box->height), "text_" + png));
      x_.Keys(*box, {"Return"});
      start = Clock::now();
      deadline = start + std::chrono::milliseconds(kStepMs);
    }
    return false;
  }

  int fields() const { return fields_; }
  int choices() const { return choices_; }
  int presses() const { return presses_; }
  int cards() const { return cards_; }
  int lists() const { return lists_; }
  double ProgramSeconds() const { return std::chrono::duration<double>(program_).count(); }

 private:
  // Whether Strip of Screen holds a row drawn selected: the style's
  // highlight (strong blue) across a third of the strip's width at least
  // (the rest may be the row's text) on several lines running (a box's
  // focus frame is one line).
  static bool SelectedRowIn(const QImage& Screen, const QRect& Strip) {
    const QRect inside = Strip.intersected(Screen.rect());
    int lines = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      int blue = 0;
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const QRgb p = Screen.pixel(x, y);
        if (qBlue(p) > 150 && qRed(p) < 110 && qBlue(p) - qRed(p) > 80) ++blue;
      }
      lines = blue > inside.width() / 3 ? lines + 1 : 0;
      if (lines >= 6) return true;
    }
    return false;
  }

  const XSession& x_;
  int fields_ = 0, choices_ = 0, presses_ = 0, cards_ = 0, lists_ = 0;
  Clock::duration program_{};
};

TEST_F(KaloWalk, AClerkRegistersANewGuestWithANewPassportThroughTheCards) {
  XSession x(out_.path());
  ASSERT_TRUE(x.Started()) << x.Failure();
  std::string kst;
  Background program;
  Window main;
  std::vector<std::string> boxes;
  StartAsTheClerk(x, "guest_", &kst, &program, &main, &boxes);
  if (HasFailure()) return;
  const os::LocalDateTime now = os::LocalNow();
  const QDate today(now.year, now.month, now.day);

  Clerk clerk(x);
  const auto walkStart = Clock::now();
  x.Click(main, kAddRegistryButton.x, kAddRegistryButton.y);
  const Window card = clerk.OpenCard(kNewRegistryCard, "guest_registry_card");
  ASSERT_FALSE(card.id.empty()) << "no card; the windows:\n" << x.Seen();

  // The guest: a new person, entered from the guests' chooser.
  Window persons;
  const Window person = clerk.NewFromChooser(card, kCardPersonChoice, kPersonChooser,
                                             kNewPersonCard, "guest_person", &persons);
  ASSERT_FALSE(person.id.empty()) << "no new person's card; the windows:\n" << x.Seen();
  clerk.Fill(person, kPersonSurname, "Мюллер");
  clerk.Fill(person, kPersonName, "Ханс");
  clerk.Press(person, kPersonTransliteration);
  clerk.Fill(person, kPersonBirthDate, "12.05.1980");
  EXPECT_TRUE(clerk.Choose(person, kPersonCitizenship, "Герм")) << "no states listed";
  x.Shot("guest_person_card_filled.png");
  ASSERT_TRUE(clerk.SaveAndChoose(person, kPersonSaveFromCorner, persons))
      << "the person's card or the chooser stays open; the windows:\n"
      << x.Seen();

  // His passport: a new document, entered from his documents' chooser.
  Window documents;
  const Window document = clerk.NewFromChooser(card, kCardDocumentChoice, kDocumentChooser,
                                               kNewDocumentCard, "guest_document", &documents);
  ASSERT_FALSE(document.id.empty()) << "no new document's card; the windows:\n" << x.Seen();
  EXPECT_TRUE(clerk.Choose(document, kDocumentType, "Паспорт")) << "no document types listed";
  EXPECT_TRUE(clerk.Choose(document, kDocumentState, "Герм")) << "no states listed";
  clerk.Fill(document, kDocumentNumber, "C4J9K2M71");
  clerk.Fill(document, kDocumentIssued, Typed(today.addYears(-3)));
  clerk.Fill(document, kDocumentValidTo, Typed(today.addYears(7)));
  // The clerk may not read the authorities' dictionary: the issuer is
  // typed by hand.
  clerk.Press(document, kDocumentIssuerByHand);
  clerk.Fill(document, kDocumentIssuer, "Stadt Berlin");
  x.Shot("guest_document_card_filled.png");
  ASSERT_TRUE(clerk.SaveAndChoose(document, kCardSaveFromCorner, documents))
      << "the document's card or the chooser stays open; the windows:\n"
      << x.Seen();

  // The room and the migration card.
  clerk.Fill(card, kCardRoom, "312");
  clerk.Fill(card, kCardMigrationSeries, "4617");
  clerk.Fill(card, kCardMigrationNumber, "7654323");
  clerk.Fill(card, kCardEntryDate, Typed(today.addDays(-1)));
  Sleep(300);
  x.Shot("guest_registry_card_filled.png");
  const Window filled = clerk.Await(kNewRegistryCard, "guest_no_registry_card_filled");
  clerk.Save(filled, kCardSaveFromCorner);
  std::vector<std::string> saving;
  const bool closed = clerk.AnswerUntilClosed(main, card, "guest_saving_", &saving);
  ASSERT_TRUE(closed) << "the card stays open; the windows:\n"
                      << x.Seen() << "the boxes: " << ::testing::PrintToString(saving);
  const double walkSeconds = std::chrono::duration<double>(Clock::now() - walkStart).count();

  // The list stands on the new row, the fourth of four, under his name.
  const QRect desk(0, kMenuBarHeight + kToolBarHeight, main.width,
                   main.height - kMenuBarHeight - kToolBarHeight);
  const std::string list =
      WaitForText(x, main, desk, "Запись 4 из 4", "guest_registry_list_after.png");
  EXPECT_NE(list.find("Запись 4 из 4"), std::string::npos) << list;
  // The surnames' column, where the engine reads the rows one by one.
  const QRect surnames(0, desk.top(), main.width / 4, desk.height() / 2);
  EXPECT_FALSE(
      FindText(x, main, surnames, "МЮЛЛЕР", "guest_registry_surnames.png", kSparseText).isEmpty())
      << "no row of the new guest";
  EXPECT_EQ(saving.size(), 1u) << "only the missing scans' warning: "
                               << ::testing::PrintToString(saving);

  std::printf(
      "[ new guest ] fields typed %d (%d of them chosen from the list that drops under the "
      "box), buttons and check boxes %d, cards opened %d and choosers %d, boxes answered %zu; "
      "the program answered in %.1f s of the walk's %.1f s\n",
      clerk.fields(), clerk.choices(), clerk.presses(), clerk.cards(), clerk.lists(), saving.size(),
      clerk.ProgramSeconds(), walkSeconds);
  Close(x, main, program, "guest_");
}

}  // namespace
}  // namespace walk
