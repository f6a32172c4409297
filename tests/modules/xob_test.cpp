/*
 * xob in scripts of the real vekrun module: host objects bound and called
 * by method name with positional, named, out, in-out and typed items; the
 * script values of every item type; attributes read by name; objects made
 * through the class manager; the stand-in's collections and output
 * streams driven from a script; and what a call owns (its pooled array,
 * its text copies, its function references) given back on every path.
 *
 * A probe class of the test's own (XOBTEST.PROBE) records the items each
 * call brings and answers named items from a table that the test fills.
 */
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hostkernel/names.h"
#include "hostkernel/objects.h"
#include "tests/modules/script_eval_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;

// A copy of what one method call brought, because the caller's array and texts are only certain to
// live during the call. The items are copied with their pointers, which may lead nowhere later, so
// tests read the strings in texts. The vectors texts and block_sizes have one entry for each item.
struct recorded_call {
  uint32_t method = 0;
  void *object = nullptr;
  std::vector<host_arg_item> items;
  std::vector<std::string> texts;       /* the text of each text item */
  std::vector<int64_t> block_sizes;     /* pool block size of each text, or -1 */
  int64_t live_bytes = 0;               /* of the script object's pool, at the call */
  int64_t allocations = 0;
};

/* What the probe class sees and answers, for the running test. */
struct probe_state {
  hk::pool *pool = nullptr;
  std::vector<recorded_call> calls;
  std::vector<void *> ended;            /* every probe ended, in order */
  // Keyed by attribute id. probe_answer copies an entry over each item of that id, so an answer
  // stays in force until the test replaces it.
  std::map<uint16_t, host_arg_item> answers;
  // Returned by probe_record and probe_answer after they have done their work, so a test can make
  // a call fail that was still recorded.
  vek::status_t status = vek::status_ok;
};

// The way from the installed functions, which get no pointer to the test, to its state. It is set
// in SetUp and null again once TearDown has ended the test's own probe.
probe_state *probe = nullptr;

void record(void *object, int64_t id, int64_t count, host_arg_item *items) {
  recorded_call call;
  call.method = static_cast<uint32_t>(id);
  call.object = object;
  // Read while the caller still holds its item array and text copies. Comparing this figure with
  // that of a plain call before and after shows what the call took and whether it gave it back.
  call.live_bytes = probe->pool->live_bytes;
  call.allocations = probe->pool->total_allocations;
  for (int64_t i = 0; i < count; ++i) {
    const host_arg_item &item = items[i];
    call.items.push_back(item);
    // Only a text with a pointer is read; its length comes from the item, not from a final zero
    // byte. Other items get an empty string and -1 so that the vectors stay in step.
    bool text = item.type == vek::item_type_text && item.pointer != nullptr;
    call.texts.push_back(text ? std::string(static_cast<const char *>(item.pointer),
                                            item.value.counted.length)
                              : std::string());
    call.block_sizes.push_back(text ? probe->pool->block_size(item.pointer) : -1);
  }
  probe->calls.push_back(std::move(call));
}

vek::status_t probe_record(void *object, vek::method_binding *, int64_t id, int64_t count,
                           host_arg_item *items) {
  record(object, id, count, items);
  return probe->status;
}

/* Named items get the value the test set for their id. */
vek::status_t probe_answer(void *object, vek::method_binding *, int64_t id, int64_t count,
                           host_arg_item *items) {
  record(object, id, count, items);
  for (int64_t i = 0; i < count; ++i) {
    auto it = probe->answers.find(items[i].id);
    // Positional items have id 0 and are left alone, as are ids without an answer; the latter keep
    // the type they came with, which is how a test leaves a query unanswered.
    if (items[i].id == 0 || it == probe->answers.end()) continue;
    items[i] = it->second;
    // The stored answers are made with id 0, so the id of the item has to be put back after the
    // copy.
    items[i].id = static_cast<uint16_t>(it->first);
  }
  return probe->status;
}

