// Pictures in RTF: a shape that carries the picture itself (JPEG and PNG
// embedded as they are, anything else as a Windows metafile) and, for
// readers that know no shapes, a positioned frame with the metafile form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/interface.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/graphics.h"

using TProcAddData = std::function<void(const std::string& Text)>;

// Twips of a length in inches, truncated.
int32_t InchesToTwips(double Inches);
// Twips of a length in millimetres, truncated.
int32_t MillimetresToTwips(double Millimetres);

// Data as upper-case hexadecimal, 39 bytes (78 digits) to a line, each line
// ended with CR LF.
std::string RtfHexLines(const std::string& Data);

// The picture group "{\pict\<kind>\bliptag..{\*\blipuid ..}\picw..}" of the
// data, tagged with Uid (the tag is the CRC of its 16 bytes); Goal is the
// shown size in twips.
std::string RtfPictureGroup(const char* Kind, const TGUID& Uid, int32_t PixWidth, int32_t PixHeight,
                            int32_t GoalWidth, int32_t GoalHeight, const std::string& Data);

// Writes Graphic as a picture shape over Rect (dots at ResX x ResY dots per
// inch, measured from the page's top left) through AddData; the shape takes
// ShapeId and ShapeZ, which then grow by one. Angle is not used.
void RTFStretchDraw(const TRect& Rect, TGraphic& Graphic, int32_t ResX, int32_t ResY, int32_t Angle,
                    const TProcAddData& AddData, int32_t& ShapeId, int32_t& ShapeZ);
