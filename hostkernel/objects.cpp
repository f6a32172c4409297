#include "hostkernel/objects.h"

#include <algorithm>
#include <cctype>

#include "hostkernel/messages.h"

namespace hk {

using vek::status_t;

std::string upper_name(const char *text, int32_t length) {
  std::string s;
  if (text == nullptr || length <= 0) return s;
  s.assign(text, static_cast<size_t>(length));
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool host_class::installs(uint32_t id) const {
  for (const auto &e : hash_entries)
    if (e->id == id) return true;
  return false;
}

object_system::object_system(void *manager, pending_inserts *inserts)
    : class_manager_(manager), inserts_(inserts) {}

void object_system::set_class_manager(void *manager) {
  class_manager_ = manager;
  for (auto &c : classes_) c->info.class_manager = manager;
}

host_class *object_system::find(const std::string &family, const std::string &name) const {
  auto it = by_name_.find(family + "." + name);
  return it == by_name_.end() ? nullptr : it->second;
}

host_class *object_system::find(const vek::class_record *record) const {
  auto it = by_record_.find(record);
  return it == by_record_.end() ? nullptr : it->second;
}

host_class *object_system::define(const std::string &family, const std::string &name,
                                  const std::string &parent_full_name, int32_t instance_size,
                                  uint32_t flags, status_t *status) {
  auto fail = [&](status_t s) -> host_class * {
    if (status) *status = s;
    return nullptr;
  };
  if (family.empty() || name.empty() || instance_size < 0) return fail(vek::status_code(0x80008009u));
  auto too_long_name = [&](const char *what, const std::string &text) {
    return fail(inserts_ ? too_long(*inserts_, what, text.size(), class_name_limit)
                         : vek::status_too_long);
  };
  if (family.size() > class_name_limit) return too_long_name("The family name", family);
  if (name.size() > class_name_limit) return too_long_name("The class name", name);
  if (find(family, name) != nullptr) return fail(vek::status_code(0x8000800Au));
  host_class *parent = nullptr;
  if (!parent_full_name.empty()) {
    auto it = by_name_.find(parent_full_name);
    if (it == by_name_.end()) return fail(vek::status_unknown_class);
    parent = it->second;
  }

  auto klass = std::make_unique<host_class>();
  host_class *c = klass.get();
  c->family = family;
  c->name = name;
  c->parent = parent;
  c->flags = flags;
  c->instance_size = instance_size;

  c->chain_record[0] = &c->info;
  c->info.chain_head = c->chain_record;
  c->info.class_name = c->name.c_str();
  c->info.class_name_length = static_cast<int32_t>(c->name.size());
  c->info.family_name = c->family.c_str();
  c->info.family_name_length = static_cast<int32_t>(c->family.size());
  c->info.class_manager = class_manager_;

  c->buckets.assign(class_hash_buckets, nullptr);
  c->record.info = &c->info;
  c->record.parent = parent ? &parent->record : nullptr;
  c->record.buckets = c->buckets.data();
  c->record.hash_mask = class_hash_buckets - 1;

  int32_t parent_extent = parent ? parent->extent : object_header_size;
  if (parent && (flags & vek::class_flag_continues_parent)) {
    c->record.instance_offset = parent->record.instance_offset;
    c->extent = std::max(parent_extent, c->record.instance_offset + instance_size);
  } else {
    c->record.instance_offset = (parent_extent + 15) & ~15;
    c->extent = c->record.instance_offset + instance_size;
  }

  c->binding.installer = &c->record;
  c->binding.parent = c->record.parent;
  if (parent) {
    for (uint32_t id = vek::fixed_method_first; id <= vek::fixed_method_last; ++id)
      vek::class_fixed_pair(&c->record, id) = vek::class_fixed_pair(&parent->record, id);
    c->attributes = parent->attributes;
  }

  by_name_[c->full_name()] = c;
  by_record_[&c->record] = c;
  classes_.push_back(std::move(klass));
  if (status) *status = vek::status_ok;
  return c;
}

status_t object_system::define(vek::class_request *request,
                               const vek::class_definition *d) {
  if (request == nullptr || d == nullptr || d->family == nullptr || d->class_name == nullptr ||
      d->family_length <= 0 || d->class_name_length <= 0 || d->instance_size < 0)
    return vek::status_code(0x80008009u);
  std::string parent_name = "BASE.OBJECT";
  if (d->parent_name_count > 0 && d->parent_names != nullptr && d->parent_names[0] != nullptr)
    parent_name = upper_name(d->parent_names[0],
                             static_cast<int32_t>(std::char_traits<char>::length(d->parent_names[0])));
  status_t status = vek::status_ok;
  host_class *c = define(upper_name(d->family, d->family_length),
                         upper_name(d->class_name, d->class_name_length), parent_name,
                         d->instance_size, d->flags, &status);
  if (c == nullptr) return status;
  if (d->module_code_count > 0 && d->module_codes != nullptr && d->module_codes[0] != nullptr)
    c->module_code.assign(d->module_codes[0], 8);
  for (int32_t i = 0; d->attributes != nullptr && i < d->attribute_count; ++i) {
    const vek::class_member_record &a = d->attributes[i];
    /* A stored text (a text record) or a stored object (a pointer). */
    bool text = (a.flags & vek::member_flag_stored_text) == vek::member_flag_stored_text;
    bool object = !text && (a.flags & vek::member_flag_stored) && a.item_type == vek::item_type_object;
    int32_t size = text ? static_cast<int32_t>(sizeof(vek::stored_text)) : 8;
    if ((text || object) && a.instance_offset >= 0 && a.instance_offset + size <= d->instance_size) {
      attribute_slot slot;
      slot.stored_offset = c->record.instance_offset + a.instance_offset;
      slot.stored_type = text ? vek::item_type_text : vek::item_type_object;
      c->attributes[a.id] = slot;
    }
  }
  request->existing = &c->record;
  return vek::status_ok;
}

status_t object_system::install(host_class *c, uint32_t id, vek::method_fn function,
                                vek::install_kind kind) {
  if (c == nullptr || function == nullptr) return vek::status_code(0x80008009u);
  auto entry = std::make_unique<vek::method_entry>();
  entry->function = function;
  entry->id = static_cast<int32_t>(id);
  vek::method_entry *e = entry.get();
  c->entries.push_back(std::move(entry));

  if (kind == vek::install_kind_getter) {
    attribute_slot &slot = c->attributes[id];
    slot.getter = e;
    slot.binding = &c->binding;
    return vek::status_ok;
  }

  /* A second install of an id replaces the first. */
  int32_t index = c->record.hash_mask & static_cast<int32_t>(id);
  vek::method_hash_entry *found = nullptr;
  for (auto *h = c->buckets[index]; h; h = h->next)
    if (h->id == id) found = h;
  if (found) {
    found->entry = e;
  } else {
    auto h = std::make_unique<vek::method_hash_entry>();
    h->id = id;
    h->entry = e;
    h->binding = &c->binding;
    h->next = c->buckets[index];
    c->buckets[index] = h.get();
    c->hash_entries.push_back(std::move(h));
  }
  if (id >= vek::fixed_method_first && id <= vek::fixed_method_last) {
    vek::class_fixed_pair(&c->record, id) = {e, &c->binding};
    inherit_to_children(c, id);
  }
  return vek::status_ok;
}

void object_system::inherit_to_children(host_class *c, uint32_t id) {
  for (auto &k : classes_) {
    if (k->parent != c || k->installs(id)) continue;
    vek::class_fixed_pair(&k->record, id) = vek::class_fixed_pair(&c->record, id);
    inherit_to_children(k.get(), id);
  }
}

}  // namespace hk
