#!/usr/bin/env python3
"""Writes the layout language's parse tables from layout/grammar.txt.

    tools/layout_tables.py            write layout/grammar_tables.{h,cpp}
    tools/layout_tables.py --check    exit 1 when the written files differ
                                      from what the grammar gives
    tools/layout_tables.py --recognizer DIR
                                      write DIR/layout.y and DIR/layout.l, a
                                      bison and flex recognizer of the same
                                      grammar (the benchmark's peer)

The tables are those of a parse-table descriptor (host/parse_tables.h); the
prediction tables (4, 5, 12) are an LL(1) table packed row by row.  Two
productions that start on the same token are a conflict, which fails the
generator unless a "prefer" line of the grammar names one of them.
"""

import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
GRAMMAR = ROOT / "layout" / "grammar.txt"
HEADER = ROOT / "layout" / "grammar_tables.h"
SOURCE = ROOT / "layout" / "grammar_tables.cpp"

VALUE_LIST_SIZE = 148

MARKER = re.compile(r"^\[(\d+)(?::(\d+(?:,\d+)*))?\](?:@(\d+))?$")


class GrammarError(Exception):
    pass


class Grammar:
    def __init__(self, text):
        self.tokens = []
        self.marker_count = None
        self.productions = []       # (lhs name, [symbol text], line number)
        self.preferred = []         # (lhs, [symbol text], line number)
        for number, line in enumerate(text.splitlines(), 1):
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("token "):
                self.tokens.append(line[len("token "):])
            elif line.startswith("markers "):
                self.marker_count = int(line.split()[1])
            elif line.startswith("prefer "):
                lhs, rhs = self._production(line[len("prefer "):], number)
                self.preferred.append((lhs, rhs, number))
            else:
                lhs, rhs = self._production(line, number)
                self.productions.append((lhs, rhs, number))
        if self.marker_count is None:
            raise GrammarError("no markers line")
        self._number()

    @staticmethod
    def _production(line, number):
        lhs, sep, rhs = line.partition(" = ")
        if not sep or not re.fullmatch(r"[a-z_0-9]+", lhs):
            raise GrammarError(f"line {number}: not a production: {line}")
        symbols = rhs.split()
        if symbols == ["(empty)"]:
            symbols = []
        return lhs, symbols

    def _number(self):
        self.token_number = {name: i + 1 for i, name in enumerate(self.tokens)}
        if len(self.token_number) != len(self.tokens):
            raise GrammarError("a token is listed twice")
        self.nonterminals = []
        for lhs, _, number in self.productions:
            if lhs not in self.nonterminals:
                self.nonterminals.append(lhs)
            elif self.nonterminals[-1] != lhs:
                raise GrammarError(f"line {number}: productions of {lhs} are not consecutive")
        self.nonterminal_index = {name: i for i, name in enumerate(self.nonterminals)}
        self.first_nonterminal = len(self.tokens) + 1

        # Markers: pinned numbers first, then the rest in order of appearance.
        places = []
        pinned = set()
        for lhs, rhs, number in self.productions:
            for symbol in rhs:
                match = MARKER.match(symbol)
                if symbol.startswith("[") and not match:
                    raise GrammarError(f"line {number}: bad marker {symbol}")
                if match:
                    values = tuple(int(v) for v in match.group(2).split(",")) if match.group(2) else ()
                    pin = int(match.group(3)) if match.group(3) else None
                    if pin is not None:
                        if pin in pinned or not 1 <= pin <= self.marker_count:
                            raise GrammarError(f"line {number}: marker number {pin} not free")
                        pinned.add(pin)
                    places.append([int(match.group(1)), values, pin])
        free = (n for n in range(1, self.marker_count + 1) if n not in pinned)
        for place in places:
            if place[2] is None:
                place[2] = next(free, None)
                if place[2] is None:
                    raise GrammarError(f"more marker places than {self.marker_count} numbers")
        self.markers = places
        marker_iter = iter(places)

        # Symbols as table numbers: tokens 1.., nonterminals after, markers -m.
        self.rhs = []
        for lhs, rhs, number in self.productions:
            coded = []
            for symbol in rhs:
                if symbol.startswith("["):
                    coded.append(-next(marker_iter)[2])
                else:
                    coded.append(self._symbol(symbol, number))
            self.rhs.append(coded)
        self.lhs = [self.nonterminal_index[lhs] for lhs, _, _ in self.productions]
        self.preferred_productions = set()
        for lhs, rhs, number in self.preferred:
            matches = [i for i, (l, r, _) in enumerate(self.productions) if l == lhs and r == rhs]
            if not matches:
                raise GrammarError(f"line {number}: prefer names no production")
            self.preferred_productions.add(matches[0])

    def _symbol(self, symbol, number):
        if len(symbol) >= 2 and symbol[0] == symbol[-1] and symbol[0] in "\"`":
            name = symbol[1:-1]
            if name not in self.token_number:
                raise GrammarError(f"line {number}: unknown token {symbol}")
            return self.token_number[name]
        if symbol not in self.nonterminal_index:
            raise GrammarError(f"line {number}: {symbol} has no production")
        return self.first_nonterminal + self.nonterminal_index[symbol]


