/*
 * The host object system's records: classes, method entries and bindings,
 * class requests and class definitions.  The host kernel makes class records,
 * objects and method entries; modules read them at these offsets and fill
 * requests' answers and class definitions.
 */
#ifndef VEK_HOST_OBJECT_H
#define VEK_HOST_OBJECT_H

#include <cstddef>
#include <cstdint>

#include "host/item.h"
#include "host/status.h"

namespace vek {

struct class_record;
struct method_binding;

/* Every method: status = method(object, binding, id, count, items). */
using method_fn = status_t (*)(void *object, method_binding *binding, int64_t id,
                               int64_t count, host_arg_item *items);

/* Request handler named by a class module's descriptor. */
using request_handler_fn = status_t (*)(int32_t action, void **request);

/*
 * A host object: word 0 its class record, word 1 free for the host's
 * reference chain, word 2 the pool it lives in.  Instance blocks follow at
 * the offsets their class records hold.
 */
struct host_object {
  class_record *klass;
  void *chain;
  void *pool;
};
static_assert(offsetof(host_object, klass) == 0);
static_assert(offsetof(host_object, pool) == 16);

/* Word 5 of a memory pool is its environment handle. */
constexpr size_t pool_environment_word = 5;

/* Class information: names of the class, and the class manager in word 45. */
struct class_information {
  void *chain_head;               /* word 0: the long chain goes on here */
  uint8_t reserved0[24];
  const char *class_name;         /* 32 */
  const char *family_name;        /* 40 */
  uint8_t reserved1[312];
  void *class_manager;            /* 360: word 45 */
  uint8_t reserved2[32];
  int32_t class_name_length;      /* 400 */
  int32_t family_name_length;     /* 404 */
};
static_assert(offsetof(class_information, chain_head) == 0);
static_assert(offsetof(class_information, class_name) == 32);
static_assert(offsetof(class_information, family_name) == 40);
static_assert(offsetof(class_information, class_manager) == 45 * 8);
static_assert(offsetof(class_information, class_name_length) == 400);
static_assert(offsetof(class_information, family_name_length) == 404);

/* One link of a class record's method hash chain. */
struct method_entry;
struct method_hash_entry {
  method_hash_entry *next;        /* 0 ends the chain */
  method_binding *binding;        /* 8 */
  method_entry *entry;            /* 16 */
  uint32_t id;                    /* 24 */
  uint32_t reserved;
};
static_assert(sizeof(method_hash_entry) == 32);
static_assert(offsetof(method_hash_entry, next) == 0);
static_assert(offsetof(method_hash_entry, binding) == 8);
static_assert(offsetof(method_hash_entry, entry) == 16);
static_assert(offsetof(method_hash_entry, id) == 24);

/* A method entry: the module function, and the id it was installed under. */
struct method_entry {
  method_fn function;             /* 0 */
  void *reserved;                 /* 8 */
  int32_t id;                     /* 16 */
  int32_t reserved2;
};
static_assert(offsetof(method_entry, function) == 0);
static_assert(offsetof(method_entry, id) == 16);

/* What a method receives beside its object. */
struct method_binding {
  class_record *installer;        /* the class that installed the method */
  class_record *parent;           /* that class's parent: super calls start here */
};
static_assert(offsetof(method_binding, installer) == 0);
static_assert(offsetof(method_binding, parent) == 8);

/* The fixed pair of methods 1 to 6. */
struct method_pair {
  method_entry *entry;
  method_binding *binding;
};
static_assert(sizeof(method_pair) == 16);

constexpr uint32_t fixed_method_first = 1;
constexpr uint32_t fixed_method_last = 6;

struct class_record {
  class_information *info;        /* 0 */
  class_record *parent;           /* 8 */
  method_hash_entry **buckets;    /* 16 */
  void *reserved0;                /* 24 */
  method_pair fixed[6];           /* 32: pair of id k at 16 + 16 * k */
  int32_t hash_mask;              /* 128 */
  uint8_t reserved[196];
  int32_t instance_offset;        /* 328 */
  int32_t reserved2;
};
static_assert(offsetof(class_record, info) == 0);
static_assert(offsetof(class_record, parent) == 8);
static_assert(offsetof(class_record, buckets) == 16);
static_assert(offsetof(class_record, fixed) == 16 + 16 * 1);
static_assert(offsetof(class_record, fixed) + 16 * 5 == 16 + 16 * 6);
static_assert(offsetof(class_record, hash_mask) == 128);
static_assert(offsetof(class_record, instance_offset) == 328);

/* The fixed pair of method id k (1 to 6). */
inline method_pair &class_fixed_pair(class_record *klass, uint32_t id) {
  return klass->fixed[id - fixed_method_first];
}

/* The record a module's request handler receives (through a pointer to it). */
struct class_request {
  class_record *existing;         /* 0: 0 when the class is to be defined */
  uint8_t reserved0[24];
  const char *class_name;         /* 32 */
  int32_t class_name_length;      /* 40 */
  int32_t reserved1[3];
  const char *family_name;        /* 56 */
  int32_t family_name_length;     /* 64 */
  int32_t reserved2[3];
  uint64_t registered;            /* 80: set to 1 by the registrar when 0 */
  void *environment;              /* 88: environment of new method entries */
};
static_assert(offsetof(class_request, existing) == 0);
static_assert(offsetof(class_request, class_name) == 32);
static_assert(offsetof(class_request, class_name_length) == 40);
static_assert(offsetof(class_request, family_name) == 56);
static_assert(offsetof(class_request, family_name_length) == 64);
static_assert(offsetof(class_request, registered) == 80);
static_assert(offsetof(class_request, environment) == 88);

/* One method or attribute of a class's static tables (80 bytes). */
struct class_member_record {
  uint32_t id;
  int32_t instance_offset;        /* -1 when none */
  uint32_t flags;                 /* member_flag_* */
  int32_t minus_one;              /* -1 */
  uint32_t zero0;
  uint32_t item_type;             /* 0 method, 3 getter attribute, 20 stored text */
  uint32_t zero1;
  uint32_t extra_id;              /* 0; one graph record holds a method id */
  uint8_t zero2[48];
};
static_assert(sizeof(class_member_record) == 80);
static_assert(offsetof(class_member_record, id) == 0);
static_assert(offsetof(class_member_record, instance_offset) == 4);
static_assert(offsetof(class_member_record, flags) == 8);
static_assert(offsetof(class_member_record, minus_one) == 12);
static_assert(offsetof(class_member_record, item_type) == 20);
static_assert(offsetof(class_member_record, extra_id) == 28);
static_assert(offsetof(class_member_record, zero2) == 32);

constexpr uint32_t member_flag_method = 0;
constexpr uint32_t member_flag_getter = 0x100;
constexpr uint32_t member_flag_stored = 0x200;       /* kept in the instance data */
constexpr uint32_t member_flag_stored_text = 0xA00;  /* a stored text record */

constexpr class_member_record member_method(uint32_t id) {
  return class_member_record{id, -1, member_flag_method, -1, 0, 0, 0, 0, {}};
}

/* A stored text attribute's field flags. */
struct field_flag_record {
  uint32_t flags;                 /* 0x800 */
  uint32_t instance_offset;
};
static_assert(sizeof(field_flag_record) == 8);

/*
 * A text attribute stored in instance data (flags 0xA00): capacity, length
 * and the NUL-terminated text, which lives in the object's pool.  The host
 * answers the attribute from it and frees the text with the object.
 */
struct stored_text {
  uint16_t capacity;
  uint16_t length;
  uint32_t reserved;
  char *text;
};
static_assert(sizeof(stored_text) == 16);
static_assert(offsetof(stored_text, length) == 2);
static_assert(offsetof(stored_text, text) == 8);

constexpr uint32_t class_flag_continues_parent = 0x1;
constexpr uint32_t class_flag_stored_texts = 0x800;

/* Handed to host_define_class; zeroed before it is filled. */
struct class_definition {
  class_request *request;                 /* 0 */
  const class_member_record *methods;     /* 8: constructor first */
  const class_member_record *attributes;  /* 16: or 0 */
  uint64_t zero0;                         /* 24 */
  const char *const *module_codes;        /* 32: 8-byte blank-padded codes */
  const char *const *parent_names;        /* 40: "FAMILY.CLASS" */
  const char *family;                     /* 48: upper case */
  const char *class_name;                 /* 56: upper case */
  int32_t class_name_length;              /* 64 */
  int32_t family_length;                  /* 68 */
  int32_t module_code_count;              /* 72 */
  int32_t parent_name_count;              /* 76 */
  int32_t zero1;                          /* 80 */
  int32_t has_constructor;                /* 84 */
  int32_t method_count;                   /* 88: records after the constructor */
  int32_t zero2;                          /* 92 */
  int32_t attribute_count;                /* 96 */
  int32_t has_constructor2;               /* 100 */
  int32_t installed_method_count;         /* 104 */
  int32_t zero3;                          /* 108 */
  int32_t attribute_count2;               /* 112 */
  int32_t zero4;                          /* 116 */
  int32_t instance_size;                  /* 120 */
  uint32_t flags;                         /* 124 */
  int32_t constant_701;                   /* 128 */
  int32_t constant_64;                    /* 132 */
  uint64_t zero5;                         /* 136 */
  int32_t field_flag_count;               /* 144 */
  int32_t zero6;
  const field_flag_record *field_flags;   /* 152 */
  uint64_t zero7;                         /* 160 */
};
static_assert(sizeof(class_definition) == 168);
static_assert(offsetof(class_definition, methods) == 8);
static_assert(offsetof(class_definition, attributes) == 16);
static_assert(offsetof(class_definition, module_codes) == 32);
static_assert(offsetof(class_definition, parent_names) == 40);
static_assert(offsetof(class_definition, family) == 48);
static_assert(offsetof(class_definition, class_name) == 56);
static_assert(offsetof(class_definition, class_name_length) == 64);
static_assert(offsetof(class_definition, family_length) == 68);
static_assert(offsetof(class_definition, module_code_count) == 72);
static_assert(offsetof(class_definition, parent_name_count) == 76);
static_assert(offsetof(class_definition, has_constructor) == 84);
static_assert(offsetof(class_definition, method_count) == 88);
static_assert(offsetof(class_definition, attribute_count) == 96);
static_assert(offsetof(class_definition, has_constructor2) == 100);
static_assert(offsetof(class_definition, installed_method_count) == 104);
static_assert(offsetof(class_definition, attribute_count2) == 112);
static_assert(offsetof(class_definition, instance_size) == 120);
static_assert(offsetof(class_definition, flags) == 124);
static_assert(offsetof(class_definition, constant_701) == 128);
static_assert(offsetof(class_definition, constant_64) == 132);
static_assert(offsetof(class_definition, field_flag_count) == 144);
static_assert(offsetof(class_definition, field_flags) == 152);
static_assert(offsetof(class_definition, zero7) == 160);

/* host_class_install_method kinds. */
enum install_kind : int32_t {
  install_kind_constructor = 0,
  install_kind_method = 1,
  install_kind_getter = 3,
};

/* Chains from an object to the class manager. */
constexpr size_t class_manager_word = 45;
constexpr int long_chain_steps = 4;

}  // namespace vek

#endif
