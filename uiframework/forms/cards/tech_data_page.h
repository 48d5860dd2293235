// The technical-data page of a record card: a card whose table keeps
// technical data gets a sheet "Тех. информация" with the technical-data
// frame, after its contents; a plain card becomes a paged one for it. A
// card whose contents already hold such a frame only prepares that one.
#pragma once

class tCommonViewEditForm;

inline constexpr char kTechDataPageCaption[] = "Тех. информация";
inline constexpr char kMainPageControlName[] = "MainPageControl";
// The open mode of a table that keeps technical data has this bit.
inline constexpr unsigned kTechDataOpenModeBit = 0x2;

// Nothing when the main dataset's table is known and keeps no technical
// data, or when the frame has no block to show (it is freed again). An
// error while the frame is prepared frees it and passes on.
void AppendTechDataFrame(tCommonViewEditForm* Card);