/* Named texts are upper-cased where they lie. */
vek::status_t probe_upcase(void *object, vek::method_binding *, int64_t id, int64_t count,
                           host_arg_item *items) {
  record(object, id, count, items);
  for (int64_t i = 0; i < count; ++i) {
    if (items[i].id == 0 || items[i].type != vek::item_type_text) continue;
    auto text = static_cast<char *>(items[i].pointer);
    for (uint16_t k = 0; k < items[i].value.counted.length; ++k)
      text[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
  }
  return vek::status_ok;
}

vek::status_t probe_new(void *context, vek::method_binding *binding, int64_t id, int64_t count,
                        host_arg_item *items) {
  // Recorded before the parent makes the object, and without an address. A test that needs the
  // address lets the script call xob_record on the new object and takes it from that call.
  record(nullptr, id, count, items);
  return vek::kernel_call_parent(context, binding, vek::method_new, static_cast<int32_t>(count),
                                 items);
}

/* Ends are counted: an object must end once, and only when it may. */
vek::status_t probe_term(void *object, vek::method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  // The pointer is null when objects end while the fixture is being torn down; they are then ended
  // without being counted.
  if (probe != nullptr) probe->ended.push_back(object);
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

/* A pool allocator that refuses blocks of one size. */
int64_t refused_size = -1;
void *(*pool_allocate_kept)(hk::pool *, int64_t, uint32_t) = nullptr;
// Compares the exact size, so everything but the chosen block still comes from the kept function,
// and -1 lets ordinary requests through.
void *refusing_allocate(hk::pool *p, int64_t size, uint32_t flags) {
  return size == refused_size ? nullptr : pool_allocate_kept(p, size, flags);
}

/* A chunk of Lua and what eval gives for it. */
struct code_row {
  const char *code;
  // Written as eval prints results: separated by blanks, strings in double quotes, nothing at all
  // for no result. So return 1, 'a' gives 1 "a".
  const char *expected;
};

host_arg_item answer_double(double d) { return vek::item_double(0, d); }

// Sets the type and the 64-bit value word directly, for cases such as a missing double or the
// alias types. The id stays 0 for probe_answer to fill in.
host_arg_item answer_raw(uint16_t type, uint64_t word, void *pointer = nullptr) {
  host_arg_item it{};
  it.type = type;
  it.value.u64 = word;
  it.pointer = pointer;
  return it;
}

// Each test starts with one probe, the script's global p, with the class's methods led to the
// functions above. A test fills answers and status, evaluates Lua that calls the probe, and then
// examines the recorded calls together with the text eval gave.
class xob_test : public script_eval_test {
 protected:
  void SetUp() override {
    script_eval_test::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for here
    // before pool and session are used.
    if (HasFatalFailure()) return;
    state_.pool = &pool();
    probe = &state_;
    hk::object_system &objects = session().objects();
    // The class may already be there when the object system has served an earlier test; it is then
    // kept, and its methods are installed again.
    hk::host_class *c = objects.find("XOBTEST", "PROBE");
    if (c == nullptr) c = objects.define("XOBTEST", "PROBE", "BASE.OBJECT", 0, 0, nullptr);
    ASSERT_NE(c, nullptr);
    objects.install(c, vek::method_new, probe_new, vek::install_kind_constructor);
    objects.install(c, vek::method_get_attributes, probe_answer, vek::install_kind_method);
    objects.install(c, vek::method_term, probe_term, vek::install_kind_method);
    objects.install(c, method_id("xob_record"), probe_record, vek::install_kind_method);
    objects.install(c, method_id("xob_answer"), probe_answer, vek::install_kind_method);
    objects.install(c, method_id("xob_upcase"), probe_upcase, vek::install_kind_method);
    ASSERT_EQ(eval("p = xob.new_inst('xobtest.probe') return tostring(p)"), "\"xobtest.probe\"");
    ASSERT_EQ(eval("p:xob_record()"), "");
    // The constructor is recorded without an address, so p's own call of xob_record supplies it.
    // Both calls are then cleared away, and a test counts from its own first call.
    probe_object_ = state_.calls.back().object;
    state_.calls.clear();
  }

  void TearDown() override {
    if (probe_object_ != nullptr) eval("p:term()");
    // p has been ended while the pointer was still set. It must be cleared before the base class
    // tears down, because objects that end from then on may still reach probe_term.
    probe = nullptr;
    script_eval_test::TearDown();
  }

  static uint32_t method_id(const char *name) {
    return static_cast<uint32_t>(hk::intern_name(name));
  }

  /* The items of a recorded call as "id:kind value" lines. */
  std::vector<std::string> rendered(const recorded_call &call, size_t from = 0) {
    // Gives a line such as 278:dbl 2.7 for each item, starting at index from. The word copy after
    // a text means that it lies in a block of the script object's pool; probe stands for the
    // object behind p only, and other for any other object, null included.
    std::vector<std::string> lines;
    for (size_t i = from; i < call.items.size(); ++i) {
      const host_arg_item &item = call.items[i];
      std::ostringstream line;
      line << item.id << ":";
      switch (item.type) {
        case 0: line << "nil"; break;
        case vek::item_type_int: line << "int " << item.value.i; break;
        case vek::item_type_double: line << "dbl " << item.value.d; break;
        case vek::item_type_boolean: line << "bool " << item.value.counted.boolean; break;
        case vek::item_type_function_ref: line << "fn"; break;
        case vek::item_type_object:
          line << "obj " << (item.value.ptr == probe_object_ ? "probe" : "other");
          break;
        case vek::item_type_pointer:
          line << "ptr " << (item.value.ptr == &pool() ? "script pool" : "other");
          break;
        case vek::item_type_text:
          line << "text '" << call.texts[i] << "'" << (call.block_sizes[i] >= 0 ? " copy" : "");
          break;
        default: line << "type " << item.type;
      }
      lines.push_back(line.str());
    }
    return lines;
  }

  /* The value of the error that code raises under pcall. */
  std::string error_of(const std::string &code) {
    // The result is false and the quoted message, or true nil when code raises nothing. Callers
    // mostly compare the tail, since a position may stand in front of the message.
    return eval("local ok, e = pcall(function() " + code + " end) return ok, e");
  }

  const recorded_call &last_call() const { return state_.calls.back(); }

  /* A probe the host makes, which the script has not seen. */
  void *host_probe() {
    // Created by the class manager without the script's part: the third item is an out item that
    // comes back holding the object. Nothing in the script owns it yet, so the test has to end it
    // with object_term unless the script was handed it and ended it.
    vek::host_arg_item items[3] = {vek::item_text(vek::attr_family, "xobtest"),
                                   vek::item_text(vek::attr_class, "probe"),
                                   vek::item_object(vek::attr_out, nullptr)};
    EXPECT_EQ(vek::kernel_call_method(session().class_manager(), nullptr,
                                      vek::method_create_object, 3, items),
              vek::status_ok);
    return items[2].value.ptr;
  }

  /* How many times object was ended. */
  size_t ends_of(void *object) const {
    return static_cast<size_t>(std::count(state_.ended.begin(), state_.ended.end(), object));
  }

  probe_state state_;
  void *probe_object_ = nullptr;
};

TEST_F(xob_test, ArgumentsBecomeItemsByTypeKeyAndSuffix) {
  struct row {
    const char *arguments;
    std::vector<std::string> items;
  };
  // The second column reads id:kind value, with id 0 for positional items. Numbers go as integers,
  // 2.7 as 2, unless the key ends in <dbl>. Named keys are found without regard to case and
  // blanks, an empty table adds no item, and nil takes a place of its own.
  const row rows[] = {
      {"2.7", {"0:int 2"}},
      {"{width = 2.7}", {"278:int 2"}},
      {"{WIDTH = 2.7}", {"278:int 2"}},
      {"{['height<dbl>'] = 2.7}", {"924:dbl 2.7"}},
      {"{['width<int>'] = 2.7}", {"278:int 2"}},
      {"{[1] = 2.7}", {"0:int 2"}},
      {"{['  width  '] = 'x'}", {"278:text 'x'"}},
      /* A name part that does not begin with a letter is positional. */
      {"{['1abc'] = 5}", {"0:int 5"}},
      {"{['_width'] = 5}", {"0:int 5"}},
      {"{['<OUT>width'] = 5}", {"0:int 5"}},
      {"{['<out>'] = ''}", {"0:text ''"}},
      {"true, false, nil, 'abc'", {"0:bool 1", "0:bool 0", "0:nil", "0:text 'abc'"}},
      {"{}", {}},
      {"{}, 1, {}", {"0:int 1"}},
      {"p", {"0:obj probe"}},
      {"{content = p}", {"102:obj probe"}},
      {"function() end", {"0:fn"}},
      /* Out items carry the type their value shows, and no value. */
      {"{['<out>description'] = true}", {"296:bool 0"}},
      {"{[' <out> width <dbl> '] = 1}", {"278:dbl 0"}},
      {"{['<out>width<int>'] = 1.5}", {"278:int 0"}},
      {"{['<out>text'] = 'shown only by its type'}", {"153:text ''"}},
      /* In-out texts travel as copies from the script object's pool. */
      {"{['<inout>text'] = 'ab'}", {"153:text 'ab' copy"}},
      {"{text = 'ab'}", {"153:text 'ab'"}},
      {"{['<inout>width<dbl>'] = 1.5}", {"278:dbl 1.5"}},
      {"{['<inout>description'] = true}", {"296:bool 1"}},
  };
  for (const row &r : rows) {
    state_.calls.clear();
    ASSERT_EQ(eval(std::string("return p:xob_record(") + r.arguments + ")"), "true") << r.arguments;
    ASSERT_EQ(state_.calls.size(), 1u) << r.arguments;
    EXPECT_EQ(last_call().method, method_id("xob_record"));
    EXPECT_EQ(last_call().object, probe_object_);
    EXPECT_EQ(rendered(last_call()), r.items) << r.arguments;
  }
}

TEST_F(xob_test, OutAndInOutValuesComeBackUnderTheirOwnKeys) {
  state_.answers[vek::attr_count] = vek::item_int(0, 99);
  state_.answers[vek::attr_width] = answer_double(2.5);
  state_.answers[vek::attr_text] = vek::item_text(0, "answered");
  // count is given without <out> or <inout>, so the method's 99 is dropped and the table keeps 1.
  // The other two values come back under the keys as the script spelled them, blanks included.
  EXPECT_EQ(eval("local t = {count = 1, ['<out>width<dbl>'] = 0, [' <inout> text '] = 'ab'}\n"
                 "p:xob_record() local ok = p:xob_answer(t) p:xob_record()\n"
                 "return ok, t.count, t['<out>width<dbl>'], t[' <inout> text ']"),
            "true 1 2.5 \"answered\"");
  ASSERT_EQ(state_.calls.size(), 3u);
  std::vector<std::string> items = rendered(state_.calls[1]);
  // Items from a table come in no fixed order, so they are sorted before comparing.
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::string>{"153:text 'ab' copy", "158:int 1", "278:dbl 0"}));
  /* The copy lives for the call and is given back, although the method
   * replaced the item's text with its own. */
  EXPECT_EQ(state_.calls[1].live_bytes, state_.calls[0].live_bytes + 2);
  // The three calls measure the pool before, during and after: 'ab' adds 2 bytes in the middle
  // one, with no room for a final zero, and the last must be back at the first figure.
  EXPECT_EQ(state_.calls[2].live_bytes, state_.calls[0].live_bytes);

  /* A method that changes an in-out text where it lies changes the copy,
   * never the script's string. */
  state_.calls.clear();
  EXPECT_EQ(eval("local s = 'abc' local u = {['<inout>name'] = s}\n"
                 "p:xob_record() p:xob_upcase(u) p:xob_record()\n"
                 "return s, u['<inout>name']"),
            "\"abc\" \"ABC\"");
  ASSERT_EQ(state_.calls.size(), 3u);
  EXPECT_EQ(state_.calls[2].live_bytes, state_.calls[0].live_bytes);
}

