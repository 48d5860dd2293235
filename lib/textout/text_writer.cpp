/*
 * Sends text to the stream piece by piece and counts finished lines into pages. Pieces pass
 * through DoWriteStr, where Check puts a header before a page's first line and a footer after its
 * last. Headers and footers are written through DoWriteStr too, so inTop_ and inBottom_ keep them
 * from starting another. While block_ is set, pieces gather there until Unbreak writes them out.
 */
#include "lib/textout/text_writer.h"

#include "core/text/strings.h"
#include "platform/rtl/format.h"

namespace {
constexpr size_t kMaxLine = 255;
// The block paragraph keeps lines as they come.
constexpr uint8_t kBlockWidth = 250;
}  // namespace

tTextWriter::tTextWriter(objlib::tStream* Stream) : stream_(Stream) {}

tTextWriter::~tTextWriter() {
  FreeObject(block_);
  FreeObject(stream_);
}

// Sets both heights anew, so it comes before SetTopHeight and SetBottomHeight. With n = 60
// lastLine_ is 59, and the footer follows the 59th line.
void tTextWriter::SetPageLength(uint8_t n) {
  pageLength_ = n;
  topHeight_ = n > 0 ? 1 : 0;
  lastLine_ = n > 0 ? static_cast<uint8_t>(n - 1) : 0;
}

void tTextWriter::SetTopHeight(uint8_t h) {
  if (pageLength_ - h - GetBottomHeight() > 0) topHeight_ = h;
}

void tTextWriter::SetBottomHeight(uint8_t h) {
  if (pageLength_ - topHeight_ - h > 0) lastLine_ = static_cast<uint8_t>(pageLength_ - h);
}

int tTextWriter::FreeLines() const {
  if (pageLength_ == 0) return 0;
  return (lastLine_ != 0 ? lastLine_ : pageLength_) - linesOnPage_;
}

// A line over kMaxLine goes out in parts: 600 characters give 255, 255 and 90, and the line is
// counted once, at its carriage return.
void tTextWriter::WriteStr(const std::string& s) {
  std::string piece;
  auto emit = [&](bool endsLine) {
    DoWriteStr(piece, endsLine);
    piece.clear();
  };
  for (char c : s) {
    if (c == '\r') {
      emit(true);
    } else if (c != '\n') {
      piece += c;
      if (piece.size() == kMaxLine) emit(false);
    }
  }
  if (!piece.empty()) emit(false);
}

void tTextWriter::DoWriteStr(const std::string& s, bool EndsLine) {
  if (block_ == nullptr) Check(chkTop);
  // A block's lines are indented when the block is written out.
  bool indent = block_ == nullptr && atLineStart_ && GetIndentSize() > 0;
  std::string line = (indent ? std::string(IndentSize, ' ') : "") + s;
  if (EndsLine) line += "\r\n";
  if (block_ != nullptr) {
    // A block that already has lastLine_ lines cannot stay whole: Unbreak writes and frees it, and
    // this piece goes to the stream below. Without pages lastLine_ is 0, so this happens at the
    // first piece.
    if (block_->LineCount() < lastLine_)
      block_->Paragraph()->WriteStr(line);
    else
      Unbreak(false);
  }
  if (block_ == nullptr && !line.empty())
    stream_->Write(line.data(), static_cast<uint16_t>(line.size()));
  atLineStart_ = EndsLine;
  if (block_ == nullptr) {
    if (EndsLine) ++linesOnPage_;
    Check(chkBottom);
  }
}

void tTextWriter::Check(tCheckMode Mode) {
  if (pageLength_ == 0) return;
  if (Mode == chkTop) {
    if (inTop_ || linesOnPage_ != 0) return;
    inTop_ = true;
    if (OnTop)
      OnTop(this);
    else
      StandardTop();
    inTop_ = false;
  } else {
    if (inBottom_ || !((forcedPage_ && linesOnPage_ > 0) || linesOnPage_ >= lastLine_)) return;
    inBottom_ = true;
    if (OnBottom)
      OnBottom(this);
    else
      StandardBottom();
    inBottom_ = false;
    // Counting restarts only after the footer, so the footer's lines stay with the page they
    // close.
    SetNewPage();
  }
}

void tTextWriter::SetNewPage() {
  linesOnPage_ = 0;
  ++pageNo_;
}

void tTextWriter::NewPage() {
  forcedPage_ = true;
  Check(chkTop);
  Check(chkBottom);
  forcedPage_ = false;
}

void tTextWriter::StandardTop() { DoWriteStr(PadChar(Format("- %d -", pageNo_), ' ', 80), true); }

void tTextWriter::StandardBottom() { DoWriteStr("\x0C", true); }

void tTextWriter::Unbreak(bool BeginBlock) {
  WriteBlock();
  FreeObject(block_);
  block_ = nullptr;
  if (BeginBlock) {
    auto* paragraph = new tParagraph();
    paragraph->Width = kBlockWidth;
    paragraph->JustifyMode = jmd_None;
    paragraph->FirstLineMode = flm_AsIs;
    block_ = new tBlock(paragraph);
  }
}

void tTextWriter::WriteBlock() {
  if (block_ == nullptr) return;
  tBlock* block = block_;
  // With block_ cleared, DoWriteStr writes to the stream and not back into the block; it is set
  // again below for Unbreak to free.
  block_ = nullptr;
  block->Reset();
  if (FreeLines() < block->LineCount()) NewPage();
  std::string line;
  while (block->GetStr(line)) DoWriteStr(line, true);
  block_ = block;
}
