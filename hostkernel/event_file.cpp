#include "hostkernel/event_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "hostkernel/classes/output_layer.h"
#include "hostkernel/event_names.h"
#include "hostkernel/json.h"
#include "hostkernel/names.h"

namespace hk {

const char *line_kind_key(line_kind kind) {
  switch (kind) {
    case line_kind::event: return "event";
    case line_kind::merge_options: return "merge_options";
    case line_kind::by_variables: return "by";
    case line_kind::push_stream: return "push_stream";
    case line_kind::detach_stream: return "detach_stream";
    case line_kind::event_object: return "event_object";
    case line_kind::ask: return "ask";
  }
  return "";
}

namespace {

bool only_space(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

/* A text past what an item holds, said as the host says it. */
std::string too_long_text(const std::string &what, size_t length) {
  return what + " is too long: it has " + std::to_string(length) + " bytes, and at most " +
         std::to_string(event_text_limit) + " fit";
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
        *error = too_long_text(what(), v.text.size());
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
    *error = too_long_text(std::string("\"") + key + "\"", v.text.size());
    return false;
  }
  *out = v.text;
  return true;
}

/* The keys that give a line its kind, and the keys each kind may hold. */
struct kind_key {
  const char *key;
  line_kind kind;
  const char *members;    /* for messages */
};

constexpr kind_key kind_keys[] = {
    {"event", line_kind::event,
     "an event has \"event\", \"vars\", \"options\" and \"style\""},
    {"merge_options", line_kind::merge_options, "a \"merge_options\" line holds nothing else"},
    {"by", line_kind::by_variables, "a \"by\" line holds nothing else"},
    {"push_stream", line_kind::push_stream, "a \"push_stream\" line holds nothing else"},
    {"detach_stream", line_kind::detach_stream, "a \"detach_stream\" line holds nothing else"},
    {"event_object", line_kind::event_object,
     "an \"event_object\" line may hold \"ask\" besides"},
    {"ask", line_kind::ask, "an \"ask\" line holds nothing else"},
};

const kind_key *find_kind_key(std::string_view key) {
  for (const kind_key &k : kind_keys)
    if (key == k.key) return &k;
  return nullptr;
}

std::string kind_key_list() {
  std::string list;
  for (size_t i = 0; i < std::size(kind_keys); ++i) {
    if (i > 0) list += i + 1 == std::size(kind_keys) ? " and " : ", ";
    list += std::string("\"") + kind_keys[i].key + "\"";
  }
  return list;
}

bool member_allowed(line_kind kind, std::string_view key) {
  switch (kind) {
    case line_kind::event:
      return key == "event" || key == "vars" || key == "options" || key == "style";
    case line_kind::event_object:
      return key == "event_object" || key == "ask";
    default:
      return key == line_kind_key(kind);
  }
}

/* The names and values of "merge_options" or "by", in the order written:
 * strings and numbers, which the tagset is handed as texts. */
bool read_values(const json::value &v, const std::string &key, std::vector<named_value> *out,
                 std::string *error) {
  if (v.kind != json::kind::object) {
    *error = "\"" + key + "\" must be an object";
    return false;
  }
  for (const auto &[name, value] : v.members) {
    if (name.empty() || name.size() > event_text_limit) {
      *error = "a name in \"" + key + "\" must be 1 to " + std::to_string(event_text_limit) +
               " bytes long";
      return false;
    }
    bool allowed = value.kind == json::kind::string || value.kind == json::kind::integer ||
                   value.kind == json::kind::number;
    if (!allowed) {
      *error = "'" + name + "' in \"" + key + "\" is " + std::string(json::kind_name(value.kind)) +
               "; give a string or a number";
      return false;
    }
    named_value entry{name, {}};
    if (!to_event_value(value, "value", name, &entry.value, error)) return false;
    out->push_back(std::move(entry));
  }
  return true;
}

/* A stream kind by its name (body, contents, ..., fundamental) or number. */
bool read_stream_kind(const json::value &v, const std::string &key, int32_t *kind,
                      std::string *error) {
  *kind = 0;
  if (v.kind == json::kind::integer && v.integer >= stream_kind_first &&
      v.integer <= stream_kind_last)
    *kind = static_cast<int32_t>(v.integer);
  else if (v.kind == json::kind::string)
    *kind = stream_kind_of(v.text);
  if (*kind != 0) return true;
  *error = "\"" + key + "\" names no stream kind: give body, contents, pages, frame, "
           "stylesheet, code, data, default or fundamental, or its number 1 to 9";
  return false;
}

/* The attribute names of "ask": an array of strings that are not empty. */
bool read_names(const json::value &v, std::vector<std::string> *out, std::string *error) {
  if (v.kind != json::kind::array || v.items.empty()) {
    *error = "\"ask\" must be an array of attribute names that is not empty";
    return false;
  }
  for (const json::value &name : v.items) {
    if (name.kind != json::kind::string || name.text.empty() ||
        name.text.size() > attribute_name_limit) {
      *error = "an attribute name in \"ask\" must be a string of 1 to " +
               std::to_string(attribute_name_limit) + " bytes";
      return false;
    }
    out->push_back(name.text);
  }
  return true;
}

/* The characters a string of the common form holds as they stand. */
constexpr std::array<bool, 256> plain_chars = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

/* Where the run of characters a string of the common form holds as they
 * stand (printable ASCII other than '"' and '\\') ends, from at.  The
 * strings of events are short: a byte at a time beats wider steps. */
inline const char *plain_run_end(const char *at, const char *end) {
  const auto *u = reinterpret_cast<const unsigned char *>(at);
  /* Four bytes to one test of the length. */
  for (; end - at >= 4; at += 4, u += 4) {
    if (!plain_chars[u[0]]) return at;
    if (!plain_chars[u[1]]) return at + 1;
    if (!plain_chars[u[2]]) return at + 2;
    if (!plain_chars[u[3]]) return at + 3;
  }
  while (at < end && plain_chars[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

/* A key of a line against one of the few it may be: short, so compared in
 * place rather than through a call. */
template <size_t N>
bool same_key(std::string_view key, const char (&name)[N]) {
  if (key.size() != N - 1) return false;
  for (size_t i = 0; i + 1 < N; ++i)
    if (key[i] != name[i]) return false;
  return true;
}

/* Copies text over what out held: appended to the emptied string, which
 * keeps its storage and skips the overlap checks of assign. */
void copy_text(std::string *out, std::string_view text) {
  out->clear();
  out->append(text.data(), text.size());
}

/* The common form of a line, read without building JSON values.  Every
 * step returns false as soon as the line leaves that form.  With Build
 * false the line is only checked: nothing is stored, event is not used. */
template <bool Build>
class simple_line {
 public:
  explicit simple_line(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool read(output_event *event) {
    size_t vars = 0, options = 0;
    bool named = false, styled = false, with_vars = false, with_options = false;
    space();
    if (!take('{')) return false;
    for (;;) {
      space();
      std::string_view key;
      if (!string(&key)) return false;
      space();
      if (!take(':')) return false;
      space();
      if (same_key(key, "event")) {
        if (named || !text(Build ? &event->name : nullptr)) return false;
        named = true;
      } else if (same_key(key, "vars")) {
        if (with_vars || !settings(Build ? &event->vars : nullptr, &vars, true)) return false;
        with_vars = true;
      } else if (same_key(key, "options")) {
        if (with_options || !settings(Build ? &event->options : nullptr, &options, false))
          return false;
        with_options = true;
      } else if (same_key(key, "style")) {
        if (styled || !text(Build ? &event->style : nullptr)) return false;
        styled = true;
      } else {
        return false;
      }
      space();
      if (take('}')) break;
      if (!take(',')) return false;
    }
    space();
    if (at_ != end_ || !named) return false;
    if constexpr (Build) {
      event->kind = line_kind::event;
      event->vars.resize(vars);
      event->options.resize(options);
      if (!styled) event->style.clear();
      event->values.clear();
      event->stream_kind = 0;
      event->ask.clear();
    }
    return true;
  }

 private:
  /* A plain value: null, an integer that fits, a finite double, a
   * boolean, or a string without escapes. */
  struct plain {
    enum { null, integer, number, boolean, string } kind = null;
    int32_t integer_value = 0;
    double number_value = 0;
    bool boolean_value = false;
    std::string_view text;
  };

  bool at_end() const { return at_ >= end_; }

  /* Most places hold no white space or a single blank: those are seen at
   * once, without the loop. */
  void space() {
    const char *at = at_, *end = end_;
    if (at >= end || static_cast<unsigned char>(*at) > ' ') return;
    if (*at == ' ' && (++at == end || static_cast<unsigned char>(*at) > ' ')) {
      at_ = at;
      return;
    }
    while (at < end && space_chars[static_cast<unsigned char>(*at)]) ++at;
    at_ = at;
  }

  /* The white space of JSON. */
  static constexpr std::array<bool, 256> space_chars = [] {
    std::array<bool, 256> space{};
    space[' '] = space['\t'] = space['\n'] = space['\r'] = true;
    return space;
  }();

  bool take(char c) {
    if (at_end() || *at_ != c) return false;
    ++at_;
    return true;
  }

  bool word(std::string_view w) {
    if (static_cast<size_t>(end_ - at_) < w.size() || std::string_view(at_, w.size()) != w)
      return false;
    at_ += w.size();
    return true;
  }

  bool digit() const { return !at_end() && *at_ >= '0' && *at_ <= '9'; }

  void digits() {
    while (digit()) ++at_;
  }

  /* Printable ASCII only: escapes, control and UTF-8 bytes are left to the
   * full reader. */
  bool string(std::string_view *out) {
    if (!take('"')) return false;
    const char *start = at_, *end = plain_run_end(start, end_);
    if (end == end_ || *end != '"') return false;
    *out = std::string_view(start, static_cast<size_t>(end - start));
    at_ = end + 1;
    return true;
  }

  /* A string as string() reads it, hashed for event_variable_index. */
  bool hashed_string(std::string_view *out, uint32_t *hash) {
    if (!string(out)) return false;
    uint32_t h = event_name_hash_start;
    for (char c : *out) h = event_name_hash_step(h, static_cast<unsigned char>(c));
    *hash = h;
    return true;
  }

  bool text(std::string *out) {
    std::string_view t;
    if (!string(&t) || t.empty() || t.size() > event_text_limit) return false;
    if constexpr (Build) copy_text(out, t);
    return true;
  }

  bool number(plain *out) {
    const char *start = at_;
    bool integral = true;
    take('-');
    if (take('0')) {
      if (digit()) return false;
    } else if (digit()) {
      digits();
    } else {
      return false;
    }
    if (take('.')) {
      integral = false;
      if (!digit()) return false;
      digits();
    }
    if (!at_end() && (*at_ == 'e' || *at_ == 'E')) {
      integral = false;
      ++at_;
      if (!take('+')) take('-');
      if (!digit()) return false;
      digits();
    }
    const char *first = start;
    const char *last = at_;
    if (integral) {
      /* Digits only, after an optional sign: summed here, with the 32-bit
       * range checked as they come. */
      out->kind = plain::integer;
      const bool negative = *first == '-';
      uint64_t magnitude = 0;
      for (const char *p = negative ? first + 1 : first; p < last; ++p) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        if (magnitude > uint64_t{1} << 31) return false;
      }
      if (!negative && magnitude > uint64_t{INT32_MAX}) return false;
      out->integer_value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                                    : static_cast<int32_t>(magnitude);
      return true;
    }
    out->kind = plain::number;
    auto [end, ec] = std::from_chars(first, last, out->number_value);
    return ec == std::errc() && end == last && std::isfinite(out->number_value);
  }

  bool value(plain *out) {
    if (at_end()) return false;
    switch (*at_) {
      case '"':
        out->kind = plain::string;
        return string(&out->text) && out->text.size() <= event_text_limit;
      case 't':
        out->kind = plain::boolean;
        out->boolean_value = true;
        return word("true");
      case 'f':
        out->kind = plain::boolean;
        out->boolean_value = false;
        return word("false");
      case 'n':
        out->kind = plain::null;
        return word("null");
      default:
        return number(out);
    }
  }

  /* Stores v as setting *used of list, over what a line before left there. */
  static void store(std::vector<event_setting> *list, size_t *used, int32_t slot,
                    const plain &v) {
    if (*used == list->size()) list->emplace_back();
    event_setting &s = (*list)[(*used)++];
    s.slot = slot;
    switch (v.kind) {
      case plain::integer: s.value = v.integer_value; break;
      case plain::number: s.value = v.number_value; break;
      case plain::boolean: s.value = v.boolean_value; break;
      case plain::string:
        if (auto *t = std::get_if<std::string>(&s.value)) copy_text(t, v.text);
        else s.value.emplace<std::string>(v.text);
        break;
      case plain::null: break;
    }
  }

  /* The members of "vars" (variables) or "options".  A slot named twice is
   * left to the full reader, which knows whether the names were the same. */
  bool settings(std::vector<event_setting> *list, size_t *used, bool variables) {
    std::bitset<event_variable_count> seen;
    static_assert(event_option_slots <= event_variable_count);
    if (!take('{')) return false;
    space();
    if (take('}')) return true;
    for (;;) {
      space();
      std::string_view name;
      int32_t slot;
      if (variables) {
        uint32_t hash = 0;
        if (!hashed_string(&name, &hash)) return false;
        slot = event_variable_index(name, hash);
        if (slot == event_var_event_name) return false;
      } else {
        if (!string(&name)) return false;
        int32_t id = name_id(name);
        slot = id > 0 ? event_option_index(static_cast<uint32_t>(id)) : -1;
      }
      if (slot < 0 || seen.test(static_cast<size_t>(slot))) return false;
      seen.set(static_cast<size_t>(slot));
      space();
      if (!take(':')) return false;
      space();
      plain v;
      if (!value(&v)) return false;
      if constexpr (Build) {
        if (v.kind != plain::null) store(list, used, slot, v);
      }
      space();
      if (take('}')) return true;
      if (!take(',')) return false;
    }
  }

  const char *at_;    /* the next byte to read */
  const char *end_;   /* past the line's last byte */
};

}  // namespace

bool parse_simple_event_line(std::string_view line, output_event *event) {
  return simple_line<true>(line).read(event);
}

bool check_simple_event_line(std::string_view line) {
  return simple_line<false>(line).read(nullptr);
}

bool parse_event_line(std::string_view line, output_event *event, std::string *error) {
  if (parse_simple_event_line(line, event)) return true;
  return parse_event_line_fully(line, event, error);
}

bool check_event_line(std::string_view line, output_event *scratch, std::string *error) {
  if (check_simple_event_line(line)) return true;
  return parse_event_line_fully(line, scratch, error);
}

bool parse_event_line_fully(std::string_view line, output_event *event, std::string *error) {
  event->clear();
  json::value doc;
  json::parse_error fault;
  if (!json::parse(line, &doc, &fault)) {
    *error = fault.message + " (at byte " + std::to_string(fault.offset + 1) + ")";
    return false;
  }
  if (doc.kind != json::kind::object) {
    *error = "a line is an object, not " + std::string(json::kind_name(doc.kind));
    return false;
  }
  /* "ask" beside "event_object" asks the event object. */
  const kind_key *kind = nullptr;
  for (const auto &[key, v] : doc.members) {
    const kind_key *k = find_kind_key(key);
    if (k == nullptr || k->kind == line_kind::ask) continue;
    if (kind != nullptr) {
      *error = "a line holds one of " + kind_key_list() + ", not both \"" + kind->key +
               "\" and \"" + k->key + "\"";
      return false;
    }
    kind = k;
  }
  if (kind == nullptr && doc.find("ask") != nullptr) kind = find_kind_key("ask");
  if (kind == nullptr && (doc.find("vars") || doc.find("options") || doc.find("style"))) {
    *error = "the event has no \"event\" name";
    return false;
  }
  if (kind == nullptr) {
    *error = "the line has none of " + kind_key_list();
    return false;
  }
  event->kind = kind->kind;
  for (const auto &[key, v] : doc.members) {
    if (!member_allowed(kind->kind, key)) {
      *error = "unknown key '" + key + "' (" + kind->members + ")";
      return false;
    }
    bool ok = true;
    if (key == "event") ok = read_text(v, "event", &event->name, error);
    else if (key == "vars") ok = read_vars(v, event, error);
    else if (key == "options") ok = read_options(v, event, error);
    else if (key == "style") ok = read_text(v, "style", &event->style, error);
    else if (key == "merge_options") ok = read_values(v, key, &event->values, error);
    else if (key == "by") ok = read_values(v, key, &event->values, error);
    else if (key == "push_stream" || key == "detach_stream")
      ok = read_stream_kind(v, key, &event->stream_kind, error);
    else if (key == "event_object") ok = read_text(v, "event_object", &event->name, error);
    else if (key == "ask") ok = read_names(v, &event->ask, error);
    if (!ok) return false;
  }
  return true;
}

event_file_reader::~event_file_reader() { close(); }

void event_file_reader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool event_file_reader::open(const std::string &path, std::string *error) {
  close();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *error = "'" + path + "' is a folder, not an event file";
    return false;
  }
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
    close();
    *error = "cannot read '" + path + "'";
    return false;
  }
  regular_ = S_ISREG(info.st_mode);
  failed_ = false;
  line_ = 0;
  next_ = end_ = 0;
  return true;
}

bool event_file_reader::rewind(std::string *error) {
  if (!regular_ || ::lseek(fd_, 0, SEEK_SET) != 0) {
    *error = "the event file cannot be read again from its start";
    return false;
  }
  failed_ = false;
  line_ = 0;
  next_ = end_ = 0;
  return true;
}

bool event_file_reader::fill() {
  constexpr size_t block = size_t{1} << 16;
  if (buffer_.size() != block) buffer_.resize(block);
  next_ = end_ = 0;
  if (fd_ < 0 || failed_) return false;
  /* A pipe gives what has been written so far: its lines are read as they
   * come, not once a block is full. */
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data(), block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    end_ = got > 0 ? static_cast<size_t>(got) : 0;
    return end_ > 0;
  }
}

event_file_reader::result event_file_reader::next_text(std::string *error) {
  for (;;) {
    text_.clear();
    /* A line that ends within the block read is looked at where it lies;
     * one that runs over blocks is gathered from them into text_, so that
     * an overlong one is refused without holding all of it. */
    bool any = false, ended = false, in_buffer = false;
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
      if (newline && text_.empty()) {
        line_text_ = std::string_view(from, length);
        next_ += length + 1;
        ended = in_buffer = true;
        break;
      }
      text_.append(from, length);
      next_ += length;
      if (newline) {
        ++next_;
        ended = true;
        break;
      }
    }
    if (failed_) {
      ++line_;
      *error = "the line cannot be read";
      return bad_line;
    }
    if (!any && !ended) return end_of_file;
    ++line_;
    if (!in_buffer) line_text_ = text_;
    if (!only_space(line_text_)) return event_read;
  }
}

event_file_reader::result event_file_reader::next(output_event *event, std::string *error) {
  result r = next_text(error);
  if (r != event_read) return r;
  return parse_event_line(line_text_, event, error) ? event_read : bad_line;
}

event_file_reader::result event_file_reader::check_next(std::string *error) {
  result r = next_text(error);
  if (r != event_read) return r;
  return check_event_line(line_text_, &scratch_, error) ? event_read : bad_line;
}

}  // namespace hk
