/*
 * Rendering a stored layout over an event file, and describing one: what
 * vekhost layout render and describe run.
 *
 * A render reads the event file (layout_events.h) -- a bad line renders
 * nothing -- and stores its entries as the document named by the options;
 * loads the template into a new object (184) in a new output-delivery
 * context whose output object is a layout output object; compiles its
 * entry selection (545); then renders each page with 788 (443 the caller,
 * 6010 the document name, 355 = 1 after the first page).  The caller's
 * body style holds the page's variables: the template's DYNAMIC variables
 * from the options' values (else their defaults), its MVAR and NMVAR
 * variables from the session macro variables (else their defaults), and
 * _title1_ to _title10_, _footnote1_ to _footnote10_ and _byline_ from
 * the event file.  Only a render that succeeded leaves its trace and page.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_LAYOUT_RENDER_H
#define VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_LAYOUT_RENDER_H

#include <string>
#include <utility>
#include <vector>

#include "hostkernel/classes/layout_output/output_object.h"

namespace hk {

class session;

struct layout_render_options {
  std::string template_name;
  std::string events;                /* the event file */
  std::string document = "reports.doc";
  std::string out_dir;               /* empty: the current folder */
  std::string today;                 /* YYYY-MM-DD */
  std::vector<std::pair<std::string, std::string>> values;   /* --set */
};

enum class layout_outcome { done, failed, bad_input };

/* *message says what went wrong (for bad input: "FILE:LINE: what"). */
layout_outcome render_layout(session &s, const layout_render_options &options,
                             std::string *message);

struct layout_description {
  std::vector<described_event> events;
  std::string selection;             /* the compiled entry selection's text; empty for none */
};

layout_outcome describe_layout(session &s, const std::string &template_name,
                               layout_description *out, std::string *message);

}  // namespace hk

#endif
