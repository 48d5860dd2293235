// Cells of the banded model: their properties, typed views, pictures and
// the vertical merge.
//
// Vertical merge: a Shared cell continues the cell of the band above that
// has the same left offset and the same width. Walking upward, each match
// becomes the candidate and the walk goes on only while the candidate is
// itself Shared; walking downward, each Shared match below continues the
// merge. The bands walked are those of the cell's band's owner list, which
// for a report is the flat list of visible bands.
#include <algorithm>
#include <cstdio>

#include "core/sys/files.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "uiframework/reports/banded/ar_rep.h"

namespace {

std::string Trim(const std::string& s) { return TrimmedText(s); }

// Text of a number in "%.2f" with Separator as the point.
std::string TwoDecimals(double V, char Separator) {
  std::string text = Format("%.2f", V);
  std::replace(text.begin(), text.end(), '.', Separator);
  return text;
}

TARCurrency TextToCurrency(std::string Text) { return BcdToCurr(StrToBcd(TrimmedText(Text))); }

// The band listed before / after Band in its owner's list, or nullptr.
TARBand* Neighbour(TARBand* Band, int Step) {
  TARBandList* owner = Band->Owner();
  if (owner == nullptr) return nullptr;
  // A band missing from the list has a negative index, and a Step of 1 could turn that into 0, a
  // valid position. The last test below rejects that case, which the range test alone would let
  // through.
  const int32_t index = owner->IndexOf(Band) + Step;
  if (index < 0 || index >= owner->BandCount() || owner->IndexOf(Band) < 0) return nullptr;
  return As<TARBand>(owner->GetItems(index));
}

// The cell of Band with that left offset and width, or nullptr.
TARCell* Matching(TARBand* Band, int32_t Left, int32_t Width) {
  // left is the running sum of the widths passed so far. With widths 100, 50, 100, the pair Left
  // 100 and Width 50 finds the second cell, while Left 100 and Width 150 finds nothing, since a
  // match never spans two cells.
  int32_t left = 0;
  for (int32_t i = 0; i < Band->CellCount(); ++i) {
    TARCell* cell = Band->GetCell(i);
    if (left == Left && cell->Width() == Width) return cell;
    left += cell->Width();
  }
  return nullptr;
}

}  // namespace

TARCell::TARCell() {
  // The fields are set directly, not through the setters, so changed_ stays false and a new cell
  // has no change waiting to be reported.
  BeginUpdate();
  frameColors_.fill(kARBlack);
  frameWidths_.fill(1);
  fontName_ = "ARIAL";
  fontSize_ = 10;
  hAlign_ = ahCenter;
  vAlign_ = avTop;
  width_ = 100;
  options_ = 1u << arcoWordWrap | 1u << arcoAutoStretch;
  linkPictureToFile_ = true;
  value_ = "Cell";
  EndUpdate();
}

TARCell::~TARCell() = default;

template <typename Fn>
void TARCell::Change(Fn&& Set) {
  // changed_ must be set before EndUpdate, because the Invalidate called there reports nothing
  // while the flag is false. Inside an outer update the flag simply waits for the outermost
  // EndUpdate.
  BeginUpdate();
  Set();
  changed_ = true;
  EndUpdate();
}

void TARCell::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate leaves the count at 0 instead of making it
  // negative.
  if (updateCount_ > 0) --updateCount_;
  Invalidate();
}

void TARCell::Invalidate() {
  if (updateCount_ > 0 || !changed_) return;
  // The flag is cleared before the handler runs, so a handler that changes the cell again marks a
  // new change instead of having it wiped afterwards. Without a handler the waiting change is
  // dropped.
  changed_ = false;
  if (OnChange) OnChange(this);
}

// No style is stored: a side belongs to it when its width is above 0, so the width setters change
// the style too.
TFrameStyle TARCell::FrameStyle() const {
  TFrameStyle style = 0;
  for (int side = 0; side < 4; ++side)
    if (frameWidths_[side] > 0) style |= FrameSide(TFrameStyles(side));
  return style;
}

