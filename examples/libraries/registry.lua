-- registry.lua: settings kept in the host registry through vekxaa.
--
--   vekhost run --registry DIR examples/libraries/registry.lua

-- Defaults in the system tree, the user's own settings in the user tree.
local system = vekxaa.root("system")
local defaults = system:newkey("Software\\Example")
defaults:set("colour", "blue")
defaults:set("width", 80, "long")
defaults:set("scale", 1.5)

local user = vekxaa.root()
local mine, how = user:newkey("Software\\Example")
print(how)
print(select(2, user:newkey("software\\EXAMPLE")))
mine:set("colour", "green")
mine:set("offset", -3, "long")
mine:set("mask", 4294967295, "ulong")

-- A name both trees have is the user's; the others come from either.
for name, value, type in mine:values() do print(name, value, type) end
print(mine:value("Colour", "useronlyifavailable"))
print(defaults:value("colour"))
print(defaults:query())

-- A path from the top opens the user's key when there is one.
local opened = vekxaa.open("SOFTWARE\\example")
print(opened:value("offset"))
for name in vekxaa.keys("overlay") do print("top-level key", name) end

-- Refusals: a number out of a type's range, a value of an unsupported type.
print(pcall(function() return mine:set("offset", 2147483648, "long") end))
print(pcall(function() return mine:set("flag", true) end))

-- Failures give nil and the host's message.
print(vekxaa.open("Software\\Missing"))
print(user:deletekey("Software"))
print(mine:deletevalue("offset"), mine:value("offset"))
