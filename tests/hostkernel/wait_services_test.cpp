/*
 * Named events and waits: events made over bound wait blocks, waits that
 * end when a watched descriptor is ready, when an event is signalled or at
 * a deadline; and the HTTP client's wait record over them, its set-up,
 * undo and the results of its two routines.
 */
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/globals.h"
#include "host/http.h"
#include "host/services.h"
#include "hostkernel/messages.h"
#include "hostkernel/services/events.h"
#include "hostkernel/services/statuses.h"
#include "script/lib/http_wait.h"
#include "tests/support/module_session.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Makes named events over wait blocks and checks how waits on them end, using real pipes,
// deadlines and signals. A block has to be set up, then bound, and only then can an event be made
// over the binding; bound_event takes these steps in order. The tests reach the event's state
// through hk::find_event to give it descriptors or a deadline directly. Later tests check the HTTP
// client's wait record, partly with host functions swapped for failing ones, and the last one
// checks that statuses have distinct texts.
struct pipe_pair {
  // The value -1 marks an end that was never opened, which the destructor skips if pipe fails.
  int fd[2] = {-1, -1};
  pipe_pair() { EXPECT_EQ(::pipe(fd), 0); }
  ~pipe_pair() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
};

void *create_event(vek::event_binding *binding, const char *name) {
  auto create = reinterpret_cast<vek::handle_create_event_fn>(
      static_cast<void **>(vek_host_handle)[vek::handle_create_event]);
  vek::event_parameters parameters{};
  parameters.binding = binding;
  return create(vek_host_handle, &parameters, 0, name);
}

void release(void *event) { vek::interface_call<void>(event, vek::event_release); }

/* A wait block bound to an event of its own. */
struct bound_event {
  // Binding stores the address of the block, so an object of this type must stay where it was
  // made.
  vek::wait_block block{};
  vek::event_binding binding{};
  void *event = nullptr;
  explicit bound_event(const char *name = "test event") {
    const vek::wait_init_record zero{};
    // The order matters: binding a block that is not set up is refused, and so is making an event
    // over an unbound binding.
    EXPECT_EQ(host_wait_init(&block, &zero), vek::status_ok);
    EXPECT_EQ(host_event_bind(&binding, &block), vek::status_ok);
    event = create_event(&binding, name);
    EXPECT_NE(event, nullptr);
  }
  // Valid only while the event is live, since the result of find_event is dereferenced without a
  // check.
  hk::named_event &named() { return *hk::find_event(event); }
  vek::status_t wait(uint32_t *index = nullptr) {
    // No wait on a single block can give index 99, so a caller can tell whether the wait stored
    // one.
    uint32_t i = 99;
    vek::wait_block *const list[1] = {&block};
    vek::status_t s = host_wait_object(&i, 1, vek::wait_any, list);
    if (index != nullptr) *index = i;
    return s;
  }
};

TEST(WaitServices, EventsAreMadeOnlyOverBoundSetUpBlocks) {
  vektest::module_session ms;
  const vek::wait_init_record zero{};
  vek::wait_block block{};
  vek::event_binding binding{};
  // The block is zeroed but host_wait_init has not run on it, so the bind fails and the binding
  // stays unusable for the next call.
  EXPECT_EQ(host_event_bind(&binding, &block), vek::status_wait_not_set_up);
  EXPECT_EQ(create_event(&binding, "unbound"), nullptr);
  EXPECT_TRUE(vek::status_failed(host_wait_init(&block, nullptr)));
  ASSERT_EQ(host_wait_init(&block, &zero), vek::status_ok);
  ASSERT_EQ(host_event_bind(&binding, &block), vek::status_ok);
  EXPECT_EQ(create_event(&binding, nullptr), nullptr) << "an event has a name";
  void *event = create_event(&binding, "first");
  ASSERT_NE(event, nullptr);
  // Making an event records it in the binding. This is what makes the second attempt fail until
  // the event is released.
  EXPECT_EQ(binding.event, event);
  EXPECT_EQ(hk::find_event(event)->name, "first");
  EXPECT_EQ(create_event(&binding, "second"), nullptr) << "one event per binding";
  // The refused attempts above must not have left events behind.
  EXPECT_EQ(hk::live_events(), 1u);

  uint32_t state = 7;
  EXPECT_EQ(vek::interface_call<uint8_t>(event, vek::event_state, &state), 1);
  EXPECT_EQ(state, 0u);
  release(event);
  EXPECT_EQ(hk::live_events(), 0u);
  // Release also clears the binding's pointer, so the binding does not keep the address of an
  // ended event.
  EXPECT_EQ(binding.event, nullptr);
  EXPECT_EQ(vek::interface_call<uint8_t>(event, vek::event_state, &state), 0)
      << "a released event gives no state";
  release(event);   /* a second release does nothing */
  EXPECT_EQ(hk::live_events(), 0u);
}

