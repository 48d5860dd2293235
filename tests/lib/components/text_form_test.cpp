// The text form of component streams: printing a stream, and reading the
// text back into the same stream.
#include "lib/components/text_form.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/components/class_registry.h"
#include "lib/components/component.h"
#include "lib/components/filer.h"
#include "lib/streams/memory_stream.h"
#include "lib/streams/stream_errors.h"
#include "tests/lib/components/stream_builder.h"

namespace {

class TTextItem : public tSComponent {
  KALO_CLASS(TTextItem, tSComponent)
 public:
  using tSComponent::tSComponent;
  int32_t Count() const { return count_; }
  void SetCount(int32_t v) { count_ = v; }
  std::string Caption() const { return caption_; }
  void SetCaption(std::string v) { caption_ = std::move(v); }
  double Rate() const { return rate_; }
  void SetRate(double v) { rate_ = v; }
  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; }
  TTextItem* Buddy() const { return buddy_; }
  // A plain reference to a component owned elsewhere; it is never freed through this pointer.
  void SetBuddy(TTextItem* v) { buddy_ = v; }
  tNotifyEvent OnChange() const { return onChange_; }
  void SetOnChange(tNotifyEvent v) { onChange_ = v; }
  // Empty because the tests never fire the event; it only has to exist so that OnChange can refer
  // to a published method by name.
  void hnd_Change(TObject*) {}

 private:
  int32_t count_ = 0;
  std::string caption_;
  double rate_ = 0;
  bool active_ = false;
  TTextItem* buddy_ = nullptr;
  tNotifyEvent onChange_;
};

// The order here is not the order in the stream: kExample shows the plain values sorted by name,
// then the event, then the reference to another component.
KALO_PUBLISHED(TTextItem) {
  p.Property("Count", &TTextItem::Count, &TTextItem::SetCount);
  p.Property("Caption", &TTextItem::Caption, &TTextItem::SetCaption);
  p.Property("Rate", &TTextItem::Rate, &TTextItem::SetRate);
  p.Property("Active", &TTextItem::Active, &TTextItem::SetActive);
  p.Property("Buddy", &TTextItem::Buddy, &TTextItem::SetBuddy);
  p.Event<tNotifyEvent>("OnChange", "tNotifyEvent", &TTextItem::OnChange, &TTextItem::SetOnChange);
  p.Method<tNotifyEvent, &TTextItem::hnd_Change>("hnd_Change");
}

using stream_builder::StreamOf;

using stream_builder::Bytes;

std::string ToText(const std::string& binary) {
  auto in = StreamOf(binary);
  auto out = MakeOwned<tMemoryStream>();
  ObjectBinaryToText(*in, *out);
  return Bytes(*out);
}

std::string ToBinary(const std::string& text) {
  auto in = StreamOf(text);
  auto out = MakeOwned<tMemoryStream>();
  ObjectTextToBinary(*in, *out);
  return Bytes(*out);
}

// The example: a root with two children; the first child refers to the
// second and hands its event to the root.
const char kExample[] =
    "object TTextItem0: TTextItem = class(TTextItem) [ Index : 0, Flags : $00000000 ]\r\n"
    "  Active = True\r\n"
    "  Caption = 'Гости'\r\n"
    "  Count = 128\r\n"
    "  Rate = 1.5\r\n"
    "  object TTextItem1: TTextItem = class(TTextItem) [ Index : 1, Flags : $00000000 ]\r\n"
    "    Active = False\r\n"
    "    Count = 32768\r\n"
    "    Rate = 2.0\r\n"
    "    OnChange = TTextItem0.hnd_Change\r\n"
    "    Buddy = TTextItem2\r\n"
    "  end\r\n"
    "  object TTextItem2: TTextItem = class(TTextItem) [ Index : 2, Flags : $00000000 ]\r\n"
    "    Active = False\r\n"
    "    Caption = 'It'#39's'#13#10\r\n"
    "    Count = -5\r\n"
    "    Rate = 0.0\r\n"
    "  end\r\n"
    "end\r\n";

class TextForm : public ::testing::Test {
 protected:
  void SetUp() override { components::RegisterClass(TTextItem::StaticClass()); }
  void TearDown() override { components::UnRegisterClass(TTextItem::StaticClass()); }

  static std::string ExampleStream(tCompressOption compress) {
    auto root = MakeOwned<TTextItem>();
    // Both children belong to root, which frees them. Their creation order gives them the indexes
    // 1 and 2 seen in the text.
    auto* a = new TTextItem(root.get());
    auto* b = new TTextItem(root.get());
    root->SetCaption("Гости");
    // 128 is the first value too large for the one-byte integer kind, and 32768 below is the first
    // too large for the two-byte kind. With -5 the example covers all three sizes.
    root->SetCount(128);
    root->SetRate(1.5);
    root->SetActive(true);
    a->SetCount(32768);
    // Printed as "2.0": the fraction is what keeps it a floating-point value when the text is read
    // back.
    a->SetRate(2);
    // A forward reference: b follows a in the stream, so a reader can only connect it once b
    // exists.
    a->SetBuddy(b);
    a->SetOnChange(tNotifyEvent::Bind<&TTextItem::hnd_Change>(root.get()));
    // The quote and the line end can't stand inside a quoted text, so they print as #39 and
    // #13#10.
    b->SetCaption("It's\r\n");
    b->SetCount(-5);
    auto m = MakeOwned<tMemoryStream>();
    WriteComponent(*m, root.get(), compress);
    return Bytes(*m);
  }
};

