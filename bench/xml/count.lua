-- Counts the elements of an XML document with xmlparser: read through
-- vekxx in 64 KiB pieces, each handed over with parse(piece, true), the
-- count kept in elem_start.  file=NAME names the fileref of the document
-- (vekhost run --fileref NAME=PATH).  Prints the count.
local options = ...
local fileref = assert(vekxx.new(options.file or 'xmldoc'))
local file = assert(fileref:open('rb'))

local count = 0
local parser = xmlparser.create({elem_start = function() count = count + 1 end})
while true do
  local piece = file:read(65536)
  if not piece then break end
  assert(parser:parse(piece, true))
end
assert(parser:parse())
parser:close()
file:close()
print(count)
