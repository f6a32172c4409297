/*
 * utils.zipentry: the facts of one entry ({0, text, the name} at its
 * making).  Method 2 gives, by id: 138 the name, 5850 the comment, 5836
 * the packed size and 381 the size (type 7; type 0 when not known), 5834
 * the CRC, 2738 the modification (a host datetime; missing when not
 * known), 5852 whether it is a folder, 5853 the method, 613 the version
 * needed, 6190 the file mode (0 when the archive gives none).  Method 1
 * takes the comment, packed size, size, CRC, method and modification that
 * a writer is to use; sizes and CRC given are checked against the data.
 */
#include <cmath>
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/zip.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/output_items.h"
#include "hostkernel/classes/state_lifecycle.h"
#include "hostkernel/classes/zip/zip_states.h"

namespace hk::zip {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

// Looked up in the current session at each call, so no class pointer is kept from one session to
// another.
host_class *entry_class() { return session::current().objects().find("UTILS", "ZIPENTRY"); }

// The parent's constructor runs first, and the state is then attached to the object in items[0].
// The search for the name starts at items + 1, past the object's own item. A missing name is no
// error.
status_t entry_new(void *context, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  status_t status = vek::parent_construct(context, binding, count, items);
  if (vek::status_failed(status)) return status;
  auto state = std::make_shared<entry_state>();
  if (host_arg_item *name = positional(items + 1, count - 1, vek::item_type_text))
    state->facts.name = std::string(item_view(*name));
  attach_state(items[0].value.ptr, binding, std::move(state));
  items[0].id = vek::attr_out;
  return vek::status_ok;
}

// Hands out a pointer into the entry's own string, not a copy, so it holds only while that string
// is unchanged and the entry lives. The length field has 16 bits: a comment of 70,000 bytes is
// given as its first 65,535.
void give_text(host_arg_item &item, const std::string &text) {
  item.type = vek::item_type_text;
  item.value.u64 = 0;
  item.value.counted.length = static_cast<uint16_t>(std::min<size_t>(text.size(), UINT16_MAX));
  item.pointer = const_cast<char *>(text.data());
}

// Type 0 lets the caller tell a size that is not known from a true size of 0.
void give_u64(host_arg_item &item, bool known, uint64_t value) {
  item.type = known ? vek::item_type_u64_ref : 0;
  item.value.u64 = known ? value : 0;
}

// Answers in the caller's items, in place. An unknown id sets the status to return but does not
// undo or prevent the answers to the other items, so a failed call may still have filled some.
status_t entry_get(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  auto *s = binding_state<entry_state>(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  const entry_facts &f = s->facts;
  status_t result = vek::status_ok;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    switch (item.id) {
      case vek::attr_name: give_text(item, f.name); break;
      case vek::attr_zip_comment: give_text(item, f.comment); break;
      case vek::attr_zip_packed: give_u64(item, f.packed_known, f.packed); break;
      case vek::attr_size: give_u64(item, f.size_known, f.size); break;
      case vek::attr_zip_crc:
        item.type = vek::item_type_uint;
        item.value.u64 = f.crc;
        break;
      case vek::attr_modified:
        item.type = vek::item_type_double;
        // The missing value is stored as bits through u64, which keeps its exact pattern;
        // entry_set compares against the same bits.
        if (f.modified_known) item.value.d = f.modified;
        else item.value.u64 = vek::missing_double_bits;
        break;
      case vek::attr_is_directory:
        item.type = vek::item_type_boolean;
        // Clears the whole value before the boolean is set, so no bytes of the caller's old value
        // remain beside it.
        item.value.u64 = 0;
        item.value.counted.boolean = f.is_directory() ? 1 : 0;
        break;
      case vek::attr_zip_method:
        item.type = vek::item_type_ushort;
        item.value.u64 = f.method;
        break;
      case vek::attr_version:
        item.type = vek::item_type_ushort;
        item.value.u64 = f.version;
        break;
      case vek::attr_zip_mode:
        item.type = vek::item_type_uint;
        item.value.u64 = f.mode;
        break;
      default: result = vek::status_no_such_attribute; break;
    }
  });
  return result;
}

