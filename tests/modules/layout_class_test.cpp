/*
 * vekpanes's TEMPLATE.LAYOUT as the stand-in loads it: the names it
 * answers, its definition over TEMPLATE.TEMPLATE, its getter, the methods
 * that do nothing or are not done yet, and ending an object whose context
 * is linked to a document manager.
 */
#include <memory>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/object.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/names.h"
#include "hostkernel/objects.h"
#include "layout/instance.h"
#include "layout/layout_ids.h"
#include "tests/modules/module_fixture.h"

namespace vektest {
namespace {

using vek::status_t;

// Loads the vekpanes module into a new host session for each test and reaches the layout class
// through the host: by class request, object creation, method call and object end. make_layout()
// notes every object it creates so that TearDown can end it while the session still exists. data()
// gives direct access to an object's instance, which lets tests set tree pointers and flags by
// hand instead of compiling a layout. A test that ends an object itself must first take it off
// objects_.
class layout_class_test : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<hk::session>(module_session_options());
    std::string error;
    // A fatal failure here makes gtest skip the test body, so the tests can count on the module
    // being loaded.
    ASSERT_NE(session_->load_module("vekpanes", &error), nullptr) << error;
  }

  void TearDown() override {
    // Objects are ended before the session is reset, because they and their class were made in
    // that session.
    for (void *object : objects_) vek::object_term(object);
    session_.reset();
  }

  hk::session &session() { return *session_; }

  status_t request(const std::string &family, const std::string &klass) {
    // The lookup uses upper-case names, while the request below passes the names as the test wrote
    // them. Before the class is registered there is no record, and null is passed instead.
    hk::host_class *known = session().objects().find(
        hk::upper_name(family.data(), static_cast<int32_t>(family.size())),
        hk::upper_name(klass.data(), static_cast<int32_t>(klass.size())));
    return request_class(session(), "vekpanes", family, klass, known ? &known->record : nullptr);
  }

  void *make_layout() {
    void *object = nullptr;
    // ASSERT cannot be used in a function that returns a value, so a failed creation is only
    // recorded and null comes back. Callers have to test the pointer themselves.
    EXPECT_EQ(hk::create_host_object(session(), "template", "layout", {}, &object), vek::status_ok);
    if (object) objects_.push_back(object);
    return object;
  }

  // The instance lies inside the object's own memory, at the offset its class record gives. The
  // reference is therefore good only until the object is ended.
  static vek::layout_instance &data(void *object) {
    auto record = vek::object_class(object);
    return *reinterpret_cast<vek::layout_instance *>(static_cast<char *>(object) +
                                                     record->instance_offset);
  }

  std::unique_ptr<hk::session> session_;
  std::vector<void *> objects_;
};

TEST_F(layout_class_test, AnswersTemplateLayoutInAnyCaseAndNothingElse) {
  // "layouts" and "layou" differ from the real name by one letter at the end, which catches a
  // comparison of prefixes. "qel" pairs the right class with a wrong family.
  struct Case {
    const char *family;
    const char *klass;
    bool answered;
  } cases[] = {
      {"template", "layout", true}, {"TEMPLATE", "LAYOUT", true}, {"Template", "Layout", true},
      {"template", "layouts", false}, {"template", "layou", false}, {"qel", "layout", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.family) + "/" + c.klass);
    status_t status = request(c.family, c.klass);
    if (c.answered) {
      EXPECT_EQ(status, vek::status_ok);
    } else {
      EXPECT_EQ(status, vek::status_unknown_class);
      // A refused request leaves the values for its message: the class name as the caller spelled
      // it, then the module code padded with blanks to eight characters.
      EXPECT_EQ(session().inserts().peek(), (std::vector<std::string>{c.klass, "VEKQEL  "}));
    }
  }
}

