-- POST and PUT bodies, header lines and their refusals with vekhttp,
-- against the test server (url=http://127.0.0.1:PORT).
local options = ...
local base = assert(options.url, 'give url=http://127.0.0.1:PORT')

local function gather(into)
  return function(_, piece) into[#into + 1] = piece end
end

-- A string body goes out byte for byte: line ends and NULs included.
local echo = vekhttp.create(base .. '/echo')
local body = 'line one\nline two\r\n\0end\n'
local got = {}
print(echo:post({request = body, content_type = 'text/plain', response = gather(got)}))
print('echoed as sent:', table.concat(got) == body, #body .. ' bytes')

-- A body from a function: a piece a call until it returns nil.
local calls = 0
got = {}
print(echo:post({
  request = function(pieces)
    calls = calls + 1
    if calls <= pieces then return string.rep('x', 1000) end
  end,
  request_parms = 3,
  response = gather(got),
}))
print('echoed ' .. #table.concat(got) .. ' bytes after ' .. calls .. ' calls')
print(echo:put({request = 'stored\n'}))

-- Header lines: one a line from a string, or one a call from a function.
local headers = vekhttp.create(base .. '/headers')
local lines = {'X-From-Function: first', 'X-From-Function-Too: second'}
local at = 0
got = {}
print(headers:get({
  header_in = function(list) at = at + 1; return list[at] end,
  header_in_parms = lines,
  response = gather(got),
}))
for line in table.concat(got):gmatch('X%-[^\n]*') do print(line) end

-- A header text that would add lines of its own is refused: nil and a
-- message, and nothing is sent.
print(headers:get({header_in = 'X-Example: one\rX-Injected: two'}))
print(headers:get({header_in = 'no name here'}))
print(echo:post({request = 'x', content_type = 'text/plain\r\nX-Injected: two'}))

-- An error in a callback is logged with the callback's name and raised by
-- the method once the request has stopped.
print(pcall(echo.post, echo, {request = 'x', response = function() error('no room') end}))
