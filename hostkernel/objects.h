/*
 * The object system: classes defined by modules and by the stand-in, the
 * method entries installed on them, and the records modules read.
 *
 * A class owns its class_record (what modules see), its class information,
 * one binding and its method hash chains.  One method entry is made per
 * installed (class, id), holding that id, even when a module installs one
 * function under several ids.  Fixed pairs 1 to 6 that a class does not
 * install are inherited from its parent.
 */
#ifndef VEK_HOSTKERNEL_OBJECTS_H
#define VEK_HOSTKERNEL_OBJECTS_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/object.h"

namespace hk {

struct pool;
class pending_inserts;

/* A stored text attribute or a getter that answers one attribute id. */
struct attribute_slot {
  int32_t stored_offset = -1;                 /* stored value: offset in the object */
  uint16_t stored_type = 0;                   /* 20 a stored_text record, 12 an object */
  vek::method_entry *getter = nullptr;        /* kind 3 */
  vek::method_binding *binding = nullptr;
};

struct host_class {
  vek::class_record record{};
  vek::class_information info{};
  void *chain_record[1] = {nullptr};          /* long chain: word 0 -> info */
  vek::method_binding binding{};
  std::vector<vek::method_hash_entry *> buckets;
  std::vector<std::unique_ptr<vek::method_hash_entry>> hash_entries;
  std::vector<std::unique_ptr<vek::method_entry>> entries;
  std::string family;                         /* upper case */
  std::string name;                           /* upper case */
  std::string module_code;
  host_class *parent = nullptr;
  uint32_t flags = 0;
  int32_t instance_size = 0;
  int32_t extent = 0;                         /* object size up to this class's block */
  std::map<uint32_t, attribute_slot> attributes;

  std::string full_name() const { return family + "." + name; }
  bool installs(uint32_t id) const;
};

/* The longest family or class name: with its NUL it fits a 16-bit
 * capacity. */
constexpr size_t class_name_limit = 65534;

/* Object header the stand-in reserves ahead of instance blocks. */
constexpr int32_t object_header_size = 32;
constexpr int32_t class_hash_buckets = 64;

class object_system {
 public:
  /* A failure's inserts go to inserts, when given. */
  explicit object_system(void *class_manager_placeholder = nullptr,
                         pending_inserts *inserts = nullptr);

  /* Defines a class; the parent must exist.  Null when a name is empty or
   * too long, the names clash or the parent is unknown (status says
   * which). */
  host_class *define(const std::string &family, const std::string &name,
                     const std::string &parent_full_name, int32_t instance_size, uint32_t flags,
                     vek::status_t *status);

  /* Applies a module's definition; stores the class in the request. */
  vek::status_t define(vek::class_request *request, const vek::class_definition *definition);

  /* Installs a function under an id with a kind. */
  vek::status_t install(host_class *klass, uint32_t id, vek::method_fn function,
                        vek::install_kind kind);

  host_class *find(const std::string &family, const std::string &name) const;
  host_class *find(const vek::class_record *record) const;

  /* The class manager every class information points at (word 45). */
  void set_class_manager(void *manager);
  void *class_manager() const { return class_manager_; }

  const std::vector<std::unique_ptr<host_class>> &classes() const { return classes_; }

 private:
  void link_fixed_pairs(host_class *klass);
  void inherit_to_children(host_class *klass, uint32_t id);

  std::vector<std::unique_ptr<host_class>> classes_;
  std::map<std::string, host_class *> by_name_;
  std::unordered_map<const vek::class_record *, host_class *> by_record_;
  void *class_manager_ = nullptr;
  pending_inserts *inserts_ = nullptr;
};

/* Upper-cases an ASCII name. */
std::string upper_name(const char *text, int32_t length);

}  // namespace hk

#endif
