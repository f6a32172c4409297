-- base64.lua: the Base64 codec through vekz.
--
--   vekhost run examples/libraries/base64.lua

local text = "Hello, host!"
local encoded = vekz.b64encode(text)
print(encoded, vekz.b64decode(encoded))

-- The last group may come without its padding.
print(vekz.b64encode("ab"), vekz.b64decode("YWI="), vekz.b64decode("YWI"))

-- Every byte value survives the round trip.
local bytes = {}
for i = 0, 255 do bytes[#bytes + 1] = string.char(i) end
bytes = table.concat(bytes)
local all = vekz.b64encode(bytes)
print(#bytes, #all, vekz.b64decode(all) == bytes)

-- Line breaks, blanks and tabs in the text are skipped.
print(vekz.b64decode("SGVs\r\nbG8s IGhv\tc3Qh"))

-- A byte outside the alphabet is an error.
print(pcall(vekz.b64decode, "SGVs*bG8="))
