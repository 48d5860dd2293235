// A section that shows a stored frame a designer built for the card. While
// the frame loads, the card's data source and connection are offered to it
// in the global name space as "DataSource_Main" and "DBC" (the frame names
// them "External.DataSource_Main" and "External.DBC"). The frame is loaded
// when the form is first needed, also by the data check, which therefore
// makes the form without showing it.
#pragma once

#include <string>

#include "uiframework/forms/sections/section.h"

class TFrame;
class TSafeRef;
class TScrollBox;

inline constexpr char kDesignedSectionDataSourceName[] = "DataSource_Main";
inline constexpr char kDesignedSectionConnectionName[] = "DBC";

class TDesignedSection : public TSection {
  KALO_CLASS(TDesignedSection, TSection)
 public:
  TDesignedSection() : TDesignedSection(nullptr) {}
  explicit TDesignedSection(TComponent* AOwner);
  ~TDesignedSection() override;

  // The identifier of the stored frame.
  const std::string& Id() const { return id_; }
  void SetId(const std::string& Value) { id_ = Value; }
  TFrame* Frame() const;

  // An empty form holding the loaded frame; a stored Id that is no frame or
  // fails to load frees the form and raises. The names leave the name space
  // whatever happens.
  TCustomForm* CreateForm() override;
  // In a tab the frame keeps its designed size inside a scroll box.
  void PrepareFormForSheet() override;
  void RestoreFormFromSheet() override;
  TModalResult DoShowModalForm() override;
  // A not-null field in an edit frame, or a browser that is not empty,
  // anywhere in the form.
  bool DataExists(bool Full) override;

 private:
  std::string id_;
  TSafeRef* scrollBox_;  // owned reference
  TSafeRef* frame_;      // owned reference
};
