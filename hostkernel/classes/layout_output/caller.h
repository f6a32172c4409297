/*
 * QEL.LAYOUTCALLER: the object a layout renders for (item 443 of its
 * render and describe).  It answers 2701 (the page's name, a text), 5743
 * (the body style, which holds the template's variables) and 6014 (the
 * page style, whose parent is the body style), and takes the integer
 * attributes 4852, 435, 951 and 5748 that a layout sets before it
 * renders a tree.  Any other attribute is no such attribute.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_CALLER_H
#define VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_CALLER_H

#include <cstdint>
#include <map>
#include <string>

#include "host/status.h"

namespace hk {

class session;

struct layout_caller_state {
  std::string page_name;
  void *body_style = nullptr;
  void *page_style = nullptr;
  std::map<uint16_t, int32_t> taken;   /* what the layout set */
};

void define_layout_caller(session &s);

vek::status_t make_layout_caller(session &s, void **out);
layout_caller_state *layout_caller_of(void *object);

}  // namespace hk

#endif