def prediction_rows(grammar):
    """The LL(1) table: per nonterminal a map token -> production."""
    nts = len(grammar.nonterminals)
    first = [set() for _ in range(nts)]
    nullable = [False] * nts
    base = grammar.first_nonterminal

    def first_of(symbols):
        """FIRST of a symbol string and whether it derives the empty string."""
        result = set()
        for s in symbols:
            if s < 0:
                continue
            if s < base:
                result.add(s)
                return result, False
            result |= first[s - base]
            if not nullable[s - base]:
                return result, False
        return result, True

    changed = True
    while changed:
        changed = False
        for lhs, rhs in zip(grammar.lhs, grammar.rhs):
            f, empty = first_of(rhs)
            if not f <= first[lhs] or (empty and not nullable[lhs]):
                first[lhs] |= f
                nullable[lhs] = nullable[lhs] or empty
                changed = True

    follow = [set() for _ in range(nts)]
    changed = True
    while changed:
        changed = False
        for lhs, rhs in zip(grammar.lhs, grammar.rhs):
            for i, s in enumerate(rhs):
                if s < base:
                    continue
                f, empty = first_of(rhs[i + 1:])
                if empty:
                    f = f | follow[lhs]
                if not f <= follow[s - base]:
                    follow[s - base] |= f
                    changed = True

    rows = [dict() for _ in range(nts)]
    conflicts = []
    for production, (lhs, rhs) in enumerate(zip(grammar.lhs, grammar.rhs)):
        f, empty = first_of(rhs)
        if empty:
            f = f | follow[lhs]
        for token in sorted(f):
            other = rows[lhs].get(token)
            if other is None:
                rows[lhs][token] = production
                continue
            conflicts.append((lhs, token, other, production))
            if production in grammar.preferred_productions:
                rows[lhs][token] = production
            elif other not in grammar.preferred_productions:
                raise GrammarError(
                    f"{grammar.nonterminals[lhs]} on {grammar.tokens[token - 1]}: "
                    f"productions {other} and {production} conflict")
    used = {c[2] for c in conflicts} | {c[3] for c in conflicts}
    for p in grammar.preferred_productions:
        if p not in used:
            raise GrammarError(f"prefer for production {p} resolves no conflict")
    return rows, conflicts


def pack(rows, token_count):
    """Row displacement: each row at the lowest base where its entries fit."""
    owner = []
    value = []
    bases = [0] * len(rows)
    order = sorted(range(len(rows)), key=lambda n: (-len(rows[n]), n))
    for n in order:
        base = 0
        while any(base + t - 1 < len(owner) and owner[base + t - 1] != -1 for t in rows[n]):
            base += 1
        for t, production in rows[n].items():
            slot = base + t - 1
            while len(owner) <= slot:
                owner.append(-1)
                value.append(-1)
            owner[slot] = n
            value[slot] = production
        bases[n] = base
    return value, bases, owner


def names_table(names):
    data = []
    starts = []
    for name in names:
        raw = name.encode("ascii")
        if len(raw) > 255:
            raise GrammarError(f"name too long: {name}")
        starts.append(len(data))
        data.append(len(raw))
        data.extend(raw)
    return data, starts


TOKEN_KEYWORD, TOKEN_PUNCTUATION, TOKEN_CLASS, TOKEN_END = range(4)


def token_kind(name):
    """Keywords are upper case, classes lower case; $$$ ends the input."""
    if name == "$$$":
        return TOKEN_END
    if re.fullmatch(r"[a-z][a-z0-9]*", name):
        return TOKEN_CLASS
    if re.fullmatch(r"[A-Z_][A-Z0-9_$]*", name):
        return TOKEN_KEYWORD
    return TOKEN_PUNCTUATION


