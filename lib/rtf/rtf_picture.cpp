#include "lib/rtf/rtf_picture.h"

#include <cstdlib>

#include "core/sys/guid_string.h"
#include "lib/checksum/crc.h"
#include "lib/images/dots.h"
#include "lib/rtf/wmf_writer.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

constexpr size_t kHexBytesPerLine = 39;

std::string GuidBytes(const TGUID& g) {
  std::string bytes;
  PutFixed32(&bytes, g.D1);
  PutFixed16(&bytes, g.D2);
  PutFixed16(&bytes, g.D3);
  bytes.append(reinterpret_cast<const char*>(g.D4), 8);
  return bytes;
}

std::string GuidHex(const TGUID& g) {
  std::string text = Format("%08X%04X%04X", g.D1, g.D2, g.D3);
  for (uint8_t b : g.D4) text += Format("%02X", b);
  return text;
}

}  // namespace

int32_t InchesToTwips(double Inches) { return TruncDots(Inches * 1440); }

int32_t MillimetresToTwips(double Millimetres) { return TruncDots(Millimetres / 25.4 * 1440); }

std::string RtfHexLines(const std::string& Data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Data.size() * 2 + Data.size() / kHexBytesPerLine * 2 + 2);
  for (size_t i = 0; i < Data.size(); ++i) {
    auto b = static_cast<unsigned char>(Data[i]);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
    if ((i + 1) % kHexBytesPerLine == 0 || i + 1 == Data.size()) out += "\r\n";
  }
  return out;
}

std::string RtfPictureGroup(const char* Kind, const TGUID& Uid, int32_t PixWidth, int32_t PixHeight,
                            int32_t GoalWidth, int32_t GoalHeight, const std::string& Data) {
  std::string bytes = GuidBytes(Uid);
  auto tag = static_cast<int32_t>(crcOfArray(bytes.data(), static_cast<uint16_t>(bytes.size()), 0));
  return Format(
             "{\\pict\\%s\\bliptag%d{\\*\\blipuid %s}\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\r\n",
             Kind, tag, GuidHex(Uid).c_str(), PixWidth, PixHeight, GoalWidth, GoalHeight) +
         RtfHexLines(Data) + "}";
}

void RTFStretchDraw(const TRect& Rect, TGraphic& Graphic, int32_t ResX, int32_t ResY,
                    int32_t /*Angle*/, const TProcAddData& AddData, int32_t& ShapeId,
                    int32_t& ShapeZ) {
  auto twipsX = [&](int32_t dots) { return InchesToTwips(static_cast<double>(dots) / ResX); };
  auto twipsY = [&](int32_t dots) { return InchesToTwips(static_cast<double>(dots) / ResY); };
  int32_t left = twipsX(Rect.Left), top = twipsY(Rect.Top);
  int32_t goalW = std::abs(twipsX(Rect.Right) - left);
  int32_t goalH = std::abs(twipsY(Rect.Bottom) - top);
  AddData(
      Format("{\\shp{\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d"
             "\\shpfhdr0\\shpbxcolumn\\shpbxignore\\shpbypara\\shpbyignore\\shpwr3\\shpwrk0"
             "\\shpfblwtxt1\\shpz%d\\shplid%d{\\sp{\\sn shapeType}{\\sv 75}}"
             "{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}{\\sp{\\sn pib}{\\sv",
             left, top, twipsX(Rect.Right), twipsY(Rect.Bottom), ShapeZ, ShapeId));
  std::string metafile = ImageToMetafile(Graphic.Image());
  const char* kind = "wmetafile8";
  const std::string* data = &metafile;
  if (auto* encoded = dynamic_cast<TEncodedGraphic*>(&Graphic)) {
    kind = dynamic_cast<TJPEGImage*>(&Graphic) != nullptr ? "jpegblip" : "pngblip";
    data = &encoded->Data();
  }
  AddData(
      RtfPictureGroup(kind, CreateGUID(), Graphic.Width(), Graphic.Height(), goalW, goalH, *data));
  AddData(
      "}}{\\sp{\\sn pibFlags}{\\sv 2}}{\\sp{\\sn fRecolorFillAsPicture}{\\sv 0}}"
      "{\\sp{\\sn fUseShapeAnchor}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 0}}"
      "{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}}{\\shprslt");
  AddData(Format("\\pard\\pvmrg\\phmrg\\posx%d\\posy%d\r\n", left, top));
  AddData(RtfPictureGroup("wmetafile8", CreateGUID(), Graphic.Width(), Graphic.Height(), goalW,
                          goalH, metafile));
  AddData("\\par}}\r\n");
  ++ShapeZ;
  ++ShapeId;
}
