// What a report field writes into the ".RPT" text around its own text: the
// font commands, the position commands and their undoing, the picture
// command and the block of an embedded object. Numbers in commands always
// use a decimal point (a comma would merge with the argument separator).
#pragma once

#include <string>
#include <string_view>

#include "uiframework/reports/report_fields.h"

// The mark that ends a cut text with more data behind it.
inline constexpr char kOverflowMark = 0x10;

// The style codes, six letters a style (fsCondensed .. fsSanserif): the
// off code, then the on code.
inline constexpr char kStyleCodes[] =
    "CCNCNDCDHDHGCDWDWDCDBDBLCEMEMPCITITLCUDUDLCSSSBSCSSSPSDRFNLQPICELTROMSNS";

// Millimetres as "%f" with Decimals decimals and a point.
std::string MmText(double Mm, int Decimals = 6);

// The commands that switch Current to Field (nothing when Field's style
// holds fsDefault): on codes (highest style first), off codes (highest
// first), colour, interval, font name. Current becomes Field's font.
std::string FontCommands(tRepFont& Current, const tRepFont& Field);

// The commands before a field's text; Shift gets the vertical shift that
// BackPositionCommands undoes. DoubleHeight: the current font's.
std::string PositionCommands(const tARFieldData& Field, bool Picture, bool DoubleHeight,
                             double& Shift);
std::string BackPositionCommands(const tARFieldData& Field, bool Picture, double Shift);

// "#IMG" with the field's size in millimetres and Reference.
std::string PictureCommand(const tARFieldData& Field, const std::string& Reference);

// The reference of an embedded object named Name.
std::string EmbeddedReference(const std::string& Name);
// The block of an embedded object: "#CNT" + Name, Bytes in chunks of 1024
// as Base64 lines of at most 76 characters ("#BIN" ... "#"), "#END#".
std::string EmbeddedBlock(const std::string& Name, std::string_view Bytes);