void TARCell::SetFrameStyle(TFrameStyle Value) {
  if (Value == FrameStyle()) return;
  Change([&] {
    for (int side = 0; side < 4; ++side) {
      const bool on = Value & FrameSide(TFrameStyles(side));
      if (on && frameWidths_[side] == 0) frameWidths_[side] = 1;
      if (!on && frameWidths_[side] > 0) frameWidths_[side] = 0;
    }
  });
}

TARColor TARCell::FrameColor() const {
  const bool same = std::all_of(frameColors_.begin(), frameColors_.end(),
                                [&](TARColor c) { return c == frameColors_[0]; });
  return same ? frameColors_[0] : kARNoColor;
}

void TARCell::SetFrameColor(TARColor Value) {
  // When the sides differ, FrameColor gives kARNoColor, so a real colour passes this test and is
  // written to all four sides.
  if (Value == FrameColor()) return;
  Change([&] { frameColors_.fill(Value); });
}

int32_t TARCell::FrameWidth() const {
  const bool same = std::all_of(frameWidths_.begin(), frameWidths_.end(),
                                [&](int32_t w) { return w == frameWidths_[0]; });
  // A side without a line counts as different: widths 2, 2, 0, 2 give 1, not 2.
  return same ? frameWidths_[0] : 1;
}

void TARCell::SetFrameWidth(int32_t Value) {
  // Always reported, also when nothing changes.
  Change([&] {
    // Widths 1, 0, 2, 1 with Value 3 become 3, 0, 3, 3. A Value of 0 removes all the lines, and a
    // later call cannot bring them back because it skips sides at 0; SetFrameStyle can.
    for (int32_t& w : frameWidths_)
      if (w > 0) w = Value;
  });
}

void TARCell::SetFrameColors(TFrameStyles Side, TARColor Value) {
  if (frameColors_[Side] == Value) return;
  Change([&] { frameColors_[Side] = Value; });
}

void TARCell::SetFrameWidths(TFrameStyles Side, int32_t Value) {
  if (frameWidths_[Side] == Value) return;
  Change([&] { frameWidths_[Side] = Value; });
}

// Setting an equal value returns before Change, so OnChange is not raised for it. The lambda may
// capture Value by reference because Change runs it before returning.
#define KALO_AR_SETTER(Name, Type, field) \
  void TARCell::Set##Name(Type Value) {   \
    if (field == Value) return;           \
    Change([&] { field = Value; });       \
  }
KALO_AR_SETTER(FontName, const std::string&, fontName_)
KALO_AR_SETTER(FontSize, int32_t, fontSize_)
KALO_AR_SETTER(FontColor, TARColor, fontColor_)
KALO_AR_SETTER(FontStyle, TARFontStyles, fontStyle_)
KALO_AR_SETTER(TextAngle, int32_t, textAngle_)
KALO_AR_SETTER(Width, int32_t, width_)
KALO_AR_SETTER(HAlign, THAlign, hAlign_)
KALO_AR_SETTER(VAlign, TVAlign, vAlign_)
KALO_AR_SETTER(Color, TARColor, color_)
KALO_AR_SETTER(Value, const std::string&, value_)
KALO_AR_SETTER(UserVar, const std::string&, userVar_)
KALO_AR_SETTER(UserVarValue, int32_t, userVarValue_)
KALO_AR_SETTER(LinkPictureToFile, bool, linkPictureToFile_)
#undef KALO_AR_SETTER

void TARCell::SetOption(TARCellOption O, bool On) {
  if (Option(O) == On) return;
  // Selection and focus are options as well, so they also raise OnChange. For arcoShared, whose
  // value is 9, the mask is 1 << 9 = 512.
  Change([&] { options_ = On ? options_ | (1u << O) : options_ & ~(1u << O); });
}

void TARCell::SetPicture(const TARPicture* Value) {
  Change([&] {
    if (Value == nullptr) {
      picture_.reset();
      return;
    }
    // An existing picture object is reused, so a pointer obtained from Picture() stays valid here;
    // the nullptr branch above frees the object.
    if (!picture_) picture_ = MakeOwned<TARPicture>();
    // The cast is needed because Assign takes a non-const source; TARPicture::Assign only reads
    // from it.
    picture_->Assign(const_cast<TARPicture*>(Value));
  });
}

