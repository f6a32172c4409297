/*
 * Class requests and registration through the stubs, the dispatcher over a
 * class chain, and the constructor protocol, against the stand-in.
 */
#include "frame/registrar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "frame/kernel_text.h"
#include "host/ids.h"
#include "tests/support/module_session.h"

namespace {

using namespace vek;

/* Every test method records the id it was called under and its class. */
struct call_log {
  std::vector<std::string> calls;
};
// The methods are plain function pointers and cannot capture the fixture, so they reach its log
// through this global. It is null outside a ClassChain test, and tagged() does not check it: other
// tests may install a tagged method but must not call it.
call_log *active_log = nullptr;

// Each Tag makes a separate function, and the tag comes back as the status, so a caller can tell
// which class answered: tagged<'P'> called under id 11 logs "P11" and returns 'P'.
template <char Tag>
status_t tagged(void *, method_binding *, int64_t id, int64_t, host_arg_item *) {
  active_log->calls.push_back(std::string(1, Tag) + std::to_string(id));
  return static_cast<status_t>(Tag);
}

// The parent's constructor runs first and leaves the new object in items[0], which is why the slot
// is emptied before the call and read after it. Only then is there an instance block to write to.
// The first four bytes of that block receive the mark 0x51, so a class using this constructor
// needs an instance size of at least 4.
status_t construct(void *object, method_binding *binding, int64_t, int64_t count,
                   host_arg_item *items) {
  items[0] = item_object(0, nullptr);
  status_t status = kernel_call_parent(object, binding, method_new, static_cast<int32_t>(count), items);
  // On failure items[0] may hold no object, so nothing below may use it.
  if (status_failed(status)) return status;
  auto data = static_cast<int32_t *>(instance_data(items[0].value.ptr, binding));
  data[0] = 0x51;
  items[0].id = attr_out;
  return status;
}

const class_member_record member_table[] = {member_method(3), member_method(10), member_method(4)};

// The ids overlap on purpose: 10 is installed by GRAND and CHILD, 11 by GRAND and PARENT, 12 by
// GRAND alone. An object of CHILD therefore has one id that is answered at each level of the
// chain.
struct test_classes {
  /* BASE.OBJECT <- TEST.GRAND <- TEST.PARENT <- TEST.CHILD */
  static constexpr method_install grand_methods[] = {
      {3, construct, install_kind_constructor},
      {10, tagged<'G'>, install_kind_method},
      {11, tagged<'G'>, install_kind_method},
      {12, tagged<'G'>, install_kind_method},
  };
  static constexpr method_install parent_methods[] = {
      {11, tagged<'P'>, install_kind_method},
  };
  // 4000 and 4001 share one function, so only the logged id shows which of the two entries was
  // used.
  static constexpr method_install child_methods[] = {
      {10, tagged<'C'>, install_kind_method},
      {4000, tagged<'C'>, install_kind_method},
      {4001, tagged<'C'>, install_kind_method},
  };

  // n must be the length of the array m, since the span takes it unchecked. The span does not own
  // the entries, so the arrays passed here are static.
  static class_spec desc(const char *klass, const char *parent, const method_install *m,
                         int32_t n, int32_t size) {
    class_spec s{};
    s.family = "TEST";
    s.class_name = klass;
    s.module_code = "VEKTEST ";
    s.parent_name = parent;
    s.instance_size = size;
    s.methods = member_table;
    s.has_constructor = true;
    s.installs = std::span<const method_install>(m, static_cast<size_t>(n));
    return s;
  }
};

// The value initialisation leaves r.existing null, which marks a class not yet defined; a test
// that wants to install again into a defined class sets it afterwards.
class_request make_request(const char *family, const char *klass) {
  class_request r{};
  r.family_name = family;
  r.family_name_length = static_cast<int32_t>(std::char_traits<char>::length(family));
  r.class_name = klass;
  r.class_name_length = static_cast<int32_t>(std::char_traits<char>::length(klass));
  return r;
}

class ClassChain : public ::testing::Test {
 protected:
  // Parents are defined before their children, because the host refuses a class whose parent it
  // does not know. The object comes last, when the whole chain stands. The counts 4, 1 and 3 are
  // the lengths of the install arrays.
  void SetUp() override {
    active_log = &log;
    define("GRAND", "BASE.OBJECT", test_classes::grand_methods, 4, 8);
    define("PARENT", "TEST.GRAND", test_classes::parent_methods, 1, 8);
    define("CHILD", "TEST.PARENT", test_classes::child_methods, 3, 16);
    object = create("CHILD");
  }
  // Runs even when SetUp failed, hence the null check. The session is a member and still alive
  // here, so the object can be ended through it.
  void TearDown() override {
    if (object) object_term(object);
    active_log = nullptr;
  }

