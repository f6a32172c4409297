-- Every event of a small document, as the callbacks receive it.
local function show(v)
  if type(v) ~= 'table' then return (string.format('%q', tostring(v)):gsub('\\\n', '\\n')) end
  local keys = {}
  for k, x in pairs(v) do
    keys[#keys + 1] = k .. '=' .. (type(x) == 'table' and table.concat(x, '|') or x)
  end
  table.sort(keys)
  return '{' .. table.concat(keys, ', ') .. '}'
end

local callbacks = {}
for _, name in ipairs{'doc_start', 'xml_decl', 'doctype_decl', 'elem_start', 'elem_end',
                      'char_data', 'ignore_space', 'comment', 'pi', 'doc_end'} do
  callbacks[name] = function(parser, ...)
    local shown = {}
    for i = 1, select('#', ...) do shown[i] = show((select(i, ...))) end
    print(name .. ' ' .. table.concat(shown, ' '))
  end
end

local parser = xmlparser.create(callbacks, {flags = 'namespace', base = 'notes.xml'})
print('flags: ' .. parser:getflags() .. ', base: ' .. parser:getbaseparm())
local ok, message = parser:parse([==[<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE notes [<!ENTITY who "everyone">]>
<notes xmlns:n="urn:notes" n:id="7" lang="en">
  <!-- a comment --><?render fast?>
  <note>To &who;: <![CDATA[a < b]]></note>
  <n:empty/>
</notes>]==])
print('parse: ' .. tostring(ok) .. ', position: ' .. table.concat({parser:pos()}, ':'))
parser:close()

local bad = xmlparser.create({})
print(bad:parse('<a><b></a>'))
