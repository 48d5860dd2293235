/*
 * Builds the command text that surrounds a field's own text; each command is a body between two
 * "#" signs, and the caller joins the returned pieces. FontCommands carries the running font in
 * Current from field to field, so fields must pass through it in the order they are written.
 * PositionCommands and BackPositionCommands work as a pair around one field: the second needs the
 * same Field and Picture, and the Shift that the first gave back.
 */
#include "uiframework/reports/field_output.h"

#include <charconv>

#include "lib/checksum/base64.h"
#include "uiframework/reports/rwf_flags.h"

namespace {

constexpr int kStyleCount = 12;
constexpr size_t kChunk = 1024;

std::string Command(const std::string& Body) { return "#" + Body + "#"; }

}  // namespace

std::string MmText(double Mm, int Decimals) {
  char buffer[64];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, Mm, std::chars_format::fixed, Decimals);
  return std::string(buffer, r.ptr);
}

std::string FontCommands(tRepFont& Current, const tRepFont& Field) {
  // Current stays as it was here, so the next field with a font of its own is compared with the
  // last font really switched to.
  if ((Field.Style & fsDefault) != 0) return {};
  // The same font again, as for most fields of a line: nothing changes.
  if (Field == Current) return {};
  // Each command goes in front of what was built before.
  std::string out;
  // Putting each command in front turns the order round: the name is tested first below and so is
  // written last.
  auto put = [&](const std::string& command) { out = command + out; };
  if (Field.Name != Current.Name) put(Command("FNT" + Field.Name));
  if (Field.Interval != Current.Interval) put(Command("INT" + MmText(Field.Interval, 3)));
  if (Field.Color != Current.Color) put(Command("CLR" + Field.Color));
  for (int i = 0; i < kStyleCount; ++i) {
    const uint16_t bit = static_cast<uint16_t>(1u << i);
    // Bit i owns six letters from i * 6. For bit 1 the off code is CDH at offset 6 and the on code
    // DHG at offset 9.
    if ((Current.Style & bit) != 0 && (Field.Style & bit) == 0)
      put(Command(std::string(kStyleCodes + i * 6, 3)));
  }
  for (int i = 0; i < kStyleCount; ++i) {
    const uint16_t bit = static_cast<uint16_t>(1u << i);
    if ((Current.Style & bit) == 0 && (Field.Style & bit) != 0)
      put(Command(std::string(kStyleCodes + i * 6 + 3, 3)));
  }
  Current = Field;
  return out;
}

std::string PositionCommands(const tARFieldData& Field, bool Picture, bool DoubleHeight,
                             double& Shift) {
  // Cleared first, so that a field without a base line shift leaves nothing to undo.
  Shift = 0;
  std::string out;
  if (Field.NoShiftCP) out += "#SCP#";
  if (Field.PosType == rfpAbsolute) {
    out += "#ZCP#";
  } else {
    // A picture with FieldSizeY 2000 is 20 mm high: it is moved by -20, or by -10 when centred. A
    // text is moved the other way, by 3.175 or, centred, 1.5875.
    if (Picture && Field.PosType != rfpBelowBaseLine) {
      Shift = Field.FieldSizeY / 100.0;
      if (Field.PosType == rfpCenterBaseLine) Shift /= 2;
      out += Command("LFF" + MmText(-Shift));
    } else if (!Picture &&
               (Field.PosType == rfpCenterBaseLine || Field.PosType == rfpBelowBaseLine)) {
      Shift = DoubleHeight ? 6.35 : 3.175;
      if (Field.PosType == rfpCenterBaseLine) Shift /= 2;
      out += Command("LFF" + MmText(Shift));
    }
  }
  if (Field.FieldPosY != 0) out += Command("LFF" + MmText(Field.FieldPosY / 100.0));
  if (Field.FieldPosX != 0) out += Command("CFF" + MmText(Field.FieldPosX / 100.0));
  return out;
}

std::string BackPositionCommands(const tARFieldData& Field, bool Picture, double Shift) {
  // "#RCP#" stands in for all undoing when "#SCP#" was written before the field. Otherwise only
  // the vertical moves are taken back, each with its sign reversed.
  if (Field.NoShiftCP) return "#RCP#";
  if (Field.PosType == rfpAbsolute) return {};
  std::string out;
  if (Shift != 0) out += Command("LFF" + MmText(Picture ? Shift : -Shift));
  if (Field.FieldPosY != 0) out += Command("LFF" + MmText(-Field.FieldPosY / 100.0));
  return out;
}

std::string PictureCommand(const tARFieldData& Field, const std::string& Reference) {
  return Command("IMG" + MmText(Field.FieldSizeX / 100.0) + "," + MmText(Field.FieldSizeY / 100.0) +
                 "," + Reference);
}

std::string EmbeddedReference(const std::string& Name) { return "%EMBEDED%\\" + Name; }

std::string EmbeddedBlock(const std::string& Name, std::string_view Bytes) {
  std::string out = "#CNT" + Name + "#\r\n";
  std::string encoded;
  for (size_t at = 0; at < Bytes.size(); at += kChunk) {
    encoded.clear();
    Base64Encode(Bytes.substr(at, kChunk), encoded);
    // The encoder breaks its lines after 76 characters; each becomes a line.
    out += "#BIN";
    for (size_t i = 0; i < encoded.size(); ++i) {
      if (encoded[i] == '\r' && i + 1 < encoded.size() && encoded[i + 1] == '\n') {
        // A break at the very end of a chunk opens no new line, or an empty "#BIN#" would follow.
        if (i + 2 < encoded.size()) out += "#\r\n#BIN";
        ++i;
      } else {
        out += encoded[i];
      }
    }
    out += "#\r\n";
  }
  return out + "#END#\r\n";
}
