-- Library references: one folder under two names, a concatenation of two
-- folders walked level by level, and every libref by name.
local scratch = vekxx.assign()
local temp = vekxx.split(scratch:info().path)
vekxx.mkdir("first", temp)
vekxx.mkdir("second", temp)
local one = assert(vekxhl.assign("ONE", temp .. "/first"))
local same = assert(vekxhl.assign("same", temp .. "/first", "r"))
local both = assert(vekxhl.assign("both", "('" .. temp .. "/first' '" .. temp .. "/second')", "s"))
print(tostring(one), tostring(same), one == same, one == both)
local i = both:info()
print(i.libname, i.engine, i.format, i.levels, i.flags)
for level in both:levels() do
  print("  level of " .. level.libname .. ": " .. level.physical_name:match("[^/]+$"))
end
for info in vekxhl.names() do print("libref " .. info.libname, "flags '" .. info.flags .. "'") end
print(same:info().flags, vekxc.open("same.x", "w"))
print(both:deassign(), both:deassign())
