/*
 * Starts an event driver on a tagset file and feeds it pictures as events. start_graph_tagset must
 * succeed first; the caller then owns the driver and passes it to send_image_event for each
 * picture.
 */
#include "hostkernel/classes/graph/graph_tagset.h"

#include <filesystem>

#include "hostkernel/session.h"

namespace hk {

namespace {

constexpr vek::status_t status_tagset_not_started = vek::status_code(0x80122283u);

vek::status_t not_started(session &s, const std::string &what) {
  s.inserts().set({what});
  return status_tagset_not_started;
}

}  // namespace

vek::status_t start_graph_tagset(session &s, const std::string &path, std::unique_ptr<event_driver> *driver) {
  namespace fs = std::filesystem;
  // Cleared first, so *driver stays null on each failure below and only ever holds a started
  // driver.
  driver->reset();
  const fs::path file(path);
  // A bare name such as report.lua has no parent path, so its folder is the current one.
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
  if (vek::status_failed(s.assign_fileref("VEKRUN", folder))) return not_started(s, path);
  std::string error;
  if (s.load_module("vekrun", &error) == nullptr) return not_started(s, path + ": " + error);
  auto d = std::make_unique<event_driver>(s);
  vek::status_t status = d->start(file.stem().string());
  // A failed start keeps its own status, unlike the two steps above, and the driver is destroyed
  // here.
  if (vek::status_failed(status)) return status;
  *driver = std::move(d);
  return vek::status_ok;
}

vek::status_t send_image_event(event_driver &driver, const graph_picture &picture) {
  output_event event;
  event.name = "image";
  auto slot = [](std::string_view name) { return event_variable_index(name); };
  event.vars = {{slot("url"), picture.url},
                {slot("type"), picture.type},
                {slot("alt"), picture.alt},
                {slot("width"), picture.width},
                {slot("height"), picture.height}};
  return driver.dispatch(event);
}

}  // namespace hk
