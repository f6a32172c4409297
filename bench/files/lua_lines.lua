-- The baseline of copy_lines.lua in plain Lua 5.1: lua5.1 lua_lines.lua IN OUT
local out = assert(io.open(arg[2], "wb"))
for line in io.lines(arg[1]) do out:write(line, "\n") end
out:close()
