/*
 * The script object's life: what the constructor takes from its items and
 * keeps, what the destructor gives back, and construction without a script
 * folder.
 */
#include <string>
#include <vector>

#include "hostkernel/objects.h"
#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;
using vek::status_t;

// Lets a test reach the constructor without the fixture's create(), so that it can choose the
// items the constructor sees.
class script_object_test : public script_test {
 protected:
  /* The class record of QEL.LUA (defined on first use). */
  hk::host_class *qel_lua() {
    // When the class is not known yet, one object is created and ended for its side effect: that
    // defines the class, and the record outlasts the object. The result can still be null if the
    // creation failed, which construct() checks.
    if (hk::host_class *c = session().objects().find("QEL", "LUA")) return c;
    void *object = create();
    if (object) end(object);
    return session().objects().find("QEL", "LUA");
  }

  /* Calls the constructor directly with items, as the host does. */
  void *construct(std::vector<host_arg_item> items, status_t *status) {
    hk::host_class *c = qel_lua();
    // On this path status keeps the value the caller gave it, so callers must test the returned
    // pointer as well.
    if (c == nullptr) return nullptr;
    // A temporary host object that carries the class record and the test's pool. It exists for
    // this one call.
    vek::host_object context{&c->record, nullptr, &pool()};
    // The first item is the slot for the result. It goes in empty with id 0 and comes back as
    // attr_out holding the new object, so a caller's single server item makes a call with two
    // items.
    items.insert(items.begin(), vek::item_object(0, nullptr));
    *status = vek::kernel_call_fixed(&context, &c->record, vek::method_new,
                                     static_cast<int32_t>(items.size()), items.data());
    if (vek::status_failed(*status)) return nullptr;
    EXPECT_EQ(items[0].id, vek::attr_out);
    EXPECT_EQ(items[0].type, vek::item_type_object);
    return items[0].value.ptr;
  }
};

// No assign_script_folder() here. A missing folder must neither fail the creation nor log
// anything: the Lua state is there, and script_directory stays null.
TEST_F(script_object_test, WithoutTheFilerefTheObjectIsMadeSilently) {
  size_t mark = log_mark();
  status_t status = vek::status_ok;
  void *object = create(&status);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(status, vek::status_ok);
  EXPECT_NE(instance(object)->state, nullptr);
  EXPECT_EQ(instance(object)->script_directory, nullptr);
  EXPECT_EQ(instance(object)->environment, &environment());
  EXPECT_TRUE(log_since(mark).empty());
}

TEST_F(script_object_test, EndingTheObjectGivesEveryByteBack) {
  // The loop leaves strings of 1 to 1000 bytes alive, about 500,000 bytes in total, so memory that
  // was not returned would show clearly.
  write_script("busy",
               "t = {}\n"
               "for i = 1, 1000 do t[i] = string.rep('x', i) end\n"
               "function many() return 'a', 'bb', 'ccc', 1, true end\n");
  assign_script_folder();
  // Taken after the folder is assigned and before the object exists, so the difference covers the
  // object and what was allocated on its behalf.
  const int64_t before = pool().live_bytes;
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "reports.busy"), vek::status_ok);
  host_arg_item results{};
  ASSERT_EQ(call(object, "many", {}, &results), vek::status_ok);
  // Read while the object lives, since its instance data must not be touched after end().
  void *state_pool = instance(object)->state_pool;
  ASSERT_NE(state_pool, nullptr);
  EXPECT_TRUE(session().owns_pool(static_cast<hk::pool *>(state_pool)));
  EXPECT_GT(pool().live_bytes, before);
  end(object);
  // The test releases nothing itself, so the results of many() have to go with the object too.
  EXPECT_EQ(pool().live_bytes, before);
  EXPECT_FALSE(session().owns_pool(static_cast<hk::pool *>(state_pool)));
}

TEST_F(script_object_test, TheConstructorReadsEnvironmentAndServerItems) {
  hk::environment *other = session().make_environment("other");
  // The address of a local int is enough for a server, because the test compares the pointer and
  // makes no call on it.
  int server_object = 0;
  // Used twice: directly as items, and as the array that a continuation item points to. It must
  // therefore outlive the calls in the loop.
  host_arg_item tail[2] = {vek::item_object(vek::attr_server, &server_object),
                           vek::item_pointer(vek::attr_environment, other)};
  struct construct_case {
    const char *what;
    std::vector<host_arg_item> items;
    void *environment;
    void *server;
  };
  // The continuation case puts a name item in front, so the constructor has to pass over an item
  // it does not use and then follow the list of 2 to find both values.
  const construct_case cases[] = {
      {"no items: the environment of the object's pool", {}, &environment(), nullptr},
      {"both items", {tail[0], tail[1]}, other, &server_object},
      {"both items behind a continuation",
       {vek::item_text(vek::attr_name, "ignored"), vek::item_list(vek::attr_continuation, tail, 2)},
       other,
       &server_object},
  };
  for (const construct_case &c : cases) {
    SCOPED_TRACE(c.what);
    status_t status = vek::status_ok;
    void *object = construct(c.items, &status);
    ASSERT_NE(object, nullptr) << std::hex << status;
    EXPECT_EQ(instance(object)->environment, c.environment);
    EXPECT_EQ(instance(object)->server, c.server);
    end(object);
  }
}

