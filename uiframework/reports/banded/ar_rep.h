// The banded report model: a report (TARRep) holds a list of bands
// (TARBand), each band a row of cells (TARCell) laid out left to right.
// Bands may own bands of their own and show them inline below themselves
// when expanded; the report's own list is then the flat list of every
// visible band. A cell marked Shared continues the cell above it (a
// vertical merge). Every change of a cell travels upward (cell -> band ->
// owner -> ... -> report) so that the grid repaints exactly that cell.
//
// The model draws nothing: painting and measuring take a canvas and live
// with the grid (uiframework/forms/reports/banded/ar_cell_paint.h). Its text
// form, the AR template, is ar_template_format.h.
//
// Change notification: every object counts BeginUpdate/EndUpdate and keeps
// a waiting change; the outermost EndUpdate reports it once. Objects live
// on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/classes/persistent.h"
#include "platform/rtl/date_time.h"
#include "uiframework/reports/banded/ar_picture.h"
#include "uiframework/reports/banded/ar_rep_common.h"
#include "uiframework/reports/banded/ar_utils.h"

class TARBandList;
class TARRep;

// The text form of a cell, a band or a report: a labelled string list whose
// completed changes (an assignment, an Add or Clear outside an update, the
// outermost EndUpdate of this class) are told through OnChange, which the
// owner wires to its parser.
class TARTemplate : public TAIStringList {
  KALO_CLASS(TARTemplate, TAIStringList)
 public:
  TARTemplate() : TARTemplate("") {}
  explicit TARTemplate(std::string Label) : TAIStringList(std::move(Label)) {}
  void Assign(TPersistent* Source) override;
  // Hide the base pair so that the outermost end tells the change; callers
  // must use them through a TARTemplate.
  void BeginUpdate() { TStrings::BeginUpdate(); }
  void EndUpdate();
  TNotifyEvent OnChange;

 protected:
  void Changed() override;
};

// Style bits of a cell's or the report's font.
using TARFontStyles = uint8_t;
inline constexpr TARFontStyles kARBold = 1, kARItalic = 2, kARUnderline = 4, kARStrikeOut = 8;

// The report's font (the cells keep their font fields themselves).
struct TARFont {
  std::string Name = "ARIAL";
  int32_t Size = 10;
  TARColor Color = kARBlack;
  TARFontStyles Style = 0;
  int32_t Charset = 1;  // the default character set
  bool operator==(const TARFont&) const = default;
};

enum TARCellOption : uint8_t {
  arcoWordWrap,
  arcoAutoStretch,
  arcoAutoSize,
  arcoTile,
  arcoSelected,
  arcoFocused,
  arcoChanged,
  arcoIsMoneyValue,
  arcoIsRTF,
  arcoShared,
  arcoInUse
};
using TARCellOptions = uint16_t;  // bit 1 << TARCellOption

// Currency as the run time keeps it: an integer scaled by 10000.
using TARCurrency = int64_t;

class TARCell : public TPersistent {
  KALO_CLASS(TARCell, TPersistent)
 public:
  // The defaults: four black lines of width 1, "ARIAL" 10 black, no style,
  // angle 0, white, centred at the top, width 100, WordWrap and AutoStretch
  // on, LinkPictureToFile on, Value "Cell".
  TARCell();
  ~TARCell() override;

  // Text form (ar_template.cpp). The list stays owned by the cell.
  TARTemplate* GetARTemplate();
  void SetARTemplate(TStrings* Lines);
  void ARTemplateChange(TObject* Sender);
  // Appends the cell's lines to Out.
  void WriteARTemplate(TStrings& Out) const;
  // Parses the lines that follow a cell block's keyword line.
  void ReadARTemplate(std::span<const std::string> Lines);

  TFrameStyle FrameStyle() const;
  // A side in Value with width 0 gets width 1; a side not in it loses its
  // line; other widths stay.
  void SetFrameStyle(TFrameStyle Value);
  // The common colour, or kARNoColor when the sides differ.
  TARColor FrameColor() const;
  void SetFrameColor(TARColor Value);
  // The common width, or 1 when the sides differ.
  int32_t FrameWidth() const;
  // Every side with a line takes Value; sides without stay without.
  void SetFrameWidth(int32_t Value);
  TARColor GetFrameColors(TFrameStyles Side) const { return frameColors_[Side]; }
  void SetFrameColors(TFrameStyles Side, TARColor Value);
  int32_t GetFrameWidths(TFrameStyles Side) const { return frameWidths_[Side]; }
  void SetFrameWidths(TFrameStyles Side, int32_t Value);