TEST_F(xob_test, ResultsOfEveryItemType) {
  int cell = 0;
  state_.answers[vek::attr_count] = vek::item_int(0, -7);
  state_.answers[vek::attr_width] = answer_double(1.5);
  state_.answers[vek::attr_height] = answer_raw(vek::item_type_double, vek::missing_double_bits);
  state_.answers[vek::attr_content] = vek::item_object(0, probe_object_);
  state_.answers[vek::attr_output] = vek::item_object(0, nullptr);
  state_.answers[vek::attr_description] = answer_raw(vek::item_type_boolean, 0x0000010100000000ull);
  state_.answers[vek::attr_style] = answer_raw(vek::item_type_boolean, 0x0000010000000000ull);
  state_.answers[vek::attr_path] = vek::item_pointer(0, &cell);
  state_.answers[vek::attr_fileref] = vek::item_pointer(0, nullptr);
  state_.answers[vek::attr_text] = vek::item_text(0, "hello");
  state_.answers[vek::attr_name] = answer_raw(0, 0);
  state_.answers[vek::attr_server] = answer_raw(vek::item_type_int_alias, 12);
  // The length 4 stands in bits 16 to 31 of the value word, which is where the length of a text
  // item is read from.
  state_.answers[vek::attr_content_type] =
      answer_raw(vek::item_type_text_alias, uint64_t{4} << 16, const_cast<char *>("text"));
  state_.answers[vek::attr_environment] = vek::item_list(0, nullptr, 0);

  // Ten names are asked for and seven keys come back: the missing double, the null object and the
  // null pointer become nil, and a nil leaves no key. The keys are lower case even when the name
  // was given as COUNT.
  EXPECT_EQ(eval("local g = p:gets('COUNT', 'width', 'height', 'content', 'output',\n"
                 "  'description', 'style', 'path', 'fileref', 'text')\n"
                 "local n = 0 for k in pairs(g) do n = n + 1 end\n"
                 "return n, g.count, g.width, g.height, tostring(g.content), g.content == p,\n"
                 "  g.output, g.description, g.style, type(g.path), g.fileref, g.text"),
            "7 -7 1.5 nil \"xobtest.probe\" true nil true false \"userdata\" nil \"hello\"");
  ASSERT_EQ(state_.calls.size(), 1u);
  EXPECT_EQ(last_call().method, vek::method_get_attributes);
  // Before the method answers, gets sends each name as an item of type 15. An item that still has
  // this type afterwards was not answered, which is the case of margin below.
  EXPECT_EQ(rendered(last_call())[0], "158:type 15");
  EXPECT_EQ(eval("local g = p:gets('name', 'server', 'content_type')\n"
                 "return g.name, g.server, g.content_type"),
            "nil 12 \"text\"");

  /* Copied back, the same conversions apply. */
  EXPECT_EQ(eval("local t = {['<out>content'] = 0, ['<out>width'] = 0, ['<out>height'] = 0}\n"
                 "p:xob_answer(t)\n"
                 "return t['<out>content'] == p, t['<out>width'], t['<out>height']"),
            "true 1.5 nil");

  /* A list, or a query nobody answered, has no script value. */
  EXPECT_TRUE(ends_with(error_of("p:gets('environment')"), "to Lua type\""));
  EXPECT_TRUE(ends_with(error_of("p:gets('margin')"), "to Lua type\""));
  EXPECT_TRUE(ends_with(error_of("p:xob_answer({['<out>environment'] = 0})"), "to Lua type\""));

  /* An object item that is no host object is not bound. */
  state_.answers[vek::attr_content] = vek::item_object(0, &cell);
  EXPECT_TRUE(ends_with(error_of("p:gets('content')"),
                        "can't bind a pointer that is not a host object\""));
}