void TARCell::LoadPictureFile(const std::string& FileName) {
  Change([&] {
    if (SFileExistsE(FileName)) {
      // The file is loaded into a new object that replaces picture_ only once loading has
      // succeeded, so a raise leaves the old picture in place. On success, pointers from an
      // earlier Picture() call are no longer valid.
      auto picture = MakeOwned<TARPicture>();
      picture->LoadFromFile(FileName);
      picture_ = std::move(picture);
    } else {
      picture_.reset();
    }
  });
}

void TARCell::SetPictureFileName(const std::string& Value) {
  const std::string name = Trim(Value);
  // The same name does not load again, even if the file's content has changed since.
  if (name == pictureFileName_) return;
  // This outer update joins the new name and the Change inside LoadPictureFile into one OnChange,
  // raised by the last EndUpdate.
  BeginUpdate();
  try {
    pictureFileName_ = name;
    changed_ = true;
    LoadPictureFile(name);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TARCell::ProcessValue() {
  // "{logo.bmp}" loads logo.bmp. The size test comes first because front and back need a non-empty
  // string. Neither value_ nor pictureFileName_ is altered.
  if (value_.size() >= 2 && value_.front() == '{' && value_.back() == '}')
    LoadPictureFile(value_.substr(1, value_.size() - 2));
}

double TARCell::F() const { return StrToFloat(value_); }
// The value is rounded to what is written: 0.126 is stored with the digits 0.13, and the rest is
// lost.
void TARCell::SetF(double V) { SetValue(TwoDecimals(V, ARDecimalSeparator)); }
int32_t TARCell::I() const {
  // Parsing in 64 bits lets a number such as 3000000000 be recognised as out of range and raise
  // the error, rather than wrap in the cast.
  const int64_t v = StrToInt64(value_);
  if (v < INT32_MIN || v > INT32_MAX)
    throw EConvertError(Format("\"%s\" не является правильным целым числом.", value_.c_str()));
  return static_cast<int32_t>(v);
}
void TARCell::SetI(int32_t V) { SetValue(std::to_string(V)); }

TDateTime TARCell::D() const {
  TDateTime d = 0;
  if (!TryStrToDate(Trim(value_), d))
    throw EConvertError(Format("\"%s\" не является правильной датой.", value_.c_str()));
  return d;
}
void TARCell::SetD(TDateTime V) { SetValue(DateToStr(V)); }

TDateTime TARCell::T() const {
  TDateTime t = 0;
  if (!TryStrToTime(Trim(value_), t))
    throw EConvertError(Format("\"%s\" не является правильным временем.", value_.c_str()));
  return t;
}
void TARCell::SetT(TDateTime V) { SetValue(TimeToStr(V)); }

TARCurrency TARCell::C() const { return TextToCurrency(value_); }
// Going through BCD instead of a double keeps all four decimals, so the scaled integer 12345 is
// written as the amount 1.2345.
void TARCell::SetC(TARCurrency V) { SetValue(BcdToStr(CurrToBcd(V))); }

TARCurrency TARCell::M() const {
  std::string text = value_;
  const size_t at = text.find(ARMoneySeparator);
  if (at != std::string::npos) text[at] = ARDecimalSeparator;
  return TextToCurrency(text);
}

// The scaled integer 123456 is 12.3456 and is written with the digits 12.35, so the last two
// decimals are lost; SetC keeps them.
void TARCell::SetM(TARCurrency V) {
  // Two decimals of a currency are exact in a double for any amount a
  // report shows; the sign stays with a negative zero's "-0.00" as printf
  // gives it.
  SetValue(TwoDecimals(static_cast<double>(V) / 10000.0, ARMoneySeparator));
}

TARPicture* TARCell::G() {
  // Creating the empty picture raises no OnChange, and HasGraphic stays false until it holds
  // bytes. Changes made through the returned pointer do not notify the cell either.
  if (!picture_) picture_ = MakeOwned<TARPicture>();
  return picture_.get();
}

// "Sum [a] of [b" gives "Sum " with 0, "a" with 1 and " of " with 0; the unclosed "[b" is dropped.
// Each call refills the same list, and a later SetValue does not refresh it.
TAIStringList* TARCell::CreateVarNameList() {
  if (!varNameList_) varNameList_ = MakeOwned<TAIStringList>("TARCell.VarNameList");
  TAIStringList& list = *varNameList_;
  list.Clear();
  auto add = [&](const std::string& s, intptr_t mark) {
    // The mark is a plain number kept in the object slot, so it must never be dereferenced.
    list.AddObject(s, reinterpret_cast<TObject*>(mark));
  };
  if (value_.find('[') == std::string::npos) {
    add(value_, 0);
    return &list;
  }
  size_t pos = 0;
  while (pos < value_.size()) {
    const size_t open = value_.find('[', pos);
    if (open == std::string::npos) {
      add(value_.substr(pos), 0);
      break;
    }
    // Adjacent names such as "[a][b]" get no empty text item between them.
    if (open > pos) add(value_.substr(pos, open - pos), 0);
    const size_t close = value_.find(']', open + 1);
    if (close == std::string::npos) break;
    add(value_.substr(open + 1, close - open - 1), 1);
    pos = close + 1;
  }
  return &list;
}

void TARCell::Assign(TPersistent* Source) {
  auto* source = As<TARCell>(Source);
  if (source == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (source == this) return;
  Change([&] {
    frameColors_ = source->frameColors_;
    frameWidths_ = source->frameWidths_;
    fontName_ = source->fontName_;
    fontSize_ = source->fontSize_;
    fontColor_ = source->fontColor_;
    fontStyle_ = source->fontStyle_;
    textAngle_ = source->textAngle_;
    color_ = source->color_;
    hAlign_ = source->hAlign_;
    vAlign_ = source->vAlign_;
    width_ = source->width_;
    constexpr TARCellOptions kCopied = 1u << arcoWordWrap | 1u << arcoAutoStretch | 1u << arcoTile |
                                       1u << arcoAutoSize | 1u << arcoIsRTF | 1u << arcoShared;
    // Bits outside kCopied keep the target's own state. A target with only arcoSelected (16) that
    // takes arcoWordWrap and arcoShared (1 + 512) ends with 529.
    options_ = (options_ & ~kCopied) | (source->options_ & kCopied);
    userVar_ = source->userVar_;
    userVarValue_ = source->userVarValue_;
    value_ = source->value_;
    // The name is copied directly, not through SetPictureFileName, so no file is read.
    pictureFileName_ = source->pictureFileName_;
    linkPictureToFile_ = source->linkPictureToFile_;
    if (source->picture_) {
      if (!picture_) picture_ = MakeOwned<TARPicture>();
      picture_->Assign(source->picture_.get());
    }
  });
}

TARCell* TARCell::GetTopCell() {
  if (!Shared() || band_ == nullptr || band_->Owner() == nullptr) return this;
  const int32_t left = band_->GetLefts(band_->IndexOf(this));
  TARCell* result = this;
  // If bands 0 to 2 each have a cell at left 100 with width 50, and those in bands 1 and 2 are
  // Shared, the walk from band 2 passes band 1 and ends on band 0's cell.
  for (TARBand* band = Neighbour(band_, -1); band != nullptr; band = Neighbour(band, -1)) {
    TARCell* match = Matching(band, left, width_);
    if (match == nullptr) break;
    result = match;
    if (!match->Shared()) break;
  }
  return result;
}

TARBand* TARCell::GetTopBand() { return GetTopCell()->Band(); }

TARCell* TARCell::GetBottomCell() {
  if (band_ == nullptr) return this;
  const int32_t left = band_->GetLefts(band_->IndexOf(this));
  TARCell* result = this;
  for (TARBand* band = Neighbour(band_, 1); band != nullptr; band = Neighbour(band, 1)) {
    TARCell* match = Matching(band, left, width_);
    // Unlike the upward walk, a matching cell that is not Shared is left out here, because it
    // starts a merge of its own.
    if (match == nullptr || !match->Shared()) break;
    result = match;
  }
  return result;
}

TARBand* TARCell::GetBottomBand() { return band_ == nullptr ? nullptr : GetBottomCell()->Band(); }

// A Shared cell with no match directly above is its own top and so is not covered. The arcoInUse
// bit is not consulted.
bool TARCell::GetInUse() { return band_ != nullptr && GetTopBand() != band_; }
