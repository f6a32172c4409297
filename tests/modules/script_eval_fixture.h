/*
 * A QEL.LUA object of the real vekrun module whose script defines eval: a
 * chunk of Lua given as text is run in a protected call, and its results
 * come back as one line of text, strings quoted ("abc"), everything else
 * as tostring gives it, separated by blanks; an error comes back as
 * "error: " and its message.
 */
#ifndef VEK_TESTS_MODULES_SCRIPT_EVAL_FIXTURE_H
#define VEK_TESTS_MODULES_SCRIPT_EVAL_FIXTURE_H

#include <string>
#include <vector>

#include "tests/modules/script_test_fixture.h"

namespace vektest {

class script_eval_test : public script_test {
 protected:
  void SetUp() override {
    script_test::SetUp();
    write_script("evaluator",
                 "local function pack(...) return {n = select('#', ...), ...} end\n"
                 "function eval(code)\n"
                 "  local f, err = loadstring(code)\n"
                 "  if not f then return 'syntax: ' .. err end\n"
                 "  local r = pack(pcall(f))\n"
                 "  if not r[1] then return 'error: ' .. tostring(r[2]) end\n"
                 "  local out = {}\n"
                 "  for i = 2, r.n do\n"
                 "    local v = r[i]\n"
                 "    out[#out + 1] = type(v) == 'string' and string.format('%q', v) or tostring(v)\n"
                 "  end\n"
                 "  return table.concat(out, ' ')\n"
                 "end\n");
    assign_script_folder();
    object_ = create();
    ASSERT_NE(object_, nullptr);
    ASSERT_EQ(run(object_, "evaluator"), vek::status_ok);
  }

  /* The results of a chunk, as the script's eval renders them. */
  std::string eval(const std::string &code) {
    const char *text = keep(code);
    vek::host_arg_item results{};
    vek::status_t status =
        call(object_, "eval", {vek::item_text(0, text, static_cast<uint16_t>(code.size()))}, &results);
    EXPECT_EQ(status, vek::status_ok) << code;
    if (results.value.counted.length < 1) return "(no result)";
    auto *items = static_cast<vek::host_arg_item *>(results.pointer);
    if (items[0].type != vek::item_type_text) return "(not a text)";
    if (items[0].pointer == nullptr || items[0].value.counted.length == 0) return "";
    return std::string(static_cast<const char *>(items[0].pointer), items[0].value.counted.length);
  }

  /* The log lines written since mark, as text. */
  std::vector<std::string> lines_since(size_t mark) const {
    std::vector<std::string> lines;
    for (const hk::log_record &r : log_since(mark)) lines.push_back(r.text);
    return lines;
  }

  /* The catalogue 926 records since mark, as "number: insert|insert". */
  std::vector<std::string> messages_926_since(size_t mark) const {
    std::vector<std::string> lines;
    for (const hk::log_record &r : log_since(mark)) {
      if (r.catalogue != 926) continue;
      std::string line = std::to_string(r.number) + ":";
      for (size_t i = 0; i < r.inserts.size(); ++i) line += (i ? "|" : " ") + r.inserts[i];
      lines.push_back(line);
    }
    return lines;
  }

  void *object() { return object_; }

 private:
  void *object_ = nullptr;
};

/* Whether text ends with tail. */
inline bool ends_with(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace vektest

#endif
