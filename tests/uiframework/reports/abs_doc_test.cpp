// The paged line document as one table: where clusters land, the page
// heads and feet, the form-feed mark, unlimited pages and the error codes.
#include "uiframework/reports/abs_doc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A document whose heads print `head` and whose feet print `foot`, each line
// placed on its own, and whose output is collected in `out`.
struct Recorder {
  std::vector<std::string> head{"H"};
  std::vector<std::string> foot{"F"};
  std::string out;
  // The document needs the recorder's callbacks when it is built, so this pointer can be set only
  // afterwards. It must be set before Activate, which prints the first head through Page.
  grTAbsDoc* doc = nullptr;

  // Heads and feet go through the same call as the text, so the document counts their lines
  // against the zones it has for them.
  void Page(uint16_t phase) {
    for (const std::string& line : phase == kDocHead ? head : foot) doc->SetStrToCluster(line);
  }
  void Write(const std::string& text) { out += text; }
};

void Lines(grTAbsDoc& d, int n) {
  for (int i = 0; i < n; ++i) d.SetStrToCluster("l");
}

// Between the two calls of SetContinuity the lines form one cluster, which is placed as a whole or
// not at all. Outside such a pair every line is a cluster of its own.
void Cluster(grTAbsDoc& d, std::initializer_list<const char*> lines) {
  d.SetContinuity(true);
  for (const char* l : lines) d.SetStrToCluster(l);
  d.SetContinuity(false);
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

struct Case {
  const char* name;
  std::function<void(Recorder&, grTAbsDoc&)> run;
  std::string out;  // the whole output
  uint16_t error;
  int page;
};

// Page 66 lines, foot from line 60; the head takes line 1.
void Page66(grTAbsDoc& d) {
  d.Page().Length = 66;
  d.Page().FootLine = 60;
  d.Page().FormFeed = 0;
}

const std::string kFirst57 = "H\r\n" + Repeat("l\r\n", 56);  // up to line 57

TEST(AbsDocTest, PlacesClustersOnPages) {
  const std::vector<Case> cases = {
      {"a three-line cluster at line 58 goes to the next page after the foot and the mark",
       [](Recorder&, grTAbsDoc& d) {
         Page66(d);
         d.Page().FormFeed = 2;
         d.SetFlags(d.Flags() & ~kDocFormFeedLine);
         d.Activate();
         Lines(d, 56);
         Cluster(d, {"A", "B", "C"});
       },
       kFirst57 + "F\r\n#FFD#H\r\nA\r\nB\r\nC\r\n", 0, 2},
      {"the same lines without continuity fill the page first",
       [](Recorder&, grTAbsDoc& d) {
         Page66(d);
         d.Activate();
         Lines(d, 56);
         for (const char* l : {"A", "B", "C"}) d.SetStrToCluster(l);
       },
       kFirst57 + "A\r\nB\r\nF\r\nH\r\nC\r\n", 0, 2},
      {"flag 0x100 ends the mark with a line end; Deactivate prints the last foot and mark",
       [](Recorder&, grTAbsDoc& d) {
         Page66(d);
         d.Page().FormFeed = 2;
         d.Activate();
         d.SetStrToCluster("A");
         d.Deactivate();
       },
       "H\r\nA\r\nF\r\n#FFD#\r\n", 0, 1},
      {"form-feed mode 1 writes the mark before the first head, without a line end",
       [](Recorder&, grTAbsDoc& d) {
         Page66(d);
         d.Page().FormFeed = 1;
         // With the flag cleared the mark and the head share one output line; left set, it would
         // put a line end between them.
         d.SetFlags(d.Flags() & ~kDocFormFeedLine);
         d.Activate();
       },
       "#FFD#H\r\n", 0, 1},
      {"an unlimited page never counts lines; NewPage forces a break",
       [](Recorder& r, grTAbsDoc& d) {
         d.Page().Length = kUnlimitedPage;
         d.Page().FormFeed = 0;
         // The flags leave out the foot of the first page and the head of the next, so the forced
         // break prints nothing. The first head is still called for, which is why its lines are
         // cleared below.
         d.SetFlags(kDocHeadFirst | kDocFootLast);
         r.head.clear();
         d.Activate();
         Lines(d, 300);
         // After 300 lines the counter still stands at 1, so a break can come only from NewPage.
         EXPECT_EQ(d.CurrentLine(), 1);
         d.NewPage();
         d.SetStrToCluster("N");
       },
       Repeat("l\r\n", 300) + "N\r\n", 0, 2},
      {"a head without head zone",
       [](Recorder&, grTAbsDoc& d) {
         // The head has no line of its own here, so its first line already fails and nothing is
         // written.
         d.Page().HeadLine = 0;
         d.Activate();
       },
       "", kDocHeadTooLong, 1},
      {"a head longer than the page",
       [](Recorder& r, grTAbsDoc& d) {
         d.Page().Length = 3;
         d.Page().FootLine = 2;
         // Three of the four head lines fill the page of three and are written; the fourth raises
         // the error.
         r.head = {"1", "2", "3", "4"};
         d.Activate();
       },
       "1\r\n2\r\n3\r\n", kDocHeadTooLong, 1},
      {"a foot without foot zone",
       [](Recorder&, grTAbsDoc& d) {
         Page66(d);
         // Activate succeeds, as the head does not need the foot zone. The error comes when
         // Deactivate prints the last foot.
         d.Page().FootLine = 0;
         d.Activate();
         d.Deactivate();
       },
       "H\r\n", kDocNoFootZone, 1},
      {"a foot that runs past the page",
       [](Recorder& r, grTAbsDoc& d) {
         Page66(d);
         d.SetFlags(d.Flags() | kDocBreakMoves);
         r.foot = std::vector<std::string>(8, "F");
         d.Activate();
         d.Deactivate();
       },
       "H\r\n" + Repeat("\r\n", 58) + Repeat("F\r\n", 7), kDocFootPastPage, 1},
      {"a cluster that fits on no page",
       [](Recorder&, grTAbsDoc& d) {
         Page66(d);
         d.Activate();
         d.SetContinuity(true);
         // Sixty lines exceed the 58 that even an empty page offers, so moving to the next page
         // would not help. None of the cluster is written.
         Lines(d, 60);
         d.SetContinuity(false);
         d.SetStrToCluster("ignored after the error");
       },
       "H\r\n", kDocClusterTooLong, 1},
      {"Activate twice",
       [](Recorder&, grTAbsDoc& d) {
         // The second call finds the document already active. It reports the error and prints no
         // second head.
         d.Activate();
         d.Activate();
       },
       "H\r\n", kDocNotIdle, 1},
  };
  for (const Case& c : cases) {
    Recorder r;
    grTAbsDoc doc(tDocUserProc::Bind<&Recorder::Page>(&r),
                  tDocWriteProc::Bind<&Recorder::Write>(&r));
    r.doc = &doc;
    c.run(r, doc);
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(doc.ErrorCode(), c.error) << c.name;
    // The page number is compared only outside the idle state, so the page given in a case has no
    // effect if the document ends idle.
    if (doc.State() != kDocIdle) {
      EXPECT_EQ(doc.PageNumber(), c.page) << c.name;
    }
  }
}

TEST(AbsDocTest, ShellDefaultsAndAMissingOutput) {
  // The missing writer is reported by the constructor, and Activate does not clear or replace the
  // error.
  grTAbsDoc doc(nullptr, nullptr);
  EXPECT_EQ(doc.ErrorCode(), kDocNoOutput);
  doc.Activate();
  EXPECT_EQ(doc.ErrorCode(), kDocNoOutput);

  Recorder r;
  grTAbsDoc good(nullptr, tDocWriteProc::Bind<&Recorder::Write>(&r));
  // These defaults also apply to the cases above that do not call Page66.
  EXPECT_EQ(good.Page().Length, 66);
  EXPECT_EQ(good.Page().FootLine, 65);
  EXPECT_EQ(good.Page().FormFeed, 2);
  EXPECT_EQ(good.Flags(), kDocHeadFirst | kDocFootFirst | kDocFootLast | kDocHeadNext |
                              kDocFootNext | kDocFormFeedLine);
}

}  // namespace
