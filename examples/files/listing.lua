-- A folder listing: entries sorted by name, with their type, device type
-- and, for files, their size (each line written adds its line end).
local scratch = vekxx.assign()
local temp = vekxx.split(scratch:info().path)
local top = assert(vekxx.mkdir("listing", temp))
local names = {"b.txt", "a.txt", "c.dat"}
for i, name in ipairs(names) do
  local f = vekxx.assign(vekxx.join(top, name))
  local w = f:open("w")
  w:write(string.rep("x", i * 10))
  w:close()
end
vekxx.mkdir("sub", top)
local d = assert(vekxx.assign(top):opendir())
for e in d:read() do
  local size = e.type == "file" and string.format("%d bytes", e.filesize) or ""
  print((string.format("%-6s %-9s %-4s %s", e.name, e.type, e.devtype, size):gsub(" +$", "")))
end
print(d:has("a.txt"), d:has("zz"))
d:close()
print(tostring(d))
