#include "hostkernel/event_file.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "hostkernel/event_names.h"
#include "hostkernel/json.h"
#include "hostkernel/names.h"

namespace hk {

namespace {

bool only_space(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

/* What a variable or an option may hold; false with a message (about
 * "the KIND 'NAME'") otherwise. */
bool to_event_value(const json::value &v, const char *kind, const std::string &name,
                    event_value *out, std::string *error) {
  auto what = [&] { return std::string("the ") + kind + " '" + name + "'"; };
  switch (v.kind) {
    case json::kind::integer:
      if (v.integer < std::numeric_limits<int32_t>::min() ||
          v.integer > std::numeric_limits<int32_t>::max()) {
        *error = what() + " is an integer outside the 32-bit range";
        return false;
      }
      *out = static_cast<int32_t>(v.integer);
      return true;
    case json::kind::number:
      *out = v.number;
      return true;
    case json::kind::boolean:
      *out = v.boolean;
      return true;
    case json::kind::string:
      if (v.text.size() > event_text_limit) {
        *error = what() + " is longer than " + std::to_string(event_text_limit) + " bytes";
        return false;
      }
      *out = v.text;
      return true;
    default:
      *error = what() + " is " + std::string(json::kind_name(v.kind)) +
               "; give an integer, a number, a boolean or a string";
      return false;
  }
}

bool read_vars(const json::value &vars, output_event *event, std::string *error) {
  if (vars.kind != json::kind::object) {
    *error = "\"vars\" must be an object";
    return false;
  }
  for (const auto &[name, v] : vars.members) {
    int32_t slot = event_variable_index(name);
    if (slot < 0) {
      *error = "unknown event variable '" + name + "'";
      return false;
    }
    if (slot == event_var_event_name) {
      *error = "the event name is given as \"event\", not as a variable";
      return false;
    }
    if (v.kind == json::kind::null) continue;
    event_value value;
    if (!to_event_value(v, "variable", name, &value, error)) return false;
    event->vars.push_back({slot, std::move(value)});
  }
  return true;
}

bool read_options(const json::value &options, output_event *event, std::string *error) {
  if (options.kind != json::kind::object) {
    *error = "\"options\" must be an object";
    return false;
  }
  for (const auto &[name, v] : options.members) {
    int32_t id = name_id(name);
    int32_t slot = id > 0 ? event_option_index(static_cast<uint32_t>(id)) : -1;
    if (slot < 0) {
      *error = "unknown option '" + name + "'";
      return false;
    }
    if (v.kind == json::kind::null) continue;
    event_value value;
    if (!to_event_value(v, "option", name, &value, error)) return false;
    event->options.push_back({slot, std::move(value)});
  }
  return true;
}

bool read_text(const json::value &v, const char *key, std::string *out, std::string *error) {
  if (v.kind != json::kind::string || v.text.empty()) {
    *error = std::string("\"") + key + "\" must be a string that is not empty";
    return false;
  }
  if (v.text.size() > event_text_limit) {
    *error = std::string("\"") + key + "\" is longer than " + std::to_string(event_text_limit) +
             " bytes";
    return false;
  }
  *out = v.text;
  return true;
}

}  // namespace

bool parse_event_line(std::string_view line, output_event *event, std::string *error) {
  event->clear();
  json::value doc;
  json::parse_error fault;
  if (!json::parse(line, &doc, &fault)) {
    *error = fault.message + " (at byte " + std::to_string(fault.offset + 1) + ")";
    return false;
  }
  if (doc.kind != json::kind::object) {
    *error = "an event is an object, not " + std::string(json::kind_name(doc.kind));
    return false;
  }
  bool named = false;
  for (const auto &[key, v] : doc.members) {
    if (key == "event") {
      if (!read_text(v, "event", &event->name, error)) return false;
      named = true;
    } else if (key == "vars") {
      if (!read_vars(v, event, error)) return false;
    } else if (key == "options") {
      if (!read_options(v, event, error)) return false;
    } else if (key == "style") {
      if (!read_text(v, "style", &event->style, error)) return false;
    } else {
      *error = "unknown key '" + key +
               "' (an event has \"event\", \"vars\", \"options\" and \"style\")";
      return false;
    }
  }
  if (!named) {
    *error = "the event has no \"event\" name";
    return false;
  }
  return true;
}

bool event_file_reader::open(const std::string &path, std::string *error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *error = "'" + path + "' is a folder, not an event file";
    return false;
  }
  in_.open(path, std::ios::binary);
  if (!in_) {
    *error = "cannot read '" + path + "'";
    return false;
  }
  line_ = 0;
  next_ = end_ = 0;
  return true;
}

bool event_file_reader::fill() {
  constexpr size_t block = size_t{1} << 16;
  if (buffer_.size() != block) buffer_.resize(block);
  next_ = end_ = 0;
  if (!in_) return false;
  in_.read(buffer_.data(), static_cast<std::streamsize>(block));
  end_ = static_cast<size_t>(in_.gcount());
  return end_ > 0;
}

event_file_reader::result event_file_reader::next(output_event *event, std::string *error) {
  for (;;) {
    text_.clear();
    /* The line is gathered from blocks of the file, so that an overlong one
     * is refused without holding all of it. */
    bool any = false, ended = false;
    for (;;) {
      if (next_ == end_ && !fill()) break;
      const char *from = buffer_.data() + next_;
      size_t available = end_ - next_;
      auto newline = static_cast<const char *>(std::memchr(from, '\n', available));
      size_t length = newline ? static_cast<size_t>(newline - from) : available;
      if (length > 0) any = true;
      if (text_.size() + length > event_line_limit) {
        ++line_;
        *error = "the line is longer than " + std::to_string(event_line_limit) + " bytes";
        return bad_line;
      }
      text_.append(from, length);
      next_ += length;
      if (newline) {
        ++next_;
        ended = true;
        break;
      }
    }
    if (in_.bad()) {
      ++line_;
      *error = "the line cannot be read";
      return bad_line;
    }
    if (!any && !ended) return end_of_file;
    ++line_;
    if (only_space(text_)) continue;
    if (!parse_event_line(text_, event, error)) return bad_line;
    return event_read;
  }
}

}  // namespace hk
