/*
 * Calls of script functions by name (method 5033): results of every type,
 * the result list across calls, script errors, names and argument counts,
 * and a globals table whose lookups raise errors.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;
using vek::status_t;

constexpr status_t status_script_error = vek::status_code(0x801223A4u);

std::string text_of(const host_arg_item &item) {
  if (item.type != vek::item_type_text || item.pointer == nullptr) return {};
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

bool is_missing(const host_arg_item &item) {
  uint64_t bits = 0;
  std::memcpy(&bits, &item.value.d, sizeof bits);
  return item.type == vek::item_type_double && bits == vek::missing_double_bits;
}

/* A result list as "type:value" texts. */
std::vector<std::string> describe(const host_arg_item &list) {
  std::vector<std::string> out;
  auto items = static_cast<const host_arg_item *>(list.pointer);
  for (int i = 0; i < list.value.counted.length; ++i) {
    const host_arg_item &item = items[i];
    if (item.id != 0) out.push_back("id " + std::to_string(item.id));
    if (is_missing(item)) {
      out.push_back("missing");
    } else if (item.type == vek::item_type_double) {
      out.push_back("number:" + std::to_string(item.value.d));
    } else if (item.type == vek::item_type_boolean) {
      out.push_back(std::string("boolean:") + (item.value.counted.boolean ? "true" : "false"));
    } else if (item.type == vek::item_type_text) {
      out.push_back("text:" + text_of(item));
    } else if (item.type == vek::item_type_pointer) {
      out.push_back(item.value.ptr ? "pointer" : "null pointer");
    } else {
      out.push_back("type " + std::to_string(item.type));
    }
  }
  return out;
}

class script_call_test : public script_test {
 protected:
  void *object_ = nullptr;

  void SetUp() override {
    script_test::SetUp();
    write_script("functions",
                 "function mixed() return nil, true, 1.5, 'x', {} end\n"
                 "function others() return print, coroutine.create(function() end), newproxy(),\n"
                 "  _G['vek.lua.obj'], '' end\n"
                 "function nothing() end\n"
                 "function pair(a, b) return a, b end\n"
                 "function count(...) return select('#', ...) end\n"
                 "function fail() error('call failed') end\n"
                 "_G[string.rep('f', 256)] = function() return 'cut' end\n");
    assign_script_folder();
    object_ = create();
    ASSERT_NE(object_, nullptr);
    ASSERT_EQ(run(object_, "functions"), vek::status_ok);
  }
};

TEST_F(script_call_test, ResultsOfEveryTypeBecomeItems) {
  struct result_case {
    const char *function;
    std::vector<std::string> items;
    std::vector<std::string> messages;
  };
  const result_case cases[] = {
      {"mixed",
       {"missing", "boolean:true", "number:1.500000", "text:x", "missing"},
       {"945: table"}},
      {"others",
       {"missing", "missing", "pointer", "pointer", "text:"},
       {"945: function", "945: thread"}},
      {"nothing", {}, {}},
  };
  for (const result_case &c : cases) {
    SCOPED_TRACE(c.function);
    size_t mark = log_mark();
    host_arg_item results{};
    ASSERT_EQ(call(object_, c.function, {}, &results), vek::status_ok);
    EXPECT_EQ(results.id, vek::attr_result_list);
    EXPECT_EQ(results.type, vek::item_type_list);
    EXPECT_EQ(describe(results), c.items);
    EXPECT_EQ(catalogued_since(mark), c.messages);
    EXPECT_EQ(stack_height(object_), 0);
  }
}

TEST_F(script_call_test, TheLightUserdataResultIsTheObjectItself) {
  host_arg_item results{};
  ASSERT_EQ(call(object_, "others", {}, &results), vek::status_ok);
  ASSERT_EQ(results.value.counted.length, 5);
  EXPECT_EQ(static_cast<host_arg_item *>(results.pointer)[3].value.ptr, object_);
}

TEST_F(script_call_test, ASecondCallReusesTheResultList) {
  host_arg_item first{};
  ASSERT_EQ(call(object_, "pair", {vek::item_text(0, "a"), vek::item_text(0, "b")}, &first),
            vek::status_ok);
  EXPECT_EQ(describe(first), (std::vector<std::string>{"text:a", "text:b"}));
  host_arg_item second{};
  ASSERT_EQ(call(object_, "pair", {vek::item_int(0, 3)}, &second), vek::status_ok);
  EXPECT_EQ(describe(second), (std::vector<std::string>{"number:3.000000", "missing"}));
  /* The same array, whose first contents are gone. */
  EXPECT_EQ(first.pointer, second.pointer);
  EXPECT_EQ(describe(first), (std::vector<std::string>{"number:3.000000", "missing"}));
}

