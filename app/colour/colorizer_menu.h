// The menu of a colouring handler: in the browser's submenu "Показать
// список регистраций" one entry per request of the handler, with the
// request's picture; choosing one narrows the browser's list to the records
// of that request (an additional request of the browser's dataset, so that
// the browser's own commands remove it again). The second handler of a
// browser adds its entries to the submenu the first one made.
#pragma once

#include "core/bus/sbase_class.h"

class TBaseMultiColorRequestHandler;
class TComponent;
class TSImageList;

inline constexpr char kShowRegistrationsCaption[] = "Показать список регистраций";
// The additional request the entries set on the browser's dataset.
inline constexpr char kColourSelectionRequest[] = "3P44DUTPM-3X5V6V5N5";

class TColorizerHandlerMenu : public TSBaseClass {
  KALO_CLASS(TColorizerHandlerMenu, TSBaseClass)
 public:
  // Builds the pictures and the entries; frees itself with Handler.
  explicit TColorizerHandlerMenu(TBaseMultiColorRequestHandler* Handler);
  ~TColorizerHandlerMenu() override;
  TColorizerHandlerMenu(const TColorizerHandlerMenu&) = delete;
  TColorizerHandlerMenu& operator=(const TColorizerHandlerMenu&) = delete;

  TBaseMultiColorRequestHandler* Handler() const { return handler_; }
  // One picture per request of the handler, in order (transparent by each
  // picture's corner colour).
  TSImageList* Images() const { return images_; }

 private:
  void hnd_Execute(TComEvent& Event);

  TBaseMultiColorRequestHandler* handler_;
  TSImageList* images_;  // owned
};