TEST_F(xob_test, FaultsInTheScriptsValuesRaiseErrors) {
  struct row {
    const char *code;
    const char *error_tail;
  };
  // Each tail ends with the closing quote of the printed message. In an unknown key <out> is taken
  // off before the message is made while <dbl> stays, as in 'nosuch<dbl>'. A function cannot be an
  // out value, and a method taken from p checks that its first argument is a host object.
  const row rows[] = {
      {"p:xob_record({[true] = 1})",
       "invalid table key type (expected string or number, got boolean)\""},
      {"p:xob_record({nosuch = 1})", "invalid table key 'nosuch'\""},
      {"p:xob_record({['<out>nosuch<dbl>'] = 1})", "invalid table key 'nosuch<dbl>'\""},
      {"p:xob_record(_G['vek.lua.obj'])", "don't know how to convert Lua data type to XOB type\""},
      {"p:xob_record(coroutine.create(function() end))",
       "don't know how to convert Lua data type to XOB type\""},
      {"p:xob_record({width = {}})", "don't know how to convert Lua data type to XOB type\""},
      {"p:xob_record({['<out>width'] = print})",
       "don't know how to convert Lua data type to XOB type\""},
      {"p:xob_record(newproxy())", "(vek.lua.xob.meta expected, got userdata)\""},
      {"p:xob_record({content = newproxy()})",
       "bad argument #1 to 'xob_record' (vek.lua.xob.meta expected, got userdata)\""},
      {"p.xob_record(1)", "(vek.lua.xob.meta expected, got number)\""},
      {"p:xob_record(string.rep('x', 65536))",
       "string too long for a host item (65536 bytes, at most 65535)\""},
      {"return p.no_such_method", "unknown method 'no_such_method'\""},
      /* The lookup behind the metatable adds callers to the metatable only. */
      {"getmetatable(getmetatable(p)).__index({}, 'xob_record')",
       "(vek.lua.xob.meta expected, got table)\""},
      {"p:gets()",
       "in function 'gets': wrong number of arguments (expecting 1 to 10 attribute names,  got "
       "0)\""},
      {"p:gets('a','b','c','d','e','f','g','h','i','j','k')",
       "in function 'gets': wrong number of arguments (expecting 1 to 10 attribute names,  got "
       "11)\""},
      {"p:gets('count', 'nosuch')", "invalid table key 'nosuch'\""},
  };
  for (const row &r : rows) {
    std::string result = error_of(r.code);
    EXPECT_TRUE(result.rfind("false ", 0) == 0 && ends_with(result, r.error_tail))
        << r.code << " gave " << result;
  }
  // The faults above are found before the call is made, so no method may have run, not even where
  // the first items were good, as in p:gets('count', 'nosuch').
  EXPECT_TRUE(state_.calls.empty()) << "a method was called with a faulty argument";
  EXPECT_EQ(eval("p:xob_record(string.rep('x', 65535))"), "");
  EXPECT_EQ(last_call().texts[0].size(), 65535u);
}

TEST_F(xob_test, FunctionReferencesAreReleasedAfterTheCall) {
  // The same function is passed by position, by name and by index, which makes three reference
  // items; their registry slots are looked at once the call is over.
  ASSERT_EQ(eval("f = function() end p:xob_record(f, {text = f, [1] = f})"), "");
  std::vector<int32_t> refs;
  for (const host_arg_item &item : last_call().items) {
    ASSERT_EQ(item.type, vek::item_type_function_ref);
    refs.push_back(item.value.i);
  }
  ASSERT_EQ(refs.size(), 3u);
  /* A released reference's slot holds the free list's link, a number. */
  EXPECT_EQ(eval("local r = debug.getregistry() return type(r[" + std::to_string(refs[0]) +
                 "]), type(r[" + std::to_string(refs[1]) + "]), type(r[" +
                 std::to_string(refs[2]) + "])"),
            "\"number\" \"number\" \"number\"");

  /* A call that fails while its items are made releases what it took: the
   * next call is given the same reference again. */
  ASSERT_EQ(eval("p:xob_record(f)"), "");
  // The free list hands out the reference that was released last. The failing call takes two and
  // then meets a value it cannot convert; the next call gets this number again only if it was
  // released, and as the last one.
  int32_t first = last_call().items[0].value.i;
  EXPECT_EQ(eval("return pcall(p.xob_record, p, f, {text = f}, _G['vek.lua.obj'])").rfind("false", 0), 0u);
  ASSERT_EQ(eval("p:xob_record(f)"), "");
  EXPECT_EQ(last_call().items[0].value.i, first);

  /* So does a creation. */
  ASSERT_EQ(eval("xob.new_inst('xobtest.probe', f):term()"), "");
  int32_t created = -1;
  // f is the last argument of new_inst and so the last item of the creation; items that the call
  // adds itself come before it.
  for (const recorded_call &call : state_.calls)
    if (call.method == vek::method_new) created = call.items.back().value.i;
  EXPECT_EQ(created, first);
  EXPECT_EQ(eval("return type(debug.getregistry()[" + std::to_string(first) + "])"), "\"number\"");
}