TEST(WaitServices, BadWaitsAreRefused) {
  vektest::module_session ms;
  bound_event e;
  uint32_t index = 0;
  // Zeroed and never set up, unlike the block inside e.
  vek::wait_block loose{};
  vek::wait_block *const good[1] = {&e.block};
  vek::wait_block *const bad[1] = {&loose};
  // Each row spoils one thing. In the last row the arguments are all in order, but the event has
  // neither a descriptor nor a deadline, so the wait is refused instead of blocking for ever.
  struct row {
    const char *what;
    uint32_t *index;
    int32_t count;
    int32_t any;
    vek::wait_block *const *list;
    vek::status_t expected;
  } rows[] = {
      {"no index", nullptr, 1, vek::wait_any, good, vek::status_bad_request},
      {"no list", &index, 1, vek::wait_any, nullptr, vek::status_bad_request},
      {"count 0", &index, 0, vek::wait_any, good, vek::status_bad_request},
      {"wait for all", &index, 1, 0, good, vek::status_bad_request},
      {"block not set up", &index, 1, vek::wait_any, bad, vek::status_wait_not_set_up},
      {"event watches nothing", &index, 1, vek::wait_any, good,
       vek::status_wait_nothing_to_wait_for},
  };
  for (const row &r : rows)
    EXPECT_EQ(host_wait_object(r.index, r.count, r.any, r.list), r.expected) << r.what;
  EXPECT_EQ(host_wait_reset(&loose), vek::status_wait_not_set_up);
}

TEST(WaitServices, AWaitEndsWhenAWatchedDescriptorIsReady) {
  vektest::module_session ms;
  pipe_pair p;
  bound_event reader("reader");
  bound_event writer("writer");
  reader.named().watched = {{p.fd[0], POLLIN, 0}};
  // An empty pipe has room, so its write end is ready at once, while its read end is not ready
  // until a byte is written.
  writer.named().watched = {{p.fd[1], POLLOUT, 0}};

  uint32_t index = 99;
  EXPECT_EQ(writer.wait(&index), vek::status_ok);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(writer.block.completed, 1u);
  EXPECT_EQ(writer.block.status, 0u);
  EXPECT_EQ(writer.named().state, vek::event_state_writable);
  // The second wait returns from the completed block. Only host_wait_reset makes the block wait
  // for its event again.
  EXPECT_EQ(writer.wait(), vek::status_ok) << "a completed block stays completed";
  EXPECT_EQ(host_wait_reset(&writer.block), vek::status_ok);
  EXPECT_EQ(writer.block.completed, 0u);

  ASSERT_EQ(::write(p.fd[1], "x", 1), 1);
  EXPECT_EQ(reader.wait(&index), vek::status_ok);
  EXPECT_EQ(reader.named().state, vek::event_state_readable);
  EXPECT_EQ(reader.named().watched[0].revents & POLLIN, POLLIN);

  /* Of two blocks, the one whose event is ready is named. */
  EXPECT_EQ(host_wait_reset(&reader.block), vek::status_ok);
  char c;
  // Takes the byte out again. With the pipe empty the reader is not ready, which leaves the writer
  // as the only block that can end the wait.
  ASSERT_EQ(::read(p.fd[0], &c, 1), 1);
  vek::wait_block *const both[2] = {&reader.block, &writer.block};
  EXPECT_EQ(host_wait_object(&index, 2, vek::wait_any, both), vek::status_ok);
  // The index is the position in the list, where the writer is second; the reader's block stays
  // uncompleted.
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(reader.block.completed, 0u);
}

