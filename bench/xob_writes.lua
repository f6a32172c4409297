-- n calls of stream:write("x") on a stream the script makes through xob
-- (run with n=N; bench/xob_calls.py runs it at two counts and takes the
-- difference, so that start-up and the file's own writes drop out).
local options = ...
local n = options and options.n or 100000
local data = xob.new_inst('qel.outputdata')
local stream = xob.new_inst('qel.stream', {output = data, path = 'xob_writes.txt'})
for _ = 1, n do stream:write("x") end
stream:term()
data:term()
