/*
 * Shared pieces of the layout tests: a session over the built vekpanes
 * with a template store folder, layout objects made through the class
 * manager, the trees of an object as a short text, and the stored bytes
 * of an object's trees.
 */
#ifndef VEK_TESTS_LAYOUT_LAYOUT_FIXTURE_H
#define VEK_TESTS_LAYOUT_LAYOUT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/parse_tables.h"
#include "hostkernel/session.h"
#include "layout/instance.h"

namespace vektest {

/*
 * A node as text: its kind, its items in braces (ids with their values:
 * numbers, 'texts', c'x' for a character, dim'text' for a dimension, style
 * for a style object), "w" when it has a WHERE expression, h<...> and f<...>
 * for its header and footer regions, and its children in brackets:
 *   0{103:1,5753:1}[1[10{4119:6,380:'SysTitleAndFooterContainer'}[2{153:'Sales'}]]]
 */
std::string node_text(const vek::layout_node *node);

class layout_fixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  hk::session &session() { return *session_; }
  const std::filesystem::path &store() const { return store_; }

  /* A new TEMPLATE.LAYOUT object, ended with the fixture. */
  void *make_layout();
  static vek::layout_instance &data(void *object);

  /* Calls 262 with an action record of action and values and a token
   * (a quoted string when it starts with a quote, an integer when it is
   * digits, else a name). */
  vek::status_t reduce(void *object, int16_t action, std::initializer_list<int16_t> values,
                       const std::string &token = "");

  /* Compiles text (as the file "test.layout") with 522; *error gets the
   * compiler's ERROR line, counts (when given) the productions used. */
  vek::status_t compile(void *object, const std::string &text, std::string *error = nullptr,
                        std::vector<uint32_t> *counts = nullptr);

  /* The bytes 183 writes for the object (the parent's part first). */
  std::string stored(void *object);
  /* Loads bytes into the object with 184. */
  vek::status_t load(void *object, const std::string &bytes);
  /* The bytes of the parent's part that an empty layout stores before
   * its five absent trees. */
  std::string parent_part();

  std::unique_ptr<hk::session> session_;
  std::filesystem::path store_;
  std::vector<void *> objects_;
  vek::parse_context parse_{};
};

/* 32-bit little-endian integers as bytes. */
std::string stored_ints(std::initializer_list<int32_t> values);
/* The integers of bytes (which hold a multiple of 4). */
std::vector<int32_t> ints_of(const std::string &bytes);

}  // namespace vektest

#endif