  const std::string& FontName() const { return fontName_; }
  void SetFontName(const std::string& Value);
  int32_t FontSize() const { return fontSize_; }
  void SetFontSize(int32_t Value);
  TARColor FontColor() const { return fontColor_; }
  void SetFontColor(TARColor Value);
  TARFontStyles FontStyle() const { return fontStyle_; }
  void SetFontStyle(TARFontStyles Value);
  int32_t TextAngle() const { return textAngle_; }
  void SetTextAngle(int32_t Value);
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value);
  THAlign HAlign() const { return hAlign_; }
  void SetHAlign(THAlign Value);
  TVAlign VAlign() const { return vAlign_; }
  void SetVAlign(TVAlign Value);
  TARColor Color() const { return color_; }
  void SetColor(TARColor Value);
  const std::string& Value() const { return value_; }
  void SetValue(const std::string& Value);

  TARCellOptions Options() const { return options_; }
  bool Option(TARCellOption O) const { return (options_ >> O) & 1; }
  void SetOption(TARCellOption O, bool On);
  bool WordWrap() const { return Option(arcoWordWrap); }
  void SetWordWrap(bool V) { SetOption(arcoWordWrap, V); }
  bool AutoStretch() const { return Option(arcoAutoStretch); }
  void SetAutoStretch(bool V) { SetOption(arcoAutoStretch, V); }
  bool AutoSize() const { return Option(arcoAutoSize); }
  void SetAutoSize(bool V) { SetOption(arcoAutoSize, V); }
  bool Tile() const { return Option(arcoTile); }
  void SetTile(bool V) { SetOption(arcoTile, V); }
  bool Selected() const { return Option(arcoSelected); }
  void SetSelected(bool V) { SetOption(arcoSelected, V); }
  bool Focused() const { return Option(arcoFocused); }
  void SetFocused(bool V) { SetOption(arcoFocused, V); }
  bool IsRTF() const { return Option(arcoIsRTF); }
  void SetIsRTF(bool V) { SetOption(arcoIsRTF, V); }
  bool Shared() const { return Option(arcoShared); }
  void SetShared(bool V) { SetOption(arcoShared, V); }

  const std::string& UserVar() const { return userVar_; }
  void SetUserVar(const std::string& Value);
  int32_t UserVarValue() const { return userVarValue_; }
  void SetUserVarValue(int32_t Value);

  // The picture, nullptr when the cell has none.
  TARPicture* Picture() const { return picture_.get(); }
  // Copies Value into the cell's own picture (nullptr drops it).
  void SetPicture(const TARPicture* Value);
  bool HasGraphic() const { return picture_ && !picture_->Empty(); }
  bool LinkPictureToFile() const { return linkPictureToFile_; }
  void SetLinkPictureToFile(bool Value);
  const std::string& PictureFileName() const { return pictureFileName_; }
  // The name is trimmed; a new name loads the picture from the file when it
  // exists (raising the decoder's error for a file that is no picture) and
  // drops the picture when it does not.
  void SetPictureFileName(const std::string& Value);
  // A Value "{<file>}" names a picture file: loaded when it exists, else the
  // picture is dropped.
  void ProcessValue();

  // Typed views of Value. Text that does not parse raises EConvertError.
  std::string S() const { return value_; }
  void SetS(const std::string& V) { SetValue(V); }
  // Written with two decimals and ARDecimalSeparator.
  double F() const;
  void SetF(double V);
  int32_t I() const;
  void SetI(int32_t V);
  // "dd.mm.yyyy" and "h:nn:ss".
  TDateTime D() const;
  void SetD(TDateTime V);
  TDateTime T() const;
  void SetT(TDateTime V);
  TARCurrency C() const;
  void SetC(TARCurrency V);
  // Money: written "%.2f" with ARMoneySeparator as the point; read with the
  // first ARMoneySeparator taken as the decimal point.
  TARCurrency M() const;
  void SetM(TARCurrency V);
  // The picture's graphic; reading makes an empty picture when none.
  TARPicture* G();
  void SetG(const TARPicture* V) { SetPicture(V); }

  // Value split at names in brackets: text outside is an item with object
  // 0, "[name]" gives "name" with object 1; a "[" without "]" ends the
  // scan. Owned by the cell.
  TAIStringList* CreateVarNameList();
  TAIStringList* VarNameList() const { return varNameList_.get(); }

  // Copies everything a cell shows and keeps (not its band, selection or
  // print state) in one update.
  void Assign(TPersistent* Source) override;

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  bool InUpdate() const { return updateCount_ > 0; }
  // Reports a waiting change through OnChange unless inside an update.
  void Invalidate();
  bool Changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }

  // Vertical merge (see the file comment of ar_rep.cpp).
  TARCell* GetTopCell();
  TARBand* GetTopBand();
  TARCell* GetBottomCell();
  TARBand* GetBottomBand();
  // Covered by a merged cell above.
  bool GetInUse();

  TARBand* Band() const { return band_; }
  void SetBand(TARBand* Value) { band_ = Value; }

  // Print state: pixels already printed on earlier pages, first character
  // of a rich-text value not yet printed.
  int32_t PrintedHeight = 0;
  int32_t NextChar = 0;
  void PreparePrint() { PrintedHeight = NextChar = 0; }

  TNotifyEvent OnChange;

 private:
  // Runs Set inside an update and marks the change.
  template <typename Fn>
  void Change(Fn&& Set);
  void LoadPictureFile(const std::string& FileName);

  Owned<TARPicture> picture_;
  std::array<TARColor, 4> frameColors_{};
  std::array<int32_t, 4> frameWidths_{};
  std::string fontName_;
  int32_t fontSize_ = 0;
  TARColor fontColor_ = kARBlack;
  TARFontStyles fontStyle_ = 0;
  int32_t textAngle_ = 0;
  int32_t width_ = 0;
  THAlign hAlign_ = ahLeft;
  TVAlign vAlign_ = avTop;
  TARColor color_ = kARWhite;
  std::string value_;
  TARCellOptions options_ = 0;
  std::string userVar_;
  int32_t userVarValue_ = 0;
  int32_t updateCount_ = 0;
  Owned<TARTemplate> template_;
  bool linkPictureToFile_ = false;
  std::string pictureFileName_;
  TARBand* band_ = nullptr;
  bool changed_ = false;
  Owned<TAIStringList> varNameList_;
};

