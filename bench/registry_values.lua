-- Sets count values in one registry key and lists them back.
--
--   vekhost run --registry DIR bench/registry_values.lua count=100000

local count = (...).count or 100000
local key = vekxaa.root():newkey("Bench")
for i = 1, count do
  key:set("value" .. i, i)
end
local listed = 0
for name, value in key:values() do
  listed = listed + 1
end
assert(listed == count, "listed " .. listed .. " of " .. count)
print("listed", listed)