// Takes a count from any of three forms: a 64-bit item as it stands, a double that is whole, or
// whatever item_whole_number accepts. The last goes through a signed number, so only the first two
// can give values above INT64_MAX. *out is left alone on failure.
bool item_u64(const host_arg_item &item, uint64_t *out) {
  int64_t whole = 0;
  if (item.type == vek::item_type_u64_ref) {
    *out = item.value.u64;
    return true;
  }
  if (item.type == vek::item_type_double) {
    double d = item.value.d;
    // Written as !(d >= 0) so that NaN is refused along with negative numbers. The upper limit is
    // 2^64, since casting a double that large to uint64_t is undefined; it also stops infinity,
    // which equals its own floor. So 4096.0 passes, while 1.5 and -1.0 do not.
    if (!(d >= 0) || d != std::floor(d) || d >= 18446744073709551616.0) return false;
    *out = static_cast<uint64_t>(d);
    return true;
  }
  if (!item_whole_number(item, &whole) || whole < 0) return false;
  *out = static_cast<uint64_t>(whole);
  return true;
}

// Comment, method and modification go straight into facts, while sizes and CRC go into given, each
// with a flag that it was set. entry_get reads facts alone, so setting a size here does not by
// itself change what it answers.
status_t entry_set(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  auto *s = binding_state<entry_state>(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  status_t result = vek::status_ok;
  // The return after refuse leaves only the handling of that one item. Items before and after it
  // still take effect, and when several are refused the last one decides the status and its text.
  auto refuse = [&](const char *what) {
    session::current().inserts().set_for(vek::status_zip_stream_state, {what});
    result = vek::status_zip_stream_state;
  };
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    uint64_t v = 0;
    switch (item.id) {
      case vek::attr_zip_comment:
        if (!item_is_text(item)) return refuse("the comment is a text");
        s->facts.comment = std::string(item_view(item));
        break;
      case vek::attr_zip_packed:
        if (!item_u64(item, &v)) return refuse("the packed size is a whole number of 0 or more");
        s->given.packed = true;
        s->given.packed_value = v;
        break;
      case vek::attr_size:
        if (!item_u64(item, &v)) return refuse("the size is a whole number of 0 or more");
        s->given.size = true;
        s->given.size_value = v;
        break;
      case vek::attr_zip_crc:
        // The range is tested on the 64-bit value, before the cast below would silently drop the
        // upper bits.
        if (!item_u64(item, &v) || v > UINT32_MAX) return refuse("the CRC is a whole number below 2^32");
        s->given.crc = true;
        s->given.crc_value = static_cast<uint32_t>(v);
        break;
      case vek::attr_zip_method: {
        int64_t m = -1;
        if (!item_whole_number(item, &m) || (m != method_stored && m != method_deflated))
          return refuse("the method is 0 (stored) or 8 (deflated)");
        s->facts.method = static_cast<uint16_t>(m);
        break;
      }
      case vek::attr_modified:
        if (item.type != vek::item_type_double) return refuse("the modification is a host datetime");
        // Missing is recognised by its bits, because a NaN never compares equal as a double. Any
        // other NaN counts as missing too.
        if (item.value.u64 == vek::missing_double_bits || std::isnan(item.value.d)) {
          s->facts.modified_known = false;
        } else {
          s->facts.modified = item.value.d;
          s->facts.modified_known = true;
        }
        break;
      // The name also ends up here: it can be read by entry_get but not changed after the making.
      default: result = vek::status_no_such_attribute; break;
    }
  });
  return result;
}

}  // namespace

// The way from an object pointer to its entry state for the sequences, which test the answer for
// null before using it.
entry_state *entry_of(void *object) { return instance_state<entry_state>(object, entry_class()); }

// The assignment replaces all the facts, name included, so the name passed at the making does not
// last. On success the caller has the object in *out and must see to its end; input_next does so
// by putting it on its list.
status_t make_entry_object(const entry_facts &facts, void **out) {
  host_arg_item name = vek::item_text(0, "", 0);
  status_t status = create_host_object(session::current(), "utils", "zipentry", {name}, out);
  if (vek::status_failed(status)) return status;
  entry_of(*out)->facts = facts;
  return status;
}

// The list is emptied afterwards, so a second call finds nothing left to end.
void end_objects(std::vector<void *> &objects) {
  for (void *o : objects) vek::object_term(o);
  objects.clear();
}

// An entry holds no other objects, so the shared state_object_term serves as it is; the sequences
// need a term of their own.
void define_entry(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("UTILS", "ZIPENTRY", "BASE.OBJECT", host_state_instance_size, 0, nullptr);
  objects.install(c, vek::method_new, entry_new, vek::install_kind_constructor);
  objects.install(c, vek::method_term, state_object_term, vek::install_kind_method);
  objects.install(c, vek::method_get_attributes, entry_get, vek::install_kind_method);
  objects.install(c, vek::method_set_attributes, entry_set, vek::install_kind_method);
}

}  // namespace hk::zip
