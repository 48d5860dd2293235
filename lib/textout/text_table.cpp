/*
 * Lays out table rows and frame lines as strings. AssignForm, Assign or AddContent builds the
 * columns and the caller fills their paragraphs; WriteItem then rewinds them, pulls lines through
 * GetItemLine until no column has one left, and clears them for the next row. Rows and frame lines
 * both measure cells with tContents::GetWidth, which keeps bars and joins in line.
 */
#include "lib/textout/text_table.h"

#include "core/text/strings.h"

const std::string stdDelimitSet1 = "-|+++++++++";
const std::string stdDelimitSet2(kDelimitCount, '\0');
const std::string stdDelimitSet3(kDelimitCount, '\0');

namespace {
// A set shorter than it should be draws blanks where characters are missing.
char Delim(const std::string& set, tDelimits i) { return i < set.size() ? set[i] : ' '; }
}  // namespace

tContents::tContents(tParagraph* Paragraph) : tBlock(Paragraph) { PadRight = true; }

int tContents::GetWidth() const {
  if (Paragraph() == nullptr) return 0;
  return Paragraph()->Width + (delimitSpace_ ? 2 : 0);
}

void tContents::SetWidth(int w) {
  if (Paragraph() != nullptr) Paragraph()->Width = static_cast<uint8_t>(delimitSpace_ ? w - 2 : w);
}

// Keeps the printed width: a paragraph of 10 shrinks to 8 and GetWidth still gives 10. Without the
// early return a repeated call would take off another two.
void tContents::SetDelimitSpace(bool b) {
  if (b == delimitSpace_) return;
  if (Paragraph() != nullptr)
    Paragraph()->Width = static_cast<uint8_t>(Paragraph()->Width + (b ? -2 : 2));
  delimitSpace_ = b;
}

bool tContents::GetStr(std::string& s) {
  bool more = tBlock::GetStr(s);
  if (delimitSpace_ && !s.empty()) s = " " + s + " ";
  return more;
}

tTextTable::tTextTable() = default;

tTextTable::~tTextTable() { ClearColumns(); }

void tTextTable::ClearColumns() {
  for (tContents* c : columns_) FreeObject(c);
  columns_.clear();
}

tContents* tTextTable::AddContent(tParagraph* Paragraph) {
  auto* contents = new tContents(Paragraph);
  columns_.push_back(contents);
  return contents;
}

void tTextTable::Assign(const std::vector<tParagraph*>& Paragraphs) {
  // The old columns are freed first, so Paragraphs must not hold one that this table still owns.
  ClearColumns();
  for (tParagraph* p : Paragraphs) AddContent(p);
}

tParagraph* tTextTable::GetColumn(int i) const {
  if (i < 0 || i >= ColumnCount()) return nullptr;
  return columns_[static_cast<size_t>(i)]->Paragraph();
}

void tTextTable::SetColumn(int i, tParagraph* Paragraph) {
  if (i < 0 || i >= ColumnCount()) return;
  columns_[static_cast<size_t>(i)]->SetParagraph(Paragraph);
}

// Only a frame character closes a cell, so text after the last one gives no column. In "| Name
// |Qty|" the first cell counts 8 characters and starts with a blank: its paragraph becomes 6 wide
// and prints as 8. The second is 3 wide, without blanks.
void tTextTable::AssignForm(const std::string& Form) {
  ClearColumns();
  std::string form = Form;
  form.erase(0, std::min(form.find_first_not_of(' '), form.size()));
  form.erase(form.find_last_not_of(' ') + 1);
  int width = 0;
  bool space = false;
  for (char c : form) {
    if (Delimits.find(c) == std::string::npos) {
      if (width++ == 0) space = c == ' ';
      continue;
    }
    if (width > 0) {
      auto* paragraph = new tParagraph();
      paragraph->Width = static_cast<uint8_t>(width);
      paragraph->OptimizeSpaces = true;
      paragraph->FirstLineMode = flm_TrimLead;
      AddContent(paragraph)->SetDelimitSpace(space);
    }
    width = 0;
    space = false;
  }
}

void tTextTable::ResetItem() {
  for (tContents* c : columns_) c->Reset();
}

void tTextTable::NewItem() {
  for (tContents* c : columns_) c->Clear();
}

bool tTextTable::GetItemLine(std::string& s) {
  const char bar = Delim(Delimits, dlm_VBorder);
  s = std::string(1, bar);
  bool any = false;
  for (tContents* c : columns_) {
    std::string cell;
    if (c->GetStr(cell))
      any = true;
    else
      cell = std::string(static_cast<size_t>(c->GetWidth()), ' ');
    s += cell;
    s += bar;
  }
  return any;
}

void tTextTable::WriteItem() {
  ResetItem();
  if (OnWriteLine) {
    std::string line;
    while (GetItemLine(line)) OnWriteLine(line);
  }
  NewItem();
}

void tTextTable::GetDelimitLine(tDelimitLineMode Mode, const std::string* Delims,
                                std::string& s) const {
  const std::string& d = Delims != nullptr ? *Delims : Delimits;
  // Rows follow tDelimitLineMode; each gives the left end, the right end and the join. Widths 8
  // and 3 with stdDelimitSet1 draw "+--------+---+".
  static constexpr tDelimits kEdges[3][3] = {
      {dlm_TopLeft, dlm_TopRight, dlm_TopDown},
      {dlm_BottomLeft, dlm_BottomRight, dlm_BottomUp},
      {dlm_VLeft, dlm_VRight, dlm_Intersect},
  };
  const tDelimits* e = kEdges[Mode];
  s = std::string(1, Delim(d, e[0]));
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) s += Delim(d, e[2]);
    s += std::string(static_cast<size_t>(columns_[i]->GetWidth()), Delim(d, dlm_HBorder));
  }
  s += Delim(d, e[1]);
}

void tTextTable::WriteDelimitLine(tDelimitLineMode Mode, const std::string* Delims) {
  if (!OnWriteLine) return;
  std::string line;
  GetDelimitLine(Mode, Delims, line);
  OnWriteLine(line);
}
