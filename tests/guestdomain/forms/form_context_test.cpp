#include "guestdomain/forms/form_context.h"

#include <gtest/gtest.h>

#include "platform/widgets/forms.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/input/contexts.h"

namespace {

class FormContextTest : public WidgetsTest {};

TEST_F(FormContextTest, TheApplicationCarriesTheFormsContextWhileTheFormLives) {
  auto form = MakeOwned<TForm>();
  TContext* context = CreateApplicationFormContext(form.get(), "REGISTRYCARD");
  EXPECT_EQ(context->Owner(), form.get());
  EXPECT_EQ(context->Target(), Application());
  TContext* found = nullptr;
  ASSERT_TRUE(TryGetContext(Application(), "REGISTRYCARD", found));
  EXPECT_EQ(found, context);
  form.reset();
  EXPECT_FALSE(IsContextExists(Application(), "REGISTRYCARD"));
}

}  // namespace