TEST_F(script_call_test, ACallWithoutAResultItemKeepsNoResults) {
  ASSERT_EQ(call(object_, "pair", {vek::item_text(0, "a")}), vek::status_ok);
  EXPECT_EQ(instance(object_)->result_count, 0);
  EXPECT_EQ(stack_height(object_), 0);
}

TEST_F(script_call_test, ScriptErrorsAreLoggedWithTheFunctionName) {
  struct error_case {
    const char *function;
    std::string first_line;
  };
  const error_case cases[] = {
      {"fail", "929: fail|functions.lua:7: call failed"},
      {"no_such_function", "929: no_such_function|attempt to call a nil value"},
  };
  for (const error_case &c : cases) {
    SCOPED_TRACE(c.function);
    size_t mark = log_mark();
    host_arg_item results{};
    EXPECT_EQ(call(object_, c.function, {}, &results), status_script_error);
    std::vector<std::string> lines = catalogued_since(mark);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.first_line);
    EXPECT_EQ(stack_height(object_), 0);
  }
}

TEST_F(script_call_test, ALongNameIsCutTo256Characters) {
  host_arg_item results{};
  ASSERT_EQ(call(object_, std::string(300, 'f'), {}, &results), vek::status_ok);
  EXPECT_EQ(describe(results), (std::vector<std::string>{"text:cut"}));
}

TEST_F(script_call_test, TheArgumentsAreTheValuesPushed) {
  /* A pointer item and an empty associative array push nothing. */
  host_arg_item empty_map[4] = {vek::item_text(vek::attr_family, "Collection"),
                                vek::item_text(vek::attr_class, "AssociativeArray"),
                                vek::item_object(vek::attr_out, nullptr),
                                vek::item_pointer(vek::attr_environment, &environment())};
  ASSERT_EQ(vek::kernel_call_method(session().class_manager(), nullptr,
                                    vek::method_create_object, 4, empty_map),
            vek::status_ok);
  void *map = empty_map[2].value.ptr;
  host_arg_item map_item = vek::item_object(vek::attr_assoc_value, map);
  host_arg_item results{};
  ASSERT_EQ(call(object_, "count",
                 {vek::item_int(0, 1), vek::item_pointer(0, &results), map_item,
                  vek::item_text(0, "s")},
                 &results),
            vek::status_ok);
  EXPECT_EQ(describe(results), (std::vector<std::string>{"number:2.000000"}));
  vek::object_term(map);
}

TEST_F(script_call_test, ErrorsOfTheGlobalsTableAreScriptErrors) {
  write_script("strict",
               "function ok() return 'still fine' end\n"
               "setmetatable(_G, { __index = function(_, key) error('no global ' .. key, 2) end })\n");
  void *strict = create();
  ASSERT_NE(strict, nullptr);
  ASSERT_EQ(run(strict, "strict"), vek::status_ok);

  /* The function lookup, and a global argument (item 1062). */
  size_t mark = log_mark();
  EXPECT_EQ(call(strict, "missing"), status_script_error);
  EXPECT_EQ(call(strict, "ok", {vek::item_text(vek::attr_global_value, "absent")}),
            status_script_error);
  std::vector<std::string> lines = catalogued_since(mark);
  size_t reports = 0;
  for (const std::string &line : lines)
    if (line.rfind("929: ", 0) == 0) {
      ++reports;
      EXPECT_NE(line.find("no global"), std::string::npos) << line;
    }
  EXPECT_EQ(reports, 2u);
  EXPECT_EQ(stack_height(strict), 0);

  host_arg_item results{};
  ASSERT_EQ(call(strict, "ok", {}, &results), vek::status_ok);
  EXPECT_EQ(describe(results), (std::vector<std::string>{"text:still fine"}));
}

TEST_F(script_call_test, AnAllocationBeyond32BitsFailsCleanly) {
  /* A compiled chunk whose code claims 0x40000001 instructions: the loader
   * asks for a block of 4 GiB and 4 bytes at once. */
  write_script("huge",
               "local header = '\\27Lua\\81\\0\\1\\4\\8\\4\\8\\0'\n"
               "local body = string.rep('\\0', 8) .. string.rep('\\0', 8) .. '\\0\\0\\0\\2'\n"
               "  .. '\\1\\0\\0\\64'\n"
               "function load_huge() return select(2, loadstring(header .. body)) end\n");
  void *huge = create();
  ASSERT_NE(huge, nullptr);
  ASSERT_EQ(run(huge, "huge"), vek::status_ok);
  host_arg_item results{};
  ASSERT_EQ(call(huge, "load_huge", {}, &results), vek::status_ok);
  EXPECT_EQ(describe(results), (std::vector<std::string>{"text:not enough memory"}));
}

}  // namespace
}  // namespace vektest
