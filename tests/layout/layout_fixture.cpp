#include "tests/layout/layout_fixture.h"

#include <stdlib.h>

#include <cstring>

#include "frame/dispatch.h"
#include "host/store_stream.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/template/store_stream_class.h"
#include "hostkernel/classes/template/template_compile.h"
#include "hostkernel/store_values.h"
#include "layout/layout_node.h"
#include "tests/modules/module_fixture.h"

namespace vektest {

namespace fs = std::filesystem;

namespace {

void append_item(std::string &out, const vek::host_arg_item &item) {
  out += std::to_string(item.id) + ":";
  switch (vek::item_type_canonical(item.type)) {
    case vek::item_type_int: out += std::to_string(item.value.i); break;
    case vek::item_type_char: out += "c'" + std::string(1, static_cast<char>(item.value.c)) + "'"; break;
    case vek::item_type_text:
      out += "'" + std::string(static_cast<const char *>(item.pointer), item.value.counted.length) + "'";
      break;
    case vek::item_type_u64_ref: {
      auto d = static_cast<const vek::dimension_record *>(item.value.ptr);
      out += "dim'" + std::string(d->text, static_cast<size_t>(d->text_length)) + "'";
      break;
    }
    case vek::item_type_object: out += "style"; break;
    default: out += "type" + std::to_string(item.type); break;
  }
}

}  // namespace

std::string node_text(const vek::layout_node *node) {
  if (node == nullptr) return "-";
  std::string out = std::to_string(node->kind);
  if (node->item_count > 0) {
    out += "{";
    for (int32_t i = 0; i < node->item_count; ++i) {
      if (i > 0) out += ",";
      append_item(out, node->items[i]);
    }
    out += "}";
  }
  if (node->flags & vek::node_flag_where) out += "w";
  if (node->header_region) out += "h<" + node_text(node->header_region) + ">";
  if (node->footer_region) out += "f<" + node_text(node->footer_region) + ">";
  if (node->first_child) {
    out += "[";
    const vek::layout_node *child = node->first_child;
    for (int32_t i = 0; i < node->child_count; ++i, child = child->next) {
      if (i > 0) out += ",";
      out += node_text(child);
    }
    out += "]";
  }
  return out;
}

void layout_fixture::SetUp() {
  char name[] = "/tmp/vek-layout-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  store_ = name;
  hk::session_options options = module_session_options();
  options.store_dir = store_.string();
  session_ = std::make_unique<hk::session>(options);
  std::string error;
  ASSERT_NE(session_->load_module("vekpanes", &error), nullptr) << error;
}

void layout_fixture::TearDown() {
  for (void *object : objects_) vek::object_term(object);
  session_.reset();
  fs::remove_all(store_);
}

void *layout_fixture::make_layout() {
  void *object = nullptr;
  EXPECT_EQ(hk::create_host_object(session(), "template", "layout", {}, &object), vek::status_ok);
  if (object) objects_.push_back(object);
  return object;
}

vek::layout_instance &layout_fixture::data(void *object) {
  auto record = vek::object_class(object);
  return *reinterpret_cast<vek::layout_instance *>(static_cast<char *>(object) +
                                                   record->instance_offset);
}

vek::status_t layout_fixture::reduce(void *object, int16_t action,
                                     std::initializer_list<int16_t> values,
                                     const std::string &token) {
  std::vector<int16_t> record = {action, static_cast<int16_t>(values.size())};
  record.insert(record.end(), values.begin(), values.end());
  vek::scan_token t{};
  bool digits = !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
  t.token_class = !token.empty() && (token[0] == '\'' || token[0] == '"') ? vek::token_class_quoted
                  : digits                                               ? vek::token_class_integer
                                                                         : 2;
  t.text = token.data();
  t.written = token.data();
  t.length = static_cast<uint16_t>(token.size());
  vek::host_arg_item items[3] = {vek::item_pointer(0, &parse_), vek::item_pointer(0, &t),
                                 vek::item_pointer(0, record.data())};
  return vek::kernel_call_method(object, nullptr, 262, 3, items);
}

vek::status_t layout_fixture::compile(void *object, const std::string &text, std::string *error,
                                      std::vector<uint32_t> *counts) {
  hk::template_source source;
  source.text = text;
  source.file = "test.layout";
  source.production_counts = counts;
  vek::host_arg_item item = vek::item_pointer(0, &source);
  vek::status_t status = vek::kernel_call_method(object, nullptr, 522, 1, &item);
  if (error) *error = source.error;
  return status;
}

std::string layout_fixture::stored(void *object) {
  void *stream = nullptr;
  EXPECT_EQ(hk::make_store_stream(session(), &stream), vek::status_ok);
  vek::host_arg_item items[2] = {vek::item_object(0, stream), vek::item_pointer(0, nullptr)};
  vek::status_t status = vek::kernel_call_method(object, nullptr, 183, 2, items);
  EXPECT_EQ(status, vek::status_ok);
  std::string bytes = *hk::store_stream_bytes(stream);
  vek::object_term(stream);
  return bytes;
}

vek::status_t layout_fixture::load(void *object, const std::string &bytes) {
  vek::store_stream stream = hk::store_stream_over(bytes);
  vek::host_arg_item items[2] = {vek::item_pointer(0, &stream), vek::item_pointer(0, nullptr)};
  return vek::kernel_call_method(object, nullptr, 184, 2, items);
}

std::string layout_fixture::parent_part() {
  std::string bytes = stored(make_layout());
  return bytes.size() >= 20 ? bytes.substr(0, bytes.size() - 20) : bytes;
}

std::string stored_ints(std::initializer_list<int32_t> values) {
  std::string out;
  for (int32_t v : values) hk::put_stored_int(out, v);
  return out;
}

std::vector<int32_t> ints_of(const std::string &bytes) {
  std::vector<int32_t> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

}  // namespace vektest