TEST_F(xob_test, MoreThanTenItemsUseAnArrayFromThePool) {
  ASSERT_EQ(eval("p:xob_record(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)\n"
                 "p:xob_record({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})\n"
                 "p:xob_record({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})\n"
                 "p:xob_record()"),
            "");
  ASSERT_EQ(state_.calls.size(), 4u);
  const recorded_call &ten = state_.calls[1], &eleven = state_.calls[2], &after = state_.calls[3];
  EXPECT_EQ(ten.allocations, state_.calls[0].allocations) << "ten items need no pool memory";
  EXPECT_EQ(eleven.allocations, ten.allocations + 1);
  // An item takes 24 bytes, so eleven need one block of 264, while ten in one table need no block
  // at all.
  EXPECT_EQ(eleven.live_bytes, ten.live_bytes + 11 * 24);
  EXPECT_EQ(after.live_bytes, ten.live_bytes);
  ASSERT_EQ(eleven.items.size(), 11u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(eleven.items[i].value.i, i + 1);

  /* A fault after the array was taken, while the items are made or while
   * they are copied back, gives the array and the copies back too. */
  state_.calls.clear();
  state_.answers[vek::attr_environment] = vek::item_list(0, nullptr, 0);
  // a fails while the items are made, on the table inside the list, so the method does not run. b
  // and c run and fail on the way back, where the empty list has no Lua form; c holds a text copy
  // as well. That leaves four recorded calls: two plain ones around b and c.
  EXPECT_EQ(eval("p:xob_record()\n"
                 "local a = {pcall(p.xob_record, p, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, {}})}\n"
                 "local b = {pcall(p.xob_answer, p, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,\n"
                 "  ['<out>environment'] = 1})}\n"
                 "local c = {pcall(p.xob_answer, p, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10,\n"
                 "  ['<inout>text'] = 'abc', ['<out>environment'] = 1})}\n"
                 "p:xob_record()\n"
                 "return a[1], b[2], c[2]"),
            "false \"don't know how to convert XOB type to Lua type\" "
            "\"don't know how to convert XOB type to Lua type\"");
  ASSERT_EQ(state_.calls.size(), 4u);
  EXPECT_EQ(state_.calls[3].live_bytes, state_.calls[0].live_bytes);
}

TEST_F(xob_test, MemoryThePoolRefusesFailsTheCall) {
  auto &slot = pool().operations[0];
  // operations[0] is the slot the pool allocates through. The old function is kept so that
  // refusing_allocate can pass other sizes on and the slot can be restored.
  pool_allocate_kept = reinterpret_cast<void *(*)(hk::pool *, int64_t, uint32_t)>(slot);
  slot = reinterpret_cast<void *>(&refusing_allocate);

  /* No array for eleven items: nil and the message, the method not called. */
  refused_size = 11 * 24;
  // Eleven items ask for 11 * 24 = 264 bytes. This refusal is returned as nil and a message, not
  // raised, and the two recorded calls are the plain ones.
  EXPECT_EQ(eval("p:xob_record()\n"
                 "local r = {p:xob_record({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})}\n"
                 "p:xob_record() return r[1], r[2]"),
            "nil \"Out of memory.\"");
  ASSERT_EQ(state_.calls.size(), 2u);
  EXPECT_EQ(state_.calls[1].live_bytes, state_.calls[0].live_bytes);

  /* No copy of an in-out text: an error, and the array given back. */
  state_.calls.clear();
  // The length of 'seven!!', which is the size asked for its copy. In the first case the text is
  // the only item; in the second it is the eleventh, so an array has been taken when the copy
  // fails and must be given back.
  refused_size = 7;
  std::string refused = eval(
      "p:xob_record()\n"
      "local a = {pcall(p.xob_record, p, {['<inout>text'] = 'seven!!'})}\n"
      "local b = {pcall(p.xob_record, p, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ['<inout>text'] = 'seven!!'})}\n"
      "p:xob_record() return a[1], b[1], a[2]");
  EXPECT_TRUE(refused.rfind("false false", 0) == 0 && ends_with(refused, "Out of memory.\""))
      << refused;
  ASSERT_EQ(state_.calls.size(), 2u);
  EXPECT_EQ(state_.calls[1].live_bytes, state_.calls[0].live_bytes);

  refused_size = -1;
  // Put back before the test ends, because the script object goes on using the pool during
  // teardown.
  slot = reinterpret_cast<void *>(pool_allocate_kept);
}

TEST_F(xob_test, FailuresGiveNilAndTheHostsTextWarningsCountAsSuccess) {
  struct row {
    vek::status_t status;
    const char *expected;
  };
  // A failing status gives nil and the host's text for it; a warning such as 0x00000801 is treated
  // like ok. gets follows the same rule, and on success its table still holds the answer 4.
  const row rows[] = {
      {vek::status_key_not_found, "nil \"The collection has no entry for the key.\""},
      {vek::status_no_such_method, "nil \"The object has no method of that id.\""},
      {vek::status_code(0x00000801u), "true nil"},
      {vek::status_ok, "true nil"},
  };
  state_.answers[vek::attr_count] = vek::item_int(0, 4);
  for (const row &r : rows) {
    state_.status = r.status;
    EXPECT_EQ(eval("local ok, e = p:xob_record(1) return ok, e"), r.expected);
    std::string gets = eval("local g, e = p:gets('count') return g and g.count == 4, e");
    EXPECT_EQ(gets, std::string(r.expected).rfind("nil", 0) == 0 ? r.expected : "true nil");
  }
}

TEST_F(xob_test, MethodNamesAreResolvedOnceAndShared) {
  // before is read ahead of p.insert, because that first access puts the method into the
  // metatable. q, a second object, then finds the same function. insert is a known name although
  // the probe has no such method, so the lookup works and only the call fails.
  EXPECT_EQ(eval("local m = getmetatable(p) local before = rawget(m, 'insert')\n"
                 "local f = p.insert local q = xob.new_inst('xobtest.probe')\n"
                 "local same = q.insert == f q:term()\n"
                 "return before, rawget(m, 'insert') == f, same, p.gets == rawget(m, 'gets')"),
            "nil true true true");
  /* The probe has no method insert: the host says so. */
  EXPECT_EQ(eval("return p:insert(1)"), "nil \"The object has no method of that id.\"");
}

TEST_F(xob_test, OnlyHostObjectsAreBound) {
  // Three kinds of refusal are kept apart: no userdata at all, a NULL object, and a pointer that
  // leads to something else than a host object. The last row takes the script object's global away
  // and puts it back, since later calls need it.
  const code_row rows[] = {
      {"return tostring(xob.classman())", "\"host.classmanager\""},
      {"return tostring(xob.bind(_G['vek.lua.obj']))", "\"qel.lua\""},
      {"return tostring(xob.bind(nil, _G['vek.lua.obj']))", "\"qel.lua\""},
      {"return xob.bind(_G['vek.lua.obj']) == xob.bind(_G['vek.lua.obj'])", "true"},
      {"return xob.bind(_G['vek.lua.obj']) == xob.classman()", "false"},
      {"return pcall(xob.qel_server)", "false \"can't bind a NULL object\""},
      {"return pcall(xob.bind, debug.getregistry()['vek.lua.xob.qel.server'])",
       "false \"can't bind a NULL object\""},
      {"return pcall(xob.bind)", "false \"bad argument #1 to '?' (userdata expected, got no value)\""},
      {"return pcall(xob.bind, 1)", "false \"bad argument #1 to '?' (userdata expected, got number)\""},
      /* Pointers that reach scripts but are no host objects: the
       * environment, the class record, a pool. */
      {"return pcall(xob.bind, debug.getregistry()['vek.lua.reb'])",
       "false \"can't bind a pointer that is not a host object\""},
      {"return pcall(xob.bind, debug.getregistry()['vek.lua.mcoh'])",
       "false \"can't bind a pointer that is not a host object\""},
      {"return pcall(xob.bind, p:gets('path').path)",
       "false \"can't bind a pointer that is not a host object\""},
      /* An object ended through its userdata is not called through it again. */
      {"local l = xob.new_inst('collection.list') local ended = l:term()\n"
       "return ended, pcall(l.insert, l, 1)",
       "true false \"NULL object\""},
      {"local l = xob.new_inst('collection.list') l:term() return pcall(tostring, l)",
       "false \"NULL object\""},
      /* Without the script object's global no call can be made. */
      {"local o = _G['vek.lua.obj'] _G['vek.lua.obj'] = nil\n"
       "local ok, e = pcall(p.xob_record, p) _G['vek.lua.obj'] = o return ok, e",
       "false \"the script object is not reachable through the global 'vek.lua.obj'\""},
  };
  state_.answers[vek::attr_path] = vek::item_pointer(0, &pool());
  for (const code_row &r : rows) EXPECT_EQ(eval(r.code), r.expected) << r.code;

  /* Pointers that lead into memory that cannot be read, at once or a record
   * further on, are refused without reading it. */
  void *unreadable = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(unreadable, MAP_FAILED);
  // The first pointer cannot be read at all. The second leads to a readable record whose first
  // word points at the unreadable page, so the check fails only one step further on.
  void *leads_to_unreadable[3] = {unreadable, nullptr, nullptr};
  for (void *pointer : {unreadable, static_cast<void *>(leads_to_unreadable)}) {
    state_.answers[vek::attr_path] = vek::item_pointer(0, pointer);
    EXPECT_EQ(eval("return pcall(xob.bind, p:gets('path').path)"),
              "false \"can't bind a pointer that is not a host object\"");
  }
  munmap(unreadable, 4096);
}

TEST_F(xob_test, ObjectsTheScriptDoesNotOwnAreNotEnded) {
  // Three probes for three ways to the script: lent arrives as a plain pointer, attribute through
  // gets, handed in an out item of a method. The first two stay the host's; the third becomes the
  // script's to end.
  void *lent = host_probe();
  void *attribute = host_probe();
  void *handed = host_probe();
  /* The state's own objects reach the script lent, as attributes and in
   * out items alike. */
  state_.answers[vek::attr_path] = vek::item_pointer(0, lent);
  state_.answers[vek::attr_content] = vek::item_object(0, object());
  state_.answers[vek::attr_output] = vek::item_object(0, session().class_manager());
  state_.answers[vek::attr_style] = vek::item_object(0, lent);
  state_.answers[vek::attr_fileref] = vek::item_object(0, attribute);
  const code_row rows[] = {
      {"local t = {['<out>content'] = 0} p:xob_answer(t)\n"
       "local o = t['<out>content'] return pcall(o.term, o)",
       "false \"can't end the qel.lua object: the script does not own it\""},
      {"local t = {['<out>output'] = 0} p:xob_answer(t)\n"
       "local o = t['<out>output'] return pcall(o.term, o)",
       "false \"can't end the host.classmanager object: the script does not own it\""},
      {"local o = xob.bind(_G['vek.lua.obj']) return pcall(o.term, o)",
       "false \"can't end the qel.lua object: the script does not own it\""},
      {"local o = xob.classman() return pcall(o.term, o)",
       "false \"can't end the host.classmanager object: the script does not own it\""},
      {"local o = p:gets('content').content return pcall(o.term, o)",
       "false \"can't end the qel.lua object: the script does not own it\""},
      {"local o = p:gets('output').output return pcall(o.term, o)",
       "false \"can't end the host.classmanager object: the script does not own it\""},
      {"local o = xob.bind(p:gets('path').path) return pcall(o.term, o)",
       "false \"can't end the xobtest.probe object: the script does not own it\""},
      /* An attribute's object stays its owner's. */
      {"local o = p:gets('fileref').fileref return pcall(o.term, o)",
       "false \"can't end the xobtest.probe object: the script does not own it\""},
      /* Handed back once it was lent, it is the same object, still lent. */
      {"local o = p:gets('style').style local t = {['<out>style'] = 0} p:xob_answer(t)\n"
       "return rawequal(o, xob.bind(p:gets('path').path)), rawequal(o, t['<out>style']),\n"
       "  pcall(o.term, o)",
       "true true false \"can't end the xobtest.probe object: the script does not own it\""},
      {"return tostring(xob.classman()), tostring(xob.bind(_G['vek.lua.obj']))",
       "\"host.classmanager\" \"qel.lua\""},
  };
  for (const code_row &r : rows) EXPECT_EQ(eval(r.code), r.expected) << r.code;
  EXPECT_TRUE(state_.ended.empty());

  /* What a method gives back in an out item (an iterator, say) the script
   * may end, once. */
  state_.answers[vek::attr_content] = vek::item_object(0, handed);
  EXPECT_EQ(eval("local t = {['<out>content'] = 0} p:xob_answer(t) local o = t['<out>content']\n"
                 "return o:term(), pcall(o.term, o)"),
            "true false \"NULL object\"");
  // One entry means that the second term did not reach the object. The two probes left are ended
  // by the host, which made them.
  EXPECT_EQ(state_.ended, std::vector<void *>{handed});
  vek::object_term(lent);
  vek::object_term(attribute);
}

TEST_F(xob_test, AnObjectEndsOnceAndEveryReferenceToItThenRefuses) {
  ASSERT_EQ(eval("q = xob.new_inst('xobtest.probe') q:xob_record()"), "");
  void *q = last_call().object;
  state_.answers[vek::attr_path] = vek::item_pointer(0, q);
  state_.answers[vek::attr_content] = vek::item_object(0, q);
  /* The same pointer gives the same userdata, however it comes. */
  EXPECT_EQ(eval("a = xob.bind(p:gets('path').path) b = p:gets('content').content\n"
                 "return rawequal(a, q), rawequal(b, q), a == b"),
            "true true true");
  // The object is ended through a, yet q and b refuse as well, because all three names hold one
  // userdata. Even tostring raises an error then.
  EXPECT_EQ(eval("local ended = a:term()\n"
                 "local called, again, shown = {pcall(q.xob_record, q)}, {pcall(b.term, b)},\n"
                 "  {pcall(tostring, q)}\n"
                 "return ended, called[2], again[2], shown[2]"),
            "true \"NULL object\" \"NULL object\" \"NULL object\"");
  EXPECT_EQ(eval("a, b, q = nil, nil, nil collectgarbage() collectgarbage()"), "");
  // The names were cleared and the collector has run; a count of one shows that finalizing the
  // userdata does not end the object a second time.
  EXPECT_EQ(ends_of(q), 1u);
}

TEST_F(xob_test, MadeObjectsEndWhenTheCollectorTakesThem) {
  // The local q is out of reach after the do block, so the collector ends the object, which the
  // script made and did not end itself.
  ASSERT_EQ(eval("do local q = xob.new_inst('xobtest.probe') q:xob_record() end\n"
                 "collectgarbage() collectgarbage()"),
            "");
  EXPECT_EQ(state_.ended, std::vector<void *>{last_call().object});

  /* Objects lent or handed over are left to their owner. */
  state_.ended.clear();
  void *lent = host_probe();
  void *handed = host_probe();
  state_.answers[vek::attr_path] = vek::item_pointer(0, lent);
  state_.answers[vek::attr_content] = vek::item_object(0, handed);
  // Both userdata are dropped, yet neither object may end. The script could have ended handed
  // through term, but the collector leaves it alone.
  ASSERT_EQ(eval("do\n"
                 "  local a, t = xob.bind(p:gets('path').path), {['<out>content'] = 0}\n"
                 "  p:xob_answer(t)\n"
                 "end\n"
                 "collectgarbage() collectgarbage()"),
            "");
  EXPECT_TRUE(state_.ended.empty());
  // Binding the pointer anew after its first userdata is gone must work and lead to the same
  // object.
  EXPECT_EQ(eval("local a = xob.bind(p:gets('path').path) return a:xob_record()"), "true");
  EXPECT_EQ(last_call().object, lent);
  vek::object_term(lent);
  vek::object_term(handed);

  /* One object a round, dropped: the script object's pool does not grow. */
  const char *rounds = "for i = 1, 2000 do xob.new_inst('collection.list'):insert(i) end\n"
                       "collectgarbage() collectgarbage()";
  ASSERT_EQ(eval(rounds), "");
  // Measured after a first round, so that memory which is taken once and kept does not count. A
  // second round of 2000 lists must then end at the same figure.
  int64_t live = pool().live_bytes;
  ASSERT_EQ(eval(rounds), "");
  EXPECT_EQ(pool().live_bytes, live);
}

TEST_F(xob_test, AMadeObjectBoundAgainWhileItsUserdataAwaitsTheCollectorLivesOn) {
  ASSERT_EQ(eval("q = xob.new_inst('xobtest.probe') q:xob_record()"), "");
  void *q = last_call().object;
  state_.answers[vek::attr_content] = vek::item_object(0, q);
  /* The proxy, made after q, is finalized first: q's userdata is garbage
   * by then, and the pointer comes back through the host. */
  ASSERT_EQ(eval("q = nil\n"
                 "getmetatable(newproxy(true)).__gc = function()\n"
                 "  again = p:gets('content').content\n"
                 "end\n"
                 "collectgarbage() collectgarbage()"),
            "");
  // The old userdata has been finalized by now, but the object had been bound again, so the duty
  // to end it was passed on to the new userdata.
  EXPECT_EQ(ends_of(q), 0u);
  state_.calls.clear();
  EXPECT_EQ(eval("return again:xob_record()"), "true");
  ASSERT_EQ(state_.calls.size(), 1u);
  EXPECT_EQ(last_call().object, q);
  /* It is the script's to end, and ends when the new userdata goes. */
  EXPECT_EQ(eval("again = nil collectgarbage() collectgarbage()"), "");
  EXPECT_EQ(ends_of(q), 1u);
}

TEST_F(xob_test, TheScriptObjectEndsWhatItsScriptMadeAndKept) {
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "evaluator"), vek::status_ok);
  ASSERT_EQ(call(object, "eval",
                 {vek::item_text(0, "kept = xob.new_inst('xobtest.probe') kept:xob_record()\n"
                                    "local done = xob.new_inst('xobtest.probe') done:xob_record()\n"
                                    "done:term()")}),
            vek::status_ok);
  // Two creations and two xob_record calls. The creations are at 0 and 2 and carry no address, so
  // the objects are taken from 1 and 3.
  ASSERT_EQ(state_.calls.size(), 4u);
  void *kept = state_.calls[1].object, *done = state_.calls[3].object;
  EXPECT_EQ(state_.ended, std::vector<void *>{done});
  // Ending the script object ends kept, which the script still held, but not done a second time.
  end(object);
  EXPECT_EQ(ends_of(kept), 1u);
  EXPECT_EQ(ends_of(done), 1u);
}

