/*
 * Collection.List and Collection.AssociativeArray as the modules use them:
 * made through the class manager, filled with method 164, read by count,
 * index, key and iterator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "hostkernel/session.h"
#include "tests/support/module_session.h"

namespace {

using vek::host_arg_item;

// The length comes from the item, so the text needs no terminating zero.
std::string text_of(const host_arg_item &item) {
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

class Collections : public ::testing::Test {
 protected:
  // The call writes the new object into the third item, which is why index 2 is returned. The
  // caller owns the object and ends it with object_term, unless a collection is told to end it.
  void *create(const char *family, const char *klass) {
    host_arg_item items[] = {
        vek::item_text(vek::attr_family, family),
        vek::item_text(vek::attr_class, klass),
        vek::item_object(vek::attr_out, nullptr),
        vek::item_pointer(vek::attr_environment, &s.default_environment()),
    };
    EXPECT_EQ(vek::kernel_call_method(s.class_manager(), nullptr, vek::method_create_object, 4,
                                      items),
              0);
    return items[2].value.ptr;
  }
  // The query item names only the attribute; the object fills in both type and value, so the type
  // is checked before the integer is read.
  int32_t count(void *c) {
    host_arg_item q = vek::item_query(vek::attr_count);
    EXPECT_EQ(vek::object_call_fixed(c, vek::method_get_attributes, 1, &q), 0);
    EXPECT_EQ(q.type, vek::item_type_int);
    return q.value.i;
  }
  // The items are kept in last because methods write their results into them. The next call
  // replaces them, so a test must copy out a result, such as an iterator, before calling again.
  vek::status_t call(void *object, uint32_t id, std::vector<host_arg_item> items) {
    last = std::move(items);
    return vek::kernel_call_method(object, nullptr, id, static_cast<int32_t>(last.size()),
                                   last.data());
  }
  // The type passed in is the one the caller wants the value as; the filled item is returned by
  // value and leaves last alone.
  host_arg_item attribute(void *iterator, uint16_t id, uint16_t type) {
    host_arg_item item{};
    item.id = id;
    item.type = type;
    EXPECT_EQ(vek::object_call_fixed(iterator, vek::method_get_attributes, 1, &item), 0);
    return item;
  }

  // The session must be declared before the reference s, since members are initialised in order
  // and s is bound to it.
  vektest::module_session ms;
  hk::session &s = ms.session();
  std::vector<host_arg_item> last;
};

TEST_F(Collections, ListsKeepCopiesInOrder) {
  void *list = create("Collection", "List");
  ASSERT_NE(list, nullptr);
  char source[] = "abc";
  // A plain int stands in for an object: the list may hand its address back but must not call
  // through it, not even when the list itself is ended.
  int marker = 0;
  ASSERT_EQ(call(list, vek::method_insert, {vek::item_int(0, 5)}), 0);
  ASSERT_EQ(call(list, vek::method_insert, {vek::item_double(0, 2.5)}), 0);
  ASSERT_EQ(call(list, vek::method_insert, {vek::item_text(0, source, 3)}), 0);
  ASSERT_EQ(call(list, vek::method_insert, {vek::item_object(0, &marker)}), 0);
  std::strcpy(source, "xyz");   /* the list kept its own copy */
  EXPECT_EQ(count(list), 4);

  const std::vector<uint16_t> types = {vek::item_type_int, vek::item_type_double,
                                       vek::item_type_text, vek::item_type_object};
  for (int j = 1; j <= 4; ++j) {
    // The index goes in the first item and the type number comes back as a short in the second.
    host_arg_item type{0, vek::item_type_short, 0, {}, nullptr};
    ASSERT_EQ(call(list, vek::method_element_type, {vek::item_int(0, j), type}), 0);
    // Elements count from 1 and the vector from 0, so element 3, the text, is compared with
    // types[2].
    EXPECT_EQ(last[1].value.us, types[j - 1]) << j;
  }
  // A zeroed second item asks for no particular type, and the element comes back in the type it
  // was stored with.
  ASSERT_EQ(call(list, vek::method_find, {vek::item_int(0, 3), host_arg_item{}}), 0);
  EXPECT_EQ(last[1].type, vek::item_type_text);
  EXPECT_EQ(text_of(last[1]), "abc");
  ASSERT_EQ(call(list, vek::method_find, {vek::item_int(0, 2), host_arg_item{}}), 0);
  EXPECT_EQ(last[1].value.d, 2.5);
  ASSERT_EQ(call(list, vek::method_find, {vek::item_int(0, 4), host_arg_item{}}), 0);
  EXPECT_EQ(last[1].value.ptr, &marker);
  // With four elements the valid indexes are 1 to 4. These are the values just outside both ends
  // and a negative one, and each must be reported as not found.
  for (int j : {0, 5, -1})
    EXPECT_EQ(call(list, vek::method_find, {vek::item_int(0, j), host_arg_item{}}),
              vek::status_key_not_found);
  EXPECT_EQ(vek::object_term(list), 0);
}