TEST(WaitServices, AWaitFailsAtItsDeadline) {
  vektest::module_session ms;
  pipe_pair p;
  bound_event e;
  e.named().watched = {{p.fd[0], POLLIN, 0}};
  // A point in time on the steady clock, not a duration. Nothing writes to the pipe, so only the
  // deadline can end this wait.
  e.named().deadline = clock_type::now() + std::chrono::milliseconds(30);
  auto start = clock_type::now();
  vek::status_t s = e.wait();
  EXPECT_EQ(vek::status_condition(s), 0x80003013u);
  // Only a lower bound is checked, since a loaded machine may wake the thread later than asked.
  EXPECT_GE(clock_type::now() - start, std::chrono::milliseconds(30));
  EXPECT_EQ(e.block.completed, 0u);

  /* A deadline alone is something to wait for; one already past fails at once. */
  e.named().watched.clear();
  // The deadline set above still stands and has passed by now, so this wait has no descriptors and
  // nothing left to wait for but a time already gone.
  EXPECT_EQ(e.wait(), vek::status_wait_deadline_passed);
}

TEST(WaitServices, ASignalledEventCompletesItsBlockWithTheStatus) {
  vektest::module_session ms;
  bound_event e;
  hk::event_signal(e.named(), vek::status_code(0x80000805u));
  // The wait itself succeeds, because the block was completed. The status given to event_signal is
  // found in the block, so a caller has to look at both.
  EXPECT_EQ(e.wait(), vek::status_ok);
  EXPECT_EQ(e.block.completed, 1u);
  EXPECT_EQ(e.block.status, 0x80000805u);
}

TEST(WaitServices, TimedWaitsBlockForTheirMilliseconds) {
  vektest::module_session ms;
  auto start = clock_type::now();
  EXPECT_EQ(host_wait_timed(25, 0, 0), vek::status_ok);
  EXPECT_GE(clock_type::now() - start, std::chrono::milliseconds(25));
  EXPECT_EQ(host_wait_timed(0, 0, 0), vek::status_ok);
  // Zero milliseconds is a valid wait that succeeds, while a negative time is refused.
  EXPECT_TRUE(vek::status_failed(host_wait_timed(-1, 0, 0)));
}

/* ---- the HTTP client's wait record ---------------------------------------- */

/* Puts a function into a host service slot or a host handle slot for the
 * life of the object. */
class slot_swap {
 public:
  // The old function is saved by the initialiser before the body overwrites the slot. The
  // destructor puts it back, so a swap lasts until the end of its scope, even when an assertion
  // leaves the test early.
  slot_swap(void **slot, void *function) : slot_(slot), saved_(*slot) { *slot = function; }
  ~slot_swap() { *slot_ = saved_; }
  // A copy would write the saved function back a second time, perhaps over a later swap.
  slot_swap(const slot_swap &) = delete;
  slot_swap &operator=(const slot_swap &) = delete;

 private:
  void **slot_;
  void *saved_;
};

void **service_slot(size_t table, size_t slot) {
  // Two steps: the first host vector entry leads to an array of tables, and each table is an array
  // of function pointers.
  return &static_cast<void ***>(vek_host_vector[0])[table][slot];
}

// Kept outside the function because a plain function pointer in a slot carries no state of its
// own. The test sets it to zero before use.
int wait_init_calls = 0;
vek::status_t failing_wait_init(vek::wait_block *, const vek::wait_init_record *) {
  ++wait_init_calls;
  return vek::status_code(0x80000999u);
}

int create_calls = 0;
// Must hold the slot's own function before the swap, since the first call is passed on to it.
void *real_create = nullptr;
void *second_create_fails(void *handle, const vek::event_parameters *p, int64_t z, const char *n) {
  // The first event is really made and the second is not, which stops the set-up halfway, with one
  // event to undo.
  if (++create_calls == 2) return nullptr;
  return reinterpret_cast<vek::handle_create_event_fn>(real_create)(handle, p, z, n);
}

TEST(HttpWaitRecord, SetUpMakesTheTwoNamedEventsAndReleaseEndsThem) {
  vektest::module_session ms;
  vek::http_wait_record record;
  // Fills the record with a pattern that is not zero, so the set-up has to write the fields
  // checked below and cannot lean on a cleared record.
  std::memset(&record, 0xAB, sizeof record);
  ASSERT_EQ(vek::http_wait_record_init(&record), vek::status_ok);
  EXPECT_EQ(record.timed_wait, &vek::http_wait_timed_routine);
  EXPECT_EQ(record.event_wait, &vek::http_wait_event_routine);
  ASSERT_NE(hk::find_event(record.read_event), nullptr);
  ASSERT_NE(hk::find_event(record.write_event), nullptr);
  EXPECT_EQ(hk::find_event(record.read_event)->name, "KUBHttpWaitCB.readEvent");
  EXPECT_EQ(hk::find_event(record.write_event)->name, "KUBHttpWaitCB.writEvent");
  // The bindings point at blocks inside the record itself, so a record must not be moved or copied
  // between set-up and release.
  EXPECT_EQ(record.read_binding.block, &record.read_block);
  EXPECT_EQ(record.write_binding.block, &record.write_block);
  EXPECT_EQ(hk::live_events(), 2u);

  vek::http_wait_record_release(&record);
  EXPECT_EQ(hk::live_events(), 0u);
  EXPECT_EQ(record.read_event, nullptr);
  EXPECT_EQ(record.write_event, nullptr);
  // Release clears the routines as well as the events, so an ended record offers nothing to call.
  EXPECT_EQ(record.timed_wait, nullptr);
}

