#include "platform/widgets/widget_classes.h"

#include "platform/widgets/actnbars.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/checklst.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/edits.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grids.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/toolbars.h"
#include "platform/widgets/views.h"

namespace {

// An integer property whose values streams may name (colours, character
// sets).
template <class C, class T, class Owner>
TPublisher<C>& NamedIntProperty(TPublisher<C>& p, const char* name, const TTypeInfo* type,
                                T (Owner::*get)() const, void (Owner::*set)(T)) {
  return p.OrdProperty(
      name, type, [get](const TObject* o) { return int64_t((static_cast<const C*>(o)->*get)()); },
      [set](TObject* o, int64_t v) { (static_cast<C*>(o)->*set)(static_cast<T>(v)); });
}

const TTypeInfo kFontStyles{
    tkSet, "TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, nullptr};
const TTypeInfo kAnchors{tkSet, "TAnchors", {"akLeft", "akTop", "akRight", "akBottom"}, nullptr};
}  // namespace

KALO_PUBLISHED(TSizeConstraints) {
  p.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
  p.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
  p.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
  p.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

KALO_PUBLISHED(TFont) {
  p.Property("Name", &TFont::Name, &TFont::SetName);
  p.Property("Height", &TFont::Height, &TFont::SetHeight);
  NamedIntProperty(p, "Color", &kColorType, &TFont::Color, &TFont::SetColor).Default(clBlack);
  NamedIntProperty(p, "Charset", &kFontCharsetType, &TFont::Charset, &TFont::SetCharset).Default(1);
  p.OrdProperty(
      "Style", &kFontStyles,
      [](const TObject* o) { return int64_t(static_cast<const TFont*>(o)->Style()); },
      [](TObject* o, int64_t v) { static_cast<TFont*>(o)->SetStyle(static_cast<TFontStyles>(v)); });
}

KALO_PUBLISHED(TControl) {
  p.Property("Left", &TControl::Left, &TControl::SetLeft);
  p.Property("Top", &TControl::Top, &TControl::SetTop);
  p.Property("Width", &TControl::Width, &TControl::SetWidth);
  p.Property("Height", &TControl::Height, &TControl::SetHeight);
  p.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(1);
  p.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(1);
  p.Property("Hint", &TControl::Hint, &TControl::SetHint);
  p.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  p.OrdProperty(
       "Anchors", &kAnchors,
       [](const TObject* o) { return int64_t(static_cast<const TControl*>(o)->Anchors()); },
       [](TObject* o, int64_t v) { static_cast<TControl*>(o)->SetAnchors(static_cast<TAnchors>(v)); })
      .Default(kDefaultAnchors);
  p.Property("Constraints", &TControl::Constraints, &TControl::SetConstraints);
  p.Property("Font", &TControl::Font, &TControl::SetFont);
  p.Event<TNotifyEvent>("OnClick", "TNotifyEvent", &TControl::OnClick, &TControl::SetOnClick);
  p.Event<TNotifyEvent>("OnDblClick", "TNotifyEvent", &TControl::OnDblClick,
                        &TControl::SetOnDblClick);
  p.Event<TMouseEvent>("OnMouseDown", "TMouseEvent", &TControl::OnMouseDown,
                       &TControl::SetOnMouseDown);
  p.Event<TMouseEvent>("OnMouseUp", "TMouseEvent", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
  p.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  NamedIntProperty(p, "Color", &kColorType, &TControl::Color, &TControl::SetColor)
      .Default(clDefault);
  p.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  p.Event<TDragOverEvent>("OnDragOver", "TDragOverEvent", &TControl::OnDragOver,
                          &TControl::SetOnDragOver);
  p.Event<TDragDropEvent>("OnDragDrop", "TDragDropEvent", &TControl::OnDragDrop,
                          &TControl::SetOnDragDrop);
  p.Event<TContextPopupEvent>("OnContextPopup", "TContextPopupEvent", &TControl::OnContextPopup,
                              &TControl::SetOnContextPopup);
}

KALO_PUBLISHED(TWinControl) {
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
  p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  p.Event<TKeyEvent>("OnKeyDown", "TKeyEvent", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
  p.Event<TKeyEvent>("OnKeyUp", "TKeyEvent", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
  p.Event<TKeyPressEvent>("OnKeyPress", "TKeyPressEvent", &TWinControl::OnKeyPress,
                          &TWinControl::SetOnKeyPress);
  p.Event<TNotifyEvent>("OnEnter", "TNotifyEvent", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
  p.Event<TNotifyEvent>("OnExit", "TNotifyEvent", &TWinControl::OnExit, &TWinControl::SetOnExit);
}

KALO_PUBLISHED(TCustomForm) {
  p.Property<int32_t, void (TControl::*)(int32_t)>("ClientWidth", &TControl::ClientWidth,
                                                   &TControl::SetClientWidth);
  p.Property<int32_t, void (TControl::*)(int32_t)>("ClientHeight", &TControl::ClientHeight,
                                                   &TControl::SetClientHeight);
  p.Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
  p.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
  p.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
      .Default(bsSizeable);
  p.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(0);
  p.Event<TNotifyEvent>("OnShow", "TNotifyEvent", &TCustomForm::OnShow, &TCustomForm::SetOnShow);
  p.Event<TNotifyEvent>("OnCreate", "TNotifyEvent", &TCustomForm::OnCreate,
                        &TCustomForm::SetOnCreate);
  p.Event<TNotifyEvent>("OnDestroy", "TNotifyEvent", &TCustomForm::OnDestroy,
                        &TCustomForm::SetOnDestroy);
  p.Event<TCloseEvent>("OnClose", "TCloseEvent", &TCustomForm::OnClose, &TCustomForm::SetOnClose);
  p.Event<TCloseQueryEvent>("OnCloseQuery", "TCloseQueryEvent", &TCustomForm::OnCloseQuery,
                            &TCustomForm::SetOnCloseQuery);
}

KALO_PUBLISHED(TLabel) {
  p.Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(0);
}

KALO_PUBLISHED(TCustomEdit) {
  p.Property("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
  p.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(0);
  p.Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TCustomEdit::OnChange,
                        &TCustomEdit::SetOnChange);
}

KALO_PUBLISHED(TEdit) {
  p.Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
}

KALO_PUBLISHED(TCustomMemo) { p.Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines); }

KALO_PUBLISHED(TButton) {
  p.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
  p.Property("Default", &TButton::Default, &TButton::SetDefault).Default(0);
  p.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(0);
}

// Check boxes and radio buttons store whether they are checked; buttons do not.
using TCheckedSetter = void (TButtonControl::*)(bool);

KALO_PUBLISHED(TCheckBox) {
  p.Property<bool, TCheckedSetter>("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked)
      .Default(0);
}

KALO_PUBLISHED(TRadioButton) {
  p.Property<bool, TCheckedSetter>("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked)
      .Default(0);
}

KALO_PUBLISHED(TCustomListControl) {
  p.Property("Items", &TCustomListControl::Items, &TCustomListControl::SetItems);
  p.Property("ItemIndex", &TCustomListControl::ItemIndex, &TCustomListControl::SetItemIndex)
      .Default(-1);
}

KALO_PUBLISHED(TComboBox) {
  p.Property("Text", &TComboBox::Text, &TComboBox::SetText);
  p.Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TComboBox::OnChange, &TComboBox::SetOnChange);
}

KALO_PUBLISHED(TPanel) {
  p.Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
}

KALO_PUBLISHED(TSplitter) {
  p.Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
}

KALO_PUBLISHED(TDBGrid) { p.Property("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource); }

KALO_PUBLISHED(TTabSheet) {
  p.Property("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl);
}

KALO_PUBLISHED(TPageControl) {
  p.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  p.Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TPageControl::OnChange,
                        &TPageControl::SetOnChange);
}

KALO_PUBLISHED(TStatusBar) {
  p.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
}

KALO_PUBLISHED(TCommonDialog) {
  p.Property("Title", &TCommonDialog::Title, &TCommonDialog::SetTitle);
}

KALO_PUBLISHED(TOpenDialog) {
  p.Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  p.Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  p.Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  p.Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  p.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  p.OrdProperty(
      "Options", &kOpenOptionsType,
      [](const TObject* o) { return int64_t(static_cast<const TOpenDialog*>(o)->Options()); },
      [](TObject* o, int64_t v) {
        static_cast<TOpenDialog*>(o)->SetOptions(static_cast<TOpenOptions>(v));
      });
}

KALO_PUBLISHED(TFontDialog) { p.Property("Font", &TFontDialog::Font, &TFontDialog::SetFont); }

KALO_PUBLISHED(TColorDialog) {
  NamedIntProperty(p, "Color", &kColorType, &TColorDialog::Color, &TColorDialog::SetColor);
}

KALO_PUBLISHED(TFindDialog) {
  p.Property("FindText", &TFindDialog::FindText, &TFindDialog::SetFindText);
  p.OrdProperty(
      "Options", &kFindOptionsType,
      [](const TObject* o) { return int64_t(static_cast<const TFindDialog*>(o)->Options()); },
      [](TObject* o, int64_t v) {
        static_cast<TFindDialog*>(o)->SetOptions(static_cast<TFindOptions>(v));
      });
  p.Event<TNotifyEvent>("OnFind", "TNotifyEvent", &TFindDialog::OnFind, &TFindDialog::SetOnFind);
  p.Event<TNotifyEvent>("OnClose", "TNotifyEvent", &TFindDialog::OnClose, &TFindDialog::SetOnClose);
}

KALO_PUBLISHED(TReplaceDialog) {
  p.Property("ReplaceText", &TReplaceDialog::ReplaceText, &TReplaceDialog::SetReplaceText);
  p.Event<TNotifyEvent>("OnReplace", "TNotifyEvent", &TReplaceDialog::OnReplace,
                        &TReplaceDialog::SetOnReplace);
}

KALO_PUBLISHED(TMenuItem) {
  p.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  p.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(0);
  p.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(1);
  p.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(1);
  p.Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(0);
  p.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(0);
  p.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  p.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  p.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  p.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  p.Property("Action", &TMenuItem::Action, &TMenuItem::SetAction);
  p.Event<TNotifyEvent>("OnClick", "TNotifyEvent", &TMenuItem::OnClick, &TMenuItem::SetOnClick);
}

KALO_PUBLISHED(TMenu) { p.Property("Images", &TMenu::Images, &TMenu::SetImages); }

KALO_PUBLISHED(TPopupMenu) {
  p.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(1);
  p.Event<TNotifyEvent>("OnPopup", "TNotifyEvent", &TPopupMenu::OnPopup, &TPopupMenu::SetOnPopup);
}

KALO_PUBLISHED(TImageList) {
  p.Property("Width", &TImageList::Width, &TImageList::SetWidth).Default(16);
  p.Property("Height", &TImageList::Height, &TImageList::SetHeight).Default(16);
}

KALO_PUBLISHED(TToolButton) {
  p.Property("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
  p.Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
  p.Property("Down", &TToolButton::Down, &TToolButton::SetDown).Default(0);
  p.Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(0);
  p.Property("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
}

KALO_PUBLISHED(TToolBar) {
  p.Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
  p.Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
  p.Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(0);
  p.Property("Images", &TToolBar::Images, &TToolBar::SetImages);
}

KALO_PUBLISHED(TProgressBar) {
  p.Property("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
  p.Property("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
  p.Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
  p.Property("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}

KALO_PUBLISHED(TCustomGrid) {
  p.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5);
  p.Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5);
  p.Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth)
      .Default(64);
  p.Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight)
      .Default(24);
  p.Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1);
  p.Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1);
  p.Event<TDrawCellEvent>("OnDrawCell", "TDrawCellEvent", &TCustomGrid::OnDrawCell,
                          &TCustomGrid::SetOnDrawCell);
  p.Event<TSelectCellEvent>("OnSelectCell", "TSelectCellEvent", &TCustomGrid::OnSelectCell,
                            &TCustomGrid::SetOnSelectCell);
}

KALO_PUBLISHED(TTreeView) {
  p.Property("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly).Default(0);
  p.Property("Images", &TTreeView::Images, &TTreeView::SetImages);
  p.Event<TTVChangedEvent>("OnChange", "TTVChangedEvent", &TTreeView::OnChange,
                           &TTreeView::SetOnChange);
  p.Event<TTVChangingEvent>("OnChanging", "TTVChangingEvent", &TTreeView::OnChanging,
                            &TTreeView::SetOnChanging);
  p.Event<TTVExpandingEvent>("OnExpanding", "TTVExpandingEvent", &TTreeView::OnExpanding,
                             &TTreeView::SetOnExpanding);
  p.Event<TTVCollapsingEvent>("OnCollapsing", "TTVCollapsingEvent", &TTreeView::OnCollapsing,
                              &TTreeView::SetOnCollapsing);
}

KALO_PUBLISHED(TListColumn) {
  p.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
  p.Property("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
}

KALO_PUBLISHED(TListView) {
  p.Property("Columns", &TListView::Columns, &TListView::SetColumns);
  p.Property("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle).Default(vsIcon);
  p.Property("Checkboxes", &TListView::Checkboxes, &TListView::SetCheckboxes).Default(0);
  p.Property("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect).Default(0);
  p.Property("SmallImages", &TListView::SmallImages, &TListView::SetSmallImages);
  p.Event<TLVSelectItemEvent>("OnSelectItem", "TLVSelectItemEvent", &TListView::OnSelectItem,
                              &TListView::SetOnSelectItem);
}

KALO_PUBLISHED(TDBEdit) {
  p.Property("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource);
  p.Property("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField);
}

KALO_PUBLISHED(TDBCheckBox) {
  p.Property("DataSource", &TDBCheckBox::DataSource, &TDBCheckBox::SetDataSource);
  p.Property("DataField", &TDBCheckBox::DataField, &TDBCheckBox::SetDataField);
  p.Property("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked);
  p.Property("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked);
}

// The navigator's OnClick (TNavClickEvent) is attached in code, as handlers
// do; the stream keeps the inherited one.
KALO_PUBLISHED(TDBNavigator) {
  p.Property("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource);
  p.OrdProperty(
      "VisibleButtons", &kNavButtonSetType,
      [](const TObject* o) {
        return int64_t(static_cast<const TDBNavigator*>(o)->VisibleButtons());
      },
      [](TObject* o, int64_t v) {
        static_cast<TDBNavigator*>(o)->SetVisibleButtons(static_cast<TNavButtonSet>(v));
      });
  p.Property("ConfirmDelete", &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete)
      .Default(1);
  p.Event<TNavClickEvent>("BeforeAction", "ENavClick", &TDBNavigator::BeforeAction,
                          &TDBNavigator::SetBeforeAction);
}

KALO_PUBLISHED(TImage) {
  p.Property("Picture", &TImage::Picture, &TImage::SetPicture);
  p.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(0);
  p.Property("Center", &TImage::Center, &TImage::SetCenter).Default(0);
}

KALO_PUBLISHED(TBitBtn) {
  p.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
  p.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
}

KALO_PUBLISHED(TSpeedButton) {
  p.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  p.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(0);
  p.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(0);
  p.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(0);
  p.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
}

KALO_PUBLISHED(TBevel) {
  p.Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
  p.Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}

KALO_PUBLISHED(TPaintBox) {
  p.Event<TNotifyEvent>("OnPaint", "TNotifyEvent", &TPaintBox::OnPaint, &TPaintBox::SetOnPaint);
}

KALO_PUBLISHED(TRadioGroup) {
  p.Property("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
  p.Property("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
  p.Property("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1);
}

KALO_PUBLISHED(TCheckListBox) {
  p.Event<TNotifyEvent>("OnClickCheck", "TNotifyEvent", &TCheckListBox::OnClickCheck,
                        &TCheckListBox::SetOnClickCheck);
}

KALO_PUBLISHED(TColorBox) {
  NamedIntProperty(p, "Selected", &kColorType, &TColorBox::Selected, &TColorBox::SetSelected)
      .Default(clBlack);
}

KALO_PUBLISHED(TComboBoxEx) { p.Property("Images", &TComboBoxEx::Images, &TComboBoxEx::SetImages); }

KALO_PUBLISHED(TRichEdit) {
  p.Property("PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText).Default(0);
}

KALO_PUBLISHED(TMaskEdit) { p.Property("EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask); }

KALO_PUBLISHED(TTabControl) {
  p.Property("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs);
  p.Property("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex).Default(-1);
  p.Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TTabControl::OnChange,
                        &TTabControl::SetOnChange);
  p.Event<TTabChangingEvent>("OnChanging", "TTabChangingEvent", &TTabControl::OnChanging,
                             &TTabControl::SetOnChanging);
}

KALO_PUBLISHED(TTrackBar) {
  p.Property("Min", &TTrackBar::Min, &TTrackBar::SetMin).Default(0);
  p.Property("Max", &TTrackBar::Max, &TTrackBar::SetMax).Default(10);
  p.Property("Position", &TTrackBar::Position, &TTrackBar::SetPosition).Default(0);
  p.Property("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency).Default(1);
  p.Property("Orientation", &TTrackBar::Orientation, &TTrackBar::SetOrientation)
      .Default(trHorizontal);
  p.Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TTrackBar::OnChange, &TTrackBar::SetOnChange);
}

KALO_PUBLISHED(TUpDown) {
  p.Property("Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
  p.Property("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
  p.Property("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
  p.Property("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
  p.Property("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
  p.Property("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(0);
}

KALO_PUBLISHED(THotKey) { p.Property("HotKey", &THotKey::HotKey, &THotKey::SetHotKey).Default(0); }

KALO_PUBLISHED(TPageScroller) {
  p.Property("Control", &TPageScroller::Control, &TPageScroller::SetControl);
}

KALO_PUBLISHED(THeaderSection) {
  p.Property("Text", &THeaderSection::Text, &THeaderSection::SetText);
  p.Property("Width", &THeaderSection::Width, &THeaderSection::SetWidth).Default(50);
}

KALO_PUBLISHED(THeaderControl) {
  p.Property("Sections", &THeaderControl::Sections, &THeaderControl::SetSections);
  p.Event<TSectionNotifyEvent>("OnSectionClick", "TSectionNotifyEvent",
                               &THeaderControl::OnSectionClick, &THeaderControl::SetOnSectionClick);
}

KALO_PUBLISHED(TCoolBand) {
  p.Property("Control", &TCoolBand::Control, &TCoolBand::SetControl);
  p.Property("Width", &TCoolBand::Width, &TCoolBand::SetWidth).Default(100);
  p.Property("Break", &TCoolBand::Break, &TCoolBand::SetBreak).Default(1);
  p.Property("Text", &TCoolBand::Text, &TCoolBand::SetText);
}

KALO_PUBLISHED(TCoolBar) { p.Property("Bands", &TCoolBar::Bands, &TCoolBar::SetBands); }

KALO_PUBLISHED(TActionClientItem) {
  p.Property("Action", &TActionClientItem::Action, &TActionClientItem::SetAction);
  p.Property("Caption", &TActionClientItem::Caption, &TActionClientItem::SetCaption);
  p.Property("Visible", &TActionClientItem::Visible, &TActionClientItem::SetVisible).Default(1);
  p.Property("Items", &TActionClientItem::Items, &TActionClientItem::SetItems);
}

KALO_PUBLISHED(TActionBarItem) {
  p.Property("Items", &TActionBarItem::Items, &TActionBarItem::SetItems);
  p.Property("ActionBar", &TActionBarItem::ActionBar, &TActionBarItem::SetActionBar);
}

KALO_PUBLISHED(TActionManager) {
  p.Property("ActionBars", &TActionManager::ActionBars, &TActionManager::SetActionBars);
  p.Property("Images", &TActionManager::Images, &TActionManager::SetImages);
}

void RegisterWidgetClasses() {
  RegisterClasses({TForm::StaticClass(), TFrame::StaticClass(), TLabel::StaticClass(),
                   TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(),
                   TCheckBox::StaticClass(), TRadioButton::StaticClass(), TComboBox::StaticClass(),
                   TListBox::StaticClass(), TGroupBox::StaticClass(), TPanel::StaticClass(),
                   TPageControl::StaticClass(), TTabSheet::StaticClass(), TStatusBar::StaticClass(),
                   TSplitter::StaticClass(), TDBGrid::StaticClass()});
  RegisterClasses({TOpenDialog::StaticClass(), TSaveDialog::StaticClass(),
                   TOpenPictureDialog::StaticClass(), TSavePictureDialog::StaticClass(),
                   TFontDialog::StaticClass(), TColorDialog::StaticClass(),
                   TPrinterSetupDialog::StaticClass(), TFindDialog::StaticClass(),
                   TReplaceDialog::StaticClass()});
  RegisterClasses({TTBItemContainer::StaticClass(), TTBXToolbar::StaticClass(), TTBXItem::StaticClass(),
                   TTBXSeparatorItem::StaticClass(), TTBXLabelItem::StaticClass()});
  RegisterClasses({TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass(),
                   TImageList::StaticClass(), TToolBar::StaticClass(), TToolButton::StaticClass(),
                   TProgressBar::StaticClass(), TScrollBox::StaticClass(), TDrawGrid::StaticClass(),
                   TStringGrid::StaticClass(), TTreeView::StaticClass(), TListView::StaticClass(),
                   TDBEdit::StaticClass(), TDBCheckBox::StaticClass(), TDBNavigator::StaticClass(),
                   TImage::StaticClass()});
  RegisterClasses({TBitBtn::StaticClass(), TSpeedButton::StaticClass(), TBevel::StaticClass(),
                   TPaintBox::StaticClass(), TRadioGroup::StaticClass(), TFlowPanel::StaticClass(),
                   TStaticText::StaticClass()});
  RegisterClasses({TCheckListBox::StaticClass(), TColorBox::StaticClass(),
                   TComboBoxEx::StaticClass(), TRichEdit::StaticClass(), TMaskEdit::StaticClass(),
                   TTabControl::StaticClass(), TTrackBar::StaticClass(), TUpDown::StaticClass(),
                   THotKey::StaticClass(), TPageScroller::StaticClass(),
                   THeaderControl::StaticClass(), TCoolBar::StaticClass()});
  RegisterClasses({TActionManager::StaticClass(), TActionMainMenuBar::StaticClass(),
                   TActionToolBar::StaticClass()});
}
