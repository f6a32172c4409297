-- formats.lua: the host's formats, informats and functions through vekf.
-- Each is looked up once and comes back as a Lua function.
--
--   vekhost run examples/libraries/formats.lua

local comma = vekf.newformat("COMMA12.2")
local dollar = vekf.newformat("DOLLAR12.2")   -- drops the commas that do not fit
print(comma(1234567.891), dollar(1234567.891), dollar(1234.5), vekf.newformat("PERCENT8.1")(0.256))
print(vekf.newformat("Z5.")(42), vekf.newformat("$UPCASE.")("shout"), vekf.newformat("$HEX.")("AB"))

-- Dates count days from 1 January 1960; an informat reads one from text.
local date9 = vekf.newformat("DATE9.")
local ymd = vekf.newinformat("YYMMDD10.")
local leap = ymd("2024-02-29")
print(leap, date9(leap), date9(0), vekf.newformat("YYMMDD10.")(leap + 1))
print(vekf.newformat("TIME8.")(3723), vekf.newinformat("COMMA12.")("1,234,567"))

-- Halves round away from zero on the decimal value shown; HEX shows
-- asterisks when its digits cannot hold the value; "(5%)" reads as -0.05.
print(vekf.newformat("8.")(2.5), vekf.newformat("DOLLAR10.2")(0.125), vekf.newformat("8.2")(2.675),
      vekf.newformat("HEX2.")(256), vekf.newinformat("PERCENT8.")("(5%)"))

-- Functions take their arguments as the host declares them.
local substr = vekf.newfunction("substr")
print(substr("formats", 1, 6), vekf.newfunction("max")(3, 9, 4), vekf.newfunction("round")(2.567, 0.01))

-- Wrong arguments are errors with the host's message.
print(pcall(vekf.newfunction("mod"), 1))
print(pcall(vekf.newfunction("upcase"), 5))
print(pcall(vekf.newformat, "NOSUCH."))
