/*
 * The fixture of the tagset object tests: a QEL.LUATAGSET object made
 * through the class manager with an output-data object, and stand-ins of
 * the output layer that record what the tagset sends them:
 *
 *   TEST.EVENTOUTPUT  803 push and 804 pop (recorded; statuses settable),
 *                     attribute 2479 (the option list the test sets, or a
 *                     failure), 5042 (recorded)
 *   TEST.OUTPUTDATA   4748, 2408, 5467, 5471 (recorded; status settable)
 *   TEST.PROBE        5032: hands its text to the test's on_request
 *
 * A script reaches the test while do_event runs through the probe: its
 * function host(text) binds the probe (given to the script as the stream
 * of kind fundamental) with xob and sends it 5032 with the text;
 * on_request then calls the tagset as the output layer would from inside a
 * dispatch.
 */
#ifndef VEK_TESTS_MODULES_TAGSET_TEST_FIXTURE_H
#define VEK_TESTS_MODULES_TAGSET_TEST_FIXTURE_H

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/item_list.h"
#include "hostkernel/objects.h"
#include "script/tagset_object.h"
#include "tests/modules/script_test_fixture.h"

namespace vektest {

/* An item as the stand-ins record it: texts copied. */
struct recorded_item {
  uint16_t id = 0;
  uint16_t type = 0;
  int32_t i = 0;
  bool boolean = false;
  char c = 0;
  void *ptr = nullptr;
  std::string text;
  int32_t list_count = 0;
  vek::host_arg_item *list = nullptr;
};

struct recorded_call {
  uint32_t method = 0;
  std::vector<recorded_item> items;
  const recorded_item *find(uint16_t id) const {
    for (const recorded_item &item : items)
      if (item.id == id) return &item;
    return nullptr;
  }
};

/* The script's helpers: host(text) reaches on_request through the probe;
 * record(...) adds a line to seen, which seen_text() returns. */
inline constexpr char tagset_script_prelude[] = R"(
local probe
seen = {}
function record(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  seen[#seen + 1] = table.concat(parts, " ")
end
function seen_text() return table.concat(seen, "\n") end
function attach_stream(kind, stream)
  if kind == "fundamental" then probe = stream else record("attach", kind, stream ~= nil) end
end
function host(text)
  pcall(function() xob.bind(probe):load_module(text) end)
end
function make_ref(f)
  local registry = debug.getregistry()
  local ref = 1
  while registry[ref] ~= nil do ref = ref + 1 end
  registry[ref] = f
  return ref
end
)";

/* An item as the stand-ins record it. */
inline recorded_item record_item(const vek::host_arg_item &item) {
  recorded_item r;
  r.id = item.id;
  r.type = item.type;
  r.i = item.value.i;
  r.boolean = item.value.counted.boolean != 0;
  r.c = static_cast<char>(item.value.bytes[0]);
  r.ptr = item.value.ptr;
  if (vek::item_type_canonical(item.type) == vek::item_type_text && item.pointer)
    r.text.assign(static_cast<const char *>(item.pointer), item.value.counted.length);
  if (item.type == vek::item_type_list) {
    r.list_count = item.value.counted.length;
    r.list = static_cast<vek::host_arg_item *>(item.pointer);
  }
  return r;
}

inline recorded_call record_call(int64_t method, int64_t count, vek::host_arg_item *items) {
  recorded_call call;
  call.method = static_cast<uint32_t>(method);
  for (int64_t i = 0; items && i < count; ++i) call.items.push_back(record_item(items[i]));
  return call;
}

class tagset_test : public script_test {
 protected:
  static constexpr int32_t variable_count = vek::event_variable_count;
  static constexpr int32_t option_count = vek::event_option_count;

  void SetUp() override {
    script_test::SetUp();
    current_ = this;
    define_stand_ins();
    event_output_ = make("TEST", "EVENTOUTPUT");
    output_data_ = make("TEST", "OUTPUTDATA");
    probe_ = make("TEST", "PROBE");
    /* QEL.LUATAGSET continues QEL.LUA, which is defined first. */
    void *lua = create();
    ASSERT_NE(lua, nullptr);
    end(lua);
  }

  void TearDown() override {
    end_tagset();
    for (void *object : made_) vek::object_term(object);
    made_.clear();
    current_ = nullptr;
    script_test::TearDown();
  }

  /* Writes the tagset script NAME.lua (the helpers below first), makes the
   * tagset, runs it as tagsets.NAME and gives it the probe; the run's status. */
  vek::status_t start(const std::string &name, const std::string &script) {
    write_script(name, std::string(tagset_script_prelude) + script);
    assign_script_folder();
    tagset_ = make_tagset();
    if (tagset_ == nullptr) return vek::status_unknown_class;
    vek::status_t status = run(tagset_, "tagsets." + name);
    if (vek::status_failed(status)) return status;
    vek::status_t attached =
        send(vek::method_attach_stream, {vek::item_int(0, 9), vek::item_object(0, probe_)});
    return vek::status_failed(attached) ? attached : status;
  }

  /* Makes a tagset through the class manager, with the output-data object
   * as item 1 of its constructor unless told otherwise. */
  void *make_tagset(bool with_output_data = true, vek::status_t *status_out = nullptr) {
    std::vector<vek::host_arg_item> items = {vek::item_text(vek::attr_family, "qel"),
                                             vek::item_text(vek::attr_class, "luatagset"),
                                             vek::item_object(vek::attr_out, nullptr)};
    if (with_output_data) items.push_back(vek::item_object(vek::attr_output, output_data_));
    items.push_back(vek::item_pointer(vek::attr_environment, &environment()));
    vek::status_t status =
        vek::kernel_call_method(session().class_manager(), nullptr, vek::method_create_object,
                                static_cast<int32_t>(items.size()), items.data());
    if (status_out) *status_out = status;
    return vek::status_failed(status) ? nullptr : items[2].value.ptr;
  }

  void end_tagset() {
    if (tagset_) vek::object_term(tagset_);
    tagset_ = nullptr;
  }

  vek::tagset_object *tagset_instance() const {
    return reinterpret_cast<vek::tagset_object *>(static_cast<char *>(tagset_) +
                                                  vek::object_class(tagset_)->instance_offset);
  }

  /* Dispatches one event: the two lists, then 1776 when event_output is
   * given and 1830 when style_items is. */
  vek::status_t dispatch(std::vector<vek::host_arg_item> &variables,
                         std::vector<vek::host_arg_item> *options = nullptr,
                         void *event_output = nullptr,
                         std::vector<vek::host_arg_item> *style_items = nullptr) {
    std::vector<vek::host_arg_item> items = {
        vek::item_list(0, variables.data(), static_cast<uint16_t>(variables.size())),
        options ? vek::item_list(0, options->data(), static_cast<uint16_t>(options->size()))
                : vek::item_list(0, nullptr, 0)};
    if (event_output) items.push_back(vek::item_object(vek::attr_event_output, event_output));
    if (style_items)
      items.push_back(vek::item_list(vek::attr_style_items, style_items->data(),
                                     static_cast<uint16_t>(style_items->size())));
    return send(vek::method_do_event, items);
  }

  /* Full-length lists, every element absent. */
  static std::vector<vek::host_arg_item> variables() {
    return std::vector<vek::host_arg_item>(variable_count);
  }
  static std::vector<vek::host_arg_item> options() {
    return std::vector<vek::host_arg_item>(option_count);
  }
  /* A full-length event-variable list with the event name set. */
  std::vector<vek::host_arg_item> event(const char *name) {
    std::vector<vek::host_arg_item> list = variables();
    list[vek::event_element_name] = vek::item_text(vek::attr_event_name, keep(name));
    return list;
  }

  /* Calls a method of the tagset; answers come back in items. */
  vek::status_t send(uint32_t method, std::vector<vek::host_arg_item> &items) {
    return vek::kernel_call_method(tagset_, nullptr, method, static_cast<int32_t>(items.size()),
                                   items.data());
  }
  vek::status_t send(uint32_t method, std::vector<vek::host_arg_item> &&items) {
    return send(method, items);
  }

  /* The first result of a script function, as text. */
  std::string script_text(const std::string &function) {
    vek::host_arg_item results{};
    if (call(tagset_, function, {}, &results) != vek::status_ok) return "<call failed>";
    if (results.value.counted.length == 0) return "<no result>";
    const vek::host_arg_item &first = static_cast<vek::host_arg_item *>(results.pointer)[0];
    if (first.type != vek::item_type_text) return "<not a text>";
    return std::string(static_cast<const char *>(first.pointer), first.value.counted.length);
  }
  /* The lines the script recorded. */
  std::string seen() { return script_text("seen_text"); }

  /* The stand-ins and the tagset. */
  void *event_output_ = nullptr;
  void *output_data_ = nullptr;
  void *probe_ = nullptr;
  void *tagset_ = nullptr;

  std::vector<recorded_call> pushes_, pops_, event_output_calls_, output_data_calls_;
  vek::status_t push_status_ = vek::status_ok;
  vek::status_t pop_status_ = vek::status_ok;
  vek::status_t options_status_ = vek::status_ok;
  vek::status_t output_data_status_ = vek::status_ok;
  /* The option list attribute 2479 answers. */
  std::vector<vek::host_arg_item> style_options_ = options();
  /* What a script's host(text) does. */
  std::function<void(const std::string &)> on_request_;

  static inline tagset_test *current_ = nullptr;

 private:
  static tagset_test &self() { return *current_; }

  static vek::status_t push(void *, vek::method_binding *, int64_t id, int64_t count,
                            vek::host_arg_item *items) {
    self().pushes_.push_back(record_call(id, count, items));
    return self().push_status_;
  }
  static vek::status_t pop(void *, vek::method_binding *, int64_t id, int64_t count,
                           vek::host_arg_item *items) {
    self().pops_.push_back(record_call(id, count, items));
    return self().pop_status_;
  }
  static vek::status_t current_options(void *, vek::method_binding *, int64_t, int64_t,
                                       vek::host_arg_item *item) {
    if (vek::status_failed(self().options_status_)) return self().options_status_;
    item->type = vek::item_type_u64_ref;
    item->value.ptr = self().style_options_.data();
    return vek::status_ok;
  }
  static vek::status_t event_output_call(void *, vek::method_binding *, int64_t id, int64_t count,
                                         vek::host_arg_item *items) {
    self().event_output_calls_.push_back(record_call(id, count, items));
    if (count > 0) items[0] = vek::item_text(0, "current");
    return vek::status_ok;
  }
  static vek::status_t output_data_call(void *, vek::method_binding *, int64_t id, int64_t count,
                                        vek::host_arg_item *items) {
    self().output_data_calls_.push_back(record_call(id, count, items));
    return self().output_data_status_;
  }
  static vek::status_t probe_request(void *, vek::method_binding *, int64_t, int64_t count,
                                     vek::host_arg_item *items) {
    if (count < 1 || !self().on_request_) return vek::status_ok;
    self().on_request_(std::string(static_cast<const char *>(items[0].pointer),
                                   items[0].value.counted.length));
    return vek::status_ok;
  }

  void define_stand_ins() {
    hk::object_system &objects = session().objects();
    hk::host_class *eo = objects.define("TEST", "EVENTOUTPUT", "BASE.OBJECT", 0, 0, nullptr);
    objects.install(eo, vek::method_push_style, push, vek::install_kind_method);
    objects.install(eo, vek::method_pop_style, pop, vek::install_kind_method);
    objects.install(eo, vek::attr_event_options, current_options, vek::install_kind_getter);
    objects.install(eo, vek::method_current_style, event_output_call, vek::install_kind_method);
    hk::host_class *od = objects.define("TEST", "OUTPUTDATA", "BASE.OBJECT", 0, 0, nullptr);
    for (uint32_t id : {vek::method_new_output_file, vek::method_flush_output,
                        vek::method_reset_body, vek::method_close_output_file})
      objects.install(od, id, output_data_call, vek::install_kind_method);
    /* The host searcher reads the probe as a script object: a zeroed one,
     * without a state of its own. */
    hk::host_class *probe = objects.define("TEST", "PROBE", "BASE.OBJECT",
                                           sizeof(vek::script_object), 0, nullptr);
    objects.install(probe, vek::method_load_module, probe_request, vek::install_kind_method);
  }

  void *make(const char *family, const char *klass) {
    vek::host_arg_item items[4] = {vek::item_text(vek::attr_family, family),
                                   vek::item_text(vek::attr_class, klass),
                                   vek::item_object(vek::attr_out, nullptr),
                                   vek::item_pointer(vek::attr_environment, &environment())};
    vek::status_t status = vek::kernel_call_method(session().class_manager(), nullptr,
                                                   vek::method_create_object, 4, items);
    void *object = vek::status_failed(status) ? nullptr : items[2].value.ptr;
    if (object) made_.push_back(object);
    return object;
  }

  std::vector<void *> made_;
};


}  // namespace vektest

#endif
