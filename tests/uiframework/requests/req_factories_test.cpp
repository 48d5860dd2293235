// Request texts loaded into request factory components.
#include "uiframework/requests/req_factories.h"

#include <gtest/gtest.h>

#include "dblayer/requests/req_const.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/memory_stream.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/requests/limit_factories.h"

namespace {

// Takes a request text the whole way: the XML is parsed, turned into the binary component form
// with kRequestTextClasses as the list of permitted classes, and loaded from there. Registration
// comes first, since loading creates components by class name.
Owned<TComponent> Load(const std::string& text) {
  RegisterRequestFactoryClasses();
  auto doc = TXmlDocument::ParseText(text);
  auto stream = MakeOwned<TMemoryStream>();
  ObjectXMLToBinary(doc->DocumentElement(), kRequestTextClasses, *stream);
  stream->SetPosition(0);
  return Owned<TComponent>(LoadComponentFromStream(nullptr, stream.get(), ""));
}

TEST(ReqFactories, RequestTextLoadsIntoFactoryTree) {
  // The bounds hold characters that XML treats specially and a line end, so they come back equal
  // only if writer and parser agree on escaping. The limParameter given here reaches the low bound
  // and leaves the high one a plain value.
  std::string limits =
      GetSelectStrWithLowAndHigh("Фамилия", slBetween, "a<b", "я&\r\n", "", limParameter) +
      GetSelectStr("Код", slEqual, 256, GetTransferInfo({"A", "a", "b", "B"}));
  Owned<TComponent> root =
      Load(RootRequestText("PERSON", GetListSelects(opOr, true, limits, "", kUseUnion)));
  auto* factory = As<tRootReqFactory>(root.get());
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->Table(), "PERSON");
  EXPECT_EQ(factory->wFlags(), rqfGroup | rqfVer20);
  auto* list = As<TReqOwnerComponent>(factory->Child("ReqList"));
  ASSERT_NE(list, nullptr);
  // Member lists are stored under the class name tSComponent, although code reaches them as
  // TReqOwnerComponent.
  EXPECT_EQ(list->ClassName(), "tSComponent");
  ASSERT_EQ(list->ComponentCount(), 1);
  auto* group = As<tLogicReqFactory>(list->Components(0));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->Compl());
  EXPECT_EQ(group->lOper(), opOr);
  // kUseUnion is not a property of the group itself; it arrives as a child component named
  // OraComponent.
  EXPECT_TRUE(As<TOraReqOptions>(group->Child("OraComponent"))->UseUnion());
  auto* limitsList = As<TReqOwnerComponent>(group->Child("ReqList"));
  ASSERT_EQ(limitsList->ComponentCount(), 2);
  auto* range = As<tLimitReqFactory>(limitsList->Components(0));
  EXPECT_EQ(range->FldName(), "Фамилия");
  EXPECT_EQ(range->LimitOp(), slBetween);
  auto* lo = As<tLimitFactory_1v>(range->Child("LoLimit"));
  auto* hi = As<tLimitFactory_1v>(range->Child("HiLimit"));
  ASSERT_NE(lo, nullptr);
  ASSERT_NE(hi, nullptr);
  EXPECT_EQ(VarToStr(lo->Data()), "a<b");
  EXPECT_EQ(VarToStr(hi->Data()), "я&\r\n");
  EXPECT_TRUE(lo->ValueIsParam());
  EXPECT_FALSE(hi->ValueIsParam());
  EXPECT_EQ(hi->wFlags(), lfHigh);
  EXPECT_EQ(lo->fType(), indASCII);
  EXPECT_EQ(lo->wSize(), 256);
  auto* code = As<tLimitReqFactory>(limitsList->Components(1));
  auto* value = As<tLimitFactory_1v>(code->Child("LoLimit"));
  // 256 needs more than one byte, so a value cut to its low byte would show up as 0.
  EXPECT_EQ(value->Data().ToInt64(), 256);
  auto* path = As<TReqOwnerComponent>(code->Child("TransferList"));
  // Four strings make two steps: table A left by field a, then table B entered by field b.
  ASSERT_EQ(path->ComponentCount(), 2);
  EXPECT_EQ(As<tTransfInfo>(path->Components(0))->DstField(), "a");
  EXPECT_EQ(As<tTransfInfo>(path->Components(1))->Table(), "B");
}

TEST(ReqFactories, OtherClassesAndUnknownPropertiesAreRefused) {
  // Three refusals: a foreign class as the root, a foreign class nested in a proper root, and an
  // unknown property of a permitted class. The last is checked for Exception in general and not
  // for EObjectXML.
  EXPECT_THROW(Load(R"(<Component is="serialized object" name="" class="TAction"/>)"), EObjectXML);
  EXPECT_THROW(Load(RootRequestText("T", R"(<object name="" class="TDataModule"/>)")), EObjectXML);
  EXPECT_THROW(Load(R"(<Component is="serialized object" name="" class="tRootReqFactory">)"
                    R"(<property name="Nothing" type="string" value="x"/></Component>)"),
               Exception);
}

}  // namespace
