/*
 * What a source sets in a template's own part (name, description, notes,
 * attributes, variables and the symbol table), and the part's stored form
 * read back by method 184.
 */
#include <string>
#include <vector>

#include "hostkernel/classes/style_class.h"
#include "hostkernel/classes/template/store_stream_class.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/store_values.h"
#include "tests/hostkernel/template_fixture.h"

namespace vektest {
namespace {

/* An attribute as "NAME=value", a style as "NAME={a=1,b=2}". */
std::vector<std::string> attributes(const hk::template_state &t) {
  std::vector<std::string> out;
  for (const hk::template_attribute &a : t.attributes) {
    std::string value;
    // The three forms are printed differently, so a test can tell them apart: the number 1 is 1,
    // the text 1 would be '1', and a style stands in braces.
    if (a.type == vek::item_type_int) {
      value = std::to_string(a.number);
    } else if (a.type == vek::item_type_object) {
      value = "{";
      // The entries are printed in their stored order, so comparing two results compares the order
      // too.
      for (const auto &[name, v] : *hk::style_entries_of(a.style))
        value += (value.size() > 1 ? "," : "") + name + "=" + v;
      value += "}";
    } else {
      value = "'" + a.text + "'";
    }
    out.push_back(a.name + "=" + value);
  }
  return out;
}

/* A variable as "kind name[=default][ label]". */
std::vector<std::string> variables(const hk::template_state &t) {
  std::vector<std::string> out;
  // An empty default still prints its equals sign, because has_default decides and not the text.
  for (const hk::template_variable &v : t.variables)
    out.push_back(std::to_string(v.kind) + " " + v.name + (v.has_default ? "=" + v.default_value : "") +
                  (v.label.empty() ? "" : " " + v.label));
  return out;
}

// A failed call or an answer of another type gives "?", so an empty result means the object really
// answered with an empty text.
std::string text_of(void *object, uint16_t id) {
  vek::host_arg_item item = vek::item_query(id);
  if (vek::object_call_fixed(object, vek::method_get_attributes, 1, &item) != vek::status_ok ||
      item.type != vek::item_type_host_string)
    return "?";
  auto s = static_cast<const hk::host_string *>(item.value.ptr);
  return std::string(s->text, static_cast<size_t>(s->length));
}

// Setting an attribute again replaces its value but keeps its place: JUST stays before VJUST. A
// style with its own entries gives two attributes named STYLE, one for the name and one for the
// entries, and _undef_ removes both. CONTENTS changes from a number to a text when it is set to
// toc. LABEL does not show up here, because it sets the description.
TEST_F(template_compiler_test, SettingsSetTheTemplatesPartInTheOrderGiven) {
  struct Case {
    const char *source;
    std::vector<std::string> attributes;
  } cases[] = {
      {"JUST=C; VJUST=bottom; JUST=x;", {"JUST='x'", "VJUST='BOTTOM'"}},
      {"FORMAT=8.2; PARENT=styles.base; STYLE=Table;", {"FORMAT='8.2'", "PARENT='styles.base'", "STYLE='Table'"}},
      {"STYLE=t[font_size=10pt color='dark ''blue''']; STYLE=_undef_;", {}},
      {"STYLE=t{ a=1, b = -2.5in; c=x }; TREE$;", {"STYLE='t'", "STYLE={a=1,b=-2.5in,c=x}", "TREE$=1"}},
      {"CONTENTS; PRIVATE$=no; CONTENTS_LABEL='Contents';", {"CONTENTS=1", "PRIVATE$=0", "CONTENTS_LABEL='Contents'"}},
      {"CONTENTS=7; CONTENTS=toc; PRIVATE$; PRIVATE$=_undefine_;", {"CONTENTS='toc'"}},
      {"META='author'; LABEL=ignored; LABEL='Sales ''page''';", {"META='author'"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    // Each case gets its own template, so that no attribute is left from the case before.
    void *t = make_template();
    std::string error;
    ASSERT_EQ(compile(t, c.source, &error), vek::status_ok) << error;
    EXPECT_EQ(attributes(state(t)), c.attributes);
  }
}

TEST_F(template_compiler_test, LabelIsTheDescriptionAndNotesAreKeptLineByLine) {
  void *t = make_template();
  ASSERT_EQ(compile(t, "LABEL='Sales ''page'''; NOTES \"first\"; NOTES 'second';"), vek::status_ok);
  // A doubled quote inside a quoted text stands for one quote.
  EXPECT_EQ(text_of(t, vek::attr_description), "Sales 'page'");
  // Each NOTES statement adds a line; a later one does not replace the first.
  EXPECT_EQ(text_of(t, 5617), "first\nsecond");
  // The second source says nothing about notes, yet they are empty afterwards.
  ASSERT_EQ(compile(t, "LABEL=_undef_;"), vek::status_ok);
  EXPECT_EQ(text_of(t, vek::attr_description), "");
  EXPECT_EQ(text_of(t, 5617), "") << "a new compile starts from nothing";
}

// A quoted text after the default is the label, while a bare word begins the next variable. So "b
// = 3 region" declares b without a label and then region without a default.
TEST_F(template_compiler_test, DeclarationsMakeVariablesAndTheSymbolTableKnowsThem) {
  void *t = make_template();
  std::string error;
  ASSERT_EQ(compile(t,
                    "DYNAMIC a = 'x' 'A label' b = 3 region; MVAR m = 'it''s'; "
                    "NMACROVAR n = 2.5 'N' o;",
                    &error),
            vek::status_ok)
      << error;
  // The leading number is the kind, which follows the statement: 1 for DYNAMIC, 2 for MVAR and 3
  // for NMACROVAR. The variables keep the order of their declaration across the statements.
  EXPECT_EQ(variables(state(t)),
            (std::vector<std::string>{"1 a=x A label", "1 b=3", "1 region", "2 m=it's", "3 n=2.5 N",
                                      "3 o"}));
  // The variable was declared as a small a, so finding it as "A" already shows that the table
  // ignores case.
  void *table = state(t).symbols.lookup("A") ? &state(t).symbols : nullptr;
  ASSERT_NE(table, nullptr);
  // The template's part lies inside the object, at the offset its class gives. The address is
  // computed here to see the same word that a module would read.
  auto part = reinterpret_cast<vek::template_part *>(static_cast<char *>(t) +
                                                     vek::object_class(t)->instance_offset);
  EXPECT_EQ(part->symbols, table) << "word 14 is the symbol table";
  // The key that comes back has the declared spelling: REGION answers region. The title, footnote
  // and byline names are known without a declaration, but _title11_ is not, since titles go up to
  // 10.
  struct Lookup {
    const char *name;
    const char *key;
  } lookups[] = {{"REGION", "region"}, {"m", "m"}, {"_TITLE10_", "_title10_"},
                 {"_footnote1_", "_footnote1_"}, {"_byline_", "_byline_"},
                 {"_title11_", nullptr}, {"zz", nullptr}};
  for (const Lookup &l : lookups) {
    auto key = static_cast<const hk::host_string *>(
        host_symbol_lookup(table, l.name, static_cast<int32_t>(std::string(l.name).size())));
    if (l.key == nullptr) {
      EXPECT_EQ(key, nullptr) << l.name;
    } else {
      ASSERT_NE(key, nullptr) << l.name;
      EXPECT_EQ(std::string(key->text, static_cast<size_t>(key->length)), l.key);
    }
  }
  // A template is handed in where a symbol table belongs. The answer is null, although the
  // template itself declares m.
  EXPECT_EQ(host_symbol_lookup(t, "m", 1), nullptr) << "only a symbol table answers";
}

TEST_F(template_compiler_test, ThePartStoredByMethod183ReadsBackThroughMethod184) {
  void *t = make_template();
  // The source record is filled in by hand here, because the name it carries is checked after the
  // part is read back.
  hk::template_source source;
  std::string text =
      "LABEL='Sales'; NOTES 'n'; JUST=C; CONTENTS; STYLE=x{a=1 b='two words'}; "
      "DYNAMIC d = 'v' 'the label'; NMVAR k;";
  source.text = text;
  source.file = "t.layout";
  source.name = "sales";
  vek::host_arg_item item = vek::item_pointer(0, &source);
  ASSERT_EQ(vek::kernel_call_method(t, vek::object_class(t), hk::method_compile_template, 1, &item),
            vek::status_ok)
      << source.error;
  void *stream = nullptr;
  ASSERT_EQ(hk::make_store_stream(s, &stream), vek::status_ok);
  vek::host_arg_item store[2] = {vek::item_object(0, stream), vek::item_pointer(0, nullptr)};
  ASSERT_EQ(vek::kernel_call_method(t, vek::object_class(t), vek::method_store, 2, store),
            vek::status_ok);
  // The bytes are copied before the stream object is ended. The reader below works on this copy,
  // so it has to live until the last read.
  std::string bytes = *hk::store_stream_bytes(stream);
  vek::object_term(stream);

  void *back = make_template();
  vek::store_stream in = hk::store_stream_over(bytes);
  vek::host_arg_item load[2] = {vek::item_pointer(0, &in), vek::item_pointer(0, nullptr)};
  ASSERT_EQ(vek::kernel_call_method(back, vek::object_class(back), vek::method_load, 2, load),
            vek::status_ok);
  // Reading to the exact end shows that load and store agree on each field's size.
  EXPECT_EQ(in.offset, in.length) << "the part is read to its end";
  EXPECT_EQ(text_of(back, vek::attr_name), "sales");
  EXPECT_EQ(text_of(back, vek::attr_description), "Sales");
  EXPECT_EQ(text_of(back, 5617), "n");
  // The printed forms are compared, as a style read back is another object with equal entries.
  EXPECT_EQ(attributes(state(back)), attributes(state(t)));
  EXPECT_EQ(variables(state(back)), variables(state(t)));
  // The loaded template can look its variables up, so the symbol table is filled on load as well.
  EXPECT_NE(state(back).symbols.lookup("D"), nullptr);

  /* Every shorter stream is refused and leaves the template as it was. */
  for (size_t n = 0; n < bytes.size(); ++n) {
    void *cut = make_template();
    // The view points into bytes and makes no temporary string that would be gone before the read.
    vek::store_stream part = hk::store_stream_over(std::string_view(bytes).substr(0, n));
    vek::host_arg_item items[2] = {vek::item_pointer(0, &part), vek::item_pointer(0, nullptr)};
    EXPECT_TRUE(vek::status_failed(
        vek::kernel_call_method(cut, vek::object_class(cut), vek::method_load, 2, items)))
        << n;
    // A part that fails late has already read good fields. None of them may reach the template, so
    // its attributes and name must still be empty.
    EXPECT_TRUE(state(cut).attributes.empty());
    EXPECT_EQ(text_of(cut, vek::attr_name), "");
  }
}

}  // namespace
}  // namespace vektest