def build_tables(grammar):
    t1, t2 = [], []
    for rhs in grammar.rhs:
        t2.append(len(t1))
        t1.append(len(rhs))
        t1.extend(reversed(rhs))
    t3 = list(grammar.lhs)

    rows, conflicts = prediction_rows(grammar)
    t4, t5, t12 = pack(rows, len(grammar.tokens))

    t6 = [0] * grammar.marker_count
    t7 = [-1] * grammar.marker_count
    t8 = []
    list_start = {}
    for action, values, number in grammar.markers:
        t6[number - 1] = action
        if values:
            if values not in list_start:
                list_start[values] = len(t8)
                t8.append(len(values))
                t8.extend(values)
            t7[number - 1] = list_start[values]
    if len(t8) > VALUE_LIST_SIZE:
        raise GrammarError(f"value lists need {len(t8)} entries, more than {VALUE_LIST_SIZE}")
    t8 += [0] * (VALUE_LIST_SIZE - len(t8))

    t9, t10 = names_table(grammar.tokens)
    t11 = [i + 1 for i in sorted(range(len(grammar.tokens)),
                                 key=lambda i: grammar.tokens[i].encode("ascii"))]
    t13 = [token_kind(name) for name in grammar.tokens]
    t14 = [len(row) for row in rows]
    t15 = [grammar.lhs.index(n) for n in range(len(grammar.nonterminals))]
    return {1: t1, 2: t2, 3: t3, 4: t4, 5: t5, 6: t6, 7: t7, 8: t8, 9: t9, 10: t10,
            11: t11, 12: t12, 13: t13, 14: t14, 15: t15}, conflicts


TABLES = [
    # number, C++ name, element type, comment
    (1, "layout_rhs", "int16_t", "right-hand sides: length, then the symbols from the last"),
    (2, "layout_rhs_start", "int16_t", "start of each production in layout_rhs"),
    (3, "layout_lhs", "int16_t", "left-hand nonterminal of each production (0-based)"),
    (4, "layout_prediction", "int16_t", "packed LL(1) table: production numbers"),
    (5, "layout_prediction_base", "int16_t", "row base of each nonterminal"),
    (6, "layout_marker_action", "int16_t", "reduce action of marker m at m - 1"),
    (7, "layout_marker_values", "int16_t", "start of marker m's value list, or -1"),
    (8, "layout_value_lists", "int16_t", "value lists: a count, then the values"),
    (9, "layout_token_names", "uint8_t", "token names: a length byte, then the name"),
    (10, "layout_token_name_start", "int16_t", "start of each token's name"),
    (11, "layout_token_order", "int16_t", "token numbers in the byte order of their names"),
    (12, "layout_prediction_owner", "int16_t", "packed LL(1) table: owner of each entry, or -1"),
    (13, "layout_token_kind", "int16_t", "0 keyword, 1 punctuation, 2 scanner class, 3 end"),
    (14, "layout_row_population", "int16_t", "tokens that predict each nonterminal"),
    (15, "layout_first_production", "int16_t", "first production of each nonterminal"),
]

BANNER = "/* Written by tools/layout_tables.py from layout/grammar.txt; do not edit. */\n"


def render(grammar, tables):
    h = [BANNER, "#ifndef VEK_LAYOUT_GRAMMAR_TABLES_H\n#define VEK_LAYOUT_GRAMMAR_TABLES_H\n\n",
         "#include <cstddef>\n#include <cstdint>\n\nnamespace vek {\n\n",
         f"constexpr uint16_t layout_first_nonterminal = {grammar.first_nonterminal};\n",
         f"constexpr uint16_t layout_token_count = {len(grammar.tokens)};\n",
         f"constexpr uint16_t layout_nonterminal_count = {len(grammar.nonterminals)};\n",
         f"constexpr uint16_t layout_production_count = {len(grammar.productions)};\n",
         f"constexpr uint16_t layout_marker_count = {grammar.marker_count};\n\n"]
    c = [BANNER, '#include "layout/grammar_tables.h"\n\nnamespace vek {\n']
    for number, name, ctype, comment in TABLES:
        values = tables[number]
        h.append(f"/* table {number}: {comment} */\n")
        h.append(f"constexpr size_t {name}_size = {len(values)};\n")
        h.append(f"extern const {ctype} {name}[{name}_size];\n")
        c.append(f"\nconst {ctype} {name}[{name}_size] = {{\n")
        for i in range(0, len(values), 16):
            c.append("    " + ", ".join(str(v) for v in values[i:i + 16]) + ",\n")
        c.append("};\n")
    h.append("\n}  // namespace vek\n\n#endif\n")
    c.append("\n}  // namespace vek\n")
    return "".join(h), "".join(c)


PUNCTUATION_PATTERN = {"#": r'"#"', "%": r'"%"', "(": r'"("', ")": r'")"', ".": r'"."',
                       "/": r'"/"', ";": r'";"', "=": r'"="', "[": r'"["', "\\": r'"\\"',
                       "{": r'"{"'}