// An ordered list of bands with a height, a name and an owner (the list
// whose list shows this one). Owns its child bands.
class TARBandList : public TPersistent {
  KALO_CLASS(TARBandList, TPersistent)
 public:
  TARBandList();
  // Collapses, frees the child bands and the text form.
  ~TARBandList() override;

  virtual bool GetExpanded() const { return expanded_; }
  // Expand or Collapse inside one update.
  virtual void SetExpanded(bool Value);
  virtual void Invalidate();
  virtual TARTemplate* GetARTemplate();
  virtual void ARTemplateChange(TObject* Sender);
  virtual void BeginUpdate() { ++updateCount_; }
  virtual void EndUpdate();
  // Creates the list when needed and copies Lines into it in one update,
  // which parses them.
  void SetARTemplate(TStrings* Lines);

  // Takes ownership of Child and appends it.
  void Add(TARBandList* Child);
  void Insert(int32_t Index, TARBandList* Child);
  // Frees the band at Index. A band shown here inline for its own owner is
  // deleted from that owner.
  void Delete(int32_t Index);
  // Frees every band this list owns.
  void DeleteAll();
  // False when From equals To or To is out of range.
  bool Move(int32_t From, int32_t To);
  int32_t IndexOf(const TARBandList* Band) const { return bands_.IndexOf(Band); }
  TARBandList* GetItems(int32_t Index) const {
    return static_cast<TARBandList*>(bands_.Get(Index));
  }
  int32_t BandCount() const { return bands_.Count(); }

  void Expand();
  void Collapse();
  bool Expanded() const { return GetExpanded(); }
  bool Expandable() const { return bands_.Count() > 0; }
  // Tops from Index to the end: each band below the previous one.
  void ReculcTops(int32_t Index);

  int32_t Top() const { return top_; }
  void SetTop(int32_t Value) { top_ = Value; }
  int32_t Height() const { return height_; }
  void SetHeight(int32_t Value);
  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value);
  TARBandList* Owner() const { return owner_; }
  void SetOwner(TARBandList* Value);
  int32_t ID() const { return id_; }
  void SetID(int32_t Value) { id_ = Value; }

  // A mark is a small drop-down arrow bitmap the grid shows at the band.
  bool Marked() const { return mark_ && !mark_->Empty(); }
  void SetMarked(bool Value);
  TARPicture* Mark() const { return mark_.get(); }

  // Raise OnBandChange / OnCellChange unless inside an update.
  void BandChange(TARBand* Band);
  void CellChange(TARBand* Band, TARCell* Cell);

  bool InUpdate() const { return updateCount_ > 0; }
  bool Changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }

  TNotifyEvent OnChange;
  TARBandChangeEvent OnBandChange;
  TARCellChangeEvent OnCellChange;

 protected:
  // Makes the template on first use, with its label.
  TARTemplate* Template(const char* Label);
  // Rebuilds the template's lines with the parser unwired.
  template <typename Fn>
  TARTemplate* RebuildTemplate(const char* Label, Fn&& Write);
  Owned<TARPicture> mark_;
  Owned<TARTemplate> template_;

 private:
  void Adopt(TARBandList* Child);
  void FreeChildren();

  TARBandList* owner_ = nullptr;
  int32_t top_ = 0;
  int32_t height_ = 0;
  TAIList bands_{"TARBandList.bands"};
  bool expanded_ = false;
  std::string name_;
  int32_t id_ = 0;
  int32_t updateCount_ = 0;
  bool changed_ = false;
};