TEST(HttpWaitRecord, AFailingSetUpUndoesItself) {
  vektest::module_session ms;
  {
    // Lasts to the end of this inner block, so the second case below runs with the real function
    // in the slot again.
    slot_swap swap(service_slot(0, 165), reinterpret_cast<void *>(&failing_wait_init));
    wait_init_calls = 0;
    vek::http_wait_record record;
    EXPECT_EQ(vek::http_wait_record_init(&record), vek::status_code(0x80000999u));
    EXPECT_EQ(wait_init_calls, 1) << "the first failing initialisation ends the set-up";
    EXPECT_EQ(record.read_event, nullptr);
    EXPECT_EQ(record.timed_wait, nullptr);
    EXPECT_EQ(hk::live_events(), 0u);
  }
  {
    void **slot = &static_cast<void **>(vek_host_handle)[vek::handle_create_event];
    // Read before the swap is made; afterwards the slot holds second_create_fails, which would
    // then call itself.
    real_create = *slot;
    create_calls = 0;
    slot_swap swap(slot, reinterpret_cast<void *>(&second_create_fails));
    vek::http_wait_record record;
    // A null event carries no status, so the set-up reports out of memory for it.
    EXPECT_EQ(vek::http_wait_record_init(&record), vek::status_out_of_memory);
    EXPECT_EQ(create_calls, 2);
    EXPECT_EQ(record.read_event, nullptr) << "the read event is released";
    EXPECT_EQ(record.event_wait, nullptr);
    // The one event that was made is gone too, so the undo covers a set-up that failed halfway.
    EXPECT_EQ(hk::live_events(), 0u);
  }
}

TEST(HttpWaitRecord, EventWaitResults) {
  vektest::module_session ms;
  vek::http_wait_record record;
  ASSERT_EQ(vek::http_wait_record_init(&record), vek::status_ok);
  // These references hold until the record is released, as the rows change the same two events
  // throughout.
  hk::named_event &read = *hk::find_event(record.read_event);
  hk::named_event &write = *hk::find_event(record.write_event);
  pipe_pair p;
  int closed = ::dup(p.fd[0]);
  ::close(closed);   /* a descriptor that is no longer open polls as invalid */

  struct row {
    const char *what;
    // The lambdas capture nothing, so that they convert to function pointers; what they need comes
    // in as arguments.
    void (*prepare)(hk::named_event &read, hk::named_event &write, pipe_pair &p, int closed);
    bool on_read;
    vek::status_t expected;
    // True means that the block must be uncompleted afterwards. False means that this is not
    // checked, not that the block must be completed.
    bool block_reset;
  } rows[] = {
      {"readable pipe",
       [](hk::named_event &r, hk::named_event &, pipe_pair &pp, int) {
         r.watched = {{pp.fd[0], POLLIN, 0}};
         ASSERT_EQ(::write(pp.fd[1], "x", 1), 1);
       },
       true, vek::status_ok, true},
      {"writable pipe on the write event",
       [](hk::named_event &r, hk::named_event &w, pipe_pair &pp, int) {
         char c;
         // Takes out the byte the first row wrote, so the rows depend on their order: without that
         // byte this read would block.
         ASSERT_EQ(::read(pp.fd[0], &c, 1), 1);
         r.watched.clear();
         w.watched = {{pp.fd[1], POLLOUT, 0}};
       },
       false, vek::status_ok, true},
      {"deadline passed",
       [](hk::named_event &r, hk::named_event &, pipe_pair &, int) {
         r.watched.clear();
         // The time has already come when the wait starts, so it ends at once. The routine gives
         // this case a status apart from its other failures.
         r.deadline = clock_type::now();
       },
       true, vek::status_code(0x803FC1FCu), false},
      {"nothing to wait for",
       [](hk::named_event &r, hk::named_event &, pipe_pair &, int) {
         r.watched.clear();
         // Clears the deadline of the row before, which would otherwise still end the wait with
         // the deadline status.
         r.deadline.reset();
       },
       true, vek::status_code(0x80BFC82Du), false},
      {"completed with a benign status",
       [](hk::named_event &r, hk::named_event &, pipe_pair &, int) {
         r.state = 0;
         // The routine takes this status for success, whereas 0x80000806 in the next row comes
         // back as the general failure 0x80BFC82D.
         hk::event_signal(r, vek::status_code(0x80000805u));
       },
       true, vek::status_ok, true},
      {"completed with a failure",
       [](hk::named_event &r, hk::named_event &, pipe_pair &, int) {
         hk::event_signal(r, vek::status_code(0x80000806u));
       },
       true, vek::status_code(0x80BFC82Du), false},
      {"descriptor not open",
       [](hk::named_event &r, hk::named_event &, pipe_pair &, int c) {
         // poll answers POLLNVAL for such a descriptor, so the wait ends at once instead of
         // blocking. The routine reports a failure, yet the block must not be left completed.
         r.watched = {{c, POLLIN, 0}};
       },
       true, vek::status_code(0x80BFC82Du), true},
  };
  for (const row &r : rows) {
    // A block that an earlier row left completed would end the next wait at once with the old
    // status, so both are reset first.
    host_wait_reset(&record.read_block);
    host_wait_reset(&record.write_block);
    r.prepare(read, write, p, closed);
    void *event = r.on_read ? record.read_event : record.write_event;
    EXPECT_EQ(vek::http_wait_event_routine(&record, event), r.expected) << r.what;
    const vek::wait_block &block = r.on_read ? record.read_block : record.write_block;
    if (r.block_reset) {
      EXPECT_EQ(block.completed, 0u) << r.what;
    }
  }
  vek::http_wait_record_release(&record);
  EXPECT_EQ(hk::live_events(), 0u);
}