TEST_F(Collections, AssociativeArraysFindByKey) {
  void *array = create("COLLECTION", "associativearray");   /* names without regard to case */
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(count(array), 0);
  const uint64_t word = 0xDEADBEEF12345678ull;
  // The value is a raw 64-bit word that the array must return bit for bit, without reading it as a
  // number or an address.
  host_arg_item opaque{0, vek::item_type_u64_ref, 0, {}, nullptr};
  opaque.value.u64 = word;
  ASSERT_EQ(call(array, vek::method_insert, {vek::item_text(0, "k1"), vek::item_text(0, "v1")}), 0);
  ASSERT_EQ(call(array, vek::method_insert, {vek::item_text(0, "@x.lua"), opaque}), 0);
  // Inserting under a key that exists replaces its value: three inserts leave two elements, and k1
  // then gives v1b.
  ASSERT_EQ(call(array, vek::method_insert, {vek::item_text(0, "k1"), vek::item_text(0, "v1b")}), 0);
  EXPECT_EQ(count(array), 2);

  host_arg_item want{0, vek::item_type_u64_ref, 0, {}, nullptr};
  ASSERT_EQ(call(array, vek::method_find, {vek::item_text(0, "@x.lua"), want}), 0);
  EXPECT_EQ(last[1].type, vek::item_type_u64_ref);
  EXPECT_EQ(last[1].value.u64, word);
  ASSERT_EQ(call(array, vek::method_find, {vek::item_text(0, "k1"), host_arg_item{}}), 0);
  EXPECT_EQ(text_of(last[1]), "v1b");
  // Keys, unlike the family and class names, are matched with regard to case.
  EXPECT_EQ(call(array, vek::method_find, {vek::item_text(0, "K1"), host_arg_item{}}),
            vek::status_key_not_found);
  // An associative array takes only text as a key here; an integer key is refused as a bad
  // request.
  EXPECT_EQ(call(array, vek::method_insert, {vek::item_int(0, 1), vek::item_int(0, 2)}),
            vek::status_bad_request);
  vek::object_term(array);
}