def recognizer(grammar):
    """A bison grammar and a flex scanner that accept what the grammar does.

    Every marker becomes an empty rule of its own; statements follow each
    other until the end of the input (the compiler's virtual end after each
    ";").  Keywords are recognised in any case wherever they stand, so a
    source that uses a keyword as a name is not accepted here.
    """
    def token_symbol(number):
        return f"T{number}"

    lines = ["%{\n#include <stdio.h>\nint yylex(void);\n"
             "void yyerror(const char *m) { extern int yylineno; "
             "fprintf(stderr, \"line %d: %s\\n\", yylineno, m); }\n%}\n"]
    lines.append("%token " + " ".join(token_symbol(i + 1) for i in range(len(grammar.tokens))) + "\n")
    lines.append("%start layout_units\n%%\n")
    lines.append("layout_units: %empty | layout_units statement_unit ;\n")
    markers = set()
    by_lhs = {}
    for index, coded in enumerate(grammar.rhs):
        if index == 0:
            continue
        lhs = grammar.nonterminals[grammar.lhs[index]]
        names = []
        for symbol in coded:
            if symbol < 0:
                names.append(f"marker{-symbol}")
                markers.add(-symbol)
            elif symbol >= grammar.first_nonterminal:
                names.append(grammar.nonterminals[symbol - grammar.first_nonterminal])
            else:
                names.append(token_symbol(symbol))
        by_lhs.setdefault(lhs, []).append(" ".join(names) if names else "%empty")
    for lhs, alternatives in by_lhs.items():
        lines.append(f"{lhs}: " + "\n  | ".join(alternatives) + " ;\n")
    for m in sorted(markers):
        lines.append(f"marker{m}: %empty ;\n")
    lines.append("%%\nint main(void) { return yyparse() == 0 ? 0 : 1; }\n")

    lex = ["%option noyywrap nounput noinput yylineno\n%{\n#include \"layout.tab.h\"\n%}\n%%\n",
           "[ \\t\\r\\n]+ ;\n", "\"/*\"([^*]|\\*+[^*/])*\\*+\"/\" ;\n"]
    for number, name in enumerate(grammar.tokens, 1):
        if re.fullmatch(r"[A-Z_$]+[A-Z_0-9$]*", name) and any(c.isalpha() for c in name):
            escaped = name.replace("$", "\\$")
            lex.append(f"(?i:{escaped}) return {token_symbol(number)};\n")
    for number, name in enumerate(grammar.tokens, 1):
        if name in PUNCTUATION_PATTERN:
            lex.append(f"{PUNCTUATION_PATTERN[name]} return {token_symbol(number)};\n")
    classes = {"int": r"[0-9]+", "nbr": r"[0-9]+\.[0-9]*|\.[0-9]+",
               "qs": r"'([^'\n]|'')*'|\"([^\"\n]|\"\")*\"",
               "namex": r"[A-Za-z_][A-Za-z0-9_]*\$?"}
    for name, pattern in classes.items():
        lex.append(f"{pattern} return {token_symbol(grammar.token_number[name])};\n")
    lex.append(". return -1;\n%%\n")
    return "".join(lines), "".join(lex)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the written tables with the grammar instead of writing")
    parser.add_argument("--grammar", type=pathlib.Path, default=GRAMMAR,
                        help="read this grammar (with --check: only check that it builds)")
    parser.add_argument("--conflicts", action="store_true",
                        help="list the conflicts that prefer lines resolve")
    parser.add_argument("--recognizer", type=pathlib.Path, metavar="DIR",
                        help="write a bison and flex recognizer of the grammar into DIR")
    args = parser.parse_args()
    try:
        grammar = Grammar(args.grammar.read_text())
        tables, conflicts = build_tables(grammar)
    except GrammarError as error:
        print(f"{args.grammar}: {error}", file=sys.stderr)
        return 2
    if args.conflicts:
        for lhs, token, a, b in conflicts:
            print(f"{grammar.nonterminals[lhs]} on {grammar.tokens[token - 1]}: "
                  f"productions {a} and {b}")
    if args.recognizer:
        bison, flex = recognizer(grammar)
        args.recognizer.mkdir(parents=True, exist_ok=True)
        (args.recognizer / "layout.y").write_text(bison)
        (args.recognizer / "layout.l").write_text(flex)
        return 0
    if args.grammar != GRAMMAR:
        return 0
    header, source = render(grammar, tables)
    if args.check:
        stale = [p.name for p, text in ((HEADER, header), (SOURCE, source))
                 if not p.exists() or p.read_text() != text]
        if stale:
            print("out of date: " + ", ".join(stale) + " (run tools/layout_tables.py)",
                  file=sys.stderr)
            return 1
        return 0
    HEADER.write_text(header)
    SOURCE.write_text(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