TEST_F(TextForm, ExampleToTextAndBack) {
  const std::string binary = ExampleStream(coNone);
  EXPECT_EQ(ToText(binary), kExample);
  EXPECT_EQ(ToText(ExampleStream(coDefault)), kExample);  // "SPZP" bodies too
  // Compiling the text gives an uncompressed stream, so it is compared byte for byte with the
  // coNone form only.
  EXPECT_EQ(ToBinary(kExample), binary);

  // The text's stream loads as components again.
  auto in = StreamOf(ToBinary(kExample));
  Owned<tSComponent> loaded(ReadComponent(*in, nullptr));
  auto* root = As<TTextItem>(loaded.get());
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetComponentCount(), 2);
  auto* a = As<TTextItem>(root->GetComponent(0));
  auto* b = As<TTextItem>(root->GetComponent(1));
  EXPECT_EQ(root->Caption(), "Гости");
  // The reference must lead to the newly loaded sibling, so this compares pointers and not
  // contents.
  EXPECT_EQ(a->Buddy(), b);
  EXPECT_EQ(a->OnChange().Object(), root);
  EXPECT_EQ(b->Caption(), "It's\r\n");
  EXPECT_EQ(b->Count(), -5);
}

TEST_F(TextForm, ValuesPrintAsWrittenInText) {
  // 62 digits are 31 bytes and 64 digits are 32 bytes, one on each side of the length at which
  // binary data moves to a line of its own.
  const std::string hex31(62, 'A'), hex32(64, 'B');
  const std::string text =
      "object X: TTextItem [ Index : 0 ]\r\n"
      "  Empty = ''\r\n"
      "  Short = {" +
      hex31 +
      "}\r\n"
      "  Long = {" +
      hex32 +
      "}\r\n"
      "  Items = (1 'a' b)\r\n"
      "  Kinds = [one, two]\r\n"
      "  Rows = <item [3] A = 1 end item end>\r\n"
      "end\r\n";
  const std::string printed = ToText(ToBinary(text));
  EXPECT_NE(printed.find("  Empty = ''\r\n"), std::string::npos);
  EXPECT_NE(printed.find("  Short = {" + hex31 + "}\r\n"), std::string::npos);
  EXPECT_NE(printed.find("  Long = {\r\n    " + hex32 + "}\r\n"), std::string::npos);
  EXPECT_NE(printed.find("  Items = (\r\n    1\r\n    'a'\r\n    b)\r\n"), std::string::npos);
  EXPECT_NE(printed.find("  Kinds = [one, two]\r\n"), std::string::npos);
  // The second item was written without an order number, so it must print without brackets and
  // must not take a number from the first.
  EXPECT_NE(
      printed.find("  Rows = <\r\n    item [3]\r\n      A = 1\r\n    end\r\n    item\r\n    end>"),
      std::string::npos);
  // Printing is stable: the printed layout compiles and prints as itself again, although it
  // differs from the text first given.
  EXPECT_EQ(ToText(ToBinary(printed)), printed);
}

TEST_F(TextForm, CollectionItemOrderMustBeAnInteger) {
  // Each entry is a well-formed value of some other kind, so the refusal comes from the integer
  // rule. The item stands on the text's second line, which is the line the message must name.
  for (const char* order : {"'s'", "1.5", "x", "(1)", "[a]", "{00}", "<item end>"}) {
    SCOPED_TRACE(order);
    const std::string text =
        std::string("object X: TTextItem\r\n  Rows = <item [") + order + "] end>\r\nend\r\n";
    try {
      ToBinary(text);
      ADD_FAILURE() << "accepted";
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), "Ожидается число в строке 2");
    }
  }
  const std::string printed =
      ToText(ToBinary("object X: TTextItem\r\n  Rows = <item [-7] end>\r\nend\r\n"));
  EXPECT_NE(printed.find("item [-7]"), std::string::npos);
}

