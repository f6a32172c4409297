-- A member stream: written in pieces, read back in exact counts (the
-- last read gives the short tail, the next nil), noted and pointed.
local s = assert(vekxc.open("scratch.notes.txt", "w"))   -- member notes, type TXT
print(tostring(s))
for i = 1, 3 do s:write("line " .. i .. "\n") end
s:close()
local function shown(s) return s and '"' .. s:gsub("\n", "\\n") .. '"' or "nil" end
local r = assert(vekxc.open("scratch.notes.txt", "r"))
print(shown(r:read(7)))
local mark = r:note()
print(shown(r:read(100)), shown(r:read(1)))
print(r:point(mark), shown(r:read(6)))
print(r:close(), pcall(r.read, r, 1))