  // A failed assertion leaves only this function, not SetUp, and records then lacks an entry.
  // GoogleTest skips the test body after a fatal failure in SetUp, so the tests may index
  // records[0] to records[2] freely.
  void define(const char *klass, const char *parent, const method_install *m, int32_t n,
              int32_t size) {
    class_request r = make_request("TEST", klass);
    ASSERT_EQ(register_class(&r, test_classes::desc(klass, parent, m, n, size)), status_ok);
    records.push_back(r.existing);
  }

  // The class manager takes family and class name in the first two items and puts the object into
  // the third. The check is an EXPECT because an ASSERT cannot be used in a function that returns
  // a value; after a failure the caller gets what the third item holds, which starts as null.
  void *create(const char *klass) {
    host_arg_item items[3] = {item_text(attr_family, "test"), item_text(attr_class, klass),
                              item_object(attr_out, nullptr)};
    status_t s = kernel_call_method(ms.session().class_manager(), nullptr, method_create_object, 3,
                                    items);
    EXPECT_EQ(s, status_ok);
    return items[2].value.ptr;
  }

  vektest::module_session ms;
  call_log log;
  std::vector<class_record *> records;  /* grand, parent, child */
  void *object = nullptr;
};

TEST_F(ClassChain, DispatchFindsTheNearestClassOfTheChain) {
  struct Case {
    uint32_t id;
    // Null starts the search at the object's own class.
    class_record *start;
    status_t expected;
    const char *call;
  };
  const std::vector<Case> cases = {
      {10, nullptr, 'C', "C10"},              /* own class */
      {11, nullptr, 'P', "P11"},              /* parent */
      {12, nullptr, 'G', "G12"},              /* grandparent */
      {10, records[1], 'G', "G10"},           /* start at the parent: its parent's answer */
      {4001, nullptr, 'C', "C4001"},          /* the entry's own id reaches the function */
      {999, nullptr, status_no_such_method, nullptr},
  };
  for (const Case &c : cases) {
    // Cleared for each case, so that the size check below proves exactly one method ran and the
    // search stopped at the first class that has the id.
    log.calls.clear();
    EXPECT_EQ(kernel_call_method(object, c.start, c.id, 0, nullptr), c.expected) << c.id;
    if (c.call) {
      ASSERT_EQ(log.calls.size(), 1u);
      EXPECT_EQ(log.calls[0], c.call);
    } else {
      EXPECT_TRUE(log.calls.empty());
    }
  }
}

// Comparing statuses is enough, as each tag is a different status: id 10 must give the same
// class's tag both ways, and 999 the same failure.
TEST_F(ClassChain, StartClassZeroAndOwnRecordAgree) {
  for (uint32_t id : {10u, 11u, 12u, 999u}) {
    status_t a = kernel_call_method(object, nullptr, id, 0, nullptr);
    status_t b = kernel_call_method(object, object_class(object), id, 0, nullptr);
    EXPECT_EQ(a, b) << id;
  }
}

TEST_F(ClassChain, ConstructorsChainToTheRootAndInheritFixedPairs) {
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object_class(object), records[2]);
  /* The grandparent's constructor ran with its own binding's instance offset. */
  auto grand_data = reinterpret_cast<int32_t *>(static_cast<char *>(object) +
                                                records[0]->instance_offset);
  EXPECT_EQ(grand_data[0], 0x51);
  /* Child and parent install no method 3 of their own: they inherit the pair. */
  EXPECT_EQ(class_fixed_pair(records[2], 3).entry, class_fixed_pair(records[0], 3).entry);
  /* Blocks of classes without flag 0x1 follow each other. */
  EXPECT_LT(records[0]->instance_offset, records[1]->instance_offset);
  // Only the order of the blocks is checked, not the distance between them.
  EXPECT_LT(records[1]->instance_offset, records[2]->instance_offset);
  /* Both chains from the object reach the one class manager. */
  EXPECT_EQ(class_manager_short(object), ms.session().class_manager());
  EXPECT_EQ(class_manager_long(object), ms.session().class_manager());
}