// Nesting as deep as a reader follows prints; deeper is damage, never a
// stack overflow.
TEST_F(TextForm, PrintingRefusesNestingDeeperThanReadersFollow) {
  using namespace stream_builder;
  auto nestedLists = [](int depth) {
    // Each '\x01' opens a list and each '\0' closes one, so the value is balanced and its depth is
    // the only thing that can be refused.
    return Body({Record("TTextItem", 0,
                        Name("Items") + std::string(depth, '\x01') + std::string(depth, '\0'))});
  };
  auto nestedRows = [](int depth) {
    // A collection whose one item holds a collection, and so on.
    std::string value;
    // Each level opens a collection, an item's property list and a property "R" whose value is the
    // next level.
    for (int i = 0; i < depth; ++i) value += B({vaCollection, vaList}) + Name("R");
    value += IntValue(1);
    // Two terminators per level: the first ends the item's properties, the second ends the
    // collection.
    for (int i = 0; i < depth; ++i) value += B({vaNull, vaNull});
    return Body({Record("TTextItem", 0, Name("Rows") + value)});
  };
  const struct {
    const char* what;
    std::string fine, tooDeep;
  } cases[] = {
      {"lists", nestedLists(200), nestedLists(100000)},
      {"collections", nestedRows(200), nestedRows(100000)},
      {"children", Chain("TTextItem", 200), Chain("TTextItem", 100000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = ToText(c.fine);
    // Indentation stops growing however deep the tree.
    size_t deepest = 0;
    for (size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2) {
      // Counts the spaces at the start of the line beginning at `at`.
      deepest = std::max(deepest, text.find_first_not_of(' ', at) - at);
      // Without this exit, a last line lacking CR LF would make the step compute npos + 2, which
      // wraps to 1, and the loop would never end.
      if (text.find("\r\n", at) == std::string::npos) break;
    }
    EXPECT_LE(deepest, 64u);
    // Indentation that grew with depth would make the text grow with the square of the depth; this
    // bound keeps it proportional to the input.
    EXPECT_LT(text.size(), 100 * c.fine.size());
    EXPECT_THROW(ToText(c.tooDeep), EReadError);
  }
}

TEST_F(TextForm, CompilingRefusesNestingDeeperThanReadersFollow) {
  const struct {
    // `first` appears once, `open` and `close` once per level, and `inner` in the middle. At depth
    // 2 the first case reads "A = ( ( 1 ) )", leaving out the line breaks.
    const char *what, *first, *open, *inner, *close;
  } cases[] = {
      {"parentheses", "  A = ", "(\r\n", "1", ")\r\n"},
      {"collections", "", "  A = <item\r\n", "  B = 1\r\n", "end>\r\n"},
      {"objects", "", "object Y: TTextItem\r\n", "", "end\r\n"},
      {"objects in place", "", "  Buddy = object Y: TTextItem\r\n", "", "end\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto nested = [&](int depth) {
      std::string text = std::string("object X: TTextItem\r\n") + c.first;
      for (int i = 0; i < depth; ++i) text += c.open;
      text += c.inner;
      for (int i = 0; i < depth; ++i) text += c.close;
      return text + "end\r\n";
    };
    EXPECT_NO_THROW(ToBinary(nested(200)));
    try {
      ToBinary(nested(100000));
      ADD_FAILURE() << "accepted";
    } catch (const EParserError& e) {
      // rfind with position 0 tests for a prefix, because the message may go on after the fixed
      // text.
      EXPECT_EQ(e.Message().rfind(_SNestingTooDeep, 0), 0u) << e.Message();
    }
  }
}

TEST_F(TextForm, EveryCutOrFlippedByteGivesTextOrAnError) {
  // Both forms are damaged, so the compressed body goes through the same cuts and flips as the
  // plain one.
  for (tCompressOption compress : {coNone, coDefault}) {
    stream_builder::CutAndFlipEachByte(ExampleStream(compress), ToText);
  }
}

TEST_F(TextForm, DamagedStreamsRaise) {
  EXPECT_THROW(ToText("SFF1"), EReadError);
  std::string binary = ExampleStream(coNone);
  // 5 skips the signature and the byte after it; 20 is the offset of the sixth 32-bit word in the
  // record header, which holds where the record ends.
  binary[5 + 20] = '\x7F';  // the first record's length beyond the stream
  EXPECT_THROW(ToText(binary), EReadError);
  EXPECT_THROW(ToText(binary.substr(0, 40)), EStreamError);
}

TEST_F(TextForm, ResourceFormHasTheSixteenBitEntry) {
  auto in = StreamOf("object Form1: TTextItem\r\nend\r\n");
  auto out = MakeOwned<tMemoryStream>();
  ObjectTextToResource(*in, *out);
  const std::string bytes = Bytes(*out);
  const std::string binary = ToBinary("object Form1: TTextItem\r\nend\r\n");
  // The length is given because the text contains zero bytes and would otherwise end at the first.
  // The literal is split before "FORM1" because the F would be read as another digit of the \x00
  // escape.
  const std::string entry(
      "\xFF\x0A\x00"
      "FORM1\x00\x30\x10",
      11);
  // Four bytes between the entry header and the stream hold the data size.
  ASSERT_EQ(bytes.size(), entry.size() + 4 + binary.size());
  EXPECT_EQ(bytes.substr(0, 11), entry);
  // Comparing one byte is enough because this stream is shorter than 256 bytes.
  EXPECT_EQ(static_cast<uint8_t>(bytes[11]), binary.size());
  EXPECT_EQ(bytes.substr(15), binary);
}

}  // namespace
