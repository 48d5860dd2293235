#include "lib/textout/paragraph.h"

#include <algorithm>

#include "core/text/strings.h"

namespace {

constexpr size_t kMaxLine = 255;

std::string Blanks(int n) { return std::string(static_cast<size_t>(std::max(0, n)), ' '); }

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::string JustifyToWidth(const std::string& s, int Width) {
  size_t lead = std::min(s.find_first_not_of(' '), s.size());
  std::string reduced = s.substr(0, lead);
  int words = 0;
  for (size_t i = lead; i < s.size();) {
    size_t end = std::min(s.find(' ', i), s.size());
    if (words++ > 0) reduced += ' ';
    reduced += s.substr(i, end - i);
    i = std::min(s.find_first_not_of(' ', end), s.size());
  }
  if (words < 2) return s;
  int free = std::max(0, Width - static_cast<int>(reduced.size()));
  int gaps = words - 1, each = free / gaps, more = free % gaps;
  std::string out = reduced.substr(0, lead);
  int gap = 0;
  for (size_t i = lead; i < reduced.size(); ++i) {
    out += reduced[i];
    if (reduced[i] == ' ') out += Blanks(each + (gap++ < more ? 1 : 0));
  }
  return out;
}

void SplitAtWidth(const std::string& s, std::string& First, std::string& Rest, bool Pad,
                  int Width) {
  size_t width = static_cast<size_t>(std::max(0, Width));
  if (s.size() <= width) {
    First = s;
    Rest.clear();
  } else {
    size_t cut = width;
    while (cut < s.size() && s[cut] != ' ') ++cut;
    while (cut > 0 && s[cut - 1] == ' ') --cut;
    if (cut > width) {
      // The word over the edge goes to the next line, with its blanks.
      cut = width;
      while (cut > 0 && s[cut - 1] != ' ') --cut;
      while (cut > 0 && s[cut - 1] == ' ') --cut;
      if (cut == 0) cut = width;  // one word longer than the line
    }
    First = s.substr(0, cut);
    size_t rest = s.find_first_not_of(' ', cut);
    Rest = rest == std::string::npos ? std::string() : s.substr(rest);
  }
  if (Pad) First = PadCharRight(First, ' ', Width);
}

tParagraph::tParagraph(tParagraphWrite OnWrite) : OnWrite(OnWrite) {}

void tParagraph::SetLineEnd(const std::string& s) {
  if (s == "\r\n")
    lineEnd_.reset();
  else
    lineEnd_ = s;
}

int tParagraph::CurrIndent() const {
  bool extra =
      (firstLine_ && FirstLineMode == flm_Indent) || (!firstLine_ && FirstLineMode == flm_Proj);
  return Indent + (extra ? FirstIndent : 0);
}

void tParagraph::WriteStr(const std::string& s) {
  size_t start = 0;
  for (size_t cr; (cr = s.find('\r', start)) != std::string::npos; start = cr + 1)
    WriteLine(s.substr(start, cr - start), true);
  if (start < s.size()) WriteLine(s.substr(start), false);
}

void tParagraph::WriteLine(const std::string& s, bool EndsParagraph) {
  std::string text;
  for (char c : s)
    if (c != '\r' && c != '\n') text += c;
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t blanks = pos - start;
    while (pos < text.size() && text[pos] != ' ') ++pos;
    std::string word = text.substr(start, pos - start);
    bool veryStart = firstLine_ && buffer_.empty();
    if (OptimizeSpaces && !veryStart && blanks > 0) {
      bool bufferEndsBlank = !buffer_.empty() && buffer_.back() == ' ';
      word = (bufferEndsBlank ? "" : " ") + word.substr(blanks);
      blanks = bufferEndsBlank ? 0 : 1;
    }
    if (OptimizeSpaces && EndsParagraph && word == " " && pos == text.size()) break;
    while (!word.empty()) {
      if (buffer_.empty() && !(firstLine_ && FirstLineMode == flm_AsIs)) {
        size_t b = word.find_first_not_of(' ');
        word = b == std::string::npos ? std::string() : word.substr(b);
        if (word.empty()) break;
      }
      if (buffer_.size() + word.size() <= static_cast<size_t>(std::max(0, GetWidth()))) {
        buffer_ += word;
        break;
      }
      if (buffer_.empty()) {
        std::string rest;
        SplitAtWidth(word, buffer_, rest, false, GetWidth());
        word = rest;
        if (buffer_.empty()) {  // no column left: the line cannot take a character
          buffer_ = word;
          word.clear();
        }
      }
      WriteBufStr();
    }
  }
  if (EndsParagraph) {
    endOfParagraph_ = true;
    Flush();
  }
}

void tParagraph::WriteBufStr() {
  std::string line = buffer_.substr(0, kMaxLine);
  switch (JustifyMode) {
    case jmd_Right:
      line = PadCharLeft(line, ' ', GetWidth());
      break;
    case jmd_Center:
      line = PadChar(firstLine_ ? line : TrimBlanks(line), ' ', GetWidth());
      break;
    case jmd_Width:
      if (!flushing_) line = JustifyToWidth(line, GetWidth());
      break;
    case jmd_None:
      break;
  }
  line = Blanks(CurrIndent()) + line;
  if (OnWrite) OnWrite(line + GetLineEnd());
  firstLine_ = false;
  buffer_.clear();
}

void tParagraph::Flush() {
  flushing_ = true;
  if (!buffer_.empty() || endOfParagraph_) WriteBufStr();
  endOfParagraph_ = false;
  flushing_ = false;
  firstLine_ = true;
}

tBlock::tBlock(tParagraph* Paragraph) { SetParagraph(Paragraph); }

tBlock::~tBlock() { FreeObject(paragraph_); }

void tBlock::SetParagraph(tParagraph* Paragraph) {
  if (paragraph_ != Paragraph) FreeObject(paragraph_);
  paragraph_ = Paragraph;
  if (paragraph_ == nullptr) return;
  paragraph_->SetLineEnd(std::string(1, '\0'));
  paragraph_->OnWrite = tParagraphWrite::Bind<&tBlock::WriteContents>(this);
}

void tBlock::WriteContents(const std::string& s) {
  lines_ += s;
  ++lineCount_;
}

void tBlock::Clear() {
  lines_.clear();
  readPos_ = 0;
  lineCount_ = 0;
}

void tBlock::Reset() {
  if (paragraph_ != nullptr) paragraph_->Flush();
  readPos_ = 0;
}

bool tBlock::GetStr(std::string& s) {
  int width = paragraph_ != nullptr ? paragraph_->Width : 0;
  if (readPos_ >= lines_.size()) {
    s = Blanks(width);
    return false;
  }
  size_t end = lines_.find('\0', readPos_);
  size_t take =
      std::min(end == std::string::npos ? lines_.size() - readPos_ : end - readPos_, kMaxLine);
  s = lines_.substr(readPos_, take);
  readPos_ += take + (readPos_ + take < lines_.size() && lines_[readPos_ + take] == '\0' ? 1 : 0);
  if (PadRight) s = PadCharRight(s, ' ', width);
  return true;
}
