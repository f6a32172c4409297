/*
 * Implements style objects: ordered entries of name and value, looked up without regard to case. A
 * style_state keeps the entries beside a list of prepared answer items, one per entry at the same
 * index, and a find answers from these. make_style fills a new style, and style_set or overrides
 * read from a scanner change it; all three finish with refresh_answers, because an answer item
 * describes the value as it was when the item was built. define_style must have run before a style
 * can be made.
 */
#include "hostkernel/classes/style_class.h"

#include <strings.h>

#include <deque>
#include <memory>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/state_lifecycle.h"
#include "hostkernel/classes/style_overrides.h"
#include "hostkernel/classes/template/scanner.h"
#include "hostkernel/host_strings.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

// Invariant: answers[i] describes the value of entries[i], so code that changes entries must call
// refresh_answers before the next find. The parent is a bare pointer, which this state neither
// keeps alive nor ends.
struct style_state {
  style_entries entries;
  std::deque<host_arg_item> answers;   /* one per entry: the list a find answers */
  void *parent = nullptr;
};

host_class *style_class() { return session::current().objects().find("TEMPLATE", "STYLE"); }

// Sizes are compared first, so "font" does not match "fontsize", and strncasecmp stays within both
// views, which need not end in a zero byte.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Takes the key from a host string or a text item. A null text in either gives an empty key; a
// null host string, a negative length or another item type is refused.
bool key_text(const host_arg_item &item, std::string_view *key) {
  if (item.type == vek::item_type_host_string) {
    auto s = static_cast<const host_string *>(item.value.ptr);
    if (s == nullptr || s->length < 0) return false;
    *key = std::string_view(s->text ? s->text : "", static_cast<size_t>(s->text ? s->length : 0));
    return true;
  }
  if (vek::item_type_canonical(item.type) == vek::item_type_text) {
    *key = std::string_view(static_cast<const char *>(item.pointer ? item.pointer : ""),
                            item.pointer ? item.value.counted.length : 0);
    return true;
  }
  return false;
}

// Rebuilds the whole list, as adding an entry may move the stored values. The old items are
// dropped, so a list answered by an earlier find must not be used after the style changes.
void refresh_answers(style_state &s) {
  s.answers.clear();
  for (const auto &[name, value] : s.entries)
    s.answers.push_back(vek::item_text(0, value.data(), static_cast<uint16_t>(value.size())));
}

status_t style_find(void *object, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  style_state *s = binding_state<style_state>(object, binding);
  std::string_view key;
  if (s == nullptr || count < 2 || items == nullptr || !key_text(items[0], &key))
    return vek::status_bad_request;
  host_arg_item &answer = items[1];
  // Tested before the entries and with exact case, so an entry stored under this very name is not
  // reached by a find.
  if (key == style_parent_key) {
    if (s->parent == nullptr) return vek::status_key_not_found;
    answer.type = vek::item_type_object;
    answer.value.ptr = s->parent;
    return vek::status_ok;
  }
  for (size_t i = 0; i < s->entries.size(); ++i) {
    // The first match wins, which matters when make_style was given duplicate names.
    if (!same_name(s->entries[i].first, key)) continue;
    // A list answer points at the item kept in the state, one item long. Any other answer is
    // overwritten with a text that keeps its id.
    if (answer.type == vek::item_type_list) {
      answer.pointer = &s->answers[i];
      answer.value.counted.length = 1;
    } else {
      answer = vek::item_text(answer.id, s->answers[i].value.counted.length
                                             ? static_cast<const char *>(s->answers[i].pointer)
                                             : "",
                              s->answers[i].value.counted.length);
    }
    return vek::status_ok;
  }
  return vek::status_key_not_found;
}

/* 1825: reads overrides from a template compiler's scanner (item 0) up to
 * the closing bracket (item 1, a one-character text) into the style. */
status_t style_read_overrides(void *object, method_binding *binding, int64_t, int64_t count,
                              host_arg_item *items) {
  style_state *s = binding_state<style_state>(object, binding);
  if (s == nullptr || count < 2 || items == nullptr) return vek::status_bad_request;
  template_scanner *scanner = template_scanner::of(items[0].value.ptr);
  if (scanner == nullptr || vek::item_type_canonical(items[1].type) != vek::item_type_text ||
      items[1].value.counted.length != 1 || items[1].pointer == nullptr)
    return vek::status_bad_request;
  char close = *static_cast<const char *>(items[1].pointer);
  // Overrides are gathered apart from the style, so a source that fails halfway leaves the style
  // as it was.
  style_entries read;
  if (!read_style_overrides(*scanner, close, &read)) return status_style_override;
  // With a=1 in the style, the overrides A=2 and b=3 set the existing entry to 2, keeping its
  // place and the spelling a, and append b.
  for (auto &[name, value] : read) {
    bool replaced = false;
    for (auto &entry : s->entries)
      if (same_name(entry.first, name)) entry.second = value, replaced = true;
    if (!replaced) s->entries.emplace_back(name, value);
  }
  refresh_answers(*s);
  return vek::status_ok;
}

}  // namespace

void define_style(session &s) {
  object_system &objects = s.objects();
  host_class *c = define_state_class<style_state>(objects, "TEMPLATE", "STYLE");
  objects.install(c, vek::method_find, style_find, vek::install_kind_method);
  objects.install(c, method_read_overrides, style_read_overrides, vek::install_kind_method);
}

vek::status_t make_style(session &s, pool *p, void *parent, const style_entries &entries,
                         void **out) {
  *out = nullptr;
  void *style = nullptr;
  host_arg_item in_pool = vek::item_pointer(vek::attr_pool, p ? p : &s.default_pool());
  status_t status = create_host_object(s, "template", "style", {in_pool}, &style);
  if (vek::status_failed(status)) return status;
  // The constructor installed by define_state_class has attached an empty state, which is filled
  // here.
  auto state = instance_state<style_state>(style, style_class());
  state->entries = entries;
  state->parent = parent;
  refresh_answers(*state);
  *out = style;
  return vek::status_ok;
}

vek::status_t style_set(void *style, std::string_view name, std::string_view value) {
  auto state = instance_state<style_state>(style, style_class());
  if (state == nullptr || name.empty()) return vek::status_bad_request;
  // Both lengths are checked before anything changes, so a refused call leaves the style as it
  // was.
  if (name.size() > stored_text_limit || value.size() > stored_text_limit)
    return status_stored_text_too_long;
  // The loop does not stop at the first match: duplicates that came in through make_style all take
  // the new value.
  bool replaced = false;
  for (auto &entry : state->entries)
    if (same_name(entry.first, name)) {
      entry.second = value;
      replaced = true;
    }
  if (!replaced) state->entries.emplace_back(name, value);
  refresh_answers(*state);
  return vek::status_ok;
}

// The pointer leads into the style's own state, so later changes show through it and it must not
// outlive the object.
const style_entries *style_entries_of(void *object) {
  auto state = instance_state<style_state>(object, style_class());
  return state ? &state->entries : nullptr;
}

}  // namespace hk
