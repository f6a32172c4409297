/*
 * A tagset behind a script destination.  The destination starts it from
 * the tagset's file (TAGSET.lua: its folder becomes the script folder,
 * its base name the tagset's name) and then hands it each picture as the
 * event "image", with the variables url, type, alt, width and height.
 * The tagset writes through the output layer into the session's output
 * folder: its body stream is body.out there.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_GRAPH_GRAPH_TAGSET_H
#define VEK_HOSTKERNEL_CLASSES_GRAPH_GRAPH_TAGSET_H

#include <memory>
#include <string>

#include "host/status.h"
#include "hostkernel/classes/graph/graph_destination.h"
#include "hostkernel/event_driver.h"

namespace hk {

/* Loads vekrun and sets up the tagset of the file path. */
vek::status_t start_graph_tagset(session &s, const std::string &path, std::unique_ptr<event_driver> *driver);

/* Sends the picture to the tagset as an "image" event. */
vek::status_t send_image_event(event_driver &driver, const graph_picture &picture);

}  // namespace hk

#endif
