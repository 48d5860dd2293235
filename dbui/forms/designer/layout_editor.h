// The layout actions of the report designer: the check-mark actions that
// switch the print options of the one selected band ("Action_ReportBand_…",
// "Action_ReportDataBand_…", "Action_ReportOtherBand_…") or of the selected
// text cells ("Action_ReportCell_…"). The editor binds itself to the
// designer's actions through the bus and lives as long as their list.
// Executing an action switches its check mark and writes it into the
// model; the clipboard actions are bound by the report clipboard's side.
#pragma once

#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/rtl/exception.h"

class TActionList;
class TfrxComponent;

inline constexpr char kActionCategoryBandLayout[] = "Action_ReportBand_Layout";
inline constexpr char kActionCategoryCellLayout[] = "Action_ReportCell_Layout";
inline constexpr char _SNoLayoutActionList[] =
    "tDesignObjectsLayoutEditor.Create: Не задан список действий.";
// A cell action on an object that does not publish its property.
inline constexpr char _SNoCellProperty[] = "Свойство %s не существует";

class EDesignObjectsLayoutEditor : public Exception {
  KALO_EXCEPTION(EDesignObjectsLayoutEditor, Exception)
 public:
  using Exception::Exception;
};

class tDesignObjectsLayoutEditor : public TSBaseClass {
  KALO_CLASS(tDesignObjectsLayoutEditor, TSBaseClass)
 public:
  // Binds the band and cell actions of Actions (by their categories) over
  // the designer's selection, which it never owns: the designer's window
  // keeps the selection while its actions live. Nil Actions raises
  // EDesignObjectsLayoutEditor.
  tDesignObjectsLayoutEditor(TActionList* Actions, std::vector<TfrxComponent*>* SelectedObjects);

  // The selected objects (nil when none were given).
  std::vector<TfrxComponent*>* GetDisnedObjects() const { return selected_; }

 protected:
  ~tDesignObjectsLayoutEditor() override = default;

 private:
  void hnd_Band_Update(TComEvent& Event);
  void hnd_Band_Execute(TComEvent& Event);
  void hnd_Cell_Update(TComEvent& Event);
  void hnd_Cell_Execute(TComEvent& Event);

  std::vector<TfrxComponent*>* selected_;
};