class TARBand : public TARBandList {
  KALO_CLASS(TARBand, TARBandList)
 public:
  // Name "Band", height 25, four default cells (none with Cells 0).
  TARBand() : TARBand(4) {}
  explicit TARBand(int32_t Cells);
  ~TARBand() override;

  TARTemplate* GetARTemplate() override;
  void ARTemplateChange(TObject* Sender) override;
  void WriteARTemplate(TStrings& Out) const;
  // Parses the lines that follow a band block's keyword line.
  void ReadARTemplate(std::span<const std::string> Lines);

  // Appends a default cell and returns it.
  TARCell* NewCell();
  // Frees the cell; a band left without cells gets a fresh default one.
  void DeleteCell(int32_t Index);
  // Frees every cell; the band stays empty.
  void DeleteCells();
  // nullptr when Index >= CellCount.
  TARCell* GetCell(int32_t Index) const;
  // Replaces the list entry only (the caller keeps ownership of the old).
  void SetCell(int32_t Index, TARCell* Cell) { cells_.Put(Index, Cell); }
  int32_t IndexOf(const TARCell* Cell) const { return cells_.IndexOf(Cell); }
  using TARBandList::IndexOf;
  int32_t CellCount() const { return cells_.Count(); }
  // Sum of the widths of the cells before Index (0 at or beyond the end).
  int32_t GetLefts(int32_t Index) const;
  int32_t GetRights(int32_t Index) const;
  // Sum of (cell width + 1).
  int32_t Width() const;
  // A copy of Cell right after it takes width div 2; Cell keeps the rest.
  void Split(TARCell* Cell);
  // Moves a cell; false when From equals To or To is out of range.
  bool MoveCell(int32_t From, int32_t To);
  // Copies name, height, state and the cells.
  void Assign(TPersistent* Source) override;
  // Every cell selected (a band without cells is not).
  bool Selected() const;
  void SetSelected(bool Value);
  TARBandState BandState() const { return bandState_; }
  void SetBandState(TARBandState Value) { bandState_ = Value; }

  void CellChange(TObject* Sender);

 private:
  TARCell* Adopt(TARCell* Cell);
  TAIList cells_{"TARBand.CellList"};
  TARBandState bandState_ = 0;
};

class TARRep : public TARBandList {
  KALO_CLASS(TARRep, TARBandList)
 public:
  // Four bands made by NewBand; margins and orientation 0.
  TARRep();
  ~TARRep() override;

  TARTemplate* GetARTemplate() override;
  void ARTemplateChange(TObject* Sender) override;

  // A band named "Band <count>" whose cells read "Cell(<count>,<index>)".
  TARBand* NewBand();
  // nullptr without bands; the index is clamped to the list.
  TARBand* GetBand(int32_t Index) const;
  // 0 out of range.
  int32_t GetTops(int32_t Index) const;
  TARCell* GetCell(int32_t Band, int32_t Cell) const;
  void DeleteBand(int32_t Index) { Delete(Index); }
  // The band's height, or down to the bottom of the lowest band that
  // continues one of its cells.
  int32_t MaxHeight(TARBand* Band) const;

  const TARFont& Font() const { return font_; }
  void SetFont(const TARFont& Value) { font_ = Value; }
  TARFont& MutableFont() { return font_; }
  uint8_t Orientation = 0;  // 0 portrait, 1 landscape
  long double LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;

  // Named user objects, each with a number.
  TAIStringList* UserVarList() { return &userVarList_; }
  const TAIStringList* UserVarList() const { return &userVarList_; }
  void AddUserVar(const std::string& Name, int32_t Number);
  int32_t UserVarNumber(int32_t Index) const;
  void SetUserVarList(const TAIStringList& List);

 private:
  TARFont font_;
  TAIStringList userVarList_{"TARRep.FUserVarList"};
};
