/*
 * Store-stream services: values and expressions in their stored form
 * (hostkernel/store_values.h), and dimension texts.
 *
 * A write builds the value's bytes first and hands them to the stream in
 * one piece, so a value that cannot be stored leaves the stream as it was.
 * A read allocates the texts it reads from the pool it is given (zero
 * filled, NUL-terminated); a style object read back is a new style in
 * that pool.
 */
#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "hostkernel/classes/style_class.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"
#include "hostkernel/store_values.h"
#include "hostkernel/where_expression.h"

namespace hk {

/* The stand-in's stream writer (output_services.cpp). */
vek::status_t host_stream_write(void *stream, const char *format, ...);

namespace {

vek::status_t write_bytes(void *stream, const std::string &bytes) {
  return host_stream_write(stream, "*b", static_cast<int32_t>(bytes.size()), bytes.data());
}

std::string_view counted_text(const vek::host_arg_item &item) {
  if (item.pointer == nullptr) return {};
  return std::string_view(static_cast<const char *>(item.pointer), item.value.counted.length);
}

pool *pool_of(session &s, void *handle) {
  auto p = static_cast<pool *>(handle);
  return p != nullptr && s.owns_pool(p) ? p : nullptr;
}

/* A NUL-terminated copy of a text in a pool. */
char *copy_text(pool &p, std::string_view text) {
  auto copy = static_cast<char *>(p.allocate(static_cast<int64_t>(text.size()) + 1, 0x2006));
  if (copy != nullptr) std::memcpy(copy, text.data(), text.size());
  return copy;
}

vek::status_t refuse_type(vek::status_t status, uint16_t type) {
  session::current().inserts().set_for(status, {std::to_string(type)});
  return status;
}

}  // namespace

vek::status_t host_stream_write_value(void *stream, const vek::host_arg_item *item, void *) {
  if (stream == nullptr || item == nullptr) return vek::status_bad_request;
  storable_value value;
  value.id = item->id;
  value.type = vek::item_type_canonical(item->type);
  value.scalar = *item;
  value.scalar.type = value.type;
  switch (value.type) {
    case vek::item_type_text: value.text = counted_text(*item); break;
    case vek::item_type_cstring:
      if (item->value.cstr != nullptr) value.text = item->value.cstr;
      break;
    case vek::item_type_host_string:
      if (auto s = static_cast<const host_string *>(item->value.ptr); s && s->text && s->length > 0)
        value.text = std::string_view(s->text, static_cast<size_t>(s->length));
      break;
    case vek::item_type_u64_ref: {
      /* A dimension: stored as the text it was converted from. */
      auto d = static_cast<const vek::dimension_record *>(item->value.ptr);
      if (d == nullptr || d->text_length < 0 || (d->text == nullptr && d->text_length > 0))
        return refuse_type(status_value_not_storable, item->type);
      value.type = vek::item_type_text;
      value.text = std::string_view(d->text ? d->text : "", static_cast<size_t>(d->text_length));
      break;
    }
    case vek::item_type_object:
      value.style = style_entries_of(item->value.ptr);
      break;
    default: break;
  }
  std::string bytes;
  vek::status_t status = put_stored_value(bytes, value);
  if (status == status_value_not_storable) return refuse_type(status, item->type);
  if (vek::status_failed(status)) return status;
  return write_bytes(stream, bytes);
}
HK_SERVICE(host_stream_write_value);

vek::status_t host_stream_read_value(vek::store_stream *stream, vek::host_arg_item *item,
                                     void *pool_handle, void *, int32_t, int32_t, int32_t) {
  session &s = session::current();
  pool *p = pool_of(s, pool_handle);
  if (stream == nullptr || item == nullptr || p == nullptr) return vek::status_bad_request;
  int32_t start = stream->offset;
  read_value value;
  vek::status_t status = read_stored_value(*stream, &value);
  if (vek::status_failed(status)) return status;
  vek::host_arg_item result = value.item;
  switch (result.type) {
    case vek::item_type_text: case vek::item_type_cstring: {
      char *copy = copy_text(*p, value.text);
      if (copy == nullptr) break;
      if (result.type == vek::item_type_text)
        result = vek::item_text(result.id, copy, static_cast<uint16_t>(value.text.size()));
      else
        result.value.cstr = copy;
      *item = result;
      return vek::status_ok;
    }
    case vek::item_type_host_string:
      result.value.ptr = intern_host_string(value.text);
      *item = result;
      return vek::status_ok;
    case vek::item_type_object: {
      style_entries entries;
      for (auto [name, text] : value.style) entries.emplace_back(name, text);
      void *style = nullptr;
      status = make_style(s, p, nullptr, entries, &style);
      if (vek::status_failed(status)) {
        stream->offset = start;
        return status;
      }
      result.value.ptr = style;
      *item = result;
      return vek::status_ok;
    }
    default:
      *item = result;
      return vek::status_ok;
  }
  stream->offset = start;
  return vek::status_out_of_memory;
}
HK_SERVICE(host_stream_read_value);

vek::status_t host_stream_write_expr(void *expression, void *, void *stream, void *, int32_t) {
  if (expression == nullptr || stream == nullptr) return vek::status_bad_request;
  std::string bytes;
  vek::status_t status =
      put_stored_text(bytes, expression_text(*static_cast<const where_expression *>(expression)));
  if (vek::status_failed(status)) return status;
  return write_bytes(stream, bytes);
}
HK_SERVICE(host_stream_write_expr);

vek::status_t host_stream_read_expr(void **expression_out, void *pool_handle,
                                    vek::store_stream *stream, void *, int32_t) {
  pool *p = pool_of(session::current(), pool_handle);
  if (expression_out == nullptr || stream == nullptr || p == nullptr)
    return vek::status_bad_request;
  int32_t start = stream->offset;
  std::string_view text;
  if (!read_stored_text(*stream, &text)) return status_stored_value_damaged;
  if (!valid_where_expression(text)) {
    stream->offset = start;
    return status_stored_value_damaged;
  }
  where_expression *e = compile_where_expression(*p, text);
  if (e == nullptr) {
    stream->offset = start;
    return vek::status_out_of_memory;
  }
  *expression_out = e;
  return vek::status_ok;
}
HK_SERVICE(host_stream_read_expr);

vek::status_t host_parse_dimension(const char *text, int32_t length, vek::dimension_record *record,
                                   int32_t) {
  if (record == nullptr || length < 0 || (text == nullptr && length > 0))
    return vek::status_bad_request;
  std::string_view all(text ? text : "", static_cast<size_t>(length));
  auto refuse = [&] {
    session::current().inserts().set_for(status_not_a_dimension, {std::string(all)});
    return status_not_a_dimension;
  };
  std::string_view rest = all;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value,
                                      std::chars_format::fixed);
  if (error != std::errc() || !std::isfinite(value)) return refuse();
  std::string_view unit(end, static_cast<size_t>(rest.data() + rest.size() - end));
  while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
  struct unit_name {
    const char *name;
    vek::dimension_unit unit;
  } static constexpr units[] = {
      {"", vek::dimension_pixels},      {"PX", vek::dimension_pixels},
      {"PT", vek::dimension_points},    {"IN", vek::dimension_inches},
      {"CM", vek::dimension_centimeters}, {"MM", vek::dimension_millimeters},
      {"%", vek::dimension_percent},    {"PCT", vek::dimension_percent},
      {"SPX$", vek::dimension_scaled_pixels},
  };
  for (const unit_name &u : units) {
    if (unit.size() != std::strlen(u.name) || strncasecmp(unit.data(), u.name, unit.size()) != 0)
      continue;
    *record = vek::dimension_record{value, u.unit, length, text};
    return vek::status_ok;
  }
  return refuse();
}
HK_SERVICE(host_parse_dimension);

}  // namespace hk
