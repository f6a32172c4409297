-- Downloads url=U with vekhttp, counting the body's bytes in the response
-- function; prints the status and the count.
local options = ...
local url = assert(options.url, 'give url=U')
local client = vekhttp.create(url)
local bytes = 0
local status, reason = client:get({response = function(_, piece) bytes = bytes + #piece end})
client:close()
assert(status == 200, reason)
print(status, bytes)
