#include "hostkernel/classes/template/template_actions.h"

#include <cctype>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/item.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/style_class.h"
#include "hostkernel/classes/template/scanner.h"
#include "hostkernel/classes/template/template_compile.h"
#include "hostkernel/classes/template/template_state.h"
#include "hostkernel/session.h"

namespace hk {

vek::status_t host_scan_number(const vek::scan_token *token, double *number);

namespace {

enum template_action : int16_t {
  action_attribute = 4,
  action_style_override = 5,
  action_tree = 6,
  action_notes = 7,
  action_variable = 8,
  action_end = 11,
};

/* Values of action 4:2,k: what the setting's value is. */
enum attribute_value : int16_t {
  value_name = 1,
  value_text = 3,
  value_format = 4,
  value_flag = 5,
  value_parent = 8,
  value_style_name = 14,
};
constexpr int16_t value_remove_contents = 98;
constexpr int16_t value_remove = 99;

/* Values of action 8:1,k. */
constexpr int16_t declare_label = 4;
constexpr int16_t declare_default = 5;

int16_t value_at(std::span<const int16_t> values, size_t i) {
  return i < values.size() ? values[i] : int16_t{-1};
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

class action_context {
 public:
  action_context(void *object, template_state &state, template_scanner &scanner)
      : object_(object), state_(state), scanner_(scanner), token_(scanner.token()) {}

  std::string_view written() const { return std::string_view(token_.text, token_.length); }
  bool quoted() const { return token_.token_class == vek::token_class_quoted; }
  /* The token's value: a quoted string without its quotes, else as written. */
  std::string value() const { return quoted() ? unquoted(written()) : std::string(written()); }
  std::string_view token_name() const {
    return scanner_.grammar().token_name(token_.token_class);
  }

  vek::status_t fail(std::string message) {
    scanner_.fail(scanner_.token_location(), std::move(message));
    return status_template_source;
  }

  vek::status_t attribute(std::span<const int16_t> values);
  vek::status_t style_override();
  vek::status_t variable(int16_t what);

  void set_text(std::string name, std::string text) {
    template_attribute a;
    a.name = std::move(name);
    a.type = vek::item_type_text;
    a.text = std::move(text);
    state_.set_attribute(std::move(a));
  }
  void set_number(std::string name, int32_t number) {
    template_attribute a;
    a.name = std::move(name);
    a.type = vek::item_type_int;
    a.number = number;
    state_.set_attribute(std::move(a));
  }

  void *object_;
  template_state &state_;
  template_scanner &scanner_;
  const vek::scan_token &token_;
};

vek::status_t action_context::attribute(std::span<const int16_t> values) {
  if (value_at(values, 0) == 1) {
    state_.pending_attribute = upper(written());
    return vek::status_ok;
  }
  const std::string &name = state_.pending_attribute;
  bool label = name == "LABEL";
  int16_t what = value_at(values, 1);
  int16_t detail = value_at(values, 2);
  switch (what) {
    case value_name:
      if (detail == value_remove || detail == value_remove_contents) {
        if (label) state_.description.assign("");
        else state_.remove_attribute(name);
        return vek::status_ok;
      }
      [[fallthrough]];
    case value_text:
    case value_format:
    case value_parent:
    case value_style_name: {
      std::string text = what == value_text && detail == 1 ? std::string(token_name()) : value();
      if (label) state_.description.assign(text);
      else set_text(name, std::move(text));
      return vek::status_ok;
    }
    case value_flag: {
      if (detail >= 0) {
        set_number(name, detail);
        return vek::status_ok;
      }
      std::string word = upper(written());
      if (word == "ON" || word == "YES" || word == "TRUE" || word == "_ON_" || word == "_YES_") {
        set_number(name, 1);
      } else if (word == "OFF" || word == "NO" || word == "FALSE" || word == "_OFF_" ||
                 word == "_NO_") {
        set_number(name, 0);
      } else {
        double number = 0;
        if (vek::status_failed(host_scan_number(&token_, &number)))
          return fail(name + " takes ON, OFF or an integer, not " + scanner_.describe_token());
        set_number(name, static_cast<int32_t>(number));
      }
      return vek::status_ok;
    }
    default:
      return vek::status_ok;
  }
}

vek::status_t action_context::style_override() {
  std::string_view open = written();
  char close = open == "[" ? ']' : '}';
  session &s = session::current();
  void *pool = static_cast<void **>(object_)[2];
  void *style = nullptr;
  vek::status_t status =
      create_host_object(s, "template", "style", {vek::item_pointer(vek::attr_pool, pool)}, &style);
  if (vek::status_failed(status)) return status;
  char bracket[1] = {close};
  vek::host_arg_item items[4] = {
      vek::item_pointer(0, &scanner_),
      vek::item_text(0, bracket, 1),
      vek::item_boolean(0, false),
      vek::item_boolean(0, true),
  };
  status = vek::kernel_call_method(style, vek::object_class(style), method_read_overrides, 4, items);
  if (vek::status_failed(status)) {
    vek::object_term(style);
    return scanner_.failed() ? status_template_source : status;
  }
  template_attribute a;
  a.name = state_.pending_attribute.empty() ? std::string("STYLE") : state_.pending_attribute;
  a.type = vek::item_type_object;
  a.style = style;
  state_.set_attribute(std::move(a));
  return vek::status_ok;
}

vek::status_t action_context::variable(int16_t what) {
  if (what >= variable_dynamic && what <= variable_nmacro) {
    std::string name(written());
    for (const template_variable &v : state_.variables)
      if (upper(v.name) == upper(name)) return fail("the variable " + name + " is declared twice");
    template_variable v;
    v.name = name;
    v.kind = what;
    state_.variables.push_back(std::move(v));
    state_.symbols.declare(name);
    return vek::status_ok;
  }
  if (state_.variables.empty()) return vek::status_ok;
  template_variable &last = state_.variables.back();
  if (what == declare_label) {
    last.label = value();
  } else if (what == declare_default) {
    last.has_default = true;
    last.default_value = value();
  }
  return vek::status_ok;
}

}  // namespace

std::string unquoted(std::string_view written) {
  if (written.size() < 2) return std::string(written);
  char quote = written.front();
  std::string out;
  out.reserve(written.size() - 2);
  for (size_t i = 1; i + 1 < written.size(); ++i) {
    out.push_back(written[i]);
    if (written[i] == quote && i + 2 < written.size() && written[i + 1] == quote) ++i;
  }
  return out;
}

vek::status_t run_template_action(void *object, template_state &state, template_scanner &scanner,
                                  int16_t action, std::span<const int16_t> values) {
  action_context c(object, state, scanner);
  switch (action) {
    case action_attribute: return c.attribute(values);
    case action_style_override:
      return value_at(values, 0) == 1 ? c.style_override() : vek::status_ok;
    case action_tree: c.set_number("TREE$", 1); return vek::status_ok;
    case action_notes: {
      std::string text = c.value();
      if (state.notes.text.empty()) state.notes.assign(text);
      else state.notes.assign(state.notes.text + "\n" + text);
      return vek::status_ok;
    }
    case action_variable: return c.variable(value_at(values, 1));
    case action_end: scanner.end_source(); return vek::status_ok;
    default: return vek::status_ok;
  }
}

}  // namespace hk