TEST(HttpWaitRecord, TimedWaitResults) {
  vektest::module_session ms;
  vek::http_wait_record record;
  ASSERT_EQ(vek::http_wait_record_init(&record), vek::status_ok);
  // Called through the pointer in the record, as its user would. A negative time comes back with a
  // status different from the one the event routine gives for its failures.
  EXPECT_EQ(record.timed_wait(&record, 5), vek::status_ok);
  EXPECT_EQ(record.timed_wait(&record, -5), vek::status_code(0x80BFC82Cu));
  vek::http_wait_record_release(&record);
}

}  // namespace

namespace {

/* Every status the wait services, the wait record and the HTTP client
 * report has a text of its own, and the submit status that 0x80003013 once
 * was keeps its text under its new number. */
TEST(HttpStatuses, EachHasItsOwnText) {
  const vek::status_t statuses[] = {
      vek::status_wait_deadline_passed, vek::status_wait_nothing_to_wait_for,
      vek::status_wait_not_set_up, vek::status_http_timed_wait_failed,
      vek::status_http_event_wait_failed, vek::status_http_wait_deadline,
      vek::status_http_pool_failed, vek::status_http_extension_failed,
      vek::status_uri_extension_failed, vek::status_http_client_failed,
      vek::status_http_utf16_services_failed, vek::status_http_conversion_failed,
  };
  // Each text is compared with those before it and added only afterwards, so it never meets
  // itself. The comparison is by content, so two statuses sharing the same words would fail.
  std::vector<std::string> seen;
  for (vek::status_t s : statuses) {
    const char *text = hk::status_base_text(s);
    // Stops the test here, since building a string from a null pointer below is undefined.
    ASSERT_NE(text, nullptr) << std::hex << static_cast<uint32_t>(s);
    for (const std::string &t : seen) EXPECT_NE(t, text);
    seen.emplace_back(text);
  }
  EXPECT_NE(std::string(hk::status_base_text(hk::status_submit_bad_let)).find("%LET"),
            std::string::npos);
  const char *callback_failed = hk::catalogue_text(580, 1135);
  ASSERT_NE(callback_failed, nullptr);
  // The inserts fill the message in order: "response" names the callback and "boom" ends the line
  // as the reason.
  EXPECT_EQ(hk::fill_inserts(callback_failed, {"response", "boom"}),
            "ERROR: The HTTP client's response callback failed: boom");
}

}  // namespace