TEST_F(Collections, IteratorsFollowInsertionOrder) {
  void *array = create("Collection", "AssociativeArray");
  for (const char *key : {"zeta", "alpha", "mid"})
    ASSERT_EQ(call(array, vek::method_insert, {vek::item_text(0, key), vek::item_text(0, key)}), 0);
  ASSERT_EQ(call(array, vek::method_insert, {vek::item_text(0, "n"), vek::item_int(0, 42)}), 0);

  // The new iterator comes back in the item passed in, and is saved at once because a later call
  // overwrites last.
  ASSERT_EQ(call(array, vek::method_iterate, {host_arg_item{0, vek::item_type_object, 0, {}, nullptr}}), 0);
  void *it = last[0].value.ptr;
  ASSERT_NE(it, nullptr);
  std::vector<std::string> keys, names, values;
  // A new iterator already stands on the first element, so each round reads before it advances.
  // Testing for the end first lets the same loop work for an empty collection.
  while (attribute(it, vek::attr_iter_at_end, vek::item_type_int).value.i == 0) {
    keys.push_back(text_of(attribute(it, vek::attr_iter_key, vek::item_type_text)));
    names.push_back(text_of(attribute(it, vek::attr_iter_name, vek::item_type_text)));
    values.push_back(text_of(attribute(it, vek::attr_iter_value, vek::item_type_text)));
    ASSERT_EQ(vek::kernel_call_method(it, nullptr, vek::method_advance, 0, nullptr), 0);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid", "n"}));
  EXPECT_EQ(names, keys);
  // The last value was stored as the integer 42 and is read as text, so the iterator converts it
  // to the type asked for.
  EXPECT_EQ(values, (std::vector<std::string>{"zeta", "alpha", "mid", "42"}));

  /* the iterator keeps the elements when the collection ends first */
  ASSERT_EQ(call(array, vek::method_iterate, {host_arg_item{}}), 0);
  void *second = last[0].value.ptr;
  vek::object_term(array);
  EXPECT_EQ(text_of(attribute(second, vek::attr_iter_key, vek::item_type_text)), "zeta");
  // With the query type the iterator chooses the type itself, and a key is given as text.
  host_arg_item number = attribute(second, vek::attr_iter_key, vek::item_type_query);
  EXPECT_EQ(number.type, vek::item_type_text);
  vek::object_term(second);
  vek::object_term(it);
  // By now the array and both iterators are ended, so whatever they took must be given back; an
  // iterator still alive would keep its elements in the pool.
  EXPECT_EQ(s.states().size(), 0u);
  EXPECT_EQ(s.default_pool().live_blocks, 1);   /* the class manager's own object */
}

TEST_F(Collections, AnEmptyListCountsZero) {
  void *list = create("Collection", "List");
  EXPECT_EQ(count(list), 0);
  ASSERT_EQ(call(list, vek::method_iterate, {host_arg_item{}}), 0);
  void *it = last[0].value.ptr;
  // An iterator over nothing is at its end from the start, before any advance.
  EXPECT_EQ(attribute(it, vek::attr_iter_at_end, vek::item_type_int).value.i, 1);
  vek::object_term(it);
  vek::object_term(list);
}

}  // namespace

namespace {

TEST_F(Collections, ReleasingWithModeFourEndsTheObjectsHeldOnce) {
  // The test does not end first and second itself: the release below ends them, and ending them
  // again would touch objects that are gone. Only the list is left to end.
  void *list = create("Collection", "List");
  void *first = create("Collection", "List");
  void *second = create("Collection", "AssociativeArray");
  ASSERT_EQ(call(list, vek::method_insert, {vek::item_object(0, first)}), 0);
  ASSERT_EQ(call(list, vek::method_insert, {vek::item_object(0, second)}), 0);
  // The integer among the objects checks that the release passes over elements that have nothing
  // to end.
  ASSERT_EQ(call(list, vek::method_insert, {vek::item_int(0, 7)}), 0);
  // Measured after the inserts, so that the drop seen below comes from the release alone.
  int64_t live = s.default_pool().live_bytes;
  host_arg_item mode = vek::item_int(vek::attr_release_mode, vek::release_mode_end_elements);
  EXPECT_EQ(call(list, vek::method_release_elements, {mode}), 0);
  EXPECT_LT(s.default_pool().live_bytes, live);
  EXPECT_EQ(count(list), 0);
  /* Nothing is held any more: a second release ends nothing again. */
  live = s.default_pool().live_bytes;
  // This would end both objects a second time if the list still kept their pointers.
  EXPECT_EQ(call(list, vek::method_release_elements, {mode}), 0);
  EXPECT_EQ(s.default_pool().live_bytes, live);
  vek::object_term(list);
}

TEST_F(Collections, ReleasingWithAnotherModeKeepsTheObjects) {
  void *list = create("Collection", "List");
  void *held = create("Collection", "List");
  ASSERT_EQ(call(list, vek::method_insert, {vek::item_object(0, held)}), 0);
  int64_t live = s.default_pool().live_bytes;
  // In this mode the list only forgets its elements: its count falls to 0 while the pool's live
  // bytes stay the same.
  EXPECT_EQ(call(list, vek::method_release_elements, {vek::item_int(vek::attr_release_mode, 1)}), 0);
  EXPECT_EQ(s.default_pool().live_bytes, live);
  EXPECT_EQ(count(list), 0);
  EXPECT_EQ(count(held), 0); /* still alive */
  // The list no longer holds this object, so ending it is again the test's own task.
  vek::object_term(held);
  vek::object_term(list);
}

}  // namespace
