#include "uiframework/forms/reports/pdf_font_subset.h"

// qpdf's headers without its old shared-pointer names.
#define POINTERHOLDER_TRANSITION 4
#include <harfbuzz/hb-subset.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <vector>

namespace {

// The key under which poppler puts the fonts it adds to resources
// ("popplerfont", "popplerfont0", ...).
constexpr char kAddedFontKey[] = "/popplerfont";

// Every font dictionary that a /Font resource dictionary inside Object names
// under poppler's key, by its object number (indirect objects are visited
// on their own, so references are not followed).
void CollectAddedFonts(QPDFObjectHandle Object, std::map<QPDFObjGen, QPDFObjectHandle>& Fonts,
                       int Depth) {
  if (Depth > 32) return;
  if (Object.isStream()) Object = Object.getDict();
  if (Object.isArray()) {
    for (QPDFObjectHandle item : Object.aitems())
      if (!item.isIndirect()) CollectAddedFonts(item, Fonts, Depth + 1);
    return;
  }
  if (!Object.isDictionary()) return;
  for (auto [key, value] : Object.ditems()) {
    if (key == "/Font" && value.isDictionary()) {
      for (auto [name, font] : value.ditems())
        if (name.rfind(kAddedFontKey, 0) == 0 && font.isIndirect() && font.isDictionary())
          Fonts.emplace(font.getObjGen(), font);
    }
    if (!value.isIndirect()) CollectAddedFonts(value, Fonts, Depth + 1);
  }
}

// Font file cut to the glyphs of Characters with every glyph keeping its
// number, so the font's code-to-glyph map and the drawn codes stay valid;
// empty when the font cannot be read.
std::string SubsetFontFile(const std::string& Data, const std::set<char32_t>& Characters) {
  hb_blob_t* blob = hb_blob_create(Data.data(), static_cast<unsigned>(Data.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  std::string result;
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input != nullptr && hb_face_get_glyph_count(face) > 0) {
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    for (char32_t c : Characters) hb_set_add(unicodes, c);
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    if (hb_face_t* subset = hb_subset_or_fail(face, input)) {
      hb_blob_t* out = hb_face_reference_blob(subset);
      unsigned length = 0;
      const char* bytes = hb_blob_get_data(out, &length);
      if (bytes != nullptr && length > 0) result.assign(bytes, length);
      hb_blob_destroy(out);
      hb_face_destroy(subset);
    }
  }
  if (input != nullptr) hb_subset_input_destroy(input);
  hb_face_destroy(face);
  return result;
}

// The six capitals that mark a subset font's name, taken from the name and
// the characters kept, so that two different subsets differ.
std::string SubsetTag(const std::string& Name, const std::set<char32_t>& Characters) {
  uint32_t hash = 2166136261u;
  auto mix = [&hash](uint32_t value) { hash = (hash ^ value) * 16777619u; };
  for (unsigned char c : Name) mix(c);
  for (char32_t c : Characters) mix(static_cast<uint32_t>(c));
  std::string tag;
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag + "+";
}

void TagName(QPDFObjectHandle Dict, const std::string& Key, const std::string& Tag) {
  QPDFObjectHandle name = Dict.getKey(Key);
  if (!name.isName()) return;
  const std::string text = name.getName();
  if (text.size() > 8 && text[7] == '+') return;
  Dict.replaceKey(Key, QPDFObjectHandle::newName("/" + Tag + text.substr(1)));
}

// The glyph of each of Characters in the font file (characters it lacks
// left out).
std::map<char32_t, unsigned> GlyphsOf(const std::string& Data,
                                      const std::set<char32_t>& Characters) {
  hb_blob_t* blob = hb_blob_create(Data.data(), static_cast<unsigned>(Data.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  std::map<char32_t, unsigned> glyphs;
  for (char32_t c : Characters) {
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(font, c, &glyph) && glyph != 0) glyphs[c] = glyph;
  }
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return glyphs;
}

// The composite font's codes (CIDs) that draw one of the kept glyphs, with
// the character each stands for; the code-to-glyph map is cut to them, and
// so are the widths, which poppler writes for every glyph of the font.
std::map<unsigned, char32_t> CutCodeTables(QPDF& Pdf, QPDFObjectHandle Descendant,
                                           const std::map<char32_t, unsigned>& Glyphs) {
  std::map<unsigned, char32_t> byGlyph;
  for (auto [c, glyph] : Glyphs) byGlyph.emplace(glyph, c);
  std::map<unsigned, char32_t> codes;
  QPDFObjectHandle map = Descendant.getKey("/CIDToGIDMap");
  if (map.isStream()) {
    std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
    const unsigned char* bytes = data->getBuffer();
    std::string cut;
    for (size_t cid = 0; cid * 2 + 1 < data->getSize(); ++cid) {
      const unsigned glyph = bytes[cid * 2] << 8 | bytes[cid * 2 + 1];
      auto it = byGlyph.find(glyph);
      if (it == byGlyph.end()) continue;
      codes[static_cast<unsigned>(cid)] = it->second;
      cut.resize(cid * 2 + 2, '\0');
      cut[cid * 2] = static_cast<char>(glyph >> 8);
      cut[cid * 2 + 1] = static_cast<char>(glyph & 0xFF);
    }
    map.replaceStreamData(cut, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  } else {
    for (auto [glyph, c] : byGlyph) codes[glyph] = c;  // /Identity
  }
  QPDFObjectHandle widths = Descendant.getKey("/W");
  if (widths.isArray()) {
    std::map<unsigned, QPDFObjectHandle> width;
    const int n = widths.getArrayNItems();
    for (int i = 0; i + 1 < n;) {
      QPDFObjectHandle first = widths.getArrayItem(i);
      QPDFObjectHandle next = widths.getArrayItem(i + 1);
      if (!first.isInteger()) break;
      const long long from = first.getIntValue();
      if (next.isArray()) {
        for (int k = 0; k < next.getArrayNItems(); ++k)
          if (codes.count(static_cast<unsigned>(from + k)))
            width[static_cast<unsigned>(from + k)] = next.getArrayItem(k);
        i += 2;
      } else if (i + 2 < n && next.isInteger()) {
        for (auto [cid, c] : codes)
          if (cid >= from && cid <= next.getIntValue()) width[cid] = widths.getArrayItem(i + 2);
        i += 3;
      } else {
        break;
      }
    }
    QPDFObjectHandle cut = QPDFObjectHandle::newArray();
    for (auto [cid, w] : width) {
      cut.appendItem(QPDFObjectHandle::newInteger(cid));
      cut.appendItem(QPDFObjectHandle::newArray({w}));
    }
    Descendant.replaceKey("/W", cut);
  }
  (void)Pdf;
  return codes;
}

// A code-to-text map of two-byte codes, so that readers which do not guess
// from the font file copy and search the filled text too.
QPDFObjectHandle ToUnicodeOf(QPDF& Pdf, const std::map<unsigned, char32_t>& Codes) {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  auto hex = [](char32_t value) {
    char text[16];
    if (value < 0x10000) {
      snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    } else {
      const unsigned v = static_cast<unsigned>(value) - 0x10000;
      snprintf(text, sizeof text, "%04X%04X", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
    }
    return std::string(text);
  };
  std::vector<std::pair<unsigned, char32_t>> entries;
  for (auto [cid, c] : Codes)
    if (cid < 0x10000) entries.emplace_back(cid, c);
  for (size_t i = 0; i < entries.size(); i += 100) {
    const size_t count = std::min<size_t>(100, entries.size() - i);
    cmap += std::to_string(count) + " beginbfchar\n";
    for (size_t k = i; k < i + count; ++k)
      cmap += "<" + hex(entries[k].first) + "> <" + hex(entries[k].second) + ">\n";
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return QPDFObjectHandle::newStream(&Pdf, cmap);
}

// Cuts the embedded file of Font (a composite font or a simple one) and,
// for a composite one, its code tables; false when it has no file that
// can be cut.
bool SubsetFont(QPDF& Pdf, QPDFObjectHandle Font, const std::set<char32_t>& Characters) {
  QPDFObjectHandle descendant = Font;
  QPDFObjectHandle descendants = Font.getKey("/DescendantFonts");
  const bool composite = descendants.isArray() && descendants.getArrayNItems() > 0;
  if (composite) descendant = descendants.getArrayItem(0);
  QPDFObjectHandle descriptor = descendant.getKey("/FontDescriptor");
  if (!descriptor.isDictionary()) return false;
  const char* fileKey = nullptr;
  for (const char* key : {"/FontFile2", "/FontFile3"})
    if (descriptor.getKey(key).isStream()) fileKey = key;
  if (fileKey == nullptr) return false;
  QPDFObjectHandle file = descriptor.getKey(fileKey);
  std::shared_ptr<Buffer> data = file.getStreamData(qpdf_dl_generalized);
  const std::string whole(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  const std::string subset = SubsetFontFile(whole, Characters);
  if (subset.empty() || subset.size() >= whole.size()) return false;
  if (composite) {
    const std::map<unsigned, char32_t> codes =
        CutCodeTables(Pdf, descendant, GlyphsOf(whole, Characters));
    if (!Font.hasKey("/ToUnicode")) Font.replaceKey("/ToUnicode", ToUnicodeOf(Pdf, codes));
  }
  file.replaceStreamData(subset, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  if (file.getDict().hasKey("/Length1"))
    file.getDict().replaceKey("/Length1",
                              QPDFObjectHandle::newInteger(static_cast<long long>(subset.size())));
  QPDFObjectHandle baseFont = Font.getKey("/BaseFont");
  const std::string tag = SubsetTag(baseFont.isName() ? baseFont.getName() : "", Characters);
  TagName(Font, "/BaseFont", tag);
  if (composite) TagName(descendant, "/BaseFont", tag);
  TagName(descriptor, "/FontName", tag);
  return true;
}

}  // namespace

bool WritePdfWithFontSubsets(const std::string& In, const std::string& Out,
                             const std::set<char32_t>& Characters) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(In.c_str());
    std::map<QPDFObjGen, QPDFObjectHandle> fonts;
    for (QPDFObjectHandle object : pdf.getAllObjects()) CollectAddedFonts(object, fonts, 0);
    std::set<char32_t> kept = Characters;
    kept.insert(U' ');
    for (auto& [id, font] : fonts) SubsetFont(pdf, font, kept);
    QPDFWriter writer(pdf, Out.c_str());
    writer.setCompressStreams(true);
    writer.write();
    return true;
  } catch (const std::exception&) {
    std::remove(Out.c_str());
    return false;
  }
}
