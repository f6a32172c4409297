/*
 * Class requests: the request handler and the registrar that every
 * class-providing module shares.
 *
 * A module describes each class it provides in a class_spec (its
 * definition and its methods in install order) and lists them in a table of
 * class_offer; its request handler hands the request to
 * answer_class_request, which finds the class and registers it.
 */
#ifndef VEK_FRAME_REGISTRAR_H
#define VEK_FRAME_REGISTRAR_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/object.h"

namespace vek {

/* One method entry to install: function, id and kind, in install order. */
struct method_install {
  uint32_t id;
  method_fn function;
  install_kind kind;
};

struct class_spec {
  const char *family;                       /* upper case: "QEL" */
  const char *class_name;                   /* upper case: "LUA" */
  const char *module_code;                  /* 8 characters, blank-padded; 0 for none */
  const char *parent_name;                  /* "BASE.OBJECT" */
  int32_t instance_size;
  uint32_t flags;
  std::span<const class_member_record> methods;     /* constructor first when has_constructor */
  bool has_constructor;
  int32_t uninstalled_records;                      /* table records the module does not install */
  std::span<const class_member_record> attributes{};  /* may be empty */
  std::span<const field_flag_record> field_flags{};   /* may be empty */
  std::span<const method_install> installs;         /* in install order */
};

/* Defines the class when the request names none, then installs its methods. */
status_t register_class(class_request *request, const class_spec &desc);

/* Fills a zeroed definition from a class description (exposed for tests). */
void fill_class_definition(class_definition &definition, class_request *request,
                           const class_spec &desc, const char *const *module_codes,
                           const char *const *parent_names);

/* A family and class that a module answers, and the registrar for it. */
struct class_offer {
  const char *family;                       /* compared without regard to case */
  const char *class_name;
  status_t (*registrar)(class_request *request);
};

/*
 * Finds the request's family and class among the offers (lengths first,
 * then bytes without regard to case) and returns its registrar's status.  No
 * match: the class name and module code become the message inserts and the
 * result is status_unknown_class.
 */
status_t answer_class_request(class_request *request, const class_offer *offers, size_t count,
                              const char *module_code);

}  // namespace vek

#endif
