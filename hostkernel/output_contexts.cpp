#include "hostkernel/output_contexts.h"

#include <memory>
#include <vector>

#include "hostkernel/session.h"
#include "hostkernel/session_tables.h"

namespace hk {

namespace {

struct context_table {
  std::vector<std::unique_ptr<vek::output_delivery_context>> contexts;
  vek::output_delivery_context *current = nullptr;
};

/* The session keeps the table under this address. */
const char table_key = 0;

context_table &table(session &s) { return session_table<context_table>(s, &table_key); }

}  // namespace

vek::output_delivery_context *open_output_context(session &s, void *output) {
  context_table &t = table(s);
  auto context = std::make_unique<vek::output_delivery_context>();
  context->output = output;
  t.current = context.get();
  t.contexts.push_back(std::move(context));
  return t.current;
}

void close_output_context(session &s, vek::output_delivery_context *context) {
  if (context == nullptr) return;
  context->flags |= vek::delivery_flag_linked;
  context_table &t = table(s);
  if (t.current == context) t.current = nullptr;
}

vek::output_delivery_context *current_output_context(session &s) { return table(s).current; }

}  // namespace hk