// Both objects are alive at once, so each registry must hold its own object's server and not a
// value shared between them.
TEST_F(script_object_test, TheRegistryHoldsTheServerOrANullOne) {
  write_script("registry",
               "function server() return debug.getregistry()['vek.lua.xob.qel.server'] end\n");
  assign_script_folder();
  int server_object = 0;
  status_t status = vek::status_ok;
  void *with = construct({vek::item_object(vek::attr_server, &server_object)}, &status);
  void *without = construct({}, &status);
  ASSERT_NE(with, nullptr);
  ASSERT_NE(without, nullptr);
  for (auto [object, expected] : {std::pair<void *, void *>{with, &server_object},
                                  std::pair<void *, void *>{without, nullptr}}) {
    ASSERT_EQ(run(object, "registry"), vek::status_ok);
    host_arg_item results{};
    ASSERT_EQ(call(object, "server", {}, &results), vek::status_ok);
    ASSERT_EQ(results.value.counted.length, 1);
    auto item = static_cast<host_arg_item *>(results.pointer)[0];
    // The type is checked for the null case too: a missing server comes back as a null pointer
    // item, not as nil.
    EXPECT_EQ(item.type, vek::item_type_pointer);
    EXPECT_EQ(item.value.ptr, expected);
    end(object);
  }
}

// The first run sets counter to 10 and the second, in the same state, raises it to 11. A new state
// for each run would make the addition fail on nil. The recorded script name is that of the latest
// run.
TEST_F(script_object_test, GlobalsOfOneRunStayForLaterCalls) {
  write_script("first", "counter = 10\n");
  write_script("second", "counter = counter + 1\nfunction get() return counter end\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "first"), vek::status_ok);
  ASSERT_EQ(run(object, "second"), vek::status_ok);
  host_arg_item results{};
  ASSERT_EQ(call(object, "get", {}, &results), vek::status_ok);
  ASSERT_EQ(results.value.counted.length, 1);
  EXPECT_EQ(static_cast<host_arg_item *>(results.pointer)[0].value.d, 11.0);
  EXPECT_STREQ(instance(object)->script_name.text, "second");
}

TEST_F(script_object_test, AProfiledRunStartsTheProfilerAfterItsMainChunk) {
  write_script("profiled", "function later() return 1 end\n");
  assign_script_folder();
  // Two readings serve two checks: at_start, before the object exists, must be reached again at
  // the end, while before, taken after its creation, must be exceeded once the profiler has
  // worked.
  const int64_t at_start = pool().live_bytes;
  void *object = create();
  ASSERT_NE(object, nullptr);
  const int64_t before = pool().live_bytes;
  ASSERT_EQ(run(object, "profiled", {vek::item_boolean(vek::attr_profile, true)}),
            vek::status_ok);
  EXPECT_EQ(instance(object)->profiling_on, 1);
  EXPECT_NE(instance(object)->profile_table, nullptr);
  ASSERT_EQ(call(object, "later"), vek::status_ok);
  // The entry is cleared once the call has returned, so no function counts as running between
  // calls.
  EXPECT_EQ(instance(object)->current_profile_entry, nullptr);
  EXPECT_GT(pool().live_bytes, before);
  /* The profile table lives in the object's pool and ends with the object. */
  end(object);
  EXPECT_EQ(pool().live_bytes, at_start);
}

// No function call follows to consume the values, so one stack slot for each of the two items
// remains.
TEST_F(script_object_test, PushArgumentsCalledByTheHostLeavesItsValues) {
  void *object = create();
  ASSERT_NE(object, nullptr);
  host_arg_item items[2] = {vek::item_int(0, 1), vek::item_text(0, "two")};
  EXPECT_EQ(vek::kernel_call_method(object, nullptr, vek::method_push_arguments, 2, items),
            vek::status_ok);
  EXPECT_EQ(stack_height(object), 2);
}

TEST_F(script_object_test, LoadModuleCalledByTheHostLeavesTheChunk) {
  write_script("module_a", "return 1\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  struct load_case {
    const char *name;
    vek::status_t status;
    int height;
  };
  // A missing module is not a failure for this method: it returns ok and pushes nothing. A name
  // that could leave the folder does fail, with the status that a run gives for a script it cannot
  // find.
  const load_case cases[] = {
      {"module_a", vek::status_ok, 1},
      {"module_b", vek::status_ok, 0},
      {"../module_a", vek::status_code(0x8012239Eu), 0},
  };
  for (const load_case &c : cases) {
    SCOPED_TRACE(c.name);
    host_arg_item name = vek::item_text(0, c.name);
    // The height is compared before and after because the chunk of the first case stays on the
    // stack for the later ones.
    const int before = stack_height(object);
    EXPECT_EQ(vek::kernel_call_method(object, nullptr, vek::method_load_module, 1, &name),
              c.status);
    EXPECT_EQ(stack_height(object) - before, c.height);
  }
}

}  // namespace
}  // namespace vektest
