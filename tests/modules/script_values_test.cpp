/*
 * Item lists as script values (method 6134): positional items by type,
 * named lists as tables, globals, and the host's collections.
 */
#include <cmath>
#include <string>
#include <vector>

#include "hostkernel/names.h"
#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;

// Items go into a Lua function and come back as one line of text that names the type and value of
// every argument, so a test compares strings to see what the script received. SetUp loads that
// script and leaves describe and the global answer in the object; the describe method here calls
// it and also checks that the Lua stack is empty again. Further helpers build raw items and host
// collections. The collections are kept in a list of their own and ended before the session goes.
class script_values_test : public script_test {
 protected:
  void *object_ = nullptr;

  // The base SetUp comes first because it makes the folders and the session. The script is then
  // written and the folder assigned before the object exists, and the run defines the globals the
  // tests call.
  void SetUp() override {
    script_test::SetUp();
    // NaN is caught by v ~= v, because its printed form differs between platforms. Table keys are
    // sorted, since pairs gives no fixed order. select('#') counts nil arguments too, so a pushed
    // nil shows as "nil:nil" while an item that pushes nothing leaves no trace.
    write_script("values",
                 "local function show(v)\n"
                 "  if type(v) == 'number' and v ~= v then return 'number:nan' end\n"
                 "  if type(v) == 'table' then\n"
                 "    local keys = {}\n"
                 "    for k, x in pairs(v) do keys[#keys + 1] = tostring(k) .. '=' .. show(x) end\n"
                 "    table.sort(keys)\n"
                 "    return '{' .. table.concat(keys, ',') .. '}'\n"
                 "  end\n"
                 "  if type(v) == 'userdata' then return 'userdata' end\n"
                 "  return type(v) .. ':' .. tostring(v)\n"
                 "end\n"
                 "function describe(...)\n"
                 "  local out = {}\n"
                 "  for i = 1, select('#', ...) do out[i] = show((select(i, ...))) end\n"
                 "  return table.concat(out, ' ')\n"
                 "end\n"
                 "answer = 42\n");
    assign_script_folder();
    object_ = create();
    ASSERT_NE(object_, nullptr);
    ASSERT_EQ(run(object_, "values"), vek::status_ok);
  }

  std::string describe(std::vector<host_arg_item> arguments) {
    host_arg_item results{};
    EXPECT_EQ(call(object_, "describe", std::move(arguments), &results), vek::status_ok);
    EXPECT_EQ(stack_height(object_), 0);
    // The Lua function returns one joined string however many arguments it got, so another count
    // means that the call itself went wrong.
    if (results.value.counted.length != 1) return "(no result)";
    const host_arg_item &item = static_cast<host_arg_item *>(results.pointer)[0];
    return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
  }

  // Works like create() in the fixture, with the new object coming back in the third item, but the
  // object goes into collections_ and not into the fixture's own list.
  void *collection(const char *klass) {
    host_arg_item items[4] = {vek::item_text(vek::attr_family, "Collection"),
                              vek::item_text(vek::attr_class, klass),
                              vek::item_object(vek::attr_out, nullptr),
                              vek::item_pointer(vek::attr_environment, &environment())};
    EXPECT_EQ(vek::kernel_call_method(session().class_manager(), nullptr,
                                      vek::method_create_object, 4, items),
              vek::status_ok);
    collections_.push_back(items[2].value.ptr);
    return items[2].value.ptr;
  }

  static void append(void *list, host_arg_item value) {
    EXPECT_EQ(vek::kernel_call_method(list, nullptr, vek::method_insert, 1, &value),
              vek::status_ok);
  }

  // A map takes two items for an insert, the key and then the value, where append() gives a list
  // just the value.
  static void put(void *map, const char *key, host_arg_item value) {
    host_arg_item items[2] = {vek::item_text(0, key), value};
    EXPECT_EQ(vek::kernel_call_method(map, nullptr, vek::method_insert, 2, items),
              vek::status_ok);
  }

  void TearDown() override {
    // The base TearDown destroys the session, so the collections have to end before it is called.
    for (void *c : collections_) vek::object_term(c);
    script_test::TearDown();
  }

  // The bits go in through the 64-bit member, so a case can give a type a raw pattern: 0xFFFE
  // marked as a short arrives in Lua as -2.
  static host_arg_item typed(uint16_t id, uint16_t type, uint64_t bits) {
    host_arg_item item{};
    item.id = id;
    item.type = type;
    item.value.u64 = bits;
    return item;
  }

  // The same item has two outcomes below: as a positional argument it arrives as NaN, while in a
  // named list or a collection it leaves no entry.
  static host_arg_item missing(uint16_t id) {
    return typed(id, vek::item_type_double, vek::missing_double_bits);
  }

 private:
  std::vector<void *> collections_;
};

