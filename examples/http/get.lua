-- GET and HEAD with vekhttp.  Start the test server first
-- (python3 tests/http/server.py prints its port) and name it with
-- url=http://127.0.0.1:PORT.
local options = ...
local base = assert(options.url, 'give url=http://127.0.0.1:PORT')

local client = vekhttp.create(base .. '/bytes/1000', {}, 'example client')
print(tostring(client))

-- The body comes in pieces; one last call brings the empty piece and true.
local counted = {bytes = 0}
print(client:get({
  response = function(count, piece, last)
    if last then
      print('complete after ' .. count.bytes .. ' bytes')
    else
      count.bytes = count.bytes + #piece
    end
  end,
  response_parms = counted,
}))

-- Two ranges in one request: a multipart answer.  header_out sees each
-- header line without its line end, first true on the status line.
print(client:get({
  range = '0-9, -5',
  response = function() end,
  header_out = function(_, line, first)
    if first or line:match('^Content%-Type') then print(line) end
  end,
}))

-- HEAD: header lines only.
print(client:head({header_out = function(_, line)
  if line:match('^Content%-Length') then print(line) end
end}))

-- A status the server gives, with its reason, and one it gives none for.
print(vekhttp.create(base .. '/status/418'):get({}))
print(vekhttp.create(base .. '/status/599'):get({}))

-- A range the library refuses before anything is sent.
print(pcall(client.get, client, {range = '10'}))
client:close()
print('after close: "' .. tostring(client) .. '"')
