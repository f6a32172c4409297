/*
 * The items of one host call made from script values, and items turned
 * back into script values.
 *
 * Every argument from the second to the top is one item, except a table,
 * which gives one item per key/value pair: a number key a positional item,
 * a string key a named one, whose name may carry "<out>" or "<inout>" in
 * front and "<dbl>" or "<int>" behind.  Out and in-out items are copied
 * back into their tables after the call.
 */
#ifndef VEK_SCRIPT_LIB_XOB_ITEMS_H
#define VEK_SCRIPT_LIB_XOB_ITEMS_H

#include <cstdint>

#include "host/item.h"
#include "lua.h"
#include "script/lib/xob_key.h"
#include "script/lib/xob_objects.h"

namespace vek {

/* Items a method call carries in its own array; more come from the pool. */
constexpr int32_t xob_call_inline_items = 10;

/* What one item owns until its call is over. */
struct xob_owned {
  int reference;            /* registry reference of a function item, or LUA_NOREF */
  xob_key_mode mode;        /* how a table pair's item travels */
  void *copy;               /* the pool block of an in-out text, or null */
  int64_t copy_size;
};

/*
 * The items of one call and what they own.  Up to an inline limit the
 * items lie in the object itself, zeroed; more are taken from the pool
 * (flags 0x2002).  The destructor, which also runs when a Lua error leaves
 * the calling function, releases every function reference and text copy
 * and gives a pooled array back.  It uses only raw registry writes to
 * existing keys (see xob_seat_reference_list), which neither allocate nor
 * raise.
 */
class xob_item_array {
 public:
  static constexpr int32_t inline_capacity = 14;

  xob_item_array(lua_State *L, void *pool) : L_(L), pool_(pool) {}
  ~xob_item_array();
  xob_item_array(const xob_item_array &) = delete;
  xob_item_array &operator=(const xob_item_array &) = delete;

  /* Room for count items (in place up to inline_limit).  False when the
   * memory cannot be had; the array then holds nothing. */
  bool reserve(int64_t count, int32_t inline_limit);

  host_arg_item *items() { return items_; }
  int32_t count() const { return count_; }
  void *pool() const { return pool_; }
  /* Item index and its record; raises when index is past the count (an
   * argument table that changed while its items were made). */
  host_arg_item &item(int32_t index);
  xob_owned &owned(int32_t index) { return owned_[index]; }

 private:
  lua_State *L_;
  void *pool_;
  host_arg_item *items_ = nullptr;
  xob_owned *owned_ = nullptr;
  int32_t count_ = 0;
  bool pooled_items_ = false;
  bool allocated_owned_ = false;
  host_arg_item inline_items_[inline_capacity];
  xob_owned inline_owned_[inline_capacity];
};

/* Gives the registry's reference free list a slot of its own, so that
 * releasing a reference never has to grow the registry. */
void xob_seat_reference_list(lua_State *L);

/* The number of items the arguments first to top make. */
int64_t xob_count_items(lua_State *L, int first, int top);

/* Fills the array from item at on with the arguments first to top. */
void xob_items_from_values(lua_State *L, int first, int top, xob_item_array &array, int32_t at);

/* Sets the out and in-out pairs of the table arguments to their items'
 * values (items from at on, in the order they were made). */
void xob_copy_back(lua_State *L, int first, int top, xob_item_array &array, int32_t at);

/* Pushes the script value of an item (results and copied-back values); an
 * object is bound as ownership says. */
void xob_push_item(lua_State *L, const host_arg_item &item, xob_ownership ownership);

}  // namespace vek

#endif