TEST_F(xob_test, NewInstCreatesThroughTheClassManager) {
  ASSERT_EQ(eval("local q = xob.new_inst('xobtest.probe', 5, {width = 3, ['<inout>text'] = 'abc'})\n"
                 "q:term() p:xob_record()"),
            "");
  ASSERT_EQ(state_.calls.size(), 2u);
  const recorded_call &made = state_.calls[0];
  EXPECT_EQ(made.method, vek::method_new);
  std::vector<std::string> items = rendered(made, 1);
  // The pool pointer and the 5 have fixed places, so only the items after them, which come from
  // the table, are sorted.
  std::sort(items.begin() + 2, items.end());
  EXPECT_EQ(items, (std::vector<std::string>{"118:ptr script pool", "0:int 5", "153:text 'abc' copy",
                                             "278:int 3"}));
  /* The copy is given back with the call. */
  EXPECT_EQ(state_.calls[1].live_bytes, made.live_bytes - 3);
  EXPECT_EQ(static_cast<vek::host_object *>(probe_object_)->pool, &pool());

  // Wrong use raises an error before the class is looked up, so a.b need not exist for the
  // argument count to be reported. Items in a table count like separate arguments: eleven are
  // refused in both forms and ten pass. The long name has 2 + 65534 = 65536 bytes, one too many.
  const code_row rows[] = {
      {"return pcall(xob.new_inst)",
       "false \"in function 'new_inst': wrong number of arguments (expecting 1,  got 0)\""},
      {"return pcall(xob.new_inst, 'nodot')",
       "false \"in function 'new_inst': malformed family.class name: 'nodot'\""},
      {"return pcall(xob.new_inst, 'a.' .. ('b'):rep(65534))",
       "false \"in function 'new_inst': family.class name is too long: 65536 bytes, at most "
       "65535\""},
      {"return pcall(xob.new_inst, 'a.b', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)",
       "false \"in function 'new_inst': excessive arguments (maximum 10, got 11)\""},
      {"return pcall(xob.new_inst, 'a.b', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})",
       "false \"in function 'new_inst': excessive arguments (maximum 10, got 11)\""},
      {"local l = xob.new_inst('collection.list', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10)\n"
       "local s = tostring(l) l:term() return s",
       "\"collection.list\""},
  };
  for (const code_row &r : rows) EXPECT_EQ(eval(r.code), r.expected) << r.code;

  /* A class the class manager does not know: nil and the host's text (a
   * name that begins with '.' asks for an empty family). */
  for (const char *name : {".list", "collection.nosuch"}) {
    // A request for an unknown class does not raise; it returns nil and a message, unlike the
    // malformed names above.
    std::string result = eval(std::string("return xob.new_inst('") + name + "')");
    EXPECT_EQ(result.rfind("nil \"The class ", 0), 0u) << name << " gave " << result;
  }
}

