// The form type sits with the crypto tests because the encrypted form fields build on it.
#include <gtest/gtest.h>

#include "platform/net/WWWForm.h"

using platform::WWWForm;

TEST(WWWForm, BodyKeepsOrderAndPercentEncodesAllButUnreserved) {
    WWWForm form;
    form.addField("a", "1");
    form.addField("b", std::int64_t{-2});
    form.addField("P", "k+/9A==");
    // Space must become %20, not the plus sign that many form encoders write. The two UTF-8 bytes
    // C3 A9 are escaped one by one, and the unreserved ~-._ stay as they are.
    form.addField("a", "x y&z=\xc3\xa9~-._");
    EXPECT_EQ(form.body(), "a=1&b=-2&P=k%2B%2F9A%3D%3D&a=x%20y%26z%3D%C3%A9~-._");
    EXPECT_EQ(WWWForm().body(), "");
}

TEST(WWWForm, FieldAccessReturnsTheFirstOccurrence) {
    WWWForm form;
    form.addField("A", "Client.Alive");
    form.addField("A", "second");
    form.addField("empty", "");
    EXPECT_EQ(form.size(), 3u);
    EXPECT_EQ(form.field("A"), "Client.Alive");
    EXPECT_EQ(form.field("empty"), "");
    // A missing field gives an empty optional, which differs from a field that is present with an
    // empty value.
    EXPECT_FALSE(form.field("missing").has_value());
    EXPECT_TRUE(form.hasField("empty"));
    // Names are case-sensitive: "A" was added, "a" was not.
    EXPECT_FALSE(form.hasField("a"));
    EXPECT_EQ(form.fields()[1].value, "second");
}
