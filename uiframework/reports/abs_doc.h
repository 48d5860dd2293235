// `grTAbsDoc`, the paged line document: it cuts a stream of text lines into
// pages. Lines gather in a cluster that must stay on one page; the document
// counts the lines of each page, writes the form-feed mark "#FFD#" between
// pages and calls its owner back to print page heads (49101) and page feet
// (49102). It writes nothing itself: every finished text goes to the output
// callback, clusters with "\r\n" after each line, marks as they are.
//
// The document never raises: the first error code is kept (ErrorCode) and
// later work is ignored; its owner reads the code after each step.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "lib/objects/sobject.h"
#include "platform/rtl/delegate.h"

using tDocWriteProc = Delegate<void(const std::string& Text)>;
using tDocUserProc = Delegate<void(uint16_t Phase)>;

inline constexpr char FormFeedChar[] = "#FFD#";
inline constexpr int DefaultLenStr = 250;
// A page of this length is unlimited: no paging, lines are not counted.
inline constexpr uint8_t kUnlimitedPage = 255;

// States, also the phases handed to the page callback.
inline constexpr uint16_t kDocIdle = 49100;
inline constexpr uint16_t kDocHead = 49101;
inline constexpr uint16_t kDocFoot = 49102;
inline constexpr uint16_t kDocBody = 49103;
// What Valid is asked with.
inline constexpr uint16_t kDocValidAll = 49000;

// Error codes.
// (The page and the cluster are parts of the document, so "no page" (210)
// and "no usable cluster" (206) cannot happen here.)
inline constexpr uint16_t kDocNoOutput = 207;
inline constexpr uint16_t kDocNotIdle = 209;
inline constexpr uint16_t kDocFootPastPage = 211;
inline constexpr uint16_t kDocHeadTooLong = 215;
inline constexpr uint16_t kDocNoFootZone = 216;
inline constexpr uint16_t kDocClusterTooLong = 217;

// Flags.
inline constexpr uint16_t kDocHeadFirst = 0x01;
inline constexpr uint16_t kDocFootFirst = 0x02;
inline constexpr uint16_t kDocFootLast = 0x04;
inline constexpr uint16_t kDocHeadNext = 0x08;
inline constexpr uint16_t kDocFootNext = 0x10;
inline constexpr uint16_t kDocMoveToHead = 0x20;
inline constexpr uint16_t kDocMoveToBody = 0x40;
inline constexpr uint16_t kDocBreakMoves = 0x80;
inline constexpr uint16_t kDocFormFeedLine = 0x100;

class grTObject : public objlib::tSObject {
  KALO_CLASS(grTObject, objlib::tSObject)
};

// The lines waiting to be placed.
class grTCluster : public grTObject {
  KALO_CLASS(grTCluster, grTObject)
 public:
  // A new line, or with `append` text added to the last line.
  void Add(const std::string& Text, bool Append);
  // Empties the cluster (its storage stays for the next lines).
  void Clear() {
    text_.clear();
    lines_ = 0;
  }
  // Ends the last line with "\r\n", as the cluster is written.
  void EndLine() { text_ += "\r\n"; }
  void Swap(grTCluster& Other) {
    text_.swap(Other.text_);
    std::swap(lines_, Other.lines_);
  }
  const std::string& Text() const { return text_; }
  int Lines() const { return lines_; }

 private:
  std::string text_;  // lines joined by "\r\n"
  int lines_ = 0;
};

// The page description (all lines from 1).
class grTPage : public grTObject {
  KALO_CLASS(grTPage, grTObject)
 public:
  // Length and form-feed mode from the shell's defaults (DefaultSizePage,
  // DefaultFormFeed).
  grTPage();

  uint8_t Length;     // lines per page; kUnlimitedPage: no paging
  uint8_t HeadLine;   // 0: no head zone
  uint8_t BodyStart;  // first line of the body
  uint8_t FootLine;   // 0: no foot zone
  uint8_t FormFeed;   // 1: mark before the first page, 2: after the last, 0: none
  std::string BlankLine;
};

class grTAbsDoc : public grTObject {
  KALO_CLASS(grTAbsDoc, grTObject)
 public:
  // Idle, page 1, line 1. With an output callback the flags are every flag
  // but kDocMoveToHead, kDocMoveToBody and kDocBreakMoves, and the page has
  // head line 1, body start 1 and the foot at its last line; without one
  // the error is kDocNoOutput.
  grTAbsDoc(tDocUserProc PageProc, tDocWriteProc WriteProc);

  uint16_t ErrorCode() const { return error_; }
  uint16_t State() const { return state_; }
  int CurrentLine() const { return curLine_; }
  int PageNumber() const { return pageNum_; }
  void SetPageNumber(int Value) { pageNum_ = Value; }
  uint16_t Flags() const { return flags_; }
  void SetFlags(uint16_t Value) { flags_ = Value; }
  grTPage& Page() { return page_; }
  bool Closing() const { return closing_; }
  bool Continuity() const { return continuity_; }

  // Starts the body: in the idle state without error only (else
  // kDocNotIdle). Form-feed mode 1 writes the mark; kDocHeadFirst prints the
  // first head.
  void Activate();
  // Ends the document from the body state: places what is collected, prints
  // the last foot (kDocFootLast), writes the mark with form-feed mode 2,
  // then ReInit.
  void Deactivate();
  void ReInit();

  // Adds a line (in append mode: to the last line) and places the cluster
  // unless continuity is on; lines of a page head or foot are placed at once
  // (they never join a body cluster).
  void SetStrToCluster(const std::string& Text);
  // On: lines accumulate. Off: what was collected is placed.
  void SetContinuity(bool Value);
  void SetAppendMode(bool Value) { append_ = Value; }
  // The next cluster starts a new page.
  void NewPage();
  // Writes blank lines up to `Line`; never moves back.
  void MoveTo(int Line);
  // Whether the document can work (kDocValidAll): an output callback, else
  // kDocNoOutput.
  bool Valid(uint16_t What);

 private:
  void SetError(uint16_t Code) {
    if (error_ == 0) error_ = Code;
  }
  bool Unlimited() const { return page_.Length == kUnlimitedPage; }
  bool FitsBody(int Lines) const;
  void PlaceCluster();
  void PlaceBody();
  void PageBreak();
  void WriteCluster();
  void WriteFormFeed();
  void CallPage(uint16_t Phase);

  tDocUserProc pageProc_;
  tDocWriteProc writeProc_;
  grTPage page_;
  grTCluster cluster_;
  uint16_t error_ = 0;
  uint16_t state_ = kDocIdle;
  uint16_t flags_ = 0;
  int curLine_ = 1;
  int pageNum_ = 1;
  bool continuity_ = false;
  bool append_ = false;
  bool closing_ = false;
};