TEST_F(xob_test, CollectionsFromAScript) {
  // The key <dbl> alone makes a positional double; a plain 2.5 would go in as 2. Entries are found
  // by position from 1. Each out item is offered as a text, but comes back with the type of the
  // stored value: 5, abc and 2.5.
  EXPECT_EQ(eval("local l = xob.new_inst('collection.list')\n"
                 "l:insert(5) l:insert('abc') l:insert({['<dbl>'] = 2.5})\n"
                 "local a, b, c = {['<out>'] = ''}, {['<out>'] = ''}, {['<out>'] = ''}\n"
                 "l:find(1, a) l:find(2, b) l:find(3, c)\n"
                 "local n = l:gets('count').count\n"
                 "local miss = {l:find(4, {['<out>'] = ''})}\n"
                 "l:term()\n"
                 "return n, a['<out>'], b['<out>'], c['<out>'], miss[1], miss[2]"),
            "3 5 \"abc\" 2.5 nil \"The collection has no entry for the key.\"");

  // iterate gives the iterator in an out item, so the script has to end it, here before the array.
  // iter_at_end is a number, and 0 counts as true in Lua, hence the comparison with 0.
  EXPECT_EQ(eval("local m = xob.new_inst('collection.associativearray')\n"
                 "m:insert('k1', 'v1') m:insert('k2', 7)\n"
                 "local out = {['<out>'] = 0} m:iterate(out)\n"
                 "local it, seen = out['<out>'], {}\n"
                 "while it:gets('iter_at_end').iter_at_end == 0 do\n"
                 "  local g = it:gets('iter_key', 'iter_value')\n"
                 "  seen[#seen + 1] = g.iter_key .. '=' .. g.iter_value\n"
                 "  it:advance()\n"
                 "end\n"
                 "local name = tostring(it) it:term() m:term()\n"
                 "return name, table.concat(seen, ' ')"),
            "\"collection.iterator\" \"k1=v1 k2=7\"");
}

