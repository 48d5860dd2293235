// What the template engine (uiframework/reports/rtf_template.h) needs drawn:
// pictures as RTF and the fonts that templates name, through Qt.
#pragma once

#include <cstdint>
#include <string>

// Sets (true) or clears (false) the engine's picture and font hooks.
void InstallRtfTemplateDrawing(bool Install);

// The RTF of a picture file's Bytes drawn over Width x Height pixels at 300
// dots per inch (0 and 0: the picture's own size; one 0: from the other and
// the picture's proportions, rounded), fitted to the picture's proportions.
// A picture too large to draw raises EError "Слишком большой размер
// изображения. <reason>.".
std::string RtfTemplatePicture(const std::string& Bytes, int32_t Width, int32_t Height,
                               int32_t& ShapeId, int32_t& ShapeZ);
