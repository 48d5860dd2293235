// The bands of a report page: horizontal strips that the engine prints once
// (title, summary), on every page (page and column headers and footers,
// overlay), once per record of a data connector (data bands by level:
// master 1, detail 2, sub-detail 3, then 4 to 6), before or after the
// records (headers, footers), when a group condition changes (group headers
// and footers), or right after another band (child bands).
#pragma once

#include <string>

#include "platform/widgets/reportpack/frx_component.h"

class TfrxDataSet;
class TfrxChild;

class TfrxBand : public TfrxReportComponent {
  KALO_CLASS(TfrxBand, TfrxReportComponent)
  KALO_FRX_VALUE(bool, AllowSplit, false)
  KALO_FRX_VALUE(bool, KeepChild, false)
  KALO_FRX_VALUE(bool, PrintChildIfInvisible, false)
  KALO_FRX_VALUE(bool, StartNewPage, false)
  KALO_FRX_VALUE(bool, Stretched, false)
  KALO_FRX_VALUE(bool, Vertical, false)
 public:
  TfrxBand() : TfrxBand(nullptr) {}
  explicit TfrxBand(TComponent* AOwner);
  // The band printed right after this one; nil when none.
  TfrxChild* Child() const { return child_; }
  void SetChild(TfrxChild* Value);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TfrxChild* child_ = nullptr;
};

#define KALO_FRX_BAND(Class, Base) \
  class Class : public Base {      \
    KALO_CLASS(Class, Base)        \
   public:                         \
    using Base::Base;              \
    Class() : Class(nullptr) {}    \
  };

KALO_FRX_BAND(TfrxReportTitle, TfrxBand)
KALO_FRX_BAND(TfrxReportSummary, TfrxBand)
KALO_FRX_BAND(TfrxColumnHeader, TfrxBand)
KALO_FRX_BAND(TfrxColumnFooter, TfrxBand)
KALO_FRX_BAND(TfrxChild, TfrxBand)
KALO_FRX_BAND(TfrxOverlay, TfrxBand)
KALO_FRX_BAND(TfrxFooter, TfrxBand)
KALO_FRX_BAND(TfrxGroupFooter, TfrxBand)

class TfrxPageHeader : public TfrxBand {
  KALO_CLASS(TfrxPageHeader, TfrxBand)
  KALO_FRX_VALUE(bool, PrintOnFirstPage, true)
 public:
  using TfrxBand::TfrxBand;
  TfrxPageHeader() : TfrxPageHeader(nullptr) {}
};

class TfrxPageFooter : public TfrxBand {
  KALO_CLASS(TfrxPageFooter, TfrxBand)
  KALO_FRX_VALUE(bool, PrintOnFirstPage, true)
  KALO_FRX_VALUE(bool, PrintOnLastPage, true)
 public:
  using TfrxBand::TfrxBand;
  TfrxPageFooter() : TfrxPageFooter(nullptr) {}
};

class TfrxHeader : public TfrxBand {
  KALO_CLASS(TfrxHeader, TfrxBand)
  KALO_FRX_VALUE(bool, ReprintOnNewPage, false)
 public:
  using TfrxBand::TfrxBand;
  TfrxHeader() : TfrxHeader(nullptr) {}
};

// Printed before the first record and again whenever Condition (a field
// reference such as DS."F" or [DS."F"]) gives another value.
class TfrxGroupHeader : public TfrxBand {
  KALO_CLASS(TfrxGroupHeader, TfrxBand)
  KALO_FRX_VALUE(std::string, Condition, "")
  KALO_FRX_VALUE(bool, DrillDown, false)
  KALO_FRX_VALUE(bool, KeepTogether, false)
  KALO_FRX_VALUE(bool, ReprintOnNewPage, false)
  KALO_FRX_VALUE(bool, ResetPageNumbers, false)
 public:
  using TfrxBand::TfrxBand;
  TfrxGroupHeader() : TfrxGroupHeader(nullptr) {}
};

// Printed once per record of DataSet; without a data connector, RowCount
// times.
class TfrxDataBand : public TfrxBand {
  KALO_CLASS(TfrxDataBand, TfrxBand)
  KALO_FRX_VALUE(std::string, DataSetName, "")
  KALO_FRX_VALUE(bool, FooterAfterEach, false)
  KALO_FRX_VALUE(bool, KeepFooter, false)
  KALO_FRX_VALUE(bool, KeepHeader, false)
  KALO_FRX_VALUE(bool, KeepTogether, false)
  KALO_FRX_VALUE(bool, PrintIfDetailEmpty, false)
  KALO_FRX_VALUE(int32_t, RowCount, 0)
 public:
  TfrxDataBand() : TfrxDataBand(nullptr) {}
  explicit TfrxDataBand(TComponent* AOwner);
  TfrxDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TfrxDataSet* Value);
  // The nesting level: 1 for master data, 2 for detail and so on.
  virtual int Level() const { return 1; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TfrxDataSet* dataSet_ = nullptr;
};

#define KALO_FRX_DATA_BAND(Class, Base, BandLevel)   \
  class Class : public Base {                        \
    KALO_CLASS(Class, Base)                          \
   public:                                           \
    using Base::Base;                                \
    Class() : Class(nullptr) {}                      \
    int Level() const override { return BandLevel; } \
  };

KALO_FRX_DATA_BAND(TfrxMasterData, TfrxDataBand, 1)
KALO_FRX_DATA_BAND(TfrxDetailData, TfrxDataBand, 2)
KALO_FRX_DATA_BAND(TfrxSubdetailData, TfrxDataBand, 3)
KALO_FRX_DATA_BAND(TfrxDataBand4, TfrxDataBand, 4)
KALO_FRX_DATA_BAND(TfrxDataBand5, TfrxDataBand, 5)
KALO_FRX_DATA_BAND(TfrxDataBand6, TfrxDataBand, 6)

#undef KALO_FRX_BAND
#undef KALO_FRX_DATA_BAND