// The fixture's own object is already counted in live, so the difference is the second object
// alone. The test ends that one itself; TearDown knows only the fixture's.
TEST_F(ClassChain, EndingTheObjectReturnsItsMemory) {
  int64_t live = ms.session().default_pool().live_bytes;
  void *second = create("CHILD");
  EXPECT_GT(ms.session().default_pool().live_bytes, live);
  EXPECT_EQ(object_term(second), status_ok);
  EXPECT_EQ(ms.session().default_pool().live_bytes, live);
}

TEST_F(ClassChain, ASecondRequestInstallsWithoutDefiningAgain) {
  size_t classes = ms.session().objects().classes().size();
  class_request r = make_request("TEST", "CHILD");
  // With the existing record filled in, registration goes straight to installing, so the number of
  // classes stays the same.
  r.existing = records[2];
  static constexpr method_install replacement[] = {{10, tagged<'R'>, install_kind_method}};
  ASSERT_EQ(register_class(&r, test_classes::desc("CHILD", "TEST.PARENT", replacement, 1, 16)),
            status_ok);
  EXPECT_EQ(ms.session().objects().classes().size(), classes);
  EXPECT_EQ(r.registered, 1u);
  EXPECT_NE(r.environment, nullptr);
  // The object was created before the replacement, yet id 10 now gives 'R' instead of 'C':
  // dispatch sees the class's current entry. Id 11 still reaches the parent.
  EXPECT_EQ(kernel_call_method(object, nullptr, 10, 0, nullptr), 'R');
  EXPECT_EQ(kernel_call_method(object, nullptr, 11, 0, nullptr), 'P');
}

/* ---- the request handler ---------------------------------------------- */

status_t offer_registrar(class_request *) { return 7; }

// Family and class must match within one row: "template" with "lua" takes a name from each and is
// unknown.
const class_offer offers[] = {
    {"template", "layout", offer_registrar},
    {"qel", "lua", offer_registrar},
};

TEST(ClassRequest, MatchesFamilyAndClassWithoutRegardToCase) {
  vektest::module_session ms;
  struct Case {
    const char *family, *klass;
    status_t expected;
  };
  const std::vector<Case> cases = {
      {"template", "layout", 7}, {"TEMPLATE", "Layout", 7}, {"Qel", "LUA", 7},
      {"qel", "lua ", status_unknown_class},   /* a trailing blank is another length */
      {"qe", "lua", status_unknown_class},
      {"template", "lua", status_unknown_class},
  };
  for (const Case &c : cases) {
    class_request r = make_request(c.family, c.klass);
    // Without this, inserts left by an earlier case would show up in the peek below.
    ms.session().inserts().clear();
    EXPECT_EQ(answer_class_request(&r, offers, 2, "VEKTEST "), c.expected)
        << c.family << "/" << c.klass;
    if (c.expected == status_unknown_class) {
      // The refusal reports the class name as requested, trailing blank included, and then the
      // module code.
      std::vector<std::string> want = {c.klass, "VEKTEST "};
      EXPECT_EQ(ms.session().inserts().peek(), want);
    }
  }
}

TEST(ClassRequest, AFailingDefinitionInstallsNothing) {
  vektest::module_session ms;
  static constexpr method_install methods[] = {{10, tagged<'X'>, install_kind_method}};
  class_request r = make_request("TEST", "ORPHAN");
  /* The parent does not exist: the host refuses the definition. */
  class_spec s = test_classes::desc("ORPHAN", "NO.SUCHPARENT", methods, 1, 0);
  EXPECT_TRUE(status_failed(register_class(&r, s)));
  EXPECT_EQ(r.existing, nullptr);
  EXPECT_EQ(ms.session().objects().find("TEST", "ORPHAN"), nullptr);
}

// The bad entry stands between two good ones: registration still succeeds, 10 is left out, and 11
// after it is installed, so one failure does not stop the rest.
TEST(ClassRequest, AnEntryThatCannotBeMadeIsNotInstalled) {
  vektest::module_session ms;
  /* A null function: the host cannot make an entry for it. */
  static constexpr method_install methods[] = {{3, construct, install_kind_constructor},
                                               {10, nullptr, install_kind_method},
                                               {11, tagged<'Y'>, install_kind_method}};
  class_request r = make_request("TEST", "PARTIAL");
  ASSERT_EQ(register_class(&r, test_classes::desc("PARTIAL", "BASE.OBJECT", methods, 3, 4)),
            status_ok);
  hk::host_class *c = ms.session().objects().find("TEST", "PARTIAL");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->installs(10));
  EXPECT_TRUE(c->installs(11));
}

