/*
 * Document path nodes: the replay code and the call of the document
 * manager's method 2614 that replays the entries of the path.
 */
#include "layout/render_replay.h"

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/services.h"
#include "layout/render.h"
#include "layout/render_ids.h"

namespace vek {

namespace {

// Checks a document name and an entry path, builds replay code from them and passes it to the
// document manager. render_document_path drives this for one node: build_replay_code applies both
// checks and the length limit, and a refusal comes back as a reason that goes into the message
// inserts.
constexpr status_t status_replay_refused = status_code(0x800010A0u);

// Explicit ASCII ranges, so the locale does not change which characters pass.
bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool replay_document_name(std::string_view name) {
  size_t dot = name.find('.');
  // A name without a dot gets "x" as a second level that passes the loop. In "a.b.c" the second
  // level is "b.c", whose dot is refused, and "a." fails on an empty level.
  std::string_view levels[2] = {name.substr(0, dot),
                                dot == std::string_view::npos ? "x" : name.substr(dot + 1)};
  for (std::string_view level : levels) {
    if (level.empty()) return false;
    for (char c : level)
      if (!name_char(c)) return false;
  }
  return true;
}

bool replay_path(std::string_view path, std::string *reason) {
  size_t at = 0;
  // Each pass takes one element and the separator after it; an empty path skips the loop and is
  // accepted.
  while (at < path.size()) {
    char c = path[at];
    if (c == '\'' || c == '"') {
      size_t i = at + 1;
      for (;; ++i) {
        if (i >= path.size()) {
          *reason = "a quoted element is not closed";
          return false;
        }
        if (path[i] == ';') {
          *reason = "a quoted element holds ';'";
          return false;
        }
        if (path[i] == c) {
          // In 'a''b' the doubled quote is stepped over as content, and the last quote ends the
          // element. The other kind of quote is ordinary text here.
          if (i + 1 < path.size() && path[i + 1] == c) {
            ++i;
            continue;
          }
          break;
        }
      }
      at = i + 1;
    } else if (name_char(c)) {
      while (at < path.size() && name_char(path[at])) ++at;
      if (at < path.size() && path[at] == '#') {
        size_t digits = ++at;
        while (at < path.size() && digit(path[at])) ++at;
        if (at == digits) {
          *reason = "'#' is not followed by a number";
          return false;
        }
        // A\B#2 is accepted, but A#2\B stops here because text follows the number.
        if (at < path.size()) {
          *reason = "only the last element takes a '#' number";
          return false;
        }
      }
    } else {
      *reason = std::string("'") + c + "' at character " + std::to_string(at + 1) +
                " starts no element";
      return false;
    }
    if (at == path.size()) break;
    if (path[at] != '\\' && path[at] != '.') {
      *reason = std::string("'") + path[at] + "' at character " + std::to_string(at + 1) +
                " is no separator";
      return false;
    }
    if (++at == path.size()) {
      *reason = "the path ends in a separator";
      return false;
    }
  }
  return true;
}

bool build_replay_code(std::string_view name, std::string_view path, std::string *code,
                       std::string *reason) {
  if (!replay_document_name(name)) {
    *reason = "the document name is not one or two levels of letters, digits and '_'";
    return false;
  }
  if (!replay_path(path, reason)) return false;
  std::string text = "PROC DOCUMENT name=";
  // WORK.DOC and A\B#2 give "PROC DOCUMENT name=WORK.DOC; REPLAY \A\B#2;run;quit;".
  text.append(name).append("; REPLAY \\").append(path).append(";run;quit;");
  // One of the 256 bytes stays free: 255 bytes pass and 256 are refused.
  if (text.size() >= replay_code_capacity) {
    *reason = "its replay code is " + std::to_string(text.size()) +
              " bytes long, longer than 255";
    return false;
  }
  *code = std::move(text);
  return true;
}

status_t render_document_path(render_call &call, layout_node *node) {
  const layout_instance &l = *call.layout;
  if (l.document_name == nullptr) return status_ok;
  std::string_view path;
  // Only the first item is read. If it is not text, path stays empty, which replay_path accepts.
  if (node->item_count > 0 && item_type_canonical(node->items[0].type) == item_type_text &&
      item_text_pointer(node->items[0]) != nullptr)
    path = std::string_view(item_text_pointer(node->items[0]),
                            static_cast<size_t>(item_text_length(node->items[0])));
  std::string_view name(l.document_name, l.document_name_length);
  std::string code, reason;
  // Comes before the manager is looked up, so a refused path fails the render even when there is
  // no manager.
  if (!build_replay_code(name, path, &code, &reason)) {
    host_set_message_inserts(2, path.data(), static_cast<int32_t>(path.size()), reason.data(),
                             static_cast<int32_t>(reason.size()));
    return status_replay_refused;
  }
  void *manager = l.parent.delivery ? l.parent.delivery->link.manager : nullptr;
  if (manager == nullptr) return status_ok;
  host_arg_item items[3] = {item_text(0, code.data(), static_cast<uint16_t>(code.size())),
                            item_int(item_replay_mode, 1), item_int(item_replay_flags, 0)};
  status_t status = kernel_call_method(manager, nullptr, method_replay, 3, items);
  if (status_failed(status)) return status;
  // A warning from the replay is reported and then turned into success.
  if (status != status_ok) host_report_rc(nullptr, status);
  return status_ok;
}

}  // namespace vek
