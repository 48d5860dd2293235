// The data link of a data-aware control, asked with the control message
// CM_GETDATALINK, and the rule that lets the framework's extraction of
// datasets and data sources (uiframework/input/tarq_utils.h) and its
// question whether data exist (uiframework/datasets/app_services.h) see
// through such controls.
#pragma once

#include "platform/classes/dataset.h"
#include "platform/widgets/controls.h"

class ECantGetDataLink : public Exception {
  KALO_EXCEPTION(ECantGetDataLink, Exception)
 public:
  using Exception::Exception;
};

inline constexpr char _SCantGetDataLink[] = "Не удалось получить связь с данными:\r\n";
inline constexpr char _SCantGetDataLinkNil[] = "компонент не задан.";
inline constexpr char _SCantGetDataLinkOf[] = "класс компонента: \"%s\", имя: \"%s\".";

// Whether the control answers CM_GETDATALINK with a link; nil gives false.
bool TryGetDataLink(TControl* Control, TDataLink*& Link);
// The link; ECantGetDataLink naming the control's class and name when it
// has none, or saying that there is no control.
TDataLink* GetDataLink(TControl* Control);

// Counted: the first start installs the application handlers by which a
// control with a data link gives the link's dataset ("CM5YK5R4N") and data
// source ("JJEBYC3WP") and, with a field link, whether its field holds data
// ("F2LG7RL4"; a form, frame or data module holds data when a component it
// owns does); the last stop removes them.
void StartDataLinkExtraction();
void StopDataLinkExtraction();
