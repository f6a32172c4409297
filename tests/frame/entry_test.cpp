/*
 * The entry points and the records they hand out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/module_records.h"
#include "tests/support/module_session.h"

extern "C" void jvvercn1(void *record);

namespace {

TEST(Entry, Jvvercn1WritesExactly208Bytes) {
  std::vector<unsigned char> out(256, 0xA5);
  jvvercn1(out.data());
  EXPECT_EQ(std::memcmp(out.data(), &vek_module_version, 208), 0);
  for (size_t i = 208; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << i;
}

TEST(Entry, McnMainKeepsTheVectorAndReturnsOneBlock) {
  vektest::module_session first;
  const vek::image_information_block *a = first.image();
  EXPECT_EQ(vek_host_vector, first.session().host_vector());
  EXPECT_EQ(vek_module_handle, first.handle());
  EXPECT_EQ(vek_host_handle, first.session().host_vector()[vek::hv_host_handle]);
  vektest::module_session second;
  EXPECT_EQ(second.image(), a);

  EXPECT_STREQ(a->tag, "VEK_Image_Information=");
  EXPECT_EQ(a->magic, 0xB0BDEBEDu);
  EXPECT_EQ(a->eight, 8u);
  EXPECT_STREQ(a->level, "001");
  EXPECT_EQ(a->descriptor, &vek_module_descriptor);
  ASSERT_NE(a->descriptors, nullptr);
  EXPECT_EQ(a->descriptors[0], &vek_module_descriptor);
  EXPECT_EQ(a->descriptors[1], nullptr);
  EXPECT_EQ(std::strlen(a->build_date), 11u); /* "Mmm dd yyyy" */
}

TEST(Entry, TheVersionRecordHoldsItsFixedTexts) {
  const vek::version_control_record &v = vek_module_version;
  EXPECT_STREQ(v.qel, "qel");
  EXPECT_STREQ(v.version, "version");
  EXPECT_STREQ(v.separator, "::");
  EXPECT_EQ(std::strlen(v.hotfix), 65u);
  EXPECT_EQ(std::strncmp(v.hotfix, "VEK_VERSION_HOTFIX_NUMBER=", 26), 0);
  EXPECT_EQ(std::strlen(v.image_description), 65u);
  EXPECT_EQ(v.build_time >> 32, 0u);
  for (uint64_t w : v.zero) EXPECT_EQ(w, 0u);
}

}  // namespace