TEST_F(xob_test, StreamsWriteTheirFilesFromAScript) {
  // A number is no text for write: it gives nil and a message, and the file holds only the two
  // lines. The stream is ended before the output-data object it was made with, and the file is
  // read afterwards.
  EXPECT_EQ(eval("local od = xob.new_inst('qel.outputdata')\n"
                 "local s = xob.new_inst('qel.stream', {output = od, path = 'notes.txt'})\n"
                 "local a = s:write('first line\\n')\n"
                 "local b = s:write('second ' .. 'line\\n')\n"
                 "local c = {s:write(5)}\n"
                 "s:term() od:term()\n"
                 "return a, b, c[1], type(c[2])"),
            "true true nil \"string\"");
  std::ifstream in(output_dir() + "/notes.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "first line\nsecond line\n");
}

TEST_F(xob_test, TheServerGivenToTheScriptObjectIsBound) {
  // A collection.list plays the server here; the class name that tostring prints below shows that
  // qel_server bound the object passed under attr_server.
  vek::host_arg_item list_items[3] = {vek::item_text(vek::attr_family, "collection"),
                                      vek::item_text(vek::attr_class, "list"),
                                      vek::item_object(vek::attr_out, nullptr)};
  ASSERT_EQ(vek::kernel_call_method(session().class_manager(), nullptr,
                                    vek::method_create_object, 3, list_items),
            vek::status_ok);
  void *server = list_items[2].value.ptr;
  vek::host_arg_item items[5] = {vek::item_text(vek::attr_family, "qel"),
                                 vek::item_text(vek::attr_class, "lua"),
                                 vek::item_object(vek::attr_out, nullptr),
                                 vek::item_pointer(vek::attr_environment, &environment()),
                                 vek::item_object(vek::attr_server, server)};
  ASSERT_EQ(vek::kernel_call_method(session().class_manager(), nullptr,
                                    vek::method_create_object, 5, items),
            vek::status_ok);
  void *object = items[2].value.ptr;
  ASSERT_EQ(run(object, "evaluator"), vek::status_ok);
  const char *code = "local s = xob.qel_server() s:insert('x') return tostring(s), s:gets('count').count";
  vek::host_arg_item results{};
  ASSERT_EQ(call(object, "eval", {vek::item_text(0, code)}, &results), vek::status_ok);
  // eval answers with a list item: its length is the number of result items, here one, whose text
  // holds both Lua results as printed.
  ASSERT_EQ(results.value.counted.length, 1);
  auto *result = static_cast<vek::host_arg_item *>(results.pointer);
  EXPECT_EQ(std::string(static_cast<const char *>(result->pointer), result->value.counted.length),
            "\"collection.list\" 1");
  // The script object ends first, as it was given the server. The server was only lent to it, so
  // the test ends it itself.
  end(object);
  vek::object_term(server);
}

/* vekhost run: a script holding host objects, as a user writes one. */
TEST(xob_vekhost_run, AScriptUsesHostCollections) {
  // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the six X.
  char pattern[] = "/tmp/xob-run-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::filesystem::path root = pattern;
  // The stream is a temporary, so the file is closed at the end of this statement and complete
  // when vekhost reads it. find returns nil for a new word, which makes its count 0; b goes
  // through 1, 2 and 3. Inserting a key again replaces its value, so three words remain.
  std::ofstream(root / "tally.lua") << "local words = xob.new_inst('collection.associativearray')\n"
                                       "for _, w in ipairs({'b', 'a', 'b', 'c', 'b'}) do\n"
                                       "  local seen = {['<out>'] = ''}\n"
                                       "  local n = words:find(w, seen) and tonumber(seen['<out>']) or 0\n"
                                       "  words:insert(w, tostring(n + 1))\n"
                                       "end\n"
                                       "print(tostring(words), words:gets('count').count)\n"
                                       "for _, w in ipairs({'a', 'b', 'c'}) do\n"
                                       "  local seen = {['<out>'] = ''}\n"
                                       "  words:find(w, seen)\n"
                                       "  print(w, seen['<out>'])\n"
                                       "end\n"
                                       "print(words:find('z', {['<out>'] = ''}))\n"
                                       "words:term()\n";
  run_result r = run_vekhost({"run", (root / "tally.lua").string()});
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "collection.associativearray 3\n"
            "a 1\n"
            "b 3\n"
            "c 1\n"
            "nil The collection has no entry for the key.\n");
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

}  // namespace
}  // namespace vektest
