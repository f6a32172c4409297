-- Counts the elements of a generated document with xmlparser, fed in
-- pieces of about 64 KiB with parse(piece, true): kind=text (1 KiB an
-- element) or kind=dense (27 bytes), mib=N.  The same document is what
-- bench/xml_bench.py writes to a file for xmlwf.  Prints the count.
local options = ...
local kind, mib = options.kind or 'text', tonumber(options.mib) or 10
local unit = kind == 'dense' and '<e a="1">xxxxxxxxxxxxx</e>\n'
                              or '<e>' .. string.rep('x', 1016) .. '</e>\n'
local piece = string.rep(unit, math.floor(65536 / #unit))
local pieces = math.floor(mib * 1048576 / #piece)

local count = 0
local parser = xmlparser.create({elem_start = function() count = count + 1 end})
assert(parser:parse('<doc>\n', true))
for _ = 1, pieces do assert(parser:parse(piece, true)) end
assert(parser:parse('</doc>\n'))
parser:close()
print(count)