TEST(ClassDefinition, IsFilledAsTheHostExpects) {
  static constexpr method_install methods[] = {{3, construct, install_kind_constructor}};
  static const class_member_record attributes[] = {
      {138, 40, member_flag_stored_text, -1, 0, 20, 0, 0, {}}};
  static const field_flag_record fields[] = {{0x800, 40}};
  class_spec s = test_classes::desc("LUA", "BASE.OBJECT", methods, 1, 160);
  s.family = "QEL";
  s.flags = 0x1;
  s.attributes = attributes;
  s.field_flags = fields;
  class_request r{};
  const char *codes[1] = {"VEKRUN  "};
  const char *parents[1] = {"BASE.OBJECT"};
  class_definition d;
  fill_class_definition(d, &r, s, codes, parents);
  EXPECT_EQ(d.request, &r);
  EXPECT_EQ(d.class_name_length, 3);
  EXPECT_EQ(d.family_length, 3);
  EXPECT_EQ(d.module_code_count, 1);
  EXPECT_EQ(d.parent_name_count, 1);
  EXPECT_EQ(d.has_constructor, 1);
  // Three member records with has_constructor set give 2 here; the single install entry does not
  // set the number.
  EXPECT_EQ(d.method_count, 2);
  EXPECT_EQ(d.installed_method_count, 2);
  EXPECT_EQ(d.has_constructor2, 1);
  EXPECT_EQ(d.attribute_count, 1);
  EXPECT_EQ(d.attribute_count2, 1);
  EXPECT_EQ(d.instance_size, 160);
  // The class's own 0x1 combined with the 0x800 of its field flag record.
  EXPECT_EQ(d.flags, 0x801u);
  EXPECT_EQ(d.constant_701, 701);
  EXPECT_EQ(d.constant_64, 64);
  EXPECT_EQ(d.field_flag_count, 1);
  // The same address, not a copy, so the array must live as long as the definition is used.
  EXPECT_EQ(d.field_flags, fields);
}

}  // namespace

namespace {

// The class installs only its constructor, so setting and getting attributes must work through
// what it inherits.
TEST(StoredAttributes, TextsAndObjectsAreAnsweredFromTheInstanceData) {
  vektest::module_session ms;
  static constexpr method_install methods[] = {{3, construct, install_kind_constructor}};
  static const class_member_record attributes[] = {
      {138, 8, member_flag_stored_text, -1, 0, 20, 0, 0, {}},
      {443, 24, member_flag_stored, -1, 0, 12, 0, 0, {}},
  };
  static const field_flag_record fields[] = {{0x800, 8}};
  class_spec s = test_classes::desc("STORED", "BASE.OBJECT", methods, 1, 32);
  s.attributes = attributes;
  s.field_flags = fields;
  class_request r = make_request("TEST", "STORED");
  ASSERT_EQ(register_class(&r, s), status_ok);

  host_arg_item create[3] = {item_text(attr_family, "test"), item_text(attr_class, "stored"),
                             item_object(attr_out, nullptr)};
  ASSERT_EQ(kernel_call_method(ms.session().class_manager(), nullptr, method_create_object, 3,
                               create),
            status_ok);
  void *object = create[2].value.ptr;
  // Only the address of marker matters; it stands for an object pointer and is never used as an
  // object.
  int marker = 0;
  host_arg_item set[2] = {item_text(138, "summary"), item_object(443, &marker)};
  EXPECT_EQ(object_call_fixed(object, method_set_attributes, 2, set), status_ok);
  // The unknown 999 makes the whole call return a failure status, but the two known attributes
  // must be filled in all the same.
  host_arg_item get[3] = {item_query(138), item_query(443), item_query(999)};
  EXPECT_EQ(object_call_fixed(object, method_get_attributes, 3, get), status_no_such_attribute);
  EXPECT_EQ(get[0].type, item_type_text);
  EXPECT_EQ(std::string(static_cast<const char *>(get[0].pointer), get[0].value.counted.length),
            "summary");
  EXPECT_EQ(get[1].type, item_type_object);
  EXPECT_EQ(get[1].value.ptr, &marker);
  // Read while the object still holds its text, so ending it must bring the count down.
  int64_t live = ms.session().default_pool().live_bytes;
  EXPECT_EQ(object_term(object), status_ok);
  EXPECT_LT(ms.session().default_pool().live_bytes, live);
}

}  // namespace
