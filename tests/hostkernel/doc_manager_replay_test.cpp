/*
 * The document manager's replay: the one statement it takes, refused
 * codes that replay nothing, and the entries a path selects, read back
 * from their event file.  Also the path-expression compiler of the
 * entry selection.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/services.h"
#include "hostkernel/classes/doc_manager.h"
#include "hostkernel/classes/document_store.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/replay_code.h"
#include "hostkernel/event_names.h"
#include "hostkernel/output_contexts.h"
#include "hostkernel/path_expression.h"
#include "hostkernel/session.h"
#include "tests/support/file_text.h"
#include "tests/support/module_session.h"

namespace {

using vek::host_arg_item;

TEST(ReplayCode, TakesExactlyTheReplayStatement) {
  struct Case {
    std::string code;
    bool taken;
    size_t position;        /* of the first bad character when refused */
    std::string document;
    std::vector<std::string> elements;
    int64_t number;
  } cases[] = {
      {"PROC DOCUMENT name=reports.doc; REPLAY \\Sales\\Tbl;run;quit;", true, 0, "reports.doc",
       {"Sales", "Tbl"}, 0},
      {"PROC DOCUMENT name=work; REPLAY \\;run;quit;", true, 0, "work", {}, 0},
      {"PROC DOCUMENT name=d; REPLAY \\Sales.Tbl#2;run;quit;", true, 0, "d", {"Sales", "Tbl"}, 2},
      {"PROC DOCUMENT name=d; REPLAY \\'My ''best'' table'.x;run;quit;", true, 0, "d",
       {"My 'best' table", "x"}, 0},
      {"PROC DOCUMENT name=d; REPLAY \\\"a.b\"\\c;run;quit;", true, 0, "d", {"a.b", "c"}, 0},
      /* ";" outside a quoted element, and inside one */
      {"PROC DOCUMENT name=d; REPLAY \\a;b;run;quit;", false, 33, "", {}, 0},
      {"PROC DOCUMENT name=d; REPLAY \\'a;b';run;quit;", false, 33, "", {}, 0},
      /* an unbalanced quote */
      {"PROC DOCUMENT name=d; REPLAY \\'abc;run;quit;", false, 35, "", {}, 0},
      /* a second statement, trailing text */
      {"PROC DOCUMENT name=d; REPLAY \\a;run;quit; PROC PRINT;", false, 42, "", {}, 0},
      {"PROC DOCUMENT name=d; REPLAY \\a;run;quit;x", false, 42, "", {}, 0},
      /* names with "/", three levels, nothing */
      {"PROC DOCUMENT name=a/b; REPLAY \\x;run;quit;", false, 21, "", {}, 0},
      {"PROC DOCUMENT name=a.b.c; REPLAY \\x;run;quit;", false, 23, "", {}, 0},
      {"PROC DOCUMENT name=; REPLAY \\x;run;quit;", false, 20, "", {}, 0},
      /* another keyword spelling, a missing backslash, a #n not last, #0 */
      {"proc document name=d; REPLAY \\x;run;quit;", false, 1, "", {}, 0},
      {"PROC DOCUMENT name=d; REPLAY x;run;quit;", false, 30, "", {}, 0},
      {"PROC DOCUMENT name=d; REPLAY \\a#1.b;run;quit;", false, 34, "", {}, 0},
      {"PROC DOCUMENT name=d; REPLAY \\a#0;run;quit;", false, 33, "", {}, 0},
      {"PROC DOCUMENT name=d; REPLAY \\a..b;run;quit;", false, 33, "", {}, 0},
      {"PROC DOCUMENT name=d; REPLAY \\a;run;", false, 37, "", {}, 0},
      {std::string("PROC DOCUMENT name=d; REPLAY \\a\0b;run;quit;", 42), false, 32, "", {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    hk::replay_request r;
    hk::replay_code_error e;
    bool taken = hk::read_replay_code(c.code, &r, &e);
    EXPECT_EQ(taken, c.taken) << e.expected;
    if (taken) {
      EXPECT_EQ(r.document, c.document);
      EXPECT_EQ(r.elements, c.elements);
      EXPECT_EQ(r.number, c.number);
    } else {
      EXPECT_EQ(e.position, c.position) << "found '" << e.found << "', " << e.expected;
    }
  }
}

struct recording_sink : hk::replay_sink {
  void replay_call(uint32_t method, int32_t count, const host_arg_item *) override {
    calls.push_back(std::to_string(method) + "/" + std::to_string(count));
  }
  vek::status_t replayed(const hk::document_entry &entry, const hk::output_event &event) override {
    std::string value;
    int32_t slot = hk::event_variable_index("value");
    for (const hk::event_setting &v : event.vars)
      if (v.slot == slot && std::holds_alternative<std::string>(v.value))
        value = std::get<std::string>(v.value);
    events.push_back(entry.path + ":" + event.name + "=" + value);
    return vek::status_ok;
  }
  std::vector<std::string> calls, events;
};

class DocManagerReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vek-replay-XXXXXX";
    dir_ = mkdtemp(name);
    /* Offsets are those of the lines below. */
    std::string lines[] = {
        R"({"event": "data", "vars": {"value": "a1"}})",
        R"({"event": "data", "vars": {"value": "a2"}})",
        R"({"event": "data", "vars": {"value": "b1"}})",
        R"({"event": "data", "vars": {"value": "c1"}})",
    };
    std::string text;
    hk::stored_document d{"reports.doc", dir_ + "/events.jsonl", {}};
    const char *paths[] = {"Sales.Tbl", "Totals\\Summary", "sales\\tbl"};
    uint64_t at = 0;
    for (int i = 0; i < 4; ++i) {
      uint64_t start = at;
      text += lines[i] + "\n";
      at = text.size();
      if (i == 0) continue;
      if (i == 1)
        d.entries.push_back({paths[0], "first", 0, at, 1});
      else
        d.entries.push_back({paths[i - 1], "", start, at, i + 1});
    }
    std::ofstream(d.file, std::ios::binary) << text;
    hk::store_document(s, d);
    ASSERT_EQ(hk::create_host_object(s, "qel", "doc_manager", {vek::item_pointer(vek::attr_environment, &s.default_pool())}, &manager_), vek::status_ok);
    ASSERT_EQ(hk::create_host_object(s, "template", "style", {}, &output_), vek::status_ok);
    context_ = hk::open_output_context(s, output_);
    hk::set_replay_sink(s, output_, &sink_);
  }
  void TearDown() override {
    hk::set_replay_sink(s, output_, nullptr);
    vek::object_term(manager_);
    vek::object_term(output_);
    std::filesystem::remove_all(dir_);
  }
  vek::status_t replay(const std::string &code) {
    host_arg_item items[3] = {vek::item_text(0, code.data(), static_cast<uint16_t>(code.size())),
                              vek::item_int(4574, 1), vek::item_int(2615, 0)};
    return vek::kernel_call_method(manager_, nullptr, hk::method_replay, 3, items);
  }

  vektest::module_session ms;
  hk::session &s = ms.session();
  std::string dir_;
  void *manager_ = nullptr, *output_ = nullptr;
  vek::output_delivery_context *context_ = nullptr;
  recording_sink sink_;
};

