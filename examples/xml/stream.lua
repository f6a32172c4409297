-- A document read from a stream, whose external entity another stream
-- serves: the parser asks new_stream for it by its system id.
local function text_stream(name, text, piece)
  local state = {__name = name, text = text, at = 1}
  return xmlparser.newstream(state,
    function(s, id1, id2) print('open ' .. s.__name .. ' "' .. id1 .. '" "' .. id2 .. '"') end,
    function(s) print('close ' .. s.__name) end,
    function(s)
      if s.at > #s.text then return nil end
      local chunk = s.text:sub(s.at, s.at + piece - 1)
      s.at = s.at + piece
      return chunk
    end)
end

local document = text_stream('document', [[<?xml version="1.0"?>
<!DOCTYPE memo [<!ENTITY signature SYSTEM "signature.xml">]>
<memo>Regards, &signature;</memo>]], 16)

local parser = xmlparser.create({
  new_stream = function(p, system_id, public_id)
    print('new_stream "' .. system_id .. '" "' .. public_id .. '"')
    return text_stream('signature', '<name>The Team</name>', 5)
  end,
  elem_start = function(p, name) print('elem_start ' .. name) end,
  char_data = function(p, text) print('char_data "' .. text .. '"') end,
}, {stream = document, base = 'memo.xml'})
print(tostring(document) .. ' parsed: ' .. tostring(parser:parse()))
parser:close()
