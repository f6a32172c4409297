/*
 * The event output object's style stack and option lists: pushes lay the
 * style sheet's attributes and the style items over the current list, pops
 * go back, and every list answered during a dispatch stays readable until
 * the dispatch ends.
 */
#include <cstring>

#include "host/ids.h"
#include "hostkernel/classes/event_output.h"
#include "hostkernel/classes/output_data.h"
#include "hostkernel/classes/output_layer.h"
#include "hostkernel/classes/style_sheet.h"
#include "hostkernel/event_names.h"
#include "hostkernel/names.h"
#include "tests/hostkernel/output_fixture.h"

namespace {

using vek::host_arg_item;

uint16_t option_id(const char *name) { return static_cast<uint16_t>(hk::name_id(name)); }
// A name is turned into an id and the id into a slot. Option lists are indexed by slot, not by id,
// so each list access in these tests goes through here.
int32_t slot(const char *name) { return hk::event_option_index(option_id(name)); }

// The name must be that of an option, as its slot is used as an index unchecked. An item that is
// not text comes back as its type in brackets, so an unset option reads "<0>" and the failed
// comparison shows why.
std::string text_at(const host_arg_item *list, const char *name) {
  const host_arg_item &item = list[slot(name)];
  if (item.type != vek::item_type_text) return "<" + std::to_string(item.type) + ">";
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

class StyleStack : public outtest::OutputTest {
 protected:
  // Pushes, pops and queries go through the object's methods, while a dispatch is begun and ended
  // directly on the state behind it. Both come from the output data, which is the only thing
  // TearDown ends.
  void SetUp() override {
    ASSERT_EQ(hk::make_output_data(&oda), vek::status_ok);
    eo = hk::output_data_event_output(oda);
    state = hk::event_output_of(eo);
    ASSERT_NE(state, nullptr);
  }
  void TearDown() override { vek::object_term(oda); }

  /* The option list the event output object answers as 2479. */
  host_arg_item *options() {
    host_arg_item q{};
    q.id = hk::attr_event_options;
    q.type = vek::item_type_u64_ref;
    // The answer is a pointer to the list itself and not a copy. Tests use this to hold several
    // lists at once and to compare them by address.
    EXPECT_EQ(vek::object_call_fixed(eo, vek::method_get_attributes, 1, &q), vek::status_ok);
    return static_cast<host_arg_item *>(q.value.ptr);
  }
  /* A push as the tagset sends it: style, "C", 2535, the flag, then the
   * style items in a continuation. */
  vek::status_t push(const char *style, std::vector<host_arg_item> style_items = {}) {
    // The continuation item points into this array, so it has to outlive the call. The next push
    // replaces it, and lists answered earlier must not depend on it.
    held = std::move(style_items);
    host_arg_item c{};
    c.id = 2343;
    c.type = vek::item_type_char;
    c.value.bytes[0] = 'C';
    return call(eo, hk::method_push_style,
                {vek::item_text(vek::attr_style, style), c, vek::item_int(132, 2535),
                 vek::item_boolean(2342, false),
                 vek::item_list(vek::attr_continuation, held.data(), static_cast<uint16_t>(held.size()))});
  }
  vek::status_t pop() { return call(eo, hk::method_pop_style, {vek::item_int(132, 4)}); }
  // The vector is this function's own and is gone when it returns, so the state has to keep its
  // own copy of the items.
  void begin(std::vector<host_arg_item> base) {
    state->begin(base.data(), static_cast<int32_t>(base.size()));
  }

  void *oda = nullptr;
  void *eo = nullptr;
  hk::event_output_state *state = nullptr;
  std::vector<host_arg_item> held;
};

TEST_F(StyleStack, APushLaysTheElementThenTheStyleItemsOverTheEventsOptions) {
  // Three layers meet in this test. The background goes from the event's #ffffff to the element's
  // #e8e8e8, and font_face is set only by the event and shows through.
  begin({vek::item_text(option_id("background"), "#ffffff"), vek::item_text(option_id("font_face"), "serif")});
  ASSERT_EQ(push("Header", {vek::item_text(option_id("just"), "left")}), vek::status_ok);
  host_arg_item *list = options();
  EXPECT_EQ(text_at(list, "background"), "#e8e8e8");   /* the element's */
  EXPECT_EQ(text_at(list, "font_weight"), "bold");
  EXPECT_EQ(text_at(list, "vjust"), "bottom");
  EXPECT_EQ(text_at(list, "just"), "left");            /* the style item wins */
  EXPECT_EQ(text_at(list, "font_face"), "serif");      /* kept from below */
  EXPECT_EQ(list[slot("indent")].type, 0) << "the push's own items are no options";
  // A filled slot carries the id of its option as well as the value.
  EXPECT_EQ(list[slot("background")].id, option_id("background"));

  ASSERT_EQ(pop(), vek::status_ok);
  // After the pop the event's own background is back and font_weight is unset again, so nothing of
  // the header stays behind in the lower list.
  EXPECT_EQ(text_at(options(), "background"), "#ffffff");
  EXPECT_EQ(options()[slot("font_weight")].type, 0);
}

TEST_F(StyleStack, EveryListAnsweredStaysValidUntilTheDispatchEnds) {
  begin({vek::item_text(option_id("background"), "#ffffff")});
  // Each pointer is taken at a different depth and read only after all the pops. Reusing a popped
  // list for the later "note" push would change what in_table or in_data shows.
  host_arg_item *base = options();
  ASSERT_EQ(push("table"), vek::status_ok);
  host_arg_item *in_table = options();
  ASSERT_EQ(push("data", {vek::item_text(option_id("foreground"), "#ff0000")}), vek::status_ok);
  host_arg_item *in_data = options();
  ASSERT_EQ(pop(), vek::status_ok);
  ASSERT_EQ(pop(), vek::status_ok);
  ASSERT_EQ(push("note"), vek::status_ok); /* may not reuse what was popped */
  ASSERT_EQ(pop(), vek::status_ok);

  EXPECT_EQ(text_at(base, "background"), "#ffffff");
  EXPECT_EQ(text_at(in_table, "border_width"), "1px");
  EXPECT_EQ(text_at(in_data, "foreground"), "#ff0000");
  // The foreground came with the data push, but this border was laid by the table push below it: a
  // new list starts from the one it covers.
  EXPECT_EQ(text_at(in_data, "border_width"), "1px");
  EXPECT_EQ(in_data[slot("font_style")].type, 0) << "the note's list is another";
  // Popping returns to the very same list, so the pointers are equal and not just the contents.
  EXPECT_EQ(options(), base);
}

TEST_F(StyleStack, KeptTextsAreCopies) {
  char style[] = "header";
  char value[] = "#123456";
  begin({vek::item_text(option_id("foreground"), value)});
  ASSERT_EQ(push(style, {vek::item_text(option_id("background"), value)}), vek::status_ok);
  // The last byte of each array is left alone so the texts stay terminated. A list that kept
  // pointers would now read as a run of y.
  std::memset(style, 'x', sizeof style - 1);
  std::memset(value, 'y', sizeof value - 1);
  EXPECT_EQ(text_at(options(), "foreground"), "#123456");
  EXPECT_EQ(text_at(options(), "background"), "#123456");
  EXPECT_EQ(state->current_style(), "header");
}

TEST_F(StyleStack, PopsBelowWhatTheDispatchBeganWithAreRefused) {
  begin({});
  // The dispatch has begun but nothing has been pushed, so the lowest list cannot be popped away.
  EXPECT_EQ(pop(), hk::status_style_not_pushed);
  // Passing true as the last argument makes this style part of what the dispatch began with. The
  // note pushed over it can be popped, but title itself cannot, and its bold weight stays in
  // force.
  ASSERT_EQ(state->push("title", nullptr, 0, true), vek::status_ok); /* the event's own style */
  EXPECT_EQ(pop(), hk::status_style_not_pushed);
  ASSERT_EQ(push("note"), vek::status_ok);
  EXPECT_EQ(pop(), vek::status_ok);
  EXPECT_EQ(pop(), hk::status_style_not_pushed);
  EXPECT_EQ(state->current_style(), "title");
  EXPECT_EQ(text_at(options(), "font_weight"), "bold");
}

TEST_F(StyleStack, EndingTheDispatchEmptiesTheStackAndTheOptions) {
  begin({vek::item_text(option_id("background"), "#ffffff")});
  ASSERT_EQ(push("header"), vek::status_ok);
  ASSERT_EQ(push("data"), vek::status_ok); /* left pushed by a careless script */
  // One end call drops both styles left on the stack, so an unbalanced dispatch cannot affect the
  // one after it.
  state->end();
  EXPECT_EQ(state->depth(), 0);
  // After the end a list is still answered, with each option unset, so a reader needs no separate
  // case for being outside a dispatch.
  host_arg_item *list = options();
  for (int32_t i = 0; i < hk::event_option_count; ++i) EXPECT_EQ(list[i].type, 0) << i;
  begin({});
  EXPECT_EQ(pop(), hk::status_style_not_pushed);
}

TEST_F(StyleStack, StylesNeedANameButNotAnElementOfTheSheet) {
  begin({});
  EXPECT_EQ(push(""), hk::status_no_style_name);
  // Leaving the style item out is treated the same as giving an empty name.
  EXPECT_EQ(call(eo, hk::method_push_style, {vek::item_int(132, 2535)}), hk::status_no_style_name);
  // An element the sheet does not know adds no attributes, but the push still counts: its style
  // items are laid and its name becomes the current style. The width stays an integer and is not
  // turned into text.
  ASSERT_EQ(push("NoSuchElement", {vek::item_int(option_id("border_width"), 2)}), vek::status_ok);
  EXPECT_EQ(options()[slot("border_width")].type, vek::item_type_int);
  EXPECT_EQ(options()[slot("border_width")].value.i, 2);
  ASSERT_EQ(call(eo, hk::method_current_style, {vek::item_query(0)}), vek::status_ok);
  EXPECT_EQ(std::string(static_cast<const char *>(last[0].pointer), last[0].value.counted.length),
            "NoSuchElement");
}

TEST_F(StyleStack, OnlyPlainValuesBecomeOptions) {
  // The address gives the pointer and object items a real value, so they are left out because of
  // their type and not because they are null.
  int anchor = 0;
  begin({vek::item_double(option_id("opacity"), 0.5), vek::item_boolean(option_id("hyphenate"), true),
         vek::item_pointer(option_id("watermark"), &anchor), vek::item_object(option_id("rotate"), &anchor),
         vek::item_text(0, "positional"), vek::item_text(vek::attr_name, "not an option")});
  // The two text items have ids that belong to no option, so they have no slot to go to. The entry
  // past the last slot keeps id 0, which marks the end of the list.
  host_arg_item *list = options();
  EXPECT_EQ(list[slot("opacity")].value.d, 0.5);
  EXPECT_EQ(list[slot("hyphenate")].value.counted.boolean, 1u);
  EXPECT_EQ(list[slot("watermark")].type, 0);
  EXPECT_EQ(list[slot("rotate")].type, 0);
  EXPECT_EQ(list[hk::event_option_slots].id, 0);
}

TEST(StyleSheet, EveryAttributeOfTheSheetIsAnOption) {
  // "NOTE" must give the same three attributes as "note", since elements are found without regard
  // to case. An unknown element gives an empty list and no error.
  const std::pair<const char *, size_t> elements[] = {
      {"document", 4}, {"title", 3}, {"table", 6}, {"header", 4}, {"rowheader", 3},
      {"data", 1}, {"note", 3}, {"footer", 2}, {"NOTE", 3}, {"unknown", 0},
  };
  for (const auto &[element, count] : elements)
    EXPECT_EQ(hk::style_element_attributes(element).size(), count) << element;
}

}  // namespace