TEST_F(DocManagerReplay, ReplaysTheEntriesOfAPathInOrder) {
  struct Case {
    std::string path;
    std::vector<std::string> events;
  } cases[] = {
      {"Sales\\Tbl", {"Sales.Tbl:data=a1", "Sales.Tbl:data=a2", "sales\\tbl:data=c1"}},
      {"SALES.TBL#2", {"sales\\tbl:data=c1"}},
      {"Sales.Tbl#3", {}},
      {"Totals.Summary", {"Totals\\Summary:data=b1"}},
      {"", {"Sales.Tbl:data=a1", "Sales.Tbl:data=a2", "Totals\\Summary:data=b1",
            "sales\\tbl:data=c1"}},
      {"Sales", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    sink_.events.clear();
    EXPECT_EQ(replay("PROC DOCUMENT name=REPORTS.doc; REPLAY \\" + c.path + ";run;quit;"),
              vek::status_ok);
    EXPECT_EQ(sink_.events, c.events);
  }
}

TEST_F(DocManagerReplay, ARefusedCodeOrAnUnknownDocumentReplaysNothing) {
  struct Case {
    std::string code;
    vek::status_t status;
    std::vector<std::string> inserts;
  } cases[] = {
      {"PROC DOCUMENT name=reports.doc; REPLAY \\a;b'c;run;quit;", hk::status_replay_code_refused,
       {"43", "'b'", "'r' of \";run;quit;\""}},
      {"PROC DOCUMENT name=x;y; REPLAY \\;run;quit;", hk::status_replay_code_refused,
       {"22", "'y'", "' ' of \"; REPLAY \\\""}},
      {"PROC DOCUMENT name=other; REPLAY \\;run;quit;", hk::status_no_such_document, {"other"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    sink_.events.clear();
    EXPECT_EQ(replay(c.code), c.status);
    std::vector<std::string> inserts = s.inserts().take();
    ASSERT_EQ(inserts.size(), c.inserts.size());
    for (size_t i = 0; i < inserts.size(); ++i) EXPECT_EQ(inserts[i], c.inserts[i]);
    EXPECT_TRUE(sink_.events.empty());
  }
}

TEST(PathExpression, CompilesTheSelectionLanguageAndSaysWhereItIsWrong) {
  vektest::module_session ms;
  struct Case {
    std::string text;
    std::vector<std::string> paths;
    size_t position;        /* 0: compiles */
  } cases[] = {
      {"((( _path_ ? 'Sales.Tbl' ) | ( _path_ ? 'Totals.Summary' )) | ( _path_ ? 'Sales.Tbl#2' ))",
       {"Sales.Tbl", "Totals.Summary", "Sales.Tbl#2"}, 0},
      {"(( _path_ ? 'A.B' ))", {"A.B"}, 0},
      {"( _path_ ? '' )", {""}, 0},
      {"( _path_ ? 'it''s' )", {"it's"}, 0},
      {"((( _path_ ? 'a' )) | ( _path_ ? 'b' ))", {"a", "b"}, 0},
      {"", {}, 1},
      {"( _path_ ? 'a' ", {}, 16},
      {"( _path_ ? 'a )", {}, 12},
      {"( _path_ = 'a' )", {}, 10},
      {"(( _path_ ? 'a' ) ( _path_ ? 'b' ))", {}, 19},
      {"( _path_ ? 'a' ))", {}, 17},
      {"( _pathx ? 'a' )", {}, 3},
      {std::string(300, '(') + " _path_ ? 'a' " + std::string(300, ')'), {}, 202},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    void *compiled = nullptr;
    vek::status_t status =
        host_path_expr_compile(c.text.data(), static_cast<int32_t>(c.text.size()), &compiled);
    std::vector<std::string> inserts = ms.session().inserts().take();
    if (c.position == 0) {
      ASSERT_EQ(status, vek::status_ok);
      auto e = static_cast<hk::path_expression *>(compiled);
      EXPECT_EQ(e->paths, c.paths);
      int32_t length = 0;
      const char *text = nullptr;
      ASSERT_EQ(host_expr_text(nullptr, nullptr, compiled, 32767, 256, &length, &text, nullptr,
                               nullptr, nullptr),
                vek::status_ok);
      EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.text);
    } else {
      EXPECT_EQ(status, hk::status_path_expression_syntax);
      ASSERT_FALSE(inserts.empty());
      EXPECT_EQ(inserts[0], std::to_string(c.position));
    }
  }
}

}  // namespace
