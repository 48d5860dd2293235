// The stored look of a record card and the per-process cache of the
// current user's card layouts.
//
// A card layout is a "TPF0" component stream whose root is a
// TCommonViewEditFormLayout with, in this order, the published properties
//   Caption (string: the table name), PageIndex, SectionHeight,
//   SectionPageHeight, Left, Top, Width, Height (integers),
//   WindowState (TWindowState), FontSize (integer: the card's font size
//   when it was captured),
// every one written, followed by one TSectionListLayout child per section
// list of the card (in FindSectionList order).
//
// The cache keeps the stream of each table's layout in a temporary file
// (created exclusively, mode 0600, in the per-user temp folder, removed
// with the cache), back to back; an entry points at the newest bytes. It is
// emptied when another user logs in.
//
// InstallEditFormLayouts installs the handlers of kEvSaveEditFormLayout,
// kEvLoadEditFormLayout and kEvPrepareFormWindow. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/components/factory.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"

class tCommonViewEditForm;

enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
KALO_ENUM_TYPE(TWindowState, "TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"})
TWindowState GetWindowState(TCustomForm* Form);
void SetWindowState(TCustomForm* Form, TWindowState State);

class TCustomSectionLayout : public factory::tSComponent {
  KALO_CLASS(TCustomSectionLayout, factory::tSComponent)
 public:
  using factory::tSComponent::tSComponent;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value) { caption_ = Value; }
  int32_t PageIndex() const { return pageIndex_; }
  void SetPageIndex(int32_t Value) { pageIndex_ = Value; }

 private:
  std::string caption_;
  int32_t pageIndex_ = 0;
};

class TSectionLayout : public TCustomSectionLayout {
  KALO_CLASS(TSectionLayout, TCustomSectionLayout)
 public:
  explicit TSectionLayout(TComponent* Owner = nullptr) : TCustomSectionLayout(Owner) {}
  // Captures the card's section lists: the height of the first list's
  // parent, one TSectionListLayout per list with its open tabs.
  explicit TSectionLayout(tCommonViewEditForm* Form);
  virtual void Apply(tCommonViewEditForm* Form);

  int32_t SectionHeight() const { return sectionHeight_; }
  void SetSectionHeight(int32_t Value) { sectionHeight_ = Value; }
  int32_t SectionPageHeight() const { return sectionPageHeight_; }
  void SetSectionPageHeight(int32_t Value) { sectionPageHeight_ = Value; }

 private:
  int32_t sectionHeight_ = 0;
  int32_t sectionPageHeight_ = 0;
};

// The class name under which card layouts were once stored; it reads as
// TCommonViewEditFormLayout.
inline constexpr char kOldCardLayoutClassName[] = "TCommonViewEditFormFactory";

class TCommonViewEditFormLayout : public TSectionLayout {
  KALO_CLASS(TCommonViewEditFormLayout, TSectionLayout)
 public:
  explicit TCommonViewEditFormLayout(TComponent* Owner = nullptr) : TSectionLayout(Owner) {}
  // The card's bounds, window state and font size.
  explicit TCommonViewEditFormLayout(tCommonViewEditForm* Form);
  // Hidden while it works (shown again as it was, also on failure): the
  // card is rescaled from its font size to FontSize, given the stored
  // bounds, shown the next time without its resize flags, and given the
  // window state. The layout then lives exactly as long as the card.
  void Apply(tCommonViewEditForm* Form) override;

  int32_t Left() const { return left_; }
  void SetLeft(int32_t Value) { left_ = Value; }
  int32_t Top() const { return top_; }
  void SetTop(int32_t Value) { top_ = Value; }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value) { width_ = Value; }
  int32_t Height() const { return height_; }
  void SetHeight(int32_t Value) { height_ = Value; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState Value) { windowState_ = Value; }
  int32_t FontSize() const { return fontSize_; }
  void SetFontSize(int32_t Value) { fontSize_ = Value; }

 private:
  void hnd_FormShow(TComEvent& event);

  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  TWindowState windowState_ = wsNormal;
  int32_t fontSize_ = 0;
};

struct TCacheLayoutRecord {
  std::string Name;  // the table name
  int64_t Position = 0;
  int64_t Size = 0;
};

class TCacheFormLayout : public TSBaseClass {
  KALO_CLASS(TCacheFormLayout, TSBaseClass)
 public:
  TCacheFormLayout();
  ~TCacheFormLayout() override;

  const std::string& UserName() const { return userName_; }
  const std::vector<TCacheLayoutRecord>& Entries() const { return entries_; }
  TStream* Cache() const { return cache_; }

  // The cached layout of the table (the caller's); nil when there is none
  // or its bytes do not read back as a TCommonViewEditFormLayout (a read
  // failure is shown).
  TComponent* GetLayout(const std::string& TableName);
  // Appends the bytes and points the table's entry at them.
  void AddLayoutToCache(TStream* Stream, const std::string& Name);
  void AddLayoutToCache(TComponent* Layout, const std::string& Name);
  // Another user of the dataset's connection empties the cache.
  void CheckUser(TDataSet* DataSet);

  // The per-user path of the table's card layout (kEvGetFormLayoutPath;
  // empty when nobody answers).
  static std::string GetUserPath(TCustomConnection* Connection, const std::string& TableName);
  // The dataset's connection when it stores layouts.
  static bool TryGetLayoutsConnection(TDataSet* DataSet, TCustomConnection*& Connection);

  void hnd_SaveLayout(TComEvent& event);
  void hnd_LoadLayout(TComEvent& event);

 private:
  void Empty();

  std::string userName_;
  std::vector<TCacheLayoutRecord> entries_;
  TStream* cache_ = nullptr;  // owned
};

// The process's cache (made by InstallEditFormLayouts(true)); nil outside.
TCacheFormLayout* FormLayoutCache();
void InstallEditFormLayouts(bool Install);
