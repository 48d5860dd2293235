// The paged line document: placing clusters of lines on pages.
#include "uiframework/reports/abs_doc.h"

#include "uiframework/shell/shell_utils.h"

void grTCluster::Add(const std::string& Text, bool Append) {
  if (Append && lines_ > 0) {
    text_ += Text;
    return;
  }
  // The break goes in front of a new line, so the last line stays open for appended text until
  // EndLine.
  if (lines_ > 0) text_ += "\r\n";
  text_ += Text;
  ++lines_;
}

grTPage::grTPage()
    : Length(DefaultSizePage),
      HeadLine(0),
      BodyStart(1),
      FootLine(0),
      FormFeed(static_cast<uint8_t>(DefaultFormFeed)) {}

grTAbsDoc::grTAbsDoc(tDocUserProc PageProc, tDocWriteProc WriteProc)
    : pageProc_(PageProc), writeProc_(WriteProc) {
  flags_ = kDocHeadFirst | kDocFootFirst | kDocFootLast | kDocHeadNext | kDocFootNext |
           kDocMoveToHead | kDocMoveToBody | kDocBreakMoves | kDocFormFeedLine;
  if (!writeProc_) {
    SetError(kDocNoOutput);
    return;
  }
  flags_ &= ~(kDocMoveToHead | kDocMoveToBody | kDocBreakMoves);
  page_.HeadLine = 1;
  page_.BodyStart = 1;
  page_.FootLine = static_cast<uint8_t>(page_.Length - 1);
}

bool grTAbsDoc::Valid(uint16_t What) {
  if (What != kDocValidAll) return error_ == 0;
  if (!writeProc_) SetError(kDocNoOutput);
  return error_ == 0;
}

void grTAbsDoc::ReInit() {
  state_ = kDocIdle;
  pageNum_ = 1;
  curLine_ = 1;
}

void grTAbsDoc::CallPage(uint16_t Phase) {
  // Set before the callback, because PlaceCluster chooses the head or foot rules for the
  // callback's lines by this state. The callers set the state that follows.
  state_ = Phase;
  if (pageProc_) pageProc_(Phase);
}

void grTAbsDoc::WriteFormFeed() {
  writeProc_((flags_ & kDocFormFeedLine) != 0 ? std::string(FormFeedChar) + "\r\n"
                                              : std::string(FormFeedChar));
}

void grTAbsDoc::Activate() {
  if (state_ != kDocIdle || error_ != 0 || !Valid(kDocValidAll)) {
    SetError(kDocNotIdle);
    return;
  }
  if (page_.FormFeed == 1) WriteFormFeed();
  if ((flags_ & kDocHeadFirst) != 0) CallPage(kDocHead);
  state_ = kDocBody;
}

void grTAbsDoc::Deactivate() {
  if (state_ != kDocBody || error_ != 0) return;
  // Must run while the state is still kDocBody; the collected lines may themselves cause a page
  // break before the last foot.
  SetContinuity(false);
  closing_ = true;
  if ((flags_ & kDocFootLast) != 0) CallPage(kDocFoot);
  if (page_.FormFeed == 2 && error_ == 0) WriteFormFeed();
  closing_ = false;
  ReInit();
}

void grTAbsDoc::SetStrToCluster(const std::string& Text) {
  if (error_ != 0) return;
  cluster_.Add(Text, append_);
  if (!continuity_ || state_ == kDocHead || state_ == kDocFoot) PlaceCluster();
}

void grTAbsDoc::SetContinuity(bool Value) {
  continuity_ = Value;
  if (!Value) PlaceCluster();
}

// Writes no mark and calls no foot; it only puts the current line where FitsBody fails, so the
// break comes with the next body cluster. With Length 60 and no foot zone the line becomes 61. A
// second call before that cluster adds no further page.
void grTAbsDoc::NewPage() {
  if (Unlimited()) {
    curLine_ = kUnlimitedPage;
  } else if (page_.FootLine == 0) {
    curLine_ = page_.Length + 1;
  } else if ((flags_ & kDocBreakMoves) != 0) {
    MoveTo(page_.FootLine);
  } else {
    curLine_ = page_.FootLine;
  }
}

void grTAbsDoc::MoveTo(int Line) {
  if (error_ != 0) return;
  for (; curLine_ < Line; ++curLine_) writeProc_(page_.BlankLine + "\r\n");
}

void grTAbsDoc::WriteCluster() {
  cluster_.EndLine();
  writeProc_(cluster_.Text());
  if (!Unlimited()) curLine_ += cluster_.Lines();
  cluster_.Clear();
}

bool grTAbsDoc::FitsBody(int Lines) const {
  // An unlimited page counts no lines, so here the line number serves only as the marker left by
  // NewPage.
  if (Unlimited()) return curLine_ != kUnlimitedPage;
  if (page_.FootLine != 0) return curLine_ + Lines <= page_.FootLine;
  return curLine_ + Lines <= page_.Length;
}

void grTAbsDoc::PlaceCluster() {
  if (error_ != 0 || cluster_.Lines() == 0) return;
  const int lines = cluster_.Lines();
  switch (state_) {
    case kDocHead:
      if (!Unlimited()) {
        // Lines run from the current line to current line + lines - 1.
        if (page_.HeadLine == 0 || curLine_ + lines > page_.Length + 1) {
          return SetError(kDocHeadTooLong);
        }
        if ((flags_ & kDocMoveToHead) != 0) MoveTo(page_.HeadLine);
      }
      return WriteCluster();
    case kDocFoot:
      if (!Unlimited()) {
        if (page_.FootLine == 0) return SetError(kDocNoFootZone);
        if ((flags_ & kDocBreakMoves) != 0) MoveTo(page_.FootLine);
        if (curLine_ + lines > page_.Length + 1) return SetError(kDocFootPastPage);
      }
      return WriteCluster();
    default:
      return PlaceBody();
  }
}

void grTAbsDoc::PlaceBody() {
  const int lines = cluster_.Lines();
  if (!Unlimited()) {
    if ((flags_ & kDocMoveToBody) != 0) MoveTo(page_.BodyStart);
    // Checked against an empty body first, so a cluster that could fit on no page fails before a
    // foot or a form feed is written.
    if (lines > page_.Length - page_.BodyStart ||
        (page_.FootLine != 0 && lines > page_.FootLine - page_.BodyStart)) {
      return SetError(kDocClusterTooLong);
    }
  }
  if (FitsBody(lines)) return WriteCluster();
  // The cluster waits while the foot and the next head are printed through
  // the same cluster.
  grTCluster waiting;
  waiting.Swap(cluster_);
  PageBreak();
  cluster_.Swap(waiting);
  if (error_ != 0) return;
  if (!FitsBody(lines)) return SetError(kDocClusterTooLong);
  WriteCluster();
}

void grTAbsDoc::PageBreak() {
  if ((flags_ & (pageNum_ == 1 ? kDocFootFirst : kDocFootNext)) != 0) CallPage(kDocFoot);
  curLine_ = 1;
  ++pageNum_;
  if (page_.FormFeed != 0 && error_ == 0) WriteFormFeed();
  if ((flags_ & kDocHeadNext) != 0) CallPage(kDocHead);
  state_ = kDocBody;
}
