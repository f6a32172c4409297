-- hello.lua: a first script run inside the host.
--
--   vekhost run examples/hello.lua
--   vekhost run examples/hello.lua name=World count=3
--
-- The options given on the command line arrive as the script's argument: a
-- table whose fields are the options' names, lower-cased.

local options = ...
local name = options.name or "host"
local count = options.count or 1

for i = 1, count do
  print(string.format("Hello, %s! (%d of %d)", name, i, count))
end

local squares = {}
for i = 1, 5 do squares[#squares + 1] = i * i end
print("squares:", table.concat(squares, " "))
print("one third is", 1 / 3)