TEST_F(layout_class_test, ContinuesTheTemplatePartOfItsParent) {
  // An object is created first so that the class is registered by the time it is looked up.
  ASSERT_NE(make_layout(), nullptr);
  hk::host_class *c = session().objects().find("TEMPLATE", "LAYOUT");
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->parent, nullptr);
  EXPECT_EQ(c->parent->full_name(), "TEMPLATE.TEMPLATE");
  EXPECT_EQ(c->module_code, "VEKQEL  ");
  EXPECT_EQ(c->flags, vek::class_flag_continues_parent);
  EXPECT_EQ(c->instance_size, vek::layout_instance_size);
  // The layout's instance starts where its parent's does, not behind it, which fits
  // layout_instance having the parent's part as a member.
  EXPECT_EQ(c->record.instance_offset, c->parent->record.instance_offset);
  for (uint32_t id : {522u, 183u, 184u, 1810u, 323u, 262u, 545u, 788u, 5748u, 5749u, 6011u,
                      6012u, 431u, 5966u})
    EXPECT_TRUE(c->installs(id)) << id;
  // The class's attributes include the inherited ones, so the difference is what it adds: six, as
  // many as the getter test reads.
  EXPECT_EQ(c->attributes.size() - c->parent->attributes.size(), 6u);

  /* A script reaches each method and attribute by its name. */
  EXPECT_GE(c->hash_entries.size(), 15u);
  // The parent is walked too, since a layout answers to inherited methods as well. An empty name
  // would leave an entry that cannot be called by name.
  for (const hk::host_class *k : {c, c->parent}) {
    for (const auto &entry : k->hash_entries)
      EXPECT_FALSE(hk::id_name(entry->id).empty()) << k->full_name() << " method " << entry->id;
    for (const auto &[id, slot] : k->attributes)
      EXPECT_FALSE(hk::id_name(id).empty()) << k->full_name() << " attribute " << id;
  }
}

TEST_F(layout_class_test, ParentPointsTheOptionWordAtTheOptionBits) {
  void *object = make_layout();
  ASSERT_NE(object, nullptr);
  const vek::template_part &part = data(object).parent;
  ASSERT_NE(part.options, nullptr);
  EXPECT_EQ(part.options[0] & vek::template_option_trace, 0);
  EXPECT_EQ(part.delivery, nullptr);
}

TEST_F(layout_class_test, GetterSaysWhichTreesAndRegionsExist) {
  void *object = make_layout();
  ASSERT_NE(object, nullptr);
  const uint16_t ids[] = {vek::layout_has_by_group,      vek::layout_has_page_header,
                          vek::layout_has_page_footer,   vek::layout_node_has_header,
                          vek::layout_node_has_footer,   vek::layout_has_entry_list};
  // Each id is asked for in a call of its own, and the results come back in the order of ids, so a
  // position in the expected lists stands for one attribute.
  auto get_all = [&] {
    std::vector<int32_t> values;
    for (uint16_t id : ids) {
      vek::host_arg_item item = vek::item_of(id, 0);
      EXPECT_EQ(vek::kernel_call_method(object, nullptr, vek::method_get_attributes, 1, &item),
                vek::status_ok);
      EXPECT_EQ(item.type, vek::item_type_int);
      values.push_back(item.value.i);
    }
    return values;
  };
  EXPECT_EQ(get_all(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));

  // Zeroed nodes on the stack are enough here, as the getter reports whether a tree exists.
  // page_header stays unset, which gives the 0 in second place, and the header flag gives the 1 in
  // fourth place.
  vek::layout_node by_group{}, page_footer{}, entry_list{}, current{};
  current.flags = vek::node_flag_children | vek::node_flag_header_region;
  vek::layout_instance &layout = data(object);
  layout.by_group = &by_group;
  layout.page_footer = &page_footer;
  layout.entry_list = &entry_list;
  layout.current = &current;
  EXPECT_EQ(get_all(), (std::vector<int32_t>{1, 0, 1, 1, 0, 1}));
  // The assignment also drops the header flag, so the fourth value falls to 0 as the fifth rises
  // to 1.
  current.flags = vek::node_flag_footer_region;
  EXPECT_EQ(get_all(), (std::vector<int32_t>{1, 0, 1, 0, 1, 1}));
  // The nodes are locals of this test, but the object lives until TearDown. The pointers are
  // cleared so that ending it does not meet dead nodes, and the parent's part is kept because the
  // object still needs it.
  vek::template_part parent = layout.parent;
  layout = {};
  layout.parent = parent;

  /* An id the getter does not know leaves the item as it was. */
  hk::host_class *c = session().objects().find("TEMPLATE", "LAYOUT");
  const hk::attribute_slot &slot = c->attributes.at(vek::layout_has_by_group);
  vek::host_arg_item other = vek::item_text(1234, "kept");
  // The getter is called directly, with a valid attribute id but an item that carries another one.
  // It still reports success.
  EXPECT_EQ(slot.getter->function(object, slot.binding, vek::layout_has_by_group, 1, &other),
            vek::status_ok);
  EXPECT_EQ(other.id, 1234);
  EXPECT_EQ(other.type, vek::item_type_text);
  EXPECT_EQ(other.value.counted.length, 4);
}