TEST_F(script_values_test, PositionalItemsPushByType) {
  host_arg_item float_item{};
  float_item.type = vek::item_type_float;
  float_item.value.f = 1.5f;
  host_arg_item cstring = typed(0, vek::item_type_cstring, 0);
  cstring.value.cstr = "c";
  struct type_case {
    const char *what;
    host_arg_item item;
    const char *pushed;
  };
  // The numbers sit where a wrong sign or width would show: char 200 would be -56 if signed, and
  // uint 4000000000 is above the largest signed 32-bit value, 2147483647. The last two cases name
  // a global, and the argument is its value: 42 for answer, and a real nil for a name that is not
  // set.
  const type_case cases[] = {
      {"char", typed(0, vek::item_type_char, 200), "number:200"},
      {"char alias", typed(0, vek::item_type_char_alias, 65), "number:65"},
      {"short", typed(0, vek::item_type_short, 0xFFFE), "number:-2"},
      {"int", vek::item_int(0, -7), "number:-7"},
      {"int alias", typed(0, vek::item_type_int_alias, 9), "number:9"},
      {"double", vek::item_double(0, 2.5), "number:2.5"},
      {"missing double", missing(0), "number:nan"},
      {"cstring", cstring, "string:c"},
      {"object", vek::item_object(0, &cstring), "userdata"},
      {"boolean", vek::item_boolean(0, true), "boolean:true"},
      {"text", vek::item_text(0, "t"), "string:t"},
      {"text alias", [] {
         // The item is built as ordinary text and then just its type changed, so pointer and
         // length are the same as in the case above.
         host_arg_item t = vek::item_text(0, "u");
         t.type = vek::item_type_text_alias;
         return t;
       }(), "string:u"},
      {"float", float_item, "number:1.5"},
      {"uint", typed(0, vek::item_type_uint, 4000000000u), "number:4000000000"},
      {"ushort", typed(0, vek::item_type_ushort, 65535), "number:65535"},
      {"uint as number", typed(0, vek::item_type_uint_number, 4000000000u), "number:4000000000"},
      {"global", vek::item_text(vek::attr_global_value, "answer"), "number:42"},
      {"absent global", vek::item_text(vek::attr_global_value, "absent"), "nil:nil"},
  };
  for (const type_case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe({c.item}), c.pushed);
  }
}

TEST_F(script_values_test, ItemsThatPushNothingAreSkipped) {
  // The last item shows that the three before it take up no argument position. If one of them
  // pushed nil, the result would begin with "nil:nil".
  EXPECT_EQ(describe({vek::item_pointer(0, this), typed(0, vek::item_type_list, 0),
                      vek::item_text(138, "an id the list does not know"), vek::item_int(0, 1)}),
            "number:1");
}

TEST_F(script_values_test, ANamedListBecomesATable) {
  // The field names are looked up and not spelled out, so the expected text follows the host's own
  // table of names.
  const std::string name(hk::id_name(vek::attr_name));
  const std::string text(hk::id_name(vek::attr_text));
  const std::string width(hk::id_name(vek::attr_width));
  const std::string height(hk::id_name(vek::attr_height));
  const std::string style(hk::id_name(vek::attr_style));
  const std::string path(hk::id_name(vek::attr_path));
  const std::string content(hk::id_name(vek::attr_content));
  // Without this check a field could be missing for want of a name, and the cases that expect no
  // field would pass for the wrong reason.
  ASSERT_FALSE(name.empty() || text.empty() || width.empty() || height.empty() ||
               style.empty() || path.empty() || content.empty());
  ASSERT_TRUE(hk::id_name(65001).empty());

  void *other_object = create();
  // Four of the eleven items become fields. The char 'y' arrives as the string "y" here, although
  // a positional char arrives as a number.
  host_arg_item fields[] = {
      vek::item_text(vek::attr_name, "n"),
      typed(vek::attr_text, vek::item_type_char, 'y'),
      typed(vek::attr_content, vek::item_type_char, 0),       /* a zero byte: no field */
      vek::item_int(vek::attr_width, 3),
      missing(vek::attr_height),                               /* missing: no field */
      vek::item_boolean(vek::attr_style, false),
      vek::item_text(vek::attr_path, ""),                      /* empty: no field */
      vek::item_text(65001, "no name"),                        /* no host name: no field */
      vek::item_text(0, "positional"),                         /* id 0: no field */
      vek::item_pointer(vek::attr_count, this),                /* pointer: no field */
      vek::item_object(vek::attr_family, other_object),        /* not a collection: no field */
  };
  host_arg_item list = vek::item_list(vek::attr_continuation, fields, std::size(fields));
  // The fields stand in the order of their sorted names, not in the order of the list.
  EXPECT_EQ(describe({list}),
            "{" + name + "=string:n," + style + "=boolean:false," + text + "=string:y," + width +
                "=number:3}");
}

TEST_F(script_values_test, CollectionsBecomeTables) {
  void *list = collection("List");
  append(list, vek::item_int(0, 3));
  append(list, vek::item_double(0, 1.5));
  // The missing value still uses up its index: the string after it is expected at 4, and nothing
  // at 3.
  append(list, missing(0));
  append(list, vek::item_text(0, "s"));
  append(list, vek::item_boolean(0, true));   /* a type a list element cannot be here */
  void *map = collection("AssociativeArray");
  put(map, "colour", vek::item_text(0, "red"));
  put(map, "size", vek::item_text(0, "10"));
  void *empty = collection("AssociativeArray");

  const std::string count(hk::id_name(vek::attr_count));
  const std::string family(hk::id_name(vek::attr_family));
  host_arg_item fields[] = {vek::item_object(vek::attr_count, list),
                            vek::item_object(vek::attr_family, empty)};
  host_arg_item named = vek::item_list(vek::attr_continuation, fields, 2);
  // The second field holds a collection with no entries, so it leaves no key in the table.
  EXPECT_EQ(describe({named}), "{" + count + "={1=number:3,2=number:1.5,4=string:s}}");
  EXPECT_EQ(describe({vek::item_object(vek::attr_assoc_value, map)}),
            "{colour=string:red,size=string:10}");
  // An empty collection pushes nothing at all, not even an empty table, so the number becomes the
  // first argument.
  EXPECT_EQ(describe({vek::item_object(vek::attr_assoc_value, empty), vek::item_int(0, 1)}),
            "number:1");
}

}  // namespace
}  // namespace vektest