TEST_F(layout_class_test, NoOpMethodsSucceedAndChangeNothing) {
  void *object = make_layout();
  ASSERT_NE(object, nullptr);
  // The item goes in with a 7 so that any write by the method would show.
  vek::host_arg_item item = vek::item_int(0, 7);
  for (uint32_t id : {1810u, 323u}) {
    EXPECT_EQ(vek::kernel_call_method(object, nullptr, id, 1, &item), vek::status_ok) << id;
    EXPECT_EQ(item.value.i, 7);
  }
}

TEST_F(layout_class_test, EndingALinkedLayoutTakesItsContextOutOfTheManagersChain) {
  struct Case {
    const char *what;
    int ended;              /* the context of the ended layout: 0 the head, 1 the tail */
    bool linked;            /* its flag word's bit 0 */
    std::vector<int> chain; /* the chain after, from the manager's head */
  } cases[] = {
      {"head, linked", 0, true, {1}},
      {"tail, linked", 1, true, {0}},
      {"head, flag clear", 0, false, {0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The manager is imitated by two pointers, of which the second is the head of the chain.
    void *manager[2] = {nullptr, nullptr};
    auto contexts = std::make_unique<vek::output_delivery_context[]>(2);
    vek::docman_link *cells[2] = {&contexts[0].link, &contexts[1].link};
    manager[1] = cells[0];
    cells[0]->next = cells[1];
    for (vek::docman_link *cell : cells) cell->manager = manager;
    // The extra 0x10 bit shows that ending the object clears the linked bit and leaves the others;
    // each case ends with exactly 0x10.
    contexts[c.ended].flags = (c.linked ? vek::delivery_flag_linked : 0) | 0x10;

    void *object = make_layout();
    ASSERT_NE(object, nullptr);
    data(object).parent.delivery = &contexts[c.ended];
    // The object just created is the last entry. It is removed before it is ended, or TearDown
    // would end it a second time.
    objects_.pop_back();
    EXPECT_EQ(vek::object_term(object), vek::status_ok);

    std::vector<int> chain;
    // A correct chain has at most two cells. Stopping at three keeps a chain that wrongly loops
    // from hanging the test.
    for (auto cell = static_cast<vek::docman_link *>(manager[1]); cell && chain.size() < 3;
         cell = cell->next)
      chain.push_back(cell == cells[0] ? 0 : 1);
    EXPECT_EQ(chain, c.chain);
    EXPECT_EQ(contexts[c.ended].flags, 0x10u);
    // The flag decides, not the pointer: with the flag clear, the context keeps its manager and
    // its place in the chain.
    EXPECT_EQ(cells[c.ended]->manager, c.linked ? nullptr : static_cast<void *>(manager));
  }
}

}  // namespace
}  // namespace vektest
